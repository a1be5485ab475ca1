// Thinning out a long recorded sequence: the document's keyframer against removing
// the dropped keyframes one at a time through the list's cursor, on the same
// keyframes. Prints the time ratio (keyframer / one at a time); below 1 is better.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "doc/CMovieDoc.h"
#include "platform/Prompt.h"
#include "RatioReporter.h"

namespace {

constexpr int32_t kKeyframes = 100000;

class SilentPrompt : public Prompt {
public:
    Answer MessageBox(const std::string&, Buttons) override { return Answer::Ok; }
    std::optional<std::string> ChooseFile(const FileRequest&) override { return std::nullopt; }
};

// A hotspot recorded at every frame, sliding slowly so that most keyframes go.
void Record(CSequence* sequence) {
    for (int32_t f = 0; f < kKeyframes; ++f) {
        auto keyframe = std::make_unique<CKeyframe>(f);
        int32_t x = (f * 7) % 900;
        keyframe->SetRect(x, 100, x + 100, 200);
        sequence->AddTail(std::move(keyframe));
    }
}

void BM_OneAtATime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CSequence sequence;
        Record(&sequence);
        state.ResumeTiming();
        int32_t refX = -1000;
        int32_t refY = -1000;
        sequence.MoveFirst();
        while (!sequence.IsAtLast()) {
            CKeyframe* keyframe = sequence.GetCurrentKeyframe();
            if (keyframe->IsCentreNear(refX, refY, 50.0f)) {
                sequence.RemoveCurrent();
            } else {
                keyframe->GetCentre(&refX, &refY);
                sequence.MoveNext();
            }
        }
        benchmark::DoNotOptimize(sequence.GetCount());
    }
}

void BM_Keyframer(benchmark::State& state) {
    SilentPrompt prompt;
    for (auto _ : state) {
        state.PauseTiming();
        CMovieDoc doc(prompt);
        Record(doc.GetCurrentSequence());
        state.ResumeTiming();
        doc.OptimiseSequence(false);
        benchmark::DoNotOptimize(doc.GetCurrentSequence()->GetCount());
    }
}

BENCHMARK(BM_OneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keyframer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double baseline = reporter.m_times["BM_OneAtATime"];
    double keyframer = reporter.m_times["BM_Keyframer"];
    if (baseline > 0 && keyframer > 0) {
        std::printf("keyframer / one at a time on %d keyframes: %.4f\n", kKeyframes,
                    keyframer / baseline);
    }
    return 0;
}

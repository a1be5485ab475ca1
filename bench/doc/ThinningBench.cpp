// Error-bounded thinning against the keyframer's centre rule.
//
// Counts: on recorded and tracked sequences, the keyframes each keeps at the same
// largest measured error (over every frame and corner). The centre rule has no
// tolerance of its own, so for each bound it runs at the largest centre threshold
// whose measured error stays within it; it also runs at its own threshold of 50 and
// the thinning at the error that gives. Time: thinning 100,000 recorded keyframes,
// as a ratio to the centre rule on the same keyframes (the baseline).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "model/CSequence.h"
#include "model/KeyframeThinning.h"
#include "support/SyntheticTracks.h"

namespace {

constexpr int32_t kKeyframes = 100000;
constexpr int32_t kCountFrames = 3000;

void Copy(const CSequence& from, CSequence* to) {
    for (int32_t i = 0; i < from.GetCount(); ++i) {
        const CKeyframe* k = from.KeyframeAt(i);
        synthetic::Add(to, k->GetNumber(), k->m_nX1, k->m_nY1, k->m_nX2, k->m_nY2);
    }
}

// The keyframer's rule with another threshold: a keyframe goes when its centre is
// nearer than threshold to the last one kept; the last keyframe stays.
void CentreRule(CSequence* sequence, float threshold) {
    int32_t refX = -1000;
    int32_t refY = -1000;
    std::vector<int32_t> dropped;
    for (int32_t i = 0; i + 1 < sequence->GetCount(); ++i) {
        const CKeyframe* keyframe = sequence->KeyframeAt(i);
        if (keyframe->IsCentreNear(refX, refY, threshold)) {
            dropped.push_back(keyframe->GetNumber());
        } else {
            keyframe->GetCentre(&refX, &refY);
        }
    }
    sequence->RemoveIf([&dropped](const CNamedItem& k) {
        return std::binary_search(dropped.begin(), dropped.end(), k.GetNumber());
    });
}

struct Outcome {
    int32_t nKept;
    int64_t nError;
};

Outcome RunCentreRule(CSequence& original, float threshold) {
    CSequence thinned;
    Copy(original, &thinned);
    CentreRule(&thinned, threshold);
    return {thinned.GetCount(), LargestDeviation(original, thinned)};
}

Outcome RunThinning(CSequence& original, int32_t tolerance) {
    CSequence thinned;
    Copy(original, &thinned);
    ThinSequence(&thinned, tolerance);
    return {thinned.GetCount(), LargestDeviation(original, thinned)};
}

void PrintCounts(const char* kind, CSequence& original) {
    std::printf("%s sequence, %d keyframes:\n", kind, original.GetCount());
    for (int32_t bound : {2, 5, 10}) {
        Outcome centre{original.GetCount(), 0};
        float chosen = 0.0f;
        for (float threshold = 0.5f; threshold <= 200.0f; threshold += 0.5f) {
            Outcome outcome = RunCentreRule(original, threshold);
            if (outcome.nError > bound) break;
            centre = outcome;
            chosen = threshold;
        }
        Outcome thin = RunThinning(original, bound);
        std::printf(
            "  error <= %2d: thinning keeps %5d (error %lld), centre rule keeps %5d (threshold "
            "%.1f, error %lld); ratio %.3f\n",
            bound, thin.nKept, static_cast<long long>(thin.nError), centre.nKept, chosen,
            static_cast<long long>(centre.nError),
            static_cast<double>(thin.nKept) / centre.nKept);
    }
    Outcome centre = RunCentreRule(original, 50.0f);
    Outcome thin = RunThinning(original, static_cast<int32_t>(centre.nError));
    std::printf(
        "  centre rule at 50 keeps %5d with error %lld; thinning at that error keeps %5d; "
        "ratio %.3f\n",
        centre.nKept, static_cast<long long>(centre.nError), thin.nKept,
        static_cast<double>(thin.nKept) / centre.nKept);
}

// Times one way of thinning a fresh copy of the recorded track per iteration.
template <typename Thin>
void TimeThinning(benchmark::State& state, Thin thin) {
    CSequence recorded;
    synthetic::Recorded(&recorded, kKeyframes, 1);
    for (auto _ : state) {
        state.PauseTiming();
        CSequence sequence;
        Copy(recorded, &sequence);
        state.ResumeTiming();
        thin(&sequence);
        benchmark::DoNotOptimize(sequence.GetCount());
    }
}

void BM_CentreRule(benchmark::State& state) {
    TimeThinning(state, [](CSequence* sequence) { CentreRule(sequence, 50.0f); });
}

void BM_Thinning(benchmark::State& state) {
    const auto tolerance = static_cast<int32_t>(state.range(0));
    TimeThinning(state, [tolerance](CSequence* sequence) { ThinSequence(sequence, tolerance); });
}

BENCHMARK(BM_CentreRule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thinning)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (uint32_t seed : {1u, 2u}) {
        CSequence recorded;
        synthetic::Recorded(&recorded, kCountFrames, seed);
        PrintCounts("recorded", recorded);
        CSequence tracked;
        synthetic::Tracked(&tracked, kCountFrames, seed);
        PrintCounts("tracked", tracked);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.m_times["BM_CentreRule"];
    for (const char* tolerance : {"2", "5", "10"}) {
        const double thinning = reporter.m_times[std::string("BM_Thinning/") + tolerance];
        if (baseline > 0 && thinning > 0) {
            std::printf("thinning at %s / centre rule on %d keyframes: %.3f (%.1f ms)\n", tolerance,
                        kKeyframes, thinning / baseline, thinning);
        }
    }
    return 0;
}

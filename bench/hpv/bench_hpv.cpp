// Hotspot lookup, HPV reading and HPV writing, each timed against a baseline that
// does the least the same job needs, in the same run. Prints the ratios (goal: 3).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "hpv/HpvReader.h"
#include "hpv/HpvWriter.h"
#include "model/CSequence.h"

namespace {

constexpr int kRuns = 7;

struct Timing {
    double dMeasured = 1e300;
    double dBaseline = 1e300;
};

// Wall time, or the CPU time of this thread: work that only computes and reads is
// timed by its CPU time, which the other programs of a loaded machine do not stretch.
enum class Clock { Wall, ThreadCpu };

double Seconds(const std::function<void()>& work, Clock clock) {
    auto now = [clock] {
        if (clock == Clock::Wall) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    };
    const double start = now();
    work();
    return now() - start;
}

// The best of kRuns timings of each, in seconds, the two taking turns so that both
// meet the same load of a shared machine. cleanup runs after each measured run,
// untimed.
Timing Compare(const std::function<void()>& measured, const std::function<void()>& baseline,
               const std::function<void()>& cleanup = {}, Clock clock = Clock::Wall) {
    Timing timing;
    for (int run = 0; run < kRuns; ++run) {
        timing.dBaseline = std::min(timing.dBaseline, Seconds(baseline, clock));
        timing.dMeasured = std::min(timing.dMeasured, Seconds(measured, clock));
        if (cleanup) cleanup();
    }
    return timing;
}

void Report(const char* what, const Timing& timing) {
    std::printf("%-46s %9.2f ms  baseline %9.2f ms  ratio %5.2f\n", what, timing.dMeasured * 1e3,
                timing.dBaseline * 1e3, timing.dMeasured / timing.dBaseline);
}

// Keeps results alive so that the timed loops are not optimised away.
volatile int64_t g_nSink = 0;

std::unique_ptr<CSequence> MakeSequence(int32_t keyframes, int32_t spacing, uint32_t seed) {
    auto sequence = std::make_unique<CSequence>();
    std::mt19937 random(seed);
    for (int32_t i = 0; i < keyframes; ++i) {
        auto keyframe = std::make_unique<CKeyframe>(i * spacing);
        int32_t x = static_cast<int32_t>(random() % 900);
        int32_t y = static_cast<int32_t>(random() % 900);
        keyframe->SetRect(x, y, x + 100, y + 100);
        sequence->AddKeyframe(std::move(keyframe));
    }
    return sequence;
}

void BenchHotspot() {
    const int32_t kKeyframes = 100000;
    const int32_t kSpacing = 3;
    std::unique_ptr<CSequence> sequence = MakeSequence(kKeyframes, kSpacing, 1);
    std::vector<int32_t> keyframeFrames;
    for (int32_t i = 0; i < kKeyframes; ++i) keyframeFrames.push_back(i * kSpacing);

    std::vector<int32_t> inOrder((kKeyframes - 1) * kSpacing + 1);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    std::vector<int32_t> shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(2));

    for (const auto& [what, frames] : {std::pair<const char*, const std::vector<int32_t>*>{
                                           "HotspotAt, every frame in order", &inOrder},
                                       {"HotspotAt, every frame at random", &shuffled}}) {
        Timing timing = Compare(
            [&] {
                HotspotRect rect;
                int64_t sum = 0;
                for (int32_t frame : *frames) {
                    if (sequence->HotspotAt(frame, &rect)) sum += rect.nX1;
                }
                g_nSink = sum;
            },
            [&] {
                int64_t sum = 0;
                for (int32_t frame : *frames) {
                    sum += std::lower_bound(keyframeFrames.begin(), keyframeFrames.end(), frame) -
                           keyframeFrames.begin();
                }
                g_nSink = sum;
            });
        Report(what, timing);
    }
}

// A reader target that keeps the sequences in a list, as the document does.
class ListTarget : public IHpvReadTarget {
public:
    bool OpenVideo(const std::string&) override { return true; }
    CSequence* CreateSequence() override {
        auto sequence = std::make_unique<CSequence>();
        CSequence* created = sequence.get();
        m_sequences.AddTail(std::move(sequence));
        return created;
    }
    void AddSelectorEntry(const std::string&) override {}
    bool EffectIndexFromName(const std::string&, int*) override { return false; }
    void StartProgress() override {}
    void SetProgress(int position) override { g_nSink = position; }

    CItemList m_sequences;
};

void BenchFiles() {
    CItemList sequences;
    for (int i = 0; i < 100; ++i) {
        std::unique_ptr<CSequence> sequence = MakeSequence(10000, 2, 10 + static_cast<uint32_t>(i));
        sequence->SetName("sequence " + std::to_string(i));
        sequence->m_strDescription = "benchmark";
        sequences.AddTail(std::move(sequence));
    }
    std::string folder = (std::filesystem::temp_directory_path() / "bench-hpv-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string path = folder + "/bench.hpv";
    const std::string copy = folder + "/copy.hpv";
    HpvWriter writer([](int, std::string*) { return false; });
    const std::string bytes = writer.Format("clip.avi", sequences);

    // Both write the same bytes and flush them to disk, as a save must.
    auto fwriteAll = [&](bool bSync) {
        FILE* file = std::fopen(copy.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        if (bSync) ::fsync(::fileno(file));
        std::fclose(file);
    };
    Report("write 100 x 10,000 keyframes (with fsync)",
           Compare(
               [&] {
                   if (writer.Write(path, "clip.avi", sequences) != HpvWriter::Result::Written) {
                       std::exit(1);
                   }
               },
               [&] { fwriteAll(true); }));

    // Reading starts as in a program that holds no keyframes yet: with no memory
    // left over from the sequences written. Freeing the sequences read is not part of
    // reading.
    sequences.RemoveAll();
    std::unique_ptr<ListTarget> target;
    Report("read 100 x 10,000 keyframes (CPU time)",
           Compare(
               [&] {
                   target = std::make_unique<ListTarget>();
                   if (HpvReader().Read(path, *target) != HpvReader::Result::Read) std::exit(1);
                   g_nSink = target->m_sequences.GetCount();
               },
               [&] {
                   std::ifstream in(path, std::ios::binary);
                   std::string line;
                   int64_t lines = 0;
                   while (std::getline(in, line)) ++lines;
                   g_nSink = lines;
               },
               [&] { target.reset(); }, Clock::ThreadCpu));
    std::printf("(file of %zu bytes)\n", bytes.size());
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    BenchHotspot();
    BenchFiles();
    return 0;
}

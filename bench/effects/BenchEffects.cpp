// Cost of each effect on a 1920x1080 frame (32, 24 and 16 bits) with a quarter-frame
// hotspot, as a ratio to copying that frame once with memcpy, both measured here in the
// same run. Both are timed by the CPU time of this thread: on a shared machine a call
// of several milliseconds is often preempted, which wall time would count against it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

#include "FilterContract.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRounds = 41;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Median CPU time of one call of fn in milliseconds.
double MedianMs(const std::function<void()>& fn) {
    fn();  // warm the caches and page in the buffers
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const double start = ThreadCpuMs();
        fn();
        times.push_back(ThreadCpuMs() - start);
    }
    std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
    return times[kRounds / 2];
}

}  // namespace

int main() {
    struct Depth {
        int bits, bytes;
        uint32_t red, green, blue;
    };
    const Depth depths[] = {{32, 4, 0xFF0000, 0xFF00, 0xFF},
                            {24, 3, 0xFF0000, 0xFF00, 0xFF},
                            {16, 2, 0x7C00, 0x3E0, 0x1F}};
    std::printf(
        "Effects on a %dx%d frame, hotspot %dx%d; ratio = effect time / one memcpy of the frame\n",
        kWidth, kHeight, kWidth / 2, kHeight / 2);
    for (const Depth& depth : depths) {
        const int pitch = kWidth * depth.bytes;
        std::vector<uint8_t> frame(static_cast<std::size_t>(pitch) * kHeight), copy(frame.size());
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        const double copyMs =
            MedianMs([&] { std::memcpy(copy.data(), frame.data(), frame.size()); });
        std::printf("\n%d-bit: memcpy of the frame %.3f ms\n", depth.bits, copyMs);
        std::printf("  %-20s %10s %8s\n", "effect", "ms", "ratio");
        for (int i = 0; i < getNBFilters(); ++i) {
            FilterProc proc = getFilterProc(i);
            if (proc == nullptr) continue;
            int32_t frameNumber = 0;
            const double ms = MedianMs([&] {
                ShotChangeParams params{};
                params.fThreshold = depth.bits <= 16 ? 2.0f : 12.0f;
                proc(frame.data(), pitch, kWidth, kHeight, depth.bits, kWidth / 4, kHeight / 4,
                     kWidth * 3 / 4, kHeight * 3 / 4, frameNumber++, depth.red, depth.green,
                     depth.blue, &params);
            });
            std::printf("  %-20s %10.3f %8.2f\n", getFilterDescription(i), ms, ms / copyMs);
        }
    }
    return 0;
}

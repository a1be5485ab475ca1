#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/MediaGraph.h"
#include "platform/Surface.h"
#include "support/TestClips.h"

// Timing a media graph from the outside, as the program's loop sees it.
namespace graphtiming {

using Clock = std::chrono::steady_clock;

// The frame number of the next repaint (pictures drawn with a busy lower half), -1
// when none came or it carried none.
inline int NextPicture(MediaGraph& graph, int timeoutMs, int* code = nullptr) {
    for (;;) {
        pollfd fd{graph.GetEventFd(), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return -1;
        GraphEvent event;
        if (!graph.GetEvent(&event)) continue;
        if (code != nullptr) *code = event.nCode;
        if (event.nCode != GraphEvent::kRepaint) return -1;
        event.pSurface->Lock();
        int frame = testclips::FrameIndexOf(*event.pSurface, true);
        event.pSurface->Unlock();
        return frame;
    }
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Time from asking for a position until its picture is there; a wrong picture is
// reported.
inline double MillisecondsUntilPicture(MediaGraph& graph, double seconds, int expected) {
    auto start = Clock::now();
    if (!graph.PutCurrentPosition(seconds)) return -1.0;
    int frame = NextPicture(graph, 10000);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (frame != expected) std::printf("  (expected frame %d, got %d)\n", expected, frame);
    return ms;
}

}  // namespace graphtiming

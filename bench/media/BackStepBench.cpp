// Stepping back on long-GOP H.264 (1920x1080, keyframes 250 frames apart), printed as
// ratios against measurements of the same run:
//  - a forward step (a step event on the paused pipeline) is the unit for the median
//    and the worst step back;
//  - the first step back, which decodes from the keyframe, against an accurate seek
//    over the same frames (the time to decode from the previous keyframe);
//  - steps back without the frame cache, every one a seek, for comparison.
#include <cstdio>
#include <memory>
#include <vector>

#include "GraphTiming.h"
#include "platform/GstMediaGraph.h"

using namespace testclips;
using namespace graphtiming;

namespace {

constexpr int kKeyframeInterval = 250;
constexpr int kFrames = 260;
// The last frame before the second keyframe: stepping back from it decodes from frame 0.
constexpr int kStart = kKeyframeInterval - 1;

std::unique_ptr<GstMediaGraph> OpenPaused(const std::string& path, size_t cacheBytes) {
    auto graph = std::make_unique<GstMediaGraph>(cacheBytes);
    if (graph->RenderFile(path, false) != MediaGraph::BuildResult::Built) return nullptr;
    graph->Pause();
    NextPicture(*graph, 10000);
    return graph;
}

double ForwardStepMedian(GstMediaGraph& graph, int from, int count) {
    const double tpf = graph.GetAvgTimePerFrame();
    MillisecondsUntilPicture(graph, from * tpf, from);
    std::vector<double> steps;
    for (int frame = from + 1; frame <= from + count; ++frame)
        steps.push_back(MillisecondsUntilPicture(graph, frame * tpf, frame));
    return Median(steps);
}

// Steps back `count` times from kStart, one frame each.
std::vector<double> StepsBack(GstMediaGraph& graph, int count) {
    const double tpf = graph.GetAvgTimePerFrame();
    std::vector<double> steps;
    for (int frame = kStart - 1; frame >= kStart - count; --frame)
        steps.push_back(MillisecondsUntilPicture(graph, frame * tpf, frame));
    return steps;
}

}  // namespace

int main() {
    TempDir dir;
    ClipRecipe recipe;
    recipe.container = Container::Mov;
    recipe.nWidth = 1920;
    recipe.nHeight = 1080;
    recipe.nFrames = kFrames;
    recipe.nKeyframeInterval = kKeyframeInterval;
    recipe.bBusy = true;
    const std::string path = dir.File("long-gop.mov");
    std::string error;
    if (!MakeClip(path, recipe, &error)) {
        std::printf("cannot make the clip: %s\n", error.c_str());
        return 1;
    }

    auto graph = OpenPaused(path, GstMediaGraph::kFrameCacheBytes);
    if (!graph) {
        std::printf("cannot play the clip\n");
        return 1;
    }
    const double forward = ForwardStepMedian(*graph, 20, 15);
    const double tpf = graph->GetAvgTimePerFrame();
    MillisecondsUntilPicture(*graph, kStart * tpf, kStart);
    // Far enough to need a second run once the cache's pictures are used up.
    const std::vector<double> back = StepsBack(*graph, 120);
    const int runs = graph->DecodedRunCount();
    const double cacheMiB = graph->FrameCache().Bytes() / 1048576.0;
    graph.reset();

    // Without the cache every step back is an accurate seek, which decodes from the
    // keyframe: the seek to the frame before kStart decodes what the first step back
    // must, everything from frame 0 on.
    auto uncached = OpenPaused(path, 0);
    if (!uncached) return 1;
    MillisecondsUntilPicture(*uncached, 120 * tpf, 120);
    const double fromKeyframe = MillisecondsUntilPicture(*uncached, (kStart - 1) * tpf, kStart - 1);
    MillisecondsUntilPicture(*uncached, kStart * tpf, kStart);
    const double before = Median(StepsBack(*uncached, 5));

    double worst = 0.0;
    for (double ms : back) worst = std::max(worst, ms);
    const double median = Median(back);
    std::printf("1080p H.264, keyframes %d apart: forward step %.1f ms (median of 15)\n",
                kKeyframeInterval, forward);
    std::printf(
        "first step back %.1f ms, decoding from the keyframe %.1f ms: ratio %.2f (goal <= 1)\n",
        back.front(), fromKeyframe, back.front() / fromKeyframe);
    std::printf("%zu steps back: median %.1f ms, ratio to a forward step %.2f (goal <= 2)\n",
                back.size(), median, median / forward);
    std::printf(
        "%zu steps back: worst %.1f ms, ratio to a forward step %.2f, to decoding from "
        "the keyframe %.2f; %d decoding runs, cache %.0f MiB\n",
        back.size(), worst, worst / forward, worst / fromKeyframe, runs, cacheMiB);
    std::printf("without the cache: step back median %.1f ms, ratio to a forward step %.2f\n",
                before, before / forward);
    return 0;
}

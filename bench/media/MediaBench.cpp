// Media graph benchmarks, printed as ratios against a baseline measured in the same run:
//  - a paused single-frame step (served by a step event) against a seek to a frame
//    two ahead (a flushing accurate seek), time until the repaint event;
//  - playback of a 1920x1080 30 fps clip through the renderer for its whole length:
//    pictures that reached the program against pictures in the file.
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "GraphTiming.h"

using namespace testclips;
using namespace graphtiming;

namespace {

void BenchStep(const char* label, const std::string& path, int frames) {
    auto graph = CreateMediaGraph();
    if (graph->RenderFile(path, false) != MediaGraph::BuildResult::Built) {
        std::printf("%s: cannot play the clip\n", label);
        return;
    }
    graph->Pause();
    NextPicture(*graph, 5000);
    double tpf = graph->GetAvgTimePerFrame();
    std::vector<double> steps, seeks;
    // Alternate: a step to the next frame, then a seek two frames on.
    for (int frame = 0; frame + 3 < frames; frame += 3) {
        steps.push_back(MillisecondsUntilPicture(*graph, (frame + 1) * tpf, frame + 1));
        seeks.push_back(MillisecondsUntilPicture(*graph, (frame + 3) * tpf, frame + 3));
    }
    double step = Median(steps), seek = Median(seeks);
    std::printf("%s: step to next frame %.2f ms, seek two frames on %.2f ms (median of %zu)\n",
                label, step, seek, steps.size());
    std::printf("%s: step/seek ratio %.3f\n", label, seek > 0 ? step / seek : 0.0);
}

void BenchPlayback(const std::string& path, int frames) {
    auto graph = CreateMediaGraph();
    if (graph->RenderFile(path, true) != MediaGraph::BuildResult::Built) {
        std::printf("playback: cannot play the clip\n");
        return;
    }
    std::set<int> seen;
    int repaints = 0, code = 0;
    auto start = Clock::now();
    graph->Run();
    for (;;) {
        int frame = NextPicture(*graph, 5000, &code);
        if (code != GraphEvent::kRepaint) break;
        ++repaints;
        if (frame >= 0) seen.insert(frame);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int frame = 0; frame < frames; ++frame)
        if (!seen.count(frame)) std::printf("  frame %d did not arrive\n", frame);
    double length = frames / 30.0;
    std::printf(
        "playback 1920x1080 30 fps, %d frames: %zu distinct pictures in %d repaints, end code %d\n",
        frames, seen.size(), repaints, code);
    std::printf("playback: delivered/in file ratio %.3f (goal 1.000), wall/clip time ratio %.3f\n",
                static_cast<double>(seen.size()) / frames, seconds / length);
}

}  // namespace

int main() {
    TempDir dir;
    std::string error;
    ClipRecipe hd;
    hd.nWidth = 1920;
    hd.nHeight = 1080;
    hd.nFrames = 150;
    hd.bBusy = true;
    hd.bAudio = true;
    std::string avi = dir.File("hd.avi");
    if (!MakeClip(avi, hd, &error)) {
        std::printf("cannot make the clip: %s\n", error.c_str());
        return 1;
    }
    ClipRecipe h264 = hd;
    h264.container = Container::Mov;
    h264.nFrames = 60;
    h264.bAudio = false;
    std::string mov = dir.File("hd.mov");
    if (!MakeClip(mov, h264, &error)) {
        std::printf("cannot make the clip: %s\n", error.c_str());
        return 1;
    }
    BenchStep("MJPEG 1080p", avi, 60);
    BenchStep("H.264 1080p", mov, 60);
    BenchPlayback(avi, hd.nFrames);
    return 0;
}

// Tracking accuracy and speed per tracker, on a generated 1280x720 clip with a known
// truth: a textured object that moves, grows and passes behind a bar.
//
// For each tracker: the mean intersection over union with the truth over every frame
// (frames after the tracker gave up count as 0), the share of frames at 0.5 or more,
// and the speed in frames per second as a ratio to the clip's own frame rate (the
// baseline: 1.0 is real time). Decoding alone is measured the same way, as the bound
// no tracker can pass. Speed is given twice: by the wall clock, and by the processor
// time the program used (decoding threads included), which is what one free core of
// this machine would give: the machine is shared and the wall clock says as much about
// the others' load as about ours.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/TrackingClip.h"
#include "track/TrackingRun.h"
#include "track/VideoFrameReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Speed {
    Clock::time_point wallStart = Clock::now();
    double processorStart = ProcessorSeconds();

    void Print(const char* what, int frames, double fps) const {
        const double wall = frames / Seconds(wallStart);
        const double processor = frames / (ProcessorSeconds() - processorStart);
        std::printf("%s: %.1f frames/s by the wall clock (%.2f x real time), %.1f per processor "
                    "second (%.2f x real time)\n",
                    what, wall, wall / fps, processor, processor / fps);
    }
};

void MeasureDecoding(const std::string& path, double fps) {
    const Speed speed;
    VideoFrameReader reader;
    std::atomic<bool> cancel{false};
    std::string problem;
    if (!reader.Open(path, 0, cancel, &problem)) return;
    cv::Mat picture;
    int frame = 0;
    int frames = 0;
    while (reader.Next(&picture, &frame, cancel, &problem) == VideoFrameReader::Result::Frame)
        ++frames;
    speed.Print("decoding alone", frames, fps);
}

void Measure(const std::string& path, const TrackingClip& clip, TrackerKind kind) {
    TrackRequest request = clip.Request(path, 0);
    request.kind = kind;

    double sum = 0.0;
    int good = 0;
    int tracked = 0;
    const char* ending = "end of the clip";
    const Speed speed;
    TrackingRun run(request, nullptr);
    const std::vector<TrackEvent> events = AllEvents(run);
    for (const TrackEvent& event : events) {
        if (event.kind == TrackEvent::Kind::Lost) ending = "lost";
        if (event.kind == TrackEvent::Kind::Failed) ending = "failed";
        if (event.kind != TrackEvent::Kind::Frame) continue;
        const double iou = IntersectionOverUnion(
            clip.InPixels(event), clip.truth[static_cast<std::size_t>(event.nFrame)]);
        sum += iou;
        good += iou >= 0.5 ? 1 : 0;
        ++tracked;
    }
    std::printf("%-5s mean IoU %.3f, IoU >= 0.5 on %5.1f%% of frames, %3d of %d frames (%s)\n",
                TrackerName(kind), sum / clip.nFrames, 100.0 * good / clip.nFrames, tracked,
                clip.nFrames, ending);
    speed.Print(TrackerName(kind), tracked, clip.dFps);
}

}  // namespace

int main() {
    TempDir temp;
    TrackingClip clip;
    clip.nWidth = 1280;
    clip.nHeight = 720;
    clip.nFrames = 150;
    clip.dFps = 25.0;
    const std::string path = temp.File("clip.avi");
    if (!clip.Write(path)) {
        std::fprintf(stderr, "cannot write the clip\n");
        return 1;
    }
    MeasureDecoding(path, clip.dFps);
    for (TrackerKind kind : {TrackerKind::Csrt, TrackerKind::Kcf, TrackerKind::Mil})
        Measure(path, clip, kind);
    return 0;
}

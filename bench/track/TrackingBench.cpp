// Tracking accuracy and speed per tracker, on a generated 1280x720 clip with a known
// truth: a textured object that moves, grows and passes behind a bar.
//
// For each tracker: the mean intersection over union with the truth over every frame
// (frames after the tracker gave up count as 0), the share of frames at 0.5 or more,
// and the speed in frames per second as a ratio to the clip's own frame rate (the
// baseline: 1.0 is real time). Decoding alone is measured the same way, as the bound
// no tracker can pass.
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

double DecodingFps(const std::string& path) {
    VideoFrameReader reader;
    std::atomic<bool> cancel{false};
    std::string problem;
    if (!reader.Open(path, 0, cancel, &problem)) return 0.0;
    cv::Mat picture;
    int frame = 0;
    int frames = 0;
    const Clock::time_point start = Clock::now();
    while (reader.Next(&picture, &frame, cancel, &problem) == VideoFrameReader::Result::Frame)
        ++frames;
    return frames / Seconds(start);
}

void Measure(const std::string& path, const TrackingClip& clip, TrackerKind kind) {
    TrackRequest request = clip.Request(path, 0);
    request.kind = kind;

    double sum = 0.0;
    int good = 0;
    int tracked = 0;
    const char* ending = "end of the clip";
    const Clock::time_point start = Clock::now();
    TrackingRun run(request, nullptr);
    const std::vector<TrackEvent> events = AllEvents(run);
    const double fps = (events.size() - 1) / Seconds(start);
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
    std::printf("%-5s mean IoU %.3f, IoU >= 0.5 on %5.1f%% of frames, %3d of %d frames (%s), "
                "%.1f frames/s, speed / real time %.2f\n",
                TrackerName(kind), sum / clip.nFrames, 100.0 * good / clip.nFrames, tracked,
                clip.nFrames, ending, fps, fps / clip.dFps);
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
    const double decoding = DecodingFps(path);
    std::printf("decoding alone: %.1f frames/s, speed / real time %.2f\n", decoding,
                decoding / clip.dFps);
    for (TrackerKind kind : {TrackerKind::Csrt, TrackerKind::Kcf, TrackerKind::Mil})
        Measure(path, clip, kind);
    return 0;
}

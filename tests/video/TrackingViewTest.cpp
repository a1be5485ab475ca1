// "Track" in the video view, on the real graph and a clip with a known object.

#include <gtest/gtest.h>
#include <poll.h>

#include <QApplication>
#include <chrono>
#include <functional>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TrackingClip.h"
#include "video/CMovieView.h"
#include "video/FakeViewFrame.h"

namespace {

// One QApplication is created on first call and shared by every test, since Qt widgets need it to
// exist. argc and argv are static because the application keeps referring to them for its whole
// life.
QApplication& App() {
    static int argc = 1;
    static char name[] = "tracking_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Lists the sequence's keyframe numbers in the order GetAt yields them, so comparing against Range
// checks both the count and the absence of gaps.
std::vector<int32_t> Frames(const CSequence& sequence) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < sequence.GetCount(); ++i) frames.push_back(sequence.GetAt(i)->GetNumber());
    return frames;
}

// Inclusive at both ends: Range(10, 40) has 31 entries, and first > last gives an empty vector.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> frames;
    for (int32_t f = first; f <= last; ++f) frames.push_back(f);
    return frames;
}

class TrackingViewTest : public testing::Test {
protected:
    // Opens the clip paused on frame 10, where the current sequence's keyframe puts
    // the rectangle on the object.
    void Open(TrackingClip& clip) {
        const std::string path = temp.File("clip.avi");
        ASSERT_TRUE(clip.Write(path));
        // Rounded inward, so that the rectangle holds nothing but the object.
        const TrackRequest start = clip.Request(path, 10);
        // The casts truncate and the leading corner gets + 1: a left edge of 12.4 becomes 13, and
        // a right edge of 52.7 becomes 52, both inside the object.
        auto keyframe = std::make_unique<CKeyframe>(10);
        keyframe->SetRect(static_cast<int32_t>(start.fX1) + 1, static_cast<int32_t>(start.fY1) + 1,
                          static_cast<int32_t>(start.fX2), static_cast<int32_t>(start.fY2));
        doc.GetCurrentSequence()->AddKeyframe(std::move(keyframe));
        // The frame is attached before the video opens, so it records every frame number the view
        // reports.
        view.AttachFrame(&frame);
        view.resize(clip.nWidth, clip.nHeight);
        view.OpenVideo(path);
        ASSERT_TRUE(view.IsVideoLoaded());
        // Pausing before the seek keeps playback from moving past frame 10.
        view.PauseGraph();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(10)));
        // Waits both for the view's position and for the frame's last reported number, so the
        // picture at 10 has really been shown.
        ASSERT_TRUE(PumpUntil([&] { return view.GetCurrentFrame() == 10 && !frame.frameNumbers.empty() && frame.frameNumbers.back() == 10; }));
    }

    // Hands on the graph's events and the window's queued calls (the tracker's results
    // among them) until done holds; false if it never does.
    bool PumpUntil(const std::function<bool()>& done) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            // Queued calls run before the graph is polled, so done() is re-checked right after the
            // tracker's results land.
            QCoreApplication::processEvents();
            const int fd = view.GetGraphEventHandle();
            pollfd pollFd{fd, POLLIN, 0};
            // A negative handle means no graph, so poll is skipped. Otherwise poll waits at most
            // 10 ms, which keeps the loop from spinning, and OnGraphNotify runs only when an event
            // is pending.
            if (fd >= 0 && poll(&pollFd, 1, 10) > 0) view.OnGraphNotify();
        }
        return true;
    }

    // Members initialise in declaration order: the application must exist before the view widget,
    // and the prompt before the document and view that share it.
    QApplication& app = App();
    TempDir temp;
    ScriptedPrompt prompt;
    CMovieDoc doc{prompt};
    FakeViewFrame frame;
    CMovieView view{doc, prompt};
};

TEST_F(TrackingViewTest, TrackStoresAKeyframeAtEveryFrameUpToMarkOutAndShowsTheLast) {
    TrackingClip clip;
    Open(clip);
    view.SetMarkIn(view.FrameToTime(10), true);
    view.SetMarkOut(view.FrameToTime(40), true);

    view.OnVideoCommand(cmd::kTrack);
    EXPECT_TRUE(view.IsTracking());
    // The sequence combo stays disabled for the whole run and comes back afterwards.
    EXPECT_FALSE(frame.bSequenceCombo);
    ASSERT_TRUE(PumpUntil([&] { return !view.IsTracking(); }));

    EXPECT_EQ(Frames(*doc.GetCurrentSequence()), Range(10, 40));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(frame.bSequenceCombo);
    EXPECT_EQ(frame.status.back(), "Tracked frames 10 to 40.");
    EXPECT_FALSE(frame.frameRates.empty());
    // After the run the view seeks to the last tracked frame.
    ASSERT_TRUE(PumpUntil([&] { return view.GetCurrentFrame() == 40; }));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(TrackingViewTest, EscapeStopsTheRunKeepingWhatWasTrackedAndNotTheLoop) {
    TrackingClip clip;
    // 200 frames leave the run unfinished when Escape arrives; waiting for more than two keyframes
    // proves it had started.
    clip.nFrames = 200;
    Open(clip);
    view.OnVideoCommand(cmd::kTrack);
    ASSERT_TRUE(PumpUntil([&] { return doc.GetCurrentSequence()->GetCount() > 2; }));

    view.OnVideoCommand(cmd::kLoop);  // Escape
    EXPECT_FALSE(view.IsTracking());
    EXPECT_FALSE(view.IsLooping());
    EXPECT_TRUE(frame.bSequenceCombo);
    const std::vector<int32_t> frames = Frames(*doc.GetCurrentSequence());
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames, Range(10, frames.back()));
    EXPECT_LT(frames.back(), 199);
    EXPECT_EQ(frame.status.back(), "Tracking stopped at frame " + std::to_string(frames.back()) + ".");
}

TEST_F(TrackingViewTest, ALostObjectStopsTheRunOnTheFrameWhereItWasLost) {
    TrackingClip clip;
    clip.nVanishAt = 30;
    Open(clip);
    view.OnVideoCommand(cmd::kTrack);
    ASSERT_TRUE(PumpUntil([&] { return !view.IsTracking(); }));

    const std::vector<int32_t> frames = Frames(*doc.GetCurrentSequence());
    ASSERT_FALSE(frames.empty());
    // The object vanishes at frame 30, and the tracker may notice it up to two frames later, so
    // the lost frame lies between 30 and 32.
    const int lost = frames.back() + 1;
    EXPECT_EQ(frames, Range(10, lost - 1));
    EXPECT_GE(lost, 30);
    EXPECT_LE(lost, 32);
    EXPECT_EQ(frame.status.back(), "Lost the object at frame " + std::to_string(lost) +
                                       ": correct the rectangle and press Track again.");
    ASSERT_TRUE(PumpUntil([&] { return view.GetCurrentFrame() == lost; }));
}

TEST_F(TrackingViewTest, TrackWithoutAVideoSaysSo) {
    // No video is opened, so Track only shows the no-video message, exactly once.
    view.AttachFrame(&frame);
    view.OnVideoCommand(cmd::kTrack);
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(prompt.shown, std::vector<std::string>{CMovieView::kNoVideoMessage});
}

}  // namespace

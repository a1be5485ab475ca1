// The tracker's run on clips the tests write, through the real decoder.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/TempDir.h"
#include "support/TrackingClip.h"
#include "track/TrackingRun.h"

namespace {

// Passes no callback and gathers every event with AllEvents until the run ends.
std::vector<TrackEvent> RunToTheEnd(const TrackRequest& request) {
    TrackingRun run(request, nullptr);
    return AllEvents(run);
}

// Keeps only the frame numbers of Frame events, dropping the Finished, Lost or Failed event that
// ends a run.
std::vector<int> FramesOf(const std::vector<TrackEvent>& events) {
    std::vector<int> frames;
    for (const TrackEvent& event : events)
        if (event.kind == TrackEvent::Kind::Frame) frames.push_back(event.nFrame);
    return frames;
}

// Both ends are included, so Range(10, 20) has 11 entries; first greater than last gives an empty
// vector.
std::vector<int> Range(int first, int last) {
    std::vector<int> frames;
    for (int f = first; f <= last; ++f) frames.push_back(f);
    return frames;
}

class TrackingRunTest : public testing::Test {
protected:
    // Uses EXPECT rather than ASSERT, so a failed write is reported while the test goes on; every
    // test writes to the same name inside its own fixture's temporary directory.
    std::string Write(TrackingClip& clip) {
        const std::string path = m_temp.File("clip.avi");
        EXPECT_TRUE(clip.Write(path));
        return path;
    }
    TempDir m_temp;
};

TEST_F(TrackingRunTest, FollowsAMovingGrowingObjectPastAnOccluderToTheEnd) {
    TrackingClip clip;
    // With 75 frames, the run must report frames 0 to 74, each exactly once and in order.
    clip.nFrames = 75;
    const std::string path = Write(clip);
    const std::vector<TrackEvent> events = RunToTheEnd(clip.Request(path, 0));

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, TrackEvent::Kind::Finished);
    EXPECT_EQ(FramesOf(events), Range(0, clip.nFrames - 1));
    double sum = 0.0;
    int good = 0;
    int count = 0;
    for (const TrackEvent& event : events) {
        if (event.kind != TrackEvent::Kind::Frame) continue;
        // The tracked rectangle is compared with the truth for the same frame: the mean overlap
        // must reach 0.75 and every single frame at least 0.5.
        const double iou =
            IntersectionOverUnion(clip.InPixels(event), clip.truth[static_cast<std::size_t>(event.nFrame)]);
        sum += iou;
        good += iou >= 0.5 ? 1 : 0;
        ++count;
    }
    ASSERT_GT(count, 0);
    EXPECT_GE(sum / count, 0.75);
    EXPECT_EQ(good, count);
}

TEST_F(TrackingRunTest, StartsOnTheFrameAskedWithTheRectangleGivenAndStopsAtTheLastOne) {
    TrackingClip clip;
    const std::string path = Write(clip);
    TrackRequest request = clip.Request(path, 10);
    // nLastFrame is inclusive, so the run gives the 11 frames from 10 to 20.
    request.nLastFrame = 20;
    const std::vector<TrackEvent> events = RunToTheEnd(request);

    EXPECT_EQ(FramesOf(events), Range(10, 20));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, TrackEvent::Kind::Finished);
    // The starting rectangle is the one given, to the pixel.
    EXPECT_EQ(clip.InPixels(events.front()), clip.truth[10]);
}

TEST_F(TrackingRunTest, AnObjectThatVanishesEndsTheRunWhereItWasLost) {
    TrackingClip clip;
    // The run may notice the loss up to two frames after the object vanishes at 30, and Frame
    // events stop just before the frame named in the Lost event.
    clip.nVanishAt = 30;
    const std::string path = Write(clip);
    const std::vector<TrackEvent> events = RunToTheEnd(clip.Request(path, 5));

    ASSERT_FALSE(events.empty());
    const TrackEvent& last = events.back();
    EXPECT_EQ(last.kind, TrackEvent::Kind::Lost);
    EXPECT_GE(last.nFrame, 30);
    EXPECT_LE(last.nFrame, 32);
    EXPECT_EQ(FramesOf(events), Range(5, last.nFrame - 1));
}

TEST_F(TrackingRunTest, CancelEndsTheRunWithoutAnotherEvent) {
    TrackingClip clip;
    const std::string path = Write(clip);
    // The pointer is set only after the run is built, because the callback is handed to the
    // constructor; the null check covers any call that comes before then.
    TrackingRun* running = nullptr;
    // Cancelled from the first hand-over, on the tracker's own thread: the picture
    // after it is never tracked.
    TrackingRun run(clip.Request(path, 0), [&running] {
        if (running) running->Cancel();
    });
    running = &run;
    // Fewer than three events, all of them Frame, shows that cancelling ends the run without a
    // Finished event.
    const std::vector<TrackEvent> all = AllEvents(run);
    ASSERT_FALSE(all.empty());
    EXPECT_LT(all.size(), 3u);
    for (const TrackEvent& event : all) EXPECT_EQ(event.kind, TrackEvent::Kind::Frame);
}

TEST_F(TrackingRunTest, AFileThatIsNoVideoFailsWithAMessage) {
    const std::string path = m_temp.File("notes.avi");
    std::ofstream(path) << "not a video\n";
    TrackRequest request;
    request.strVideo = path;
    // The run is given a nonempty rectangle, and the only event must be Failed, carrying the
    // player's message.
    request.fX2 = request.fY2 = 100;
    const std::vector<TrackEvent> events = RunToTheEnd(request);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TrackEvent::Kind::Failed);
    EXPECT_EQ(events[0].strProblem, "Sorry, I do not know how to play this file.");
}

}  // namespace

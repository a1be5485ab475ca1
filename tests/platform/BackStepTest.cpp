#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/GstMediaGraph.h"
#include "support/TestClips.h"

using namespace testclips;

namespace {

// H.264 with keyframes 60 frames apart (0, 60, 120), small enough to make quickly.
constexpr int kFrames = 130;
constexpr int kKeyframeInterval = 60;
constexpr int kNoEvent = -2;
// A picture of 128x96 as the decoder makes it (4:2:0).
constexpr size_t kPictureBytes = 128 * 96 * 3 / 2;

// The frame number the next picture carries, kNoEvent when none comes in time. With
// `code`, another event is no failure: its code goes there.
int NextPicture(MediaGraph& graph, int timeoutMs = 10000, int* code = nullptr) {
    GraphEvent event;
    do {
        pollfd fd{graph.GetEventFd(), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return kNoEvent;
    } while (!graph.GetEvent(&event));
    if (code != nullptr)
        *code = event.nCode;
    else
        EXPECT_EQ(event.nCode, GraphEvent::kRepaint) << event.strDetail;
    if (event.nCode != GraphEvent::kRepaint) return -1;
    event.pSurface->Lock();
    const int frame = FrameIndexOf(*event.pSurface);
    event.pSurface->Unlock();
    return frame;
}

class BackStepTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = std::make_unique<TempDir>();
        ClipRecipe recipe;
        recipe.container = Container::Mov;
        recipe.nFrames = kFrames;
        recipe.nKeyframeInterval = kKeyframeInterval;
        std::string error;
        ASSERT_TRUE(MakeClip(Clip(), recipe, &error)) << error;
    }
    static void TearDownTestSuite() { s_pDir.reset(); }
    static std::string Clip() { return s_pDir->File("long-gop.mov"); }

    // A graph on the clip with room for `pictures` decoded pictures, paused on `frame`.
    std::unique_ptr<GstMediaGraph> OpenAt(int frame, size_t pictures) {
        auto graph = std::make_unique<GstMediaGraph>(pictures * kPictureBytes);
        EXPECT_EQ(graph->RenderFile(Clip(), false), MediaGraph::BuildResult::Built);
        EXPECT_TRUE(graph->Pause());
        EXPECT_EQ(NextPicture(*graph), 0);
        tpf = graph->GetAvgTimePerFrame();
        if (frame != 0) {
            EXPECT_TRUE(graph->PutCurrentPosition(frame * tpf));
            EXPECT_EQ(NextPicture(*graph), frame);
        }
        return graph;
    }

    // Goes to the frame and checks that exactly it is shown, at its position.
    void ExpectShows(GstMediaGraph& graph, int frame) {
        ASSERT_TRUE(graph.PutCurrentPosition(frame * tpf)) << frame;
        EXPECT_EQ(NextPicture(graph), frame);
        EXPECT_DOUBLE_EQ(graph.GetCurrentPosition(), frame * tpf);
        EXPECT_LE(graph.FrameCache().Bytes(), graph.FrameCache().ByteLimit());
    }

    double tpf = 0.0;
    static std::unique_ptr<TempDir> s_pDir;
};
std::unique_ptr<TempDir> BackStepTest::s_pDir;

TEST_F(BackStepTest, StepsBackOverTheWholeClipFrameByFrame) {
    constexpr size_t kPictures = 20;
    auto graph = OpenAt(119, kPictures);
    for (int frame = 118; frame >= 0; --frame) {
        SCOPED_TRACE(frame);
        ExpectShows(*graph, frame);
        if (HasFatalFailure()) return;
    }
    // A run keeps the frames up to the one it decodes for, as many as fit beside those
    // kept after it: runs for 118 (from keyframe 60), 99, 84, 69, then for 59 (from
    // keyframe 0), 44, 29 and 14. The other steps came from the cache.
    EXPECT_EQ(graph->DecodedRunCount(), 8);
    EXPECT_LE(graph->FrameCache().Frames().size(), kPictures);
}

TEST_F(BackStepTest, AnyWalkShowsTheFramesAskedForAndPlaysOnFromTheLast) {
    // No cache (every step back is a seek), a cache of a few pictures, and one of the
    // whole clip; forward steps start where the pipeline is, not where the cache was.
    for (size_t pictures : {size_t{0}, size_t{3}, size_t{kFrames}}) {
        SCOPED_TRACE(std::to_string(pictures) + " pictures");
        auto graph = OpenAt(50, pictures);
        for (int frame : {49, 48, 49, 50, 51, 52, 40, 39, 41, 38, 61, 60, 59, 58, 59, 60, 100}) {
            SCOPED_TRACE(frame);
            ExpectShows(*graph, frame);
            if (HasFatalFailure()) return;
        }
        for (int frame : {99, 98, 97}) ExpectShows(*graph, frame);
        ASSERT_TRUE(graph->Run());
        std::vector<int> played;
        int code = 0;
        for (int frame = NextPicture(*graph, 10000, &code); code == GraphEvent::kRepaint;
             frame = NextPicture(*graph, 10000, &code))
            played.push_back(frame);
        EXPECT_EQ(code, GraphEvent::kComplete);
        ASSERT_FALSE(played.empty());
        // On a loaded machine a picture may be overtaken by the next before it is taken.
        EXPECT_GE(played.front(), 98);
        EXPECT_LE(played.front(), 100);
        EXPECT_TRUE(std::is_sorted(played.begin(), played.end()));
        EXPECT_EQ(played.back(), kFrames - 1);
    }
}

TEST_F(BackStepTest, StepsAskedForFasterThanTheyDecodeEndOnTheLastOne) {
    auto graph = OpenAt(59, kFrames);
    // All asked for before the first picture comes: the run from keyframe 0 shows the
    // last of them, or several on its way, but never another frame.
    for (int frame : {58, 57, 56, 55}) ASSERT_TRUE(graph->PutCurrentPosition(frame * tpf));
    std::vector<int> shown;
    for (int frame = NextPicture(*graph); frame != kNoEvent; frame = NextPicture(*graph)) {
        shown.push_back(frame);
        if (frame == 55) break;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 55);
    for (int frame : shown) EXPECT_TRUE(frame >= 55 && frame <= 58) << frame;
    EXPECT_EQ(NextPicture(*graph, 300), kNoEvent) << "a picture after the last step";
    EXPECT_DOUBLE_EQ(graph->GetCurrentPosition(), 55 * tpf);
    // The frames before it came with the same run.
    ExpectShows(*graph, 54);
    EXPECT_EQ(graph->DecodedRunCount(), 1);
}

}  // namespace

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/MediaGraph.h"
#include "platform/Surface.h"
#include "support/TestClips.h"

using namespace testclips;

namespace {

constexpr int kFrames = 30;
constexpr int kNoEvent = -2;

// Waits for the next event the way the program's loop does (poll on the descriptor,
// then one pop); for a repaint, *frame is the number the picture carries.
bool NextEvent(MediaGraph& graph, int timeoutMs, GraphEvent* event, int* frame) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Level-triggered: a readable descriptor has a message behind it, though the
    // announcement of a picture that a seek has replaced yields no event.
    do {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{graph.GetEventFd(), POLLIN, 0};
        if (left.count() < 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    } while (!graph.GetEvent(event));
    *frame = -1;
    if (event->nCode == GraphEvent::kRepaint) {
        event->pSurface->Lock();
        *frame = FrameIndexOf(*event->pSurface);
        event->pSurface->Unlock();
    }
    return true;
}

// The frame number of the next picture; kNoEvent on time-out. Any other event fails.
int NextPicture(MediaGraph& graph, int timeoutMs = 5000) {
    GraphEvent event;
    int frame = -1;
    if (!NextEvent(graph, timeoutMs, &event, &frame)) return kNoEvent;
    EXPECT_EQ(event.nCode, GraphEvent::kRepaint) << event.strDetail;
    return frame;
}

// Pops events while running until the end of the stream, collecting picture numbers.
std::vector<int> PlayToEnd(MediaGraph& graph, GraphEvent* last) {
    std::vector<int> frames;
    int frame = -1;
    while (NextEvent(graph, 5000, last, &frame) && last->nCode == GraphEvent::kRepaint)
        frames.push_back(frame);
    return frames;
}

// Playback shows pictures in order, never one twice, from `first` to the last frame.
// (A picture may be overtaken by the next before the loop pops its repaint when the
// machine is loaded: the renderer keeps one repaint in flight. The benchmark counts
// those losses; here order and completeness of the ends matter.)
void ExpectPlayedInOrder(const std::vector<int>& frames, int first) {
    ASSERT_FALSE(frames.empty());
    std::string shown;
    for (int frame : frames) shown += std::to_string(frame) + " ";
    SCOPED_TRACE("shown: " + shown);
    // The first picture too may be overtaken on a loaded machine, by one or two.
    EXPECT_GE(frames.front(), first);
    EXPECT_LE(frames.front(), first + 2);
    EXPECT_EQ(frames.back(), kFrames - 1);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end())
        << "a picture shown twice";
    EXPECT_GE(frames.size(), static_cast<size_t>(kFrames - first) * 2 / 3);
}

// The pictures from frame n on, after those shown before a seek or stop. On a loaded
// machine the picture of frame n may itself be overtaken, by one or two.
std::vector<int> FromFrame(const std::vector<int>& frames, int n) {
    return std::vector<int>(std::find_if(frames.begin(), frames.end(),
                                         [n](int frame) { return frame >= n && frame <= n + 2; }),
                            frames.end());
}

class MediaGraphTest : public testing::TestWithParam<Container> {
protected:
    static void SetUpTestSuite() {
        s_pClips = std::make_unique<ContainerClips>();
        std::string error;
        ASSERT_TRUE(s_pClips->Make(kFrames, &error)) << error;
    }
    static void TearDownTestSuite() { s_pClips.reset(); }
    static std::string Clip(Container container) { return s_pClips->Clip(container); }

    // A graph on the parameter's clip, paused on its first picture.
    std::unique_ptr<MediaGraph> OpenPaused(bool bSound = false) {
        auto graph = CreateMediaGraph();
        EXPECT_EQ(graph->RenderFile(Clip(GetParam()), bSound), MediaGraph::BuildResult::Built);
        EXPECT_TRUE(graph->Pause());
        EXPECT_EQ(NextPicture(*graph), 0);
        tpf = graph->GetAvgTimePerFrame();
        return graph;
    }
    double tpf = 0.0;

    static std::unique_ptr<ContainerClips> s_pClips;
};
std::unique_ptr<ContainerClips> MediaGraphTest::s_pClips;

TEST_P(MediaGraphTest, DescribesTheVideo) {
    auto graph = OpenPaused();
    EXPECT_DOUBLE_EQ(tpf, 1.0 / 30);
    int width = 0, height = 0;
    ASSERT_TRUE(graph->GetVideoSize(&width, &height));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 96);
    EXPECT_NEAR(graph->GetDuration(), 1.0, 0.02);
    // However the container rounds its end, the duration counts every frame.
    EXPECT_EQ(static_cast<int>(graph->GetDuration() / tpf), kFrames);
    MediaGraph::State state;
    EXPECT_TRUE(graph->GetState(1000, &state));
    EXPECT_EQ(state, MediaGraph::State::Paused);
    auto names = graph->GetElementNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "ORVO DirectDraw Video Renderer"), names.end());
}

TEST_P(MediaGraphTest, SeeksToTheExactFrameWhilePaused) {
    auto graph = OpenPaused();
    // Forward, backward, neighbours, both ends: each shows exactly that frame, once.
    for (int frame : {5, 6, 17, 29, 3, 2, 0, 12, 28}) {
        ASSERT_TRUE(graph->PutCurrentPosition(frame * tpf)) << frame;
        EXPECT_EQ(NextPicture(*graph), frame);
        EXPECT_DOUBLE_EQ(graph->GetCurrentPosition(), frame * tpf);
        GraphEvent event;
        int extra = -1;
        EXPECT_FALSE(NextEvent(*graph, 150, &event, &extra))
            << "a second picture after seeking to " << frame;
    }
}

TEST_P(MediaGraphTest, FirstSeeksAfterOpeningShowTheFrameTheyReport) {
    // Right after opening, the decoder has seen only the start of the file: the times
    // of its first pictures decide how every seek near the start is numbered.
    for (int first : {3, 1, 2}) {
        SCOPED_TRACE("first seek to " + std::to_string(first));
        auto graph = OpenPaused();
        // 14 is shown just before the keyframe 15, and decoded after it.
        for (int frame : {first, 1, 2, 3, 14, 16, kFrames - 1, 0}) {
            ASSERT_TRUE(graph->PutCurrentPosition(frame * tpf)) << frame;
            EXPECT_EQ(NextPicture(*graph), frame);
            EXPECT_DOUBLE_EQ(graph->GetCurrentPosition(), frame * tpf) << frame;
        }
    }
}

TEST_P(MediaGraphTest, TheEndShowsTheLastFrameAndBeyondIsRefused) {
    auto graph = OpenPaused();
    EXPECT_TRUE(graph->PutCurrentPosition(graph->GetDuration()));
    EXPECT_EQ(NextPicture(*graph), kFrames - 1);
    EXPECT_FALSE(graph->PutCurrentPosition(graph->GetDuration() + 0.5));
    EXPECT_FALSE(graph->PutCurrentPosition(-tpf));
}

TEST_P(MediaGraphTest, StepsFrameByFrameBothWays) {
    auto graph = OpenPaused();
    ASSERT_TRUE(graph->PutCurrentPosition(10 * tpf));
    ASSERT_EQ(NextPicture(*graph), 10);
    for (int frame : {11, 12, 13, 12, 11, 12}) {
        ASSERT_TRUE(graph->PutCurrentPosition(frame * tpf));
        EXPECT_EQ(NextPicture(*graph), frame);
    }
    // Running on from a step continues after the stepped frame, without repeating it.
    ASSERT_TRUE(graph->Run());
    GraphEvent last;
    ExpectPlayedInOrder(PlayToEnd(*graph, &last), 13);
    EXPECT_EQ(last.nCode, GraphEvent::kComplete);
}

TEST_P(MediaGraphTest, PlaysInOrderThenCompletes) {
    auto graph = OpenPaused(true);
    ASSERT_TRUE(graph->Run());
    GraphEvent last;
    // The paused picture (0) is not shown again when playback starts.
    ExpectPlayedInOrder(PlayToEnd(*graph, &last), 1);
    EXPECT_EQ(last.nCode, GraphEvent::kComplete) << last.strDetail;
}

TEST_P(MediaGraphTest, SeeksWhileRunning) {
    auto graph = OpenPaused();
    ASSERT_TRUE(graph->Run());
    ASSERT_GE(NextPicture(*graph), 1);
    ASSERT_TRUE(graph->PutCurrentPosition(20 * tpf));
    GraphEvent last;
    std::vector<int> frames = PlayToEnd(*graph, &last);
    // A repaint posted before the seek may still be queued; from 20 on, all follow.
    ExpectPlayedInOrder(FromFrame(frames, 20), 20);

    // Backward while running.
    ASSERT_TRUE(graph->Stop());
    ASSERT_TRUE(graph->Run());
    ASSERT_TRUE(graph->PutCurrentPosition(4 * tpf));
    frames = PlayToEnd(*graph, &last);
    ExpectPlayedInOrder(FromFrame(frames, 4), 4);
}

TEST_P(MediaGraphTest, APictureOvertakenByASeekIsNotAnnounced) {
    auto graph = OpenPaused();
    ASSERT_TRUE(graph->Run());
    // A picture is announced and not yet taken when the seek goes out.
    pollfd fd{graph->GetEventFd(), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 5000), 1);
    ASSERT_TRUE(graph->PutCurrentPosition(20 * tpf));
    GraphEvent last;
    std::vector<int> frames = PlayToEnd(*graph, &last);
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(frames.front(), 20) << "an old picture shown at the new position";
}

TEST_P(MediaGraphTest, StopAfterTheEndThenRunPlaysAgain) {
    auto graph = OpenPaused();
    ASSERT_TRUE(graph->PutCurrentPosition(25 * tpf));
    ASSERT_EQ(NextPicture(*graph), 25);
    ASSERT_TRUE(graph->Run());
    GraphEvent last;
    PlayToEnd(*graph, &last);
    ASSERT_EQ(last.nCode, GraphEvent::kComplete);
    // What the loop mode does: stop, run, rewind. Running from the last frame reaches
    // the end again at once; the rewind overtakes that end, which must not be announced.
    ASSERT_TRUE(graph->Stop());
    ASSERT_TRUE(graph->Run());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(graph->PutCurrentPosition(0.0));
    // Stopping shows the last frame again, and that repaint may still be queued.
    std::vector<int> frames = PlayToEnd(*graph, &last);
    ExpectPlayedInOrder(FromFrame(frames, 0), 0);
    EXPECT_EQ(last.nCode, GraphEvent::kComplete);
}

TEST_P(MediaGraphTest, RateChangesKeepTheFrame) {
    auto graph = OpenPaused();
    ASSERT_TRUE(graph->PutCurrentPosition(7 * tpf));
    ASSERT_EQ(NextPicture(*graph), 7);
    ASSERT_TRUE(graph->PutRate(2.0));
    EXPECT_DOUBLE_EQ(graph->GetRate(), 2.0);
    EXPECT_EQ(NextPicture(*graph), 7);
    EXPECT_FALSE(graph->PutRate(0.0));
    EXPECT_FALSE(graph->PutRate(-1.0));
    EXPECT_DOUBLE_EQ(graph->GetRate(), 2.0);
    ASSERT_TRUE(graph->Run());
    GraphEvent last;
    ExpectPlayedInOrder(PlayToEnd(*graph, &last), 8);
    EXPECT_EQ(last.nCode, GraphEvent::kComplete);
}

TEST_P(MediaGraphTest, WithoutSoundNoAudioElementAndPlaysToTheEnd) {
    auto hasAudio = [](const std::vector<std::string>& names) {
        return std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return name.find("audio") != std::string::npos || name.find("mp2") != std::string::npos;
        });
    };
    auto withSound = CreateMediaGraph();
    ASSERT_EQ(withSound->RenderFile(Clip(GetParam()), true), MediaGraph::BuildResult::Built);
    EXPECT_TRUE(hasAudio(withSound->GetElementNames()));
    withSound.reset();

    auto graph = OpenPaused(false);
    EXPECT_FALSE(hasAudio(graph->GetElementNames()));
    ASSERT_TRUE(graph->Run());
    GraphEvent last;
    ExpectPlayedInOrder(PlayToEnd(*graph, &last), 1);
    EXPECT_EQ(last.nCode, GraphEvent::kComplete) << last.strDetail;
}

TEST_P(MediaGraphTest, ReleasingWhilePlayingDoesNotHang) {
    for (bool bWaitForPicture : {false, true}) {
        auto graph = CreateMediaGraph();
        ASSERT_EQ(graph->RenderFile(Clip(GetParam()), true), MediaGraph::BuildResult::Built);
        ASSERT_TRUE(graph->Run());
        if (bWaitForPicture) {
            EXPECT_GE(NextPicture(*graph), 0);
        }
        graph.reset();  // with repaints still queued
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaGraphTest,
                         testing::Values(Container::Avi, Container::Mov, Container::Mpeg,
                                         Container::MpegProgram),
                         [](const testing::TestParamInfo<Container>& info) {
                             return std::string(ExtensionOf(info.param) + 1);
                         });

// Makes the clip and opens it paused on its first picture, then seeks to each frame in
// turn: the picture shown and the position reported must be that frame's.
void ExpectSeeksShowTheirFrames(const std::string& path, const ClipRecipe& recipe,
                                const std::vector<int>& frames) {
    std::string error;
    ASSERT_TRUE(MakeClip(path, recipe, &error)) << error;
    auto graph = CreateMediaGraph();
    ASSERT_EQ(graph->RenderFile(path, false), MediaGraph::BuildResult::Built);
    ASSERT_TRUE(graph->Pause());
    ASSERT_EQ(NextPicture(*graph), 0);
    const double tpf = graph->GetAvgTimePerFrame();
    for (int frame : frames) {
        ASSERT_TRUE(graph->PutCurrentPosition(frame * tpf));
        EXPECT_EQ(NextPicture(*graph), frame) << path;
        EXPECT_DOUBLE_EQ(graph->GetCurrentPosition(), frame * tpf);
    }
}

TEST(MediaGraphMpegTest, SeeksToThePicturesShownJustBeforeAKeyframe) {
    // In open groups of pictures, the pictures shown just before a keyframe are decoded
    // after it, from it and the picture before them.
    TempDir dir;
    ClipRecipe recipe;
    recipe.nFrames = 130;
    recipe.nKeyframeInterval = 60;
    for (Container container : {Container::Mpeg, Container::MpegProgram}) {
        recipe.container = container;
        ExpectSeeksShowTheirFrames(dir.File(std::string("long-gop") + ExtensionOf(container)),
                                   recipe, {119, 118, 59, 121, 58, 0});
    }
}

TEST(MediaGraphMpegTest, SeeksDeepIntoAProgramStreamShowTheFrame) {
    // A program stream is read from before the target by as much as its longest group
    // of pictures needs: short groups and long ones, keyframes and the frames around.
    TempDir dir;
    ClipRecipe recipe;
    recipe.container = Container::MpegProgram;
    recipe.nFrames = 600;
    for (int interval : {12, 150}) {
        recipe.nKeyframeInterval = interval;
        ExpectSeeksShowTheirFrames(dir.File("gop" + std::to_string(interval) + ".vob"), recipe,
                                   {599, 300, 451, 449, 450, 149, 37, 598, 0});
    }
}

TEST(MediaGraphBuildTest, WhatIsNotAVideoCannotBePlayed) {
    TempDir dir;
    std::ofstream(dir.File("notes.avi")) << "These are not the pictures you are looking for.\n";
    std::ofstream(dir.File("empty.mpg"));
    std::string error;
    ASSERT_TRUE(MakeAudioOnlyFile(dir.File("tone.wav"), &error)) << error;
    for (const char* name : {"notes.avi", "empty.mpg", "tone.wav", "missing.mov"}) {
        for (bool bSound : {true, false}) {
            auto graph = CreateMediaGraph();
            EXPECT_EQ(graph->RenderFile(dir.File(name), bSound),
                      MediaGraph::BuildResult::CannotPlay)
                << name << " sound " << bSound;
            EXPECT_EQ(graph->GetEventFd(), -1) << name;
            EXPECT_EQ(graph->GetDuration(), 0.0) << name;
        }
    }
}

TEST(MediaGraphBuildTest, FrameRateFromTimestampsWhenTheFileHasNone) {
    TempDir dir;
    ClipRecipe recipe;
    recipe.container = Container::Mkv;
    recipe.nFpsN = 25;
    recipe.nFrames = 20;
    recipe.nWidth = 64;
    recipe.nHeight = 48;
    recipe.bNoFrameRate = true;
    std::string error;
    ASSERT_TRUE(MakeClip(dir.File("vfr.mkv"), recipe, &error)) << error;
    auto graph = CreateMediaGraph();
    ASSERT_EQ(graph->RenderFile(dir.File("vfr.mkv"), true), MediaGraph::BuildResult::Built);
    EXPECT_DOUBLE_EQ(graph->GetAvgTimePerFrame(), 0.04);
    EXPECT_NEAR(graph->GetDuration(), 0.8, 1e-6);
    ASSERT_TRUE(graph->Pause());
    EXPECT_EQ(NextPicture(*graph), 0);
    ASSERT_TRUE(graph->PutCurrentPosition(7 * 0.04));
    EXPECT_EQ(NextPicture(*graph), 7);
}

TEST(MediaGraphBuildTest, TellsTheShapeOfAPixel) {
    TempDir dir;
    ClipRecipe recipe;
    recipe.container = Container::Mkv;
    recipe.nFrames = 3;
    struct Case {
        int nNum, nDen;
    } cases[] = {{1, 1}, {3, 2}, {1, 2}};
    for (const Case& c : cases) {
        recipe.nPixelAspectNum = c.nNum;
        recipe.nPixelAspectDen = c.nDen;
        const std::string path =
            dir.File("shape" + std::to_string(c.nNum) + std::to_string(c.nDen) + ".mkv");
        std::string error;
        ASSERT_TRUE(MakeClip(path, recipe, &error)) << error;
        auto graph = CreateMediaGraph();
        int num = 0, den = 0;
        EXPECT_FALSE(graph->GetPixelAspectRatio(&num, &den));  // no pipeline yet
        ASSERT_EQ(graph->RenderFile(path, false), MediaGraph::BuildResult::Built);
        ASSERT_TRUE(graph->GetPixelAspectRatio(&num, &den));
        EXPECT_EQ(num * c.nDen, den * c.nNum) << num << "/" << den;
    }
}

}  // namespace

// The video view on the real GStreamer graph, with clips whose pictures carry their
// own frame numbers: what the user sees must be the frame the clock says.

#include <gtest/gtest.h>
#include <poll.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "doc/CMovieDoc.h"
#include "platform/Surface.h"
#include "support/ForwardingGraph.h"
#include "support/PipeWithoutWriter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestClips.h"
#include "video/CInfoListDlg.h"
#include "video/CMovieView.h"
#include "video/FakeViewFrame.h"

using namespace testclips;

namespace {

constexpr int kFrames = 30;
constexpr int kPatienceMs = 5000;

QApplication& App() {
    static int argc = 1;
    static char name[] = "real_graph_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// One clip per container, 30 frames at 30 per second with a sound track, made once
// for the whole program.
class ClipsEnvironment : public testing::Environment {
public:
    void SetUp() override {
        m_pClips = std::make_unique<ContainerClips>();
        std::string error;
        ASSERT_TRUE(m_pClips->Make(kFrames, &error)) << error;
    }
    void TearDown() override { m_pClips.reset(); }

    static std::string Clip(Container container) { return s_pThis->m_pClips->Clip(container); }
    static std::string File(const std::string& name) { return s_pThis->m_pClips->File(name); }

    ClipsEnvironment() { s_pThis = this; }

private:
    std::unique_ptr<ContainerClips> m_pClips;
    static ClipsEnvironment* s_pThis;
};
ClipsEnvironment* ClipsEnvironment::s_pThis = nullptr;
[[maybe_unused]] testing::Environment* const g_pClips =
    testing::AddGlobalTestEnvironment(new ClipsEnvironment);

// What passed between the view and its graphs.
struct GraphLog {
    std::vector<double> seeks;  // every position the view asked for
    std::vector<int> codes;     // every event handed to the view
    std::vector<int> pictures;  // the frame number in the renderer surface at each repaint
    MediaGraph* pGraph = nullptr;

    int LastPicture() const { return pictures.empty() ? -1 : pictures.back(); }
    bool Saw(int code) const { return std::count(codes.begin(), codes.end(), code) > 0; }
};

// The real graph, watched: it reads the frame number out of the renderer surface the
// moment a repaint is handed to the view, which copies that surface right after.
class WatchedGraph : public ForwardingGraph {
public:
    explicit WatchedGraph(GraphLog& log) : m_log(log) {
        m_log.pGraph = this;
    }
    ~WatchedGraph() override {
        if (m_log.pGraph == this) m_log.pGraph = nullptr;
    }

    bool GetEvent(GraphEvent* event) override {
        if (!ForwardingGraph::GetEvent(event)) return false;
        m_log.codes.push_back(event->nCode);
        if (event->nCode == GraphEvent::kRepaint && event->pSurface) {
            event->pSurface->Lock();
            m_log.pictures.push_back(FrameIndexOf(*event->pSurface));
            event->pSurface->Unlock();
        }
        return true;
    }
    bool PutCurrentPosition(double seconds) override {
        m_log.seeks.push_back(seconds);
        return ForwardingGraph::PutCurrentPosition(seconds);
    }

private:
    GraphLog& m_log;
};

// Hands graph events to the view as the program's loop does: wait until the graph's
// descriptor is readable, then one OnGraphNotify, until `done` holds or timeoutMs have
// passed. The descriptor is asked for on every turn, as reopening replaces it.
bool PumpUntil(CMovieView& view, const std::function<bool()>& done, int timeoutMs = kPatienceMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int fd = view.GetGraphEventHandle();
        if (left <= 0 || fd < 0) return done();
        pollfd pollFd{fd, POLLIN, 0};
        if (poll(&pollFd, 1, static_cast<int>(std::min<long long>(left, 50))) > 0)
            view.OnGraphNotify();
    }
    return true;
}

// Hands on every event that arrives within ms.
void PumpFor(CMovieView& view, int ms) {
    PumpUntil(
        view, [] { return false; }, ms);
}

std::string Describe(const std::vector<int>& pictures) {
    std::string text;
    for (int picture : pictures) text += std::to_string(picture) + " ";
    return text;
}

class RealGraphViewTest : public testing::TestWithParam<Container> {
protected:
    RealGraphViewTest() {
        view.SetGraphFactory([this] { return std::make_unique<WatchedGraph>(log); });
        view.AttachFrame(&frame);
        view.resize(128, 96);
    }

    void Open() {
        view.OpenVideo(ClipsEnvironment::Clip(GetParam()));
        ASSERT_TRUE(view.IsVideoLoaded());
    }

    // Pumps until the renderer has shown frame n to the view; then the clock and the
    // frame box must say n too.
    void ExpectShows(int n) {
        ASSERT_TRUE(PumpUntil(view, [&] { return log.LastPicture() == n; }))
            << "waiting for frame " << n << ", shown: " << Describe(log.pictures);
        EXPECT_EQ(view.GetCurrentFrame(), n);
        ASSERT_FALSE(frame.frameNumbers.empty());
        EXPECT_EQ(frame.frameNumbers.back(), n);
    }

    // Pumps until the view has handled at least `count` more repaints.
    std::vector<int> NextPictures(size_t count) {
        const size_t from = log.pictures.size();
        EXPECT_TRUE(PumpUntil(view, [&] { return log.pictures.size() >= from + count; }))
            << "shown: " << Describe(log.pictures);
        return std::vector<int>(log.pictures.begin() + static_cast<long>(from), log.pictures.end());
    }

    // Paused on frame n, every queued picture handed on.
    void PauseOn(int n) {
        view.PauseGraph();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(n)));
        ExpectShows(n);
    }

    QApplication& app = App();
    ScriptedPrompt prompt;
    CMovieDoc doc{prompt};
    FakeViewFrame frame;
    GraphLog log;
    CMovieView view{doc, prompt};
};

TEST_P(RealGraphViewTest, OpenedVideoRunsFromTheFirstFrame) {
    Open();
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(view.GetFrameCount(), kFrames);
    EXPECT_EQ(view.GetVideoWidth(), 128);
    EXPECT_EQ(view.GetVideoHeight(), 96);

    std::vector<int> pictures = NextPictures(8);
    // Playback starts at the first frame and moves on; every picture the view got is
    // the frame its clock and its frame box show.
    EXPECT_LE(pictures.front(), 2) << Describe(pictures);
    EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end())) << Describe(pictures);
    EXPECT_GT(pictures.back(), pictures.front());
    EXPECT_EQ(view.GetCurrentFrame(), pictures.back());
    EXPECT_EQ(frame.frameNumbers.back(), pictures.back());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_P(RealGraphViewTest, SeeksAndStepsExactlyWhilePaused) {
    Open();
    PauseOn(5);
    for (int n : {17, 29, 3, 0, 12}) {
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(n))) << n;
        ExpectShows(n);
    }
    // Steps by the step box, forward and back, single and several.
    struct Step {
        const char* box;
        bool bForward;
        int nExpected;
    } steps[] = {{"1", true, 13}, {"1", true, 14},  {"1", false, 13},
                 {"5", true, 18}, {"5", false, 13}, {"1", false, 12}};
    for (const Step& step : steps) {
        frame.strStepBox = step.box;
        step.bForward ? view.StepForward(false) : view.StepBackward(false);
        ExpectShows(step.nExpected);
    }
    // Past either end nothing moves.
    view.SeekTo(view.FrameToTime(0));
    ExpectShows(0);
    frame.strStepBox = "1";
    view.StepBackward(false);
    EXPECT_EQ(view.GetCurrentFrame(), 0);

    // No later picture takes back what the view shows.
    PumpFor(view, 150);
    EXPECT_EQ(log.LastPicture(), 0);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
}

TEST_P(RealGraphViewTest, SeeksWhileRunningAndStepsFromRunning) {
    Open();
    NextPictures(2);
    for (int n : {20, 4}) {
        const size_t from = log.pictures.size();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(n)));
        // The picture on screen when the seek went out is not shown again under the
        // new frame number. (Running on a loaded machine, the picture of n may be
        // overtaken by the next one or two before the view takes it.)
        ASSERT_TRUE(PumpUntil(view, [&] { return log.pictures.size() > from; }))
            << "shown: " << Describe(log.pictures);
        EXPECT_GE(log.pictures[from], n) << Describe(log.pictures);
        EXPECT_LE(log.pictures[from], n + 2) << Describe(log.pictures);
        EXPECT_EQ(view.GetPlayState(), PlayState::Running);
        // Playback goes on from there, in step with the clock.
        std::vector<int> pictures = NextPictures(3);
        // On a loaded machine the sought frame may be announced once more before
        // playback moves on; it never goes back.
        EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end())) << Describe(pictures);
        EXPECT_GE(pictures.front(), n);
        EXPECT_GT(pictures.back(), n) << Describe(pictures);
        EXPECT_EQ(view.GetCurrentFrame(), pictures.back());
    }

    // A step pauses on the neighbour of the frame the view showed last.
    frame.strStepBox = "1";
    for (bool bForward : {true, false}) {
        if (view.GetPlayState() != PlayState::Running) view.TogglePlayPause();
        NextPictures(2);
        const int shown = view.GetCurrentFrame();
        bForward ? view.StepForward(false) : view.StepBackward(false);
        EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
        ExpectShows(bForward ? shown + 1 : shown - 1);
        PumpFor(view, 150);
        EXPECT_EQ(log.LastPicture(), view.GetCurrentFrame()) << Describe(log.pictures);
    }
}

TEST_P(RealGraphViewTest, EndOfStreamStopsOrWithLoopRestarts) {
    Open();
    ASSERT_TRUE(view.SeekTo(view.FrameToTime(25)));
    ASSERT_TRUE(PumpUntil(view, [&] { return view.GetPlayState() == PlayState::Stopped; }))
        << "shown: " << Describe(log.pictures);
    EXPECT_TRUE(log.Saw(GraphEvent::kComplete));
    EXPECT_EQ(view.GetCurrentFrame(), kFrames - 1);
    PumpFor(view, 150);
    EXPECT_EQ(view.GetPlayState(), PlayState::Stopped);
    EXPECT_EQ(log.LastPicture(), kFrames - 1);

    // Play after the end starts again from the beginning.
    view.Play();
    ExpectShows(0);
    PumpFor(view, 150);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);

    // With loop on, the end leads straight back to the beginning.
    view.ToggleLoop();
    ASSERT_TRUE(view.SeekTo(view.FrameToTime(25)));
    ExpectShows(25);
    log.codes.clear();
    ASSERT_TRUE(PumpUntil(view, [&] { return log.Saw(GraphEvent::kComplete); }))
        << "shown: " << Describe(log.pictures);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    ExpectShows(0);
    std::vector<int> pictures = NextPictures(3);
    EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end())) << Describe(pictures);
    EXPECT_LT(pictures.back(), 25);
}

TEST_P(RealGraphViewTest, LoopsBetweenTheMarksWhileRunning) {
    Open();
    view.SetMarks(5, 12);
    view.ToggleLoop();
    ASSERT_TRUE(view.SeekTo(view.FrameToTime(5)));
    ExpectShows(5);
    // Two rounds: each reaches mark-out, shows at most the frame after it (the one
    // that sends playback back) and comes back to mark-in.
    int nReturns = 0;
    int previous = 5;
    std::vector<int> seen;
    ASSERT_TRUE(PumpUntil(
        view,
        [&] {
            if (log.pictures.size() > seen.size()) {
                seen.push_back(log.LastPicture());
                if (seen.back() < previous) ++nReturns;
                previous = seen.back();
            }
            return nReturns >= 2;
        },
        2 * kPatienceMs))
        << "shown: " << Describe(seen);
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 5) << Describe(seen);
    // The return happens when a frame past mark-out is composed; on a loaded machine
    // a picture or two past it may be overtaken before one is.
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 15) << Describe(seen);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
}

TEST_P(RealGraphViewTest, SoundSwitchKeepsPlaceAndStateAndDropsTheAudio) {
    auto audioElements = [&] {
        std::vector<std::string> names = log.pGraph->GetElementNames();
        return std::count_if(names.begin(), names.end(), [](const std::string& name) {
            return name.find("audio") != std::string::npos;
        });
    };
    Open();
    EXPECT_GT(audioElements(), 0) << "the clip's sound is played";

    PauseOn(12);
    view.SwitchSound();
    EXPECT_FALSE(view.IsSoundOn());
    EXPECT_EQ(audioElements(), 0);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    ExpectShows(12);
    PumpFor(view, 150);
    EXPECT_EQ(log.LastPicture(), 12);

    // Back on while running: playback goes on from where it was, with sound.
    view.TogglePlayPause();
    NextPictures(1);
    const int before = view.GetCurrentFrame();
    view.SwitchSound();
    EXPECT_TRUE(view.IsSoundOn());
    EXPECT_GT(audioElements(), 0);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    const size_t from = log.pictures.size();
    ASSERT_TRUE(PumpUntil(view, [&] { return log.LastPicture() >= before + 2; }));
    // Nothing from the start of the video shows on the way back there.
    std::vector<int> after(log.pictures.begin() + static_cast<long>(from), log.pictures.end());
    EXPECT_GE(*std::min_element(after.begin(), after.end()), before) << Describe(after);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_P(RealGraphViewTest, SliderDragFasterThanFramesSeeksOnlyTheLatest) {
    Open();
    PauseOn(0);
    log.seeks.clear();
    const double duration = view.GetDuration();
    // A drag of many moves, all before the first picture they ask for arrives.
    for (int value = 1000; value <= 20000; value += 1000) view.TrackSlider(value, false);
    const double first = 1000 * duration / CMovieView::kSliderMax;
    const double latest = 20000 * duration / CMovieView::kSliderMax;
    EXPECT_EQ(log.seeks, (std::vector<double>{first}));
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);

    const int target = view.TimeToFrame(latest);
    ExpectShows(target);
    EXPECT_EQ(log.seeks, (std::vector<double>{first, latest}));

    // The release seeks the place once more and leaves the video paused.
    view.ReleaseSlider(20000, false);
    ExpectShows(target);
    PumpFor(view, 150);
    EXPECT_EQ(log.LastPicture(), target);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
}

TEST_P(RealGraphViewTest, FullscreenBothWaysKeepsTheFrameAndWhetherItPlays) {
    view.EnumerateDisplayModes();  // the screen's own modes
    Open();
    PauseOn(12);
    view.ToggleFullscreen(-1);
    ASSERT_TRUE(view.IsFullscreen());
    QCoreApplication::processEvents();  // composes the held picture at the mode's size
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 12);
    view.ToggleFullscreen(-1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.IsFullscreen());
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    PumpFor(view, 150);
    EXPECT_EQ(log.LastPicture(), 12);
    EXPECT_EQ(view.GetCurrentFrame(), 12);

    // Playing, it goes on from where it was.
    view.TogglePlayPause();
    view.ToggleFullscreen(-1);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    std::vector<int> after = NextPictures(3);
    EXPECT_GE(*std::min_element(after.begin(), after.end()), 12) << Describe(after);
    EXPECT_EQ(frame.fullscreenLayouts, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_P(RealGraphViewTest, VideoPropertiesListTheClipAndTheElementsPlayingIt) {
    view.EnumerateDisplayModes();
    Open();
    PauseOn(12);  // every element in place
    std::vector<std::string> lines;
    prompt.dialogs.push_back([&lines](ModalDialog& dialog) {
        lines = dynamic_cast<CInfoListDlg&>(dialog).m_aLines;
        return Prompt::Answer::Ok;
    });
    view.ShowVideoProperties();

    const std::vector<std::string> elements = log.pGraph->GetElementNames();
    ASSERT_EQ(lines.size(), elements.size() + 9);
    for (size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(lines[i], " " + elements[i]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " ORVO DirectDraw Video Renderer"),
              lines.end());
    EXPECT_GT(view.GetDisplayDepth(), 8);
    const std::vector<std::string> properties(lines.end() - 9, lines.end());
    EXPECT_EQ(
        properties,
        (std::vector<std::string>{
            "Filter graph :", "",
            " Video rendered color depth : " + std::to_string(view.GetDisplayDepth()) + " bits",
            " Video length : " + view.GetDurationText() + " hms / 30 frames",
            " Video frame-rate : 30 f/s", " Video height : 96 pixels", " Video width : 128 pixels",
            " Video filename : " + ClipsEnvironment::Clip(GetParam()), "Basic properties :"}));
    EXPECT_TRUE(prompt.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Containers, RealGraphViewTest,
                         testing::Values(Container::Avi, Container::Mov, Container::Mpeg),
                         [](const testing::TestParamInfo<Container>& info) {
                             return std::string(ExtensionOf(info.param) + 1);
                         });

// --- Files that do not open ----------------------------------------------------------

class UnplayableFileTest : public testing::Test {
protected:
    UnplayableFileTest() {
        view.SetGraphFactory(CreateMediaGraph);
        view.AttachFrame(&frame);
    }

    // Opening the path tells the user it cannot be played, and nothing else, and
    // leaves no video open.
    void ExpectRefused(const std::string& path) {
        prompt.shown.clear();
        view.OpenVideo(path);
        EXPECT_EQ(prompt.shown,
                  (std::vector<std::string>{"Sorry, I do not know how to play this file."}))
            << path;
        EXPECT_FALSE(view.IsVideoLoaded()) << path;
        EXPECT_EQ(view.GetGraphEventHandle(), -1) << path;
    }

    QApplication& app = App();
    ScriptedPrompt prompt;
    CMovieDoc doc{prompt};
    FakeViewFrame frame;
    CMovieView view{doc, prompt};
};

TEST_F(UnplayableFileTest, FileThatIsNotAVideoIsRefusedClearly) {
    const std::string text = ClipsEnvironment::File("notes.avi");
    std::ofstream(text) << "These are notes, not a video.\n";
    const std::string sound = ClipsEnvironment::File("tone.wav");
    std::string error;
    ASSERT_TRUE(MakeAudioOnlyFile(sound, &error)) << error;
    // An AVI cut off inside its headers.
    const std::string cut = ClipsEnvironment::File("cut.avi");
    {
        std::ifstream whole(ClipsEnvironment::Clip(Container::Avi), std::ios::binary);
        std::string head(200, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(cut, std::ios::binary) << head;
    }
    for (const std::string& path : {text, sound, cut}) ExpectRefused(path);
    prompt.shown.clear();
    view.Play();
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Please load a movie file first."}));
}

TEST_F(UnplayableFileTest, PathThatIsNoRegularFileIsRefusedWithoutOpeningIt) {
    PipeWithoutWriter pipe(ClipsEnvironment::File("pipe.avi"));
    const std::string folder = ClipsEnvironment::File("folder.avi");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {pipe.Path(), folder, std::string("/dev/null")})
        ExpectRefused(path);
    EXPECT_FALSE(pipe.WasOpenedForReading());
}

TEST_F(UnplayableFileTest, StillPictureIsNoVideo) {
    for (const char* encoder : {"pngenc", "jpegenc"}) {
        const std::string still = ClipsEnvironment::File(std::string(encoder) + ".avi");
        std::string error;
        ASSERT_TRUE(MakeStillPicture(still, encoder, &error)) << error;
        ExpectRefused(still);
    }
    // A video of a single frame has a frame rate: it plays.
    const std::string oneFrame = ClipsEnvironment::File("one frame.avi");
    ClipRecipe recipe;
    recipe.nFrames = 1;
    std::string error;
    ASSERT_TRUE(MakeClip(oneFrame, recipe, &error)) << error;
    prompt.shown.clear();
    view.OpenVideo(oneFrame);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(view.IsVideoLoaded());
    EXPECT_EQ(view.GetFrameCount(), 1);
}

TEST_F(UnplayableFileTest, MissingFileIsNamedThenTheDialogChoosesAnother) {
    const std::string missing = ClipsEnvironment::File("moved away.avi");
    const std::string chosen = ClipsEnvironment::Clip(Container::Avi);
    for (bool bChoose : {false, true}) {
        prompt.shown.clear();
        prompt.fileRequests.clear();
        prompt.files.push_back(bChoose ? std::optional<std::string>(chosen) : std::nullopt);
        view.OpenVideo(missing);
        EXPECT_EQ(prompt.shown,
                  (std::vector<std::string>{"Video file \"" + missing + "\" not found."}));
        ASSERT_EQ(prompt.fileRequests.size(), 1u);
        EXPECT_EQ(prompt.fileRequests[0].strTitle, "Video open dialog");
        EXPECT_EQ(view.IsVideoLoaded(), bChoose);
        EXPECT_EQ(view.GetVideoFileName(), bChoose ? chosen : "");
    }
    // The chosen file plays.
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_TRUE(PumpUntil(view, [&] { return view.GetCurrentFrame() > 0; }));
}

}  // namespace

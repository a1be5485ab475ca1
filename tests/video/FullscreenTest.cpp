// The table of display modes and the fullscreen switch, on a fake adapter and fake
// graphs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/CommandIds.h"
#include "video/FakeDisplayAdapter.h"
#include "video/FakeGraphViewTest.h"

namespace {

using Items = std::vector<std::pair<int, std::string>>;
using Texts = std::vector<std::string>;

class FullscreenTest : public FakeGraphViewTest {
protected:
    FullscreenTest() : FakeGraphViewTest(64, 48) {}

    // Replaces the view's adapter and only then enumerates, so the mode table and the popup are
    // rebuilt from these modes. The desktop defaults to 800 x 600 x 32, and bListed false makes
    // the adapter's listing fail.
    void UseModes(std::vector<DisplayMode> modes, DisplayMode desktop = {800, 600, 32},
                  bool bListed = true) {
        view.SetDisplayAdapter(
            std::make_unique<FakeDisplayAdapter>(std::move(modes), desktop, bListed));
        view.EnumerateDisplayModes();
    }

    // Pauses, then seeks to the frame's start time. Because this is a void helper, a failed ASSERT
    // returns only from the helper, not from the calling test.
    void PauseAt(int frameNumber) {
        view.PauseGraph();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(frameNumber)));
    }
};

TEST_F(FullscreenTest, PopupListsTheDeepModesBySizeThenDepth) {
    // Of these six, the three 8-bit modes stay out of the popup. The other four are ordered by
    // size first and depth second, whatever order the adapter reported them in.
    UseModes({{800, 600, 32}, {640, 480, 8}, {800, 600, 8}, {640, 480, 32}, {800, 600, 16},
              {640, 480, 16}});
    EXPECT_EQ(frame.nDisplayModesMenus, 1);
    // Item ids run on consecutively, one per listed mode, in the table's order.
    EXPECT_EQ(frame.displayModeItems, (Items{{35050, "Mode 640 x 480 x 16"},
                                             {35051, "Mode 640 x 480 x 32"},
                                             {35052, "Mode 800 x 600 x 16"},
                                             {35053, "Mode 800 x 600 x 32"}}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(FullscreenTest, TableKeepsTheFirstFiftyDeepModesReported) {
    // Sixty deep modes, the largest first, with palette modes among them.
    std::vector<DisplayMode> modes;
    // The loop reports 120 modes: sizes 600 down to 10 in steps of 10, each at 8 and at 32 bits,
    // so 60 of them are deep.
    for (int size = 600; size >= 10; size -= 10) {
        modes.push_back({size, size, 8});
        modes.push_back({size, size, 32});
    }
    UseModes(modes);
    const std::vector<DisplayMode>& table = view.GetDisplayModes();
    // Only the first 50 deep ones reported are kept. Those are sizes 600 down to 110, since (600 -
    // 110) / 10 + 1 = 50; once sorted, 110 comes first and 600 last.
    ASSERT_EQ(table.size(), 50u);
    EXPECT_EQ(table.front(), (DisplayMode{110, 110, 32}));
    EXPECT_EQ(table.back(), (DisplayMode{600, 600, 32}));
    ASSERT_EQ(frame.displayModeItems.size(), 50u);
    // Fifty consecutive ids starting at 35050 end at 35099.
    EXPECT_EQ(frame.displayModeItems.back(), (std::pair<int, std::string>{35099, "Mode 600 x 600 x 32"}));
}

TEST_F(FullscreenTest, FailedListingLeavesNoPopupAndFullscreenAtTheDesktopsSize) {
    // A failed listing is told to the user, and no display-modes menu is made.
    UseModes({}, {1024, 768, 32}, false);
    EXPECT_EQ(prompt.shown, (Texts{"EnumDisplayModes failed."}));
    EXPECT_EQ(frame.nDisplayModesMenus, 0);

    Open();
    // With an empty table, mode -1 draws a warning, and fullscreen takes the desktop's 1024 x 768.
    view.ToggleFullscreen(-1);
    EXPECT_EQ(prompt.shown.back(), "Warning : about to switch to an unknown display mode.");
    EXPECT_TRUE(view.IsFullscreen());
    EXPECT_EQ(view.GetDisplayMode(), -1);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 1024, 768));
}

TEST_F(FullscreenTest, AltEnterUsesTheDesktopsModeAndBothWaysKeepPlaceAndPlayState) {
    // The desktop's 800 x 600 x 32 is entry 2 of the sorted table, after 640 x 480 x 32 and 800 x
    // 600 x 16. That is the entry the fullscreen command picks.
    UseModes({{640, 480, 32}, {800, 600, 16}, {800, 600, 32}}, {800, 600, 32});
    Open();
    PauseAt(40);
    view.OnVideoCommand(cmd::kFullscreen);
    EXPECT_TRUE(view.IsFullscreen());
    EXPECT_EQ(view.GetDisplayMode(), 2);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 800, 600));
    EXPECT_EQ(view.GetDisplayDepth(), 32);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 40);

    view.OnVideoCommand(cmd::kFullscreen);
    EXPECT_FALSE(view.IsFullscreen());
    // Leaving gives drawing back to the widget's own rectangle, and the pause at frame 40 survives
    // both switches.
    EXPECT_EQ(view.GetDisplayRect(), view.rect());
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 40);

    // Playing goes on playing, on the same graph: nothing is rebuilt or sought.
    view.Play();
    script.seeks.clear();
    view.OnVideoCommand(cmd::kFullscreen);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    view.OnVideoCommand(cmd::kFullscreen);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    // Each of the four switches records one layout change, true on entering and false on leaving.
    // A single graph built over the whole test shows the switches never rebuild it.
    EXPECT_EQ(frame.fullscreenLayouts, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(script.nGraphsBuilt, 1);
    EXPECT_TRUE(script.seeks.empty());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(FullscreenTest, ModeItemsChooseTheirModeAndAnyCommandLeaves) {
    UseModes({{640, 480, 32}, {800, 600, 32}});
    Open();
    // The first mode item enters fullscreen at table entry 0, 640 x 480.
    view.OnVideoCommand(cmd::kDisplayModeFirst);
    EXPECT_TRUE(view.IsFullscreen());
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 640, 480));
    // Another mode's item leaves fullscreen; it does not switch to that mode.
    view.OnVideoCommand(cmd::kDisplayModeFirst + 1);
    EXPECT_FALSE(view.IsFullscreen());

    // Outside fullscreen, the same kind of item does choose its mode: entry 1, 800 x 600.
    view.OnVideoCommand(cmd::kDisplayModeFirst + 1);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 800, 600));
    // Escape leaves, and does only that.
    view.OnVideoCommand(cmd::kLoop);
    EXPECT_FALSE(view.IsFullscreen());
    // Looping stays off, so the command was used only for leaving. Four layout changes match two
    // entries and two exits.
    EXPECT_FALSE(view.IsLooping());
    EXPECT_EQ(frame.fullscreenLayouts, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(FullscreenTest, WithoutAVideoFullscreenIsRefused) {
    UseModes({{640, 480, 32}});
    view.OnVideoCommand(cmd::kFullscreen);
    view.OnVideoCommand(cmd::kDisplayModeFirst);
    // The fullscreen command and the mode item each give the no-video message once, and no layout
    // change is recorded.
    EXPECT_EQ(prompt.shown, (Texts{CMovieView::kNoVideoMessage, CMovieView::kNoVideoMessage}));
    EXPECT_FALSE(view.IsFullscreen());
    EXPECT_TRUE(frame.fullscreenLayouts.empty());
}

TEST_F(FullscreenTest, MessageWhileFullscreenLeavesItAndIsShownOnce) {
    UseModes({{800, 600, 32}});
    Open();
    view.ToggleFullscreen(-1);
    // A file that cannot be played, opened while fullscreen: the message comes when no
    // video is open any more.
    script.buildResult = MediaGraph::BuildResult::CannotPlay;
    view.OpenVideo(MakeFile("broken.avi"));
    EXPECT_FALSE(view.IsVideoLoaded());
    EXPECT_FALSE(view.IsFullscreen());
    // There is exactly one entry and one exit: the failed open leaves fullscreen, and the
    // cannot-play message is shown a single time.
    EXPECT_EQ(frame.fullscreenLayouts, (std::vector<bool>{true, false}));
    EXPECT_EQ(prompt.shown, (Texts{CMovieView::kCannotPlayMessage}));
}

}  // namespace

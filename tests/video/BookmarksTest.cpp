// Bookmarks: up to ten frames in the "Bookmarks" menu, kept across videos.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doc/CommandIds.h"
#include "video/FakeGraphViewTest.h"

namespace {

using Items = std::vector<std::pair<int, std::string>>;

class BookmarksTest : public FakeGraphViewTest {
protected:
    // Every test here uses a 64 by 48 view.
    BookmarksTest() : FakeGraphViewTest(64, 48) {}

    // Seeks to the frame's time and then adds a bookmark there; a failed seek ends only this
    // helper, not the test.
    void BookmarkFrame(int frameNumber) {
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(frameNumber)));
        view.OnVideoCommand(cmd::kAddBookmark);
    }
    // Asks the view for the command's menu state; the item must be enabled, and its check mark is
    // returned.
    bool Checked(int commandId) {
        CommandUpdate update;
        view.OnUpdateVideoCommand(commandId, &update);
        EXPECT_TRUE(update.bEnabled);
        return update.bChecked;
    }
};

TEST_F(BookmarksTest, TenBookmarksThenTheLimit) {
    Open();
    // Bookmarks land on frames 0, 5, ..., 45; command ids run from 35000 and names from "#1".
    for (int i = 0; i < 10; ++i) BookmarkFrame(5 * i);
    ASSERT_EQ(frame.bookmarkItems.size(), 10u);
    EXPECT_EQ(frame.bookmarkItems.front(), (std::pair<int, std::string>{35000, "Bookmark #1"}));
    EXPECT_EQ(frame.bookmarkItems.back(), (std::pair<int, std::string>{35009, "Bookmark #10"}));
    EXPECT_TRUE(prompt.shown.empty());

    // An eleventh bookmark is refused with a message, and both the count and the menu stay at ten.
    BookmarkFrame(77);
    EXPECT_EQ(prompt.shown,
              std::vector<std::string>{"You can't set more than 10 bookmarks. Sorry."});
    EXPECT_EQ(view.GetBookmarkCount(), 10);
    EXPECT_EQ(frame.bookmarkItems.size(), 10u);

    // kBookmarkFirst + 3 selects the fourth bookmark, which is on frame 5 × 3 = 15.
    view.OnVideoCommand(cmd::kBookmarkFirst + 3);
    EXPECT_EQ(view.GetCurrentFrame(), 15);
}

TEST_F(BookmarksTest, RemovingTheLastLetsItsNameComeBackAtTheNewFrame) {
    Open();
    for (int f : {10, 20, 30}) BookmarkFrame(f);
    // Removing takes off the last bookmark, frame 30, so the next one added reuses id 35002 and
    // the name "Bookmark #3".
    view.OnVideoCommand(cmd::kRemoveBookmark);
    EXPECT_EQ(frame.bookmarkItems, (Items{{35000, "Bookmark #1"}, {35001, "Bookmark #2"}}));
    BookmarkFrame(44);
    EXPECT_EQ(frame.bookmarkItems.back(), (std::pair<int, std::string>{35002, "Bookmark #3"}));
    view.OnVideoCommand(cmd::kBookmarkFirst + 2);
    EXPECT_EQ(view.GetCurrentFrame(), 44);
}

TEST_F(BookmarksTest, ItemsOnTheCurrentFrameAreChecked) {
    Open();
    // Frame 12 is bookmarked twice, so items 1 and 3 are checked while the view is on frame 12.
    for (int f : {12, 30, 12}) BookmarkFrame(f);
    ASSERT_TRUE(view.SeekTo(view.FrameToTime(12)));
    EXPECT_TRUE(Checked(35000));
    EXPECT_FALSE(Checked(35001));
    EXPECT_TRUE(Checked(35002));
    EXPECT_FALSE(Checked(35003));  // not in use
}

TEST_F(BookmarksTest, WithoutAVideoOrAMenuNothingChanges) {
    // Without a video, adding shows a message, removing does nothing, and the update call leaves
    // the check state it was given.
    view.OnVideoCommand(cmd::kAddBookmark);
    EXPECT_EQ(prompt.shown, std::vector<std::string>{"Please load a movie file first."});
    view.OnVideoCommand(cmd::kRemoveBookmark);  // silently nothing
    EXPECT_EQ(prompt.shown.size(), 1u);
    CommandUpdate update;
    update.bChecked = true;  // left as it was without a video
    view.OnUpdateVideoCommand(cmd::kBookmarkFirst, &update);
    EXPECT_TRUE(update.bChecked);

    Open();
    // With no Bookmarks menu, adding neither stores a bookmark nor shows a message.
    frame.bBookmarksMenu = false;
    view.OnVideoCommand(cmd::kAddBookmark);
    EXPECT_EQ(view.GetBookmarkCount(), 0);
    EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(BookmarksTest, BookmarksLastAcrossOpeningAnotherVideo) {
    Open();
    BookmarkFrame(40);
    // Opening another file keeps the bookmarks and their menu but starts the new video at frame 0;
    // the first bookmark then jumps to frame 40 in it.
    view.OpenVideo(MakeFile("other.avi"));
    ASSERT_TRUE(view.IsVideoLoaded());
    EXPECT_EQ(view.GetBookmarkCount(), 1);
    EXPECT_EQ(frame.bookmarkItems.size(), 1u);
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    view.OnVideoCommand(cmd::kBookmarkFirst);
    EXPECT_EQ(view.GetCurrentFrame(), 40);
}

}  // namespace

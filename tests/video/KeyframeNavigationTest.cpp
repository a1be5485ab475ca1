// Going from keyframe to keyframe of the current sequence, deleting the one at the
// current frame, and undo while a recording run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "video/FakeGraphViewTest.h"

namespace {

// Keyframes at 10, 20 and 30 in the current sequence, over a fake 25 fps video,
// paused; the document knows the view.
class KeyframeNavigationTest : public FakeGraphViewTest {
protected:
    KeyframeNavigationTest() : FakeGraphViewTest(400, 300) {
        // Attached so that the document's commands below can seek the view and read its current
        // frame.
        doc.AttachView(&view);
        // Each keyframe f gets the rectangle f, f, f + 100, f + 100; frame 20's rectangle is
        // checked again after undo.
        for (int f : {10, 20, 30}) doc.RecordKeyframe(f, -1, f, f, f + 100, f + 100);
        // Starting unmodified lets the undo tests check that undo brings the document back to
        // unmodified.
        doc.SetModified(false);
    }

    void SetUp() override {
        Open();
        // Paused, so the current frame changes only through the seeks the tests make.
        view.PauseGraph();
    }

    void GoTo(int frameNumber) { ASSERT_TRUE(view.SeekTo(view.FrameToTime(frameNumber))); }
};

TEST_F(KeyframeNavigationTest, PreviousAndNextGoToTheNearestKeyframeOrSayThereIsNone) {
    struct Case {
        int nFrom;
        int nCommand;
        int nTo;  // -1: stays, with a status text
        const char* szStatus;
    };
    // Next looks strictly after the current frame and previous strictly before it. From keyframe
    // 10, next gives 20; from 200, past every keyframe, previous gives 30.
    const std::vector<Case> cases = {
        {0, cmd::kNextKeyframe, 10, nullptr},
        {10, cmd::kNextKeyframe, 20, nullptr},
        {25, cmd::kNextKeyframe, 30, nullptr},
        {30, cmd::kNextKeyframe, -1, "No keyframe after frame 30."},
        {25, cmd::kPreviousKeyframe, 20, nullptr},
        {20, cmd::kPreviousKeyframe, 10, nullptr},
        {200, cmd::kPreviousKeyframe, 30, nullptr},
        {10, cmd::kPreviousKeyframe, -1, "No keyframe before frame 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFrom) + " " + std::to_string(c.nCommand));
        // Each case starts from a fresh seek, so none depends on where the previous case ended.
        GoTo(c.nFrom);
        // Cleared so each case sees only the status text it produced itself.
        frame.status.clear();
        doc.OnCommand(c.nCommand);
        EXPECT_EQ(view.GetCurrentFrame(), c.nTo < 0 ? c.nFrom : c.nTo);
        if (c.szStatus) {
            EXPECT_EQ(frame.status, std::vector<std::string>{c.szStatus});
        } else {
            EXPECT_TRUE(frame.status.empty());
        }
    }
}

TEST_F(KeyframeNavigationTest, DeleteRemovesOnlyTheKeyframeAtTheCurrentFrameAndUndoBringsItBack) {
    // Frame 15 lies between keyframes, so delete only reports that and leaves the document
    // unmodified.
    GoTo(15);
    doc.OnCommand(cmd::kDeleteKeyframe);
    EXPECT_EQ(frame.status.back(), "No keyframe at frame 15.");
    EXPECT_FALSE(doc.IsModified());

    GoTo(20);
    doc.OnCommand(cmd::kDeleteKeyframe);
    CSequence* sequence = doc.GetCurrentSequence();
    EXPECT_EQ(sequence->GetCount(), 2);
    EXPECT_FALSE(sequence->RectAt(20));
    EXPECT_TRUE(doc.IsModified());

    doc.OnCommand(cmd::kUndo);
    // Undo restores the same rectangle and the unmodified state the fixture set.
    EXPECT_EQ(sequence->RectAt(20), (HotspotRect{20, 20, 120, 120}));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(KeyframeNavigationTest, KeyframeCommandsAreGreyWithoutAVideo) {
    for (int id : {cmd::kPreviousKeyframe, cmd::kNextKeyframe, cmd::kDeleteKeyframe}) {
        CommandUpdate loaded;
        view.OnUpdateVideoCommand(id, &loaded);
        EXPECT_TRUE(loaded.bEnabled);
    }
    // A second view on the same document, with keyframes but no video, greys all three commands.
    // The keyframes alone do not enable them.
    CMovieView idle{doc, prompt};
    for (int id : {cmd::kPreviousKeyframe, cmd::kNextKeyframe, cmd::kDeleteKeyframe}) {
        CommandUpdate update;
        idle.OnUpdateVideoCommand(id, &update);
        EXPECT_FALSE(update.bEnabled);
    }
}

TEST_F(KeyframeNavigationTest, UndoWhileRecordingEndsTheRunAndTakesItBack) {
    view.SetMarks(0, 100);
    GoTo(40);
    view.ToggleRecording();  // composes frame 40 and stores it
    ASSERT_TRUE(view.IsRecording());
    // The recorded frame becomes a fourth keyframe, at 40.
    ASSERT_TRUE(doc.GetCurrentSequence()->RectAt(40));
    // Undo during the run both stops recording and removes frame 40, leaving the three fixture
    // keyframes and no modification.
    doc.OnCommand(cmd::kUndo);
    EXPECT_FALSE(view.IsRecording());
    EXPECT_FALSE(doc.GetCurrentSequence()->RectAt(40));
    EXPECT_EQ(doc.GetCurrentSequence()->GetCount(), 3);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace

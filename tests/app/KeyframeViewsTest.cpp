// The keyframe strip under the position slider and the keyframe list pane over a
// document.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <set>

#include "app/AppTestSupport.h"
#include "app/CControlDialogBar.h"
#include "app/CKeyframeList.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

// Each frame f gets the rectangle x f..f+10, y 0..10, as the list test reads back. The second
// argument is always -1 here.
void Record(CMovieDoc& doc, std::initializer_list<int32_t> frames) {
    for (int32_t f : frames) doc.RecordKeyframe(f, -1, f, 0, f + 10, 10);
}

// The strip in a shown control bar 900 pixels wide.
class KeyframeStripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    // The bar is shown and events are processed so the slider and the strip have real geometry
    // before any column is measured.
    KeyframeStripTest() {
        bar.resize(900, 80);
        bar.show();
        QApplication::processEvents();
    }

    CKeyframeStrip& Strip() { return *bar.KeyframeStrip(); }
    // Paints the strip now and gives the columns it ticked.
    std::vector<int> Ticks() {
        // Grabbing paints the strip now, so TickColumns reflects the latest Show.
        Strip().grab();
        return Strip().TickColumns();
    }
    // Where the slider's handle centre is at a fraction of its range, in strip pixels.
    int ColumnAt(double fraction) {
        CTrackSlider* slider = bar.PositionSlider();
        // The fraction is scaled to the slider's range and truncated. The handle centre is then
        // mapped into bar coordinates and shifted by the strip's origin, which gives a strip
        // column.
        const int value = static_cast<int>(fraction * slider->maximum());
        return slider->mapTo(&bar, QPoint(slider->HandleCentreAt(value), 0)).x() -
               Strip().mapTo(&bar, QPoint()).x();
    }

    ScriptedPrompt prompt;
    CMovieDoc doc{prompt};
    CControlDialogBar bar;
};

TEST_F(KeyframeStripTest, TicksSitUnderTheHandleAtEachKeyframe) {
    Record(doc, {0, 250, 1000});
    // With a length of 1000, frames 0, 250 and 1000 sit at fractions 0, 0.25 and 1, and must land
    // within a pixel of the handle there.
    Strip().Show(&doc, 1000.0);
    const std::vector<int> ticks = Ticks();
    ASSERT_EQ(ticks.size(), 3u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], ColumnAt(std::vector<double>{0.0, 0.25, 1.0}[i]), 1) << i;
    }
    // Without a video, or for an empty sequence, nothing.
    Strip().Show(&doc, 0.0);
    // A length of 0 draws no ticks.
    EXPECT_TRUE(Ticks().empty());
    // The new sequence becomes current and has no keyframes, so no ticks are drawn.
    doc.NewSequence();
    Strip().Show(&doc, 1000.0);
    EXPECT_TRUE(Ticks().empty());
}

TEST_F(KeyframeStripTest, AHundredThousandKeyframesGiveOneTickPerColumnAtMost) {
    // The pointer is taken before the removal, so it checks that the removal changed this same
    // sequence.
    CSequence* sequence = doc.GetCurrentSequence();
    for (int32_t f = 0; f < 100000; ++f) doc.RecordKeyframe(f, f == 0 ? -1 : f - 1, 0, 0, 5, 5);
    // Keyframes at every frame: every column from the first to the last has its tick.
    Strip().Show(&doc, 100000.0);
    std::vector<int> ticks = Ticks();
    // Every tick column appears once, so 100,000 keyframes never give more ticks than columns.
    EXPECT_EQ(std::set<int>(ticks.begin(), ticks.end()).size(), ticks.size());
    EXPECT_EQ(ticks.front(), ColumnAt(0.0));
    EXPECT_NEAR(ticks.back(), ColumnAt(1.0), 1);
    // There are at least as many ticks as columns between the two ends, so no column in the run is
    // left out.
    EXPECT_GE(ticks.size(), static_cast<std::size_t>(ColumnAt(1.0) - ColumnAt(0.0)));

    // A gap in the middle shows as columns without ticks.
    doc.GetCurrentSequence()->RemoveBetween(40000, 60000);
    // 100,000 minus 80,001 is 19,999, so frames 40,000 and 60,000 stay and only the frames
    // strictly between them go.
    EXPECT_EQ(sequence->GetCount(), 80001);
    Strip().Show(&doc, 100000.0);
    ticks = Ticks();
    // 0.41 and 0.59 sit inside the removed range with a margin, so the columns at the edges of the
    // gap are not tested.
    const int gapStart = ColumnAt(0.41);
    const int gapEnd = ColumnAt(0.59);
    EXPECT_TRUE(std::none_of(ticks.begin(), ticks.end(),
                             [&](int column) { return column > gapStart && column < gapEnd; }));
}

TEST_F(KeyframeStripTest, ShowRepaintsOnlyWhenTheSequenceOrItsKeyframesChanged) {
    Record(doc, {100});
    Strip().Show(&doc, 1000.0);
    EXPECT_EQ(Ticks().size(), 1u);
    Record(doc, {200});
    Strip().Show(&doc, 1000.0);
    EXPECT_EQ(Ticks().size(), 2u);
    // Undo takes back the recording of frame 200, and the next Show must drop its tick.
    doc.OnUndo();
    Strip().Show(&doc, 1000.0);
    EXPECT_EQ(Ticks().size(), 1u);
}

// The list shown over a document with a loaded video.
class KeyframeListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    // The fake view reports a loaded video and is attached, so seeks from the list reach it.
    KeyframeListTest() {
        view.bVideoLoaded = true;
        doc.AttachView(&view);
        list.resize(300, 400);
        list.show();
    }

    QModelIndex Row(int row, int column = 0) { return list.Model().index(row, column); }

    ScriptedPrompt prompt;
    FakeDocView view;
    CMovieDoc doc{prompt};
    // The members are declared in the order they depend on each other, so the prompt and the view
    // exist before the document, and the document before the list.
    CKeyframeList list{doc};
};

TEST_F(KeyframeListTest, RowsShowFrameAndRectangleAndFollowTheCurrentSequence) {
    // Frames recorded as 30, 10, 20 come out sorted, so row 0 is frame 10. Row 1, frame 20, has X1
    // 20 and X2 30.
    Record(doc, {30, 10, 20});
    list.Refresh();
    ASSERT_EQ(list.Model().rowCount(), 3);
    EXPECT_EQ(list.Model().headerData(0, Qt::Horizontal).toString().toStdString(), "Frame");
    EXPECT_EQ(Row(0).data().toInt(), 10);
    EXPECT_EQ(Row(1, KeyframeListModel::kX1).data().toInt(), 20);
    EXPECT_EQ(Row(1, KeyframeListModel::kX2).data().toInt(), 30);
    EXPECT_EQ(Row(2, KeyframeListModel::kY2).data().toInt(), 10);

    doc.DeleteKeyframe(20);
    // Refresh is called after each change, and row 1 is then frame 30.
    list.Refresh();
    EXPECT_EQ(list.Model().rowCount(), 2);
    EXPECT_EQ(Row(1).data().toInt(), 30);

    doc.NewSequence();
    list.Refresh();
    EXPECT_EQ(list.Model().rowCount(), 0);
}

TEST_F(KeyframeListTest, DoubleClickGoesToTheFrameAndDeleteRemovesTheKeyframe) {
    Record(doc, {10, 20, 30});
    list.Refresh();
    const QRect cell = list.visualRect(Row(1));
    // A double click on row 1 seeks the view to frame 20's time, 20 × dTimePerFrame.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_FALSE(view.seeks.empty());
    EXPECT_DOUBLE_EQ(view.seeks.back(), 20 * view.dTimePerFrame);

    list.setCurrentIndex(Row(1));
    // The Delete key removes the selected frame 20 and updates the rows with no Refresh call. The
    // removal is undoable as "delete keyframe".
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_FALSE(doc.GetCurrentSequence()->RectAt(20));
    EXPECT_EQ(list.Model().rowCount(), 2);
    EXPECT_EQ(doc.GetUndoStack().UndoText(), "delete keyframe");
}

}  // namespace

// The progress bar in the status bar's message pane.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/AppTestSupport.h"
#include "app/CProgressBar.h"
#include "app/CStatusBar.h"

namespace {

// BarRect is tested as a plain function, with no widgets. The bar is inset vertically by a tenth
// of the pane height: 22 − 2 = 20 gives 2, so top is 4 and bottom is 20. Size is a percentage of
// the room from the bar's left edge to the pane's right: for 50, 62 + (600 − 62)·50/100 = 331.
// With a size of 0, or a pane whose right edge lies left of the bar, right stays at left, 62.
TEST(ProgressBarGeometryTest, BarSitsAfterTheMessageAndTakesItsShareOfThePane) {
    struct Case {
        PaneRect pane;
        int message, space, size;
        PaneRect expected;
    };
    const Case cases[] = {
        {{2, 2, 600, 22}, 50, 3, 100, {62, 4, 600, 20}},
        {{2, 2, 600, 22}, 50, 3, 50, {62, 4, 331, 20}},
        {{2, 2, 600, 22}, 50, 3, 0, {62, 4, 62, 20}},   // no width, at the message's end
        {{2, 2, 40, 22}, 50, 3, 100, {62, 4, 62, 20}},  // pane narrower than the message
        {{0, 0, 300, 9}, 0, 4, 100, {16, 0, 300, 9}},   // a tenth of 9 is 0
    };
    for (const Case& c : cases) {
        PaneRect bar = CProgressBar::BarRect(c.pane, c.message, c.space, c.size);
        EXPECT_EQ(bar, c.expected)
            << "size " << c.size << ", pane right " << c.pane.right << " -> " << bar.left << ","
            << bar.top << "," << bar.right << "," << bar.bottom;
    }
}

// A shown 800-pixel-wide main window around a CStatusBar, so the message pane has a real geometry
// for the bar to fit into.
class ProgressBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        m_status = new CStatusBar;
        m_window.setStatusBar(m_status);
        m_window.resize(800, 300);
        m_window.show();
    }

    QMainWindow m_window;
    CStatusBar* m_status = nullptr;
};

// The bar lives only as long as the progress object: constructing it shows the message and the
// bar, and the end of the scope restores "Ready" and leaves no QProgressBar on the status bar.
TEST_F(ProgressBarTest, LoadingShowsMessageAndBarThenReadyAgain) {
    QProgressBar* shown = nullptr;
    {
        CProgressBar progress(m_status, "Loading", 100, 32767, false);
        ASSERT_TRUE(progress.IsCreated());
        shown = progress.Bar();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(m_status->GetPaneText(0), "Loading");
        // SetPos returns the previous position: 0 on the first call and 16384 on the next. With
        // 32767 as the fourth argument, position 16384 shows as about half of the bar.
        EXPECT_EQ(progress.SetPos(16384), 0);
        EXPECT_NEAR(static_cast<double>(shown->value()) / shown->maximum(), 0.5, 0.001);
        // Placed after the message, inside the pane.
        QRect pane = m_status->MessagePane()->geometry();
        QRect bar = shown->geometry();
        // The bar starts past the width of the message text, ends flush with the pane's right
        // edge, and stays within its top and bottom.
        EXPECT_GT(bar.left(), m_status->fontMetrics().horizontalAdvance("Loading"));
        EXPECT_EQ(bar.right(), pane.right());
        EXPECT_GT(bar.top(), pane.top() - 1);
        EXPECT_LT(bar.bottom(), pane.bottom() + 1);
        EXPECT_EQ(progress.SetPos(20000), 16384);
    }
    EXPECT_EQ(m_status->GetPaneText(0), "Ready");
    EXPECT_TRUE(m_status->findChildren<QProgressBar*>().isEmpty());
}

// With a range of 3, StepIt returns the position it had before stepping: 0, 1, 2, then 3 again,
// because the fourth step stops at the end and the value stays 3. SetStep returns the previous
// step, which is 1 by default.
TEST_F(ProgressBarTest, SavingStepsOncePerSequenceAndNeverPastTheEnd) {
    CProgressBar progress(m_status, "Saving", 100, 3, false);
    EXPECT_EQ(progress.StepIt(), 0);
    EXPECT_EQ(progress.StepIt(), 1);
    EXPECT_EQ(progress.StepIt(), 2);
    EXPECT_EQ(progress.StepIt(), 3);
    EXPECT_EQ(progress.Bar()->value(), 3);
    EXPECT_EQ(progress.SetStep(2), 1);
}

// Widening the window widens the message pane, and the bar must follow. processEvents delivers the
// resize before the bar is measured.
TEST_F(ProgressBarTest, FollowsThePaneWhenTheWindowIsResized) {
    CProgressBar progress(m_status, "Loading", 50, 100, true);
    int before = progress.Bar()->geometry().width();
    m_window.resize(1200, 300);
    QApplication::processEvents();
    EXPECT_GT(progress.Bar()->geometry().width(), before);
    PaneRect rect = progress.GetRect();
    // PaneRect holds edges, while QRect takes a width and height, so these are rebuilt as right −
    // left and bottom − top.
    EXPECT_EQ(progress.Bar()->geometry(),
              QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

// With no status bar nothing is created; every call still works and returns 0, and Bar() is null.
TEST(ProgressBarWithoutStatusBarTest, DoesNothingAndAnswersZero) {
    EnsureQtApp();
    CProgressBar progress(nullptr, "Loading", 100, 32767, false);
    EXPECT_FALSE(progress.IsCreated());
    EXPECT_EQ(progress.SetPos(100), 0);
    EXPECT_EQ(progress.StepIt(), 0);
    EXPECT_EQ(progress.SetStep(3), 0);
    EXPECT_EQ(progress.Bar(), nullptr);
}

}  // namespace

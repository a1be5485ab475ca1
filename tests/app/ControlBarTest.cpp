// The control bar: slider gestures, the rate slider, the selector's order and the
// boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/CControlDialogBar.h"
#include "doc/CommandIds.h"

namespace {

// The bar is shown and made active so that synthetic keys and clicks reach its sliders. Each of
// the four slider signals is written to m_log as a line, and the tests compare the whole sequence
// of lines.
class ControlBarTest : public ::testing::Test {
protected:
    // One QApplication serves every test in the suite and must exist before the bar member is
    // constructed.
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        m_bar.resize(900, 90);
        m_bar.show();
        QApplication::setActiveWindow(&m_bar);
        // Key clicks go to the focused widget of the active window, so every test waits for
        // activation before it starts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_bar));
        QObject::connect(&m_bar, &CControlDialogBar::stepBackward,
                         [this](bool m) { Log("back", 0, m); });
        QObject::connect(&m_bar, &CControlDialogBar::stepForward,
                         [this](bool m) { Log("forward", 0, m); });
        QObject::connect(&m_bar, &CControlDialogBar::trackSlider,
                         [this](int p, bool m) { Log("track", p, m); });
        QObject::connect(&m_bar, &CControlDialogBar::releaseSlider,
                         [this](int p, bool m) { Log("release", p, m); });
    }

    // bMarks chooses the word that names the slider. For example, Log("track", 12, false) gives
    // "track position 12".
    void Log(const char* what, int position, bool bMarks) {
        m_log.push_back(std::string(what) + (bMarks ? " marks " : " position ") +
                        std::to_string(position));
    }

    CControlDialogBar m_bar;
    std::vector<std::string> m_log;
};

// Each arrow key sends a step signal carrying 0, then a release at the new value. The step box
// holds 1 at start, so 1000 becomes 999 and 2000 becomes 2001 and then 2000 again.
TEST_F(ControlBarTest, ArrowKeysStepByTheStepBoxAndEndTheGesture) {
    m_bar.SetPositionSlider(1000);
    m_bar.SetMarksSlider(2000);
    QTest::keyClick(m_bar.PositionSlider(), Qt::Key_Left);
    QTest::keyClick(m_bar.MarksSlider(), Qt::Key_Right);
    QTest::keyClick(m_bar.MarksSlider(), Qt::Key_Left);
    EXPECT_EQ(m_log, (std::vector<std::string>{"back position 0", "release position 999",
                                               "forward marks 0", "release marks 2001",
                                               "back marks 0", "release marks 2000"}));
}

// A click on the groove jumps the handle to the click instead of paging. Three quarters of 32767
// is 24575, accepted within 32767 / 20 = 1638. Track and then release carry that same value.
TEST_F(ControlBarTest, AClickOnThePositionGrooveTakesTheHandleThere) {
    for (CTrackSlider* slider : {m_bar.PositionSlider(), m_bar.MarksSlider()}) {
        m_log.clear();
        slider->setValue(0);
        const QPoint point(slider->width() * 3 / 4, SliderHandleCentre(slider).y());
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, point);
        const int value = slider->value();
        EXPECT_NEAR(value, 32767 * 3 / 4, 32767 / 20);
        const std::string which = slider == m_bar.PositionSlider() ? " position " : " marks ";
        EXPECT_EQ(m_log, (std::vector<std::string>{"track" + which + std::to_string(value),
                                                   "release" + which + std::to_string(value)}));
    }
    // The rate slider still pages towards a click.
    m_bar.SetRatePosition(5);
    CTrackSlider* rate = m_bar.RateSlider();
    QTest::mouseClick(rate, Qt::LeftButton, Qt::NoModifier,
                      QPoint(SliderHandleCentre(rate).x(), rate->height() - 2));
    EXPECT_EQ(rate->value(), 3);
}

// The boxes drop every key that is not a digit, so "1a-23.x4" leaves "1234". Space is not taken by
// the box and reaches the bar's Space shortcut once per box, two times in all.
TEST_F(ControlBarTest, BoxesTakeDigitsOnlyAndLeaveSpaceToPlayAndPause) {
    QAction playPause(&m_bar);
    playPause.setShortcut(Qt::Key_Space);
    m_bar.addAction(&playPause);
    int nPlayPause = 0;
    QObject::connect(&playPause, &QAction::triggered, [&] { ++nPlayPause; });
    for (QLineEdit* box : {m_bar.StepBox(), m_bar.FrameBox()}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "1a-23.x4");
        EXPECT_EQ(box->text().toStdString(), "1234");
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->text().toStdString(), "1234");
    }
    EXPECT_EQ(nPlayPause, 2);
}

// A page key moves the handle and reports it as one track followed by a release, both at the paged
// value.
TEST_F(ControlBarTest, PagingSeeksToTheNewPosition) {
    m_bar.SetPositionSlider(10000);
    QTest::keyClick(m_bar.PositionSlider(), Qt::Key_PageUp);
    int paged = m_bar.PositionSlider()->value();
    EXPECT_NE(paged, 10000);
    EXPECT_EQ(m_log, (std::vector<std::string>{"track position " + std::to_string(paged),
                                               "release position " + std::to_string(paged)}));
}

// A move to the spot the handle already holds sends nothing. Release always sends a final release
// at the last position.
TEST_F(ControlBarTest, DraggingSeeksOncePerNewPositionAndAlwaysEnds) {
    CTrackSlider* slider = m_bar.PositionSlider();
    m_bar.SetPositionSlider(0);
    QPoint start = SliderHandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    QPoint further = start + QPoint(120, 0);
    QTest::mouseMove(slider, further);
    int first = slider->sliderPosition();
    QTest::mouseMove(slider, further);  // the same place again: no second seek
    QTest::mouseMove(slider, further + QPoint(40, 0));
    int second = slider->sliderPosition();
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, further + QPoint(40, 0));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(m_log, (std::vector<std::string>{"track position " + std::to_string(first),
                                               "track position " + std::to_string(second),
                                               "release position " + std::to_string(second)}));
}

// Values set by the program send no signals. Values outside 0..32767 are ignored, so marks keeps
// its start value of 0.
TEST_F(ControlBarTest, ProgramPositionsReportNothingAndStayInRange) {
    m_bar.SetPositionSlider(5000);
    m_bar.SetPositionSlider(40000);  // outside: ignored
    m_bar.SetMarksSlider(-1);
    EXPECT_EQ(m_bar.PositionSlider()->value(), 5000);
    EXPECT_EQ(m_bar.MarksSlider()->value(), 0);
    m_bar.SetPositionSelection(100, 20000);
    EXPECT_TRUE(m_bar.PositionSlider()->HasSelection());
    EXPECT_TRUE(m_log.empty());
}

// RateForPosition is linear from 0.1 at position 0 to 2.0 at position 10. Each step adds 0.19, so
// position 5 gives 0.1 + 0.95 = 1.05.
TEST_F(ControlBarTest, RateFollowsTheThumbWhereverItLands) {
    EXPECT_FLOAT_EQ(CControlDialogBar::RateForPosition(0), 0.1f);
    EXPECT_FLOAT_EQ(CControlDialogBar::RateForPosition(5), 1.05f);
    EXPECT_FLOAT_EQ(CControlDialogBar::RateForPosition(10), 2.0f);

    std::vector<float> rates;
    QObject::connect(&m_bar, &CControlDialogBar::rateChosen,
                     [&](float rate) { rates.push_back(rate); });
    CTrackSlider* rate = m_bar.RateSlider();
    EXPECT_EQ(rate->value(), 5);
    // A click in the channel above the thumb pages towards it.
    QPoint handle = SliderHandleCentre(rate);
    // y = 2 lies above the thumb, so the click pages once and reports the rate for the new
    // position.
    QTest::mouseClick(rate, Qt::LeftButton, Qt::NoModifier, QPoint(handle.x(), 2));
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_FLOAT_EQ(rates.back(), CControlDialogBar::RateForPosition(rate->value()));
    EXPECT_NE(rate->value(), 5);
    // Home takes the slowest rate, not only the thumb.
    QTest::keyClick(rate, Qt::Key_Home);
    EXPECT_EQ(rate->value(), 0);
    EXPECT_FLOAT_EQ(rates.back(), 0.1f);
    // The count stays at 2 because SetRatePosition moves the thumb without emitting rateChosen.
    m_bar.SetRatePosition(5);  // the program's reset reports nothing
    EXPECT_EQ(rates.size(), 2u);
}

// Names compare without regard to case, and names that are equal that way keep their insertion
// order: "Alpha", "ALPHA" and then "alpha". Deleting the chosen entry leaves nothing chosen, and
// re-adding a name after clearing the list does not choose it again.
TEST_F(ControlBarTest, SelectorKeepsEntriesSortedWithoutRegardToCase) {
    CSequenceCombo* combo = m_bar.SequenceCombo();
    EXPECT_EQ(combo->GetSelectedText(), "sequence 001");
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA", "Beta 2", "alpha"})
        combo->AddEntry(name);
    EXPECT_EQ(combo->Entries(), (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta",
                                                          "Beta 2", "gamma", "sequence 001"}));
    EXPECT_EQ(combo->GetSelectedText(), "sequence 001");  // adding does not change the choice
    combo->SelectEntry("BETA");  // names match exactly, case included
    EXPECT_EQ(combo->GetSelectedText(), "sequence 001");
    combo->SelectEntry("beta");
    EXPECT_EQ(combo->GetSelectedIndex(), 3);
    combo->DeleteIndex(3);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(combo->GetEntryCount(), 6);
    combo->RemoveAllEntries();
    combo->AddEntry("sequence 001");
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
}

// The selector hands back the stored bytes of a name whatever it shows: names that
// are not UTF-8 are shown as Windows-1252, and a name cut inside a character is not
// changed by a trip through the list.
TEST_F(ControlBarTest, SelectorGivesBackStoredNamesAndShowsThemDecoded) {
    // After case folding, the comparison runs on the stored bytes, so the entry whose fourth byte
    // is 0xC3 sorts before the one whose fourth byte is 0xE9. "sequence 001" falls between them
    // and "tr...".
    CSequenceCombo* combo = m_bar.SequenceCombo();
    const std::string windows = "Caf\xE9";
    const std::string cutShort = "tr\xC3";
    combo->AddEntries({windows, cutShort, "caf\xC3\xA9"});
    ASSERT_EQ(combo->GetEntryCount(), 4);
    EXPECT_EQ(combo->itemText(0), QString::fromUtf8("caf\u00e9"));  // bytes sort as bytes
    EXPECT_EQ(combo->itemText(1), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(combo->itemText(3), QString::fromUtf8("tr\u00c3"));
    for (const std::string& name : {windows, cutShort, std::string("caf\xC3\xA9")}) {
        combo->SelectEntry(name);
        EXPECT_EQ(combo->GetSelectedText(), name);
    }
    // Selecting by index returns the stored bytes, not the decoded text shown in the list.
    combo->SelectIndex(1);
    EXPECT_EQ(combo->GetSelectedText(), windows);
}

// The step box starts at "1". While the frame box has focus and holds typing, playback updates are
// kept out of it; once focus moves away, the next frame shows again.
TEST_F(ControlBarTest, FrameBoxShowsFramesUnlessTheUserIsTypingOne) {
    EXPECT_EQ(m_bar.GetStepBoxText(), "1");
    m_bar.SetFrameNumber(1234);
    EXPECT_EQ(m_bar.GetFrameBoxText(), "1234");
    m_bar.FrameBox()->setFocus();
    QTest::keyClick(m_bar.FrameBox(), Qt::Key_End);
    QTest::keyClicks(m_bar.FrameBox(), "5");
    m_bar.SetFrameNumber(1300);  // playback goes on
    EXPECT_EQ(m_bar.GetFrameBoxText(), "12345");
    m_bar.SequenceCombo()->setFocus();
    m_bar.SetFrameNumber(1301);
    EXPECT_EQ(m_bar.GetFrameBoxText(), "1301");
}

// A selection made in the box survives incoming frames, so typing replaces it. Return sends one
// command with the box's id. The box keeps "250" while it still has focus, and leaving it sends no
// command and shows the frame that is playing now.
TEST_F(ControlBarTest, FrameBoxKeepsASelectionWhileFramesArrive) {
    QSignalSpy commands(&m_bar, &CControlDialogBar::command);
    QLineEdit* box = m_bar.FrameBox();
    m_bar.SetFrameNumber(123);
    box->setFocus();
    box->selectAll();           // as a triple click does
    m_bar.SetFrameNumber(124);  // playback goes on
    EXPECT_EQ(box->selectedText(), "123");
    QTest::keyClicks(box, "250");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(m_bar.GetFrameBoxText(), "250");
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), cmd::kFrameNumberBox);

    // Leaving the box without typing goes nowhere: it shows the frame playing now.
    commands.clear();
    m_bar.SetFrameNumber(300);
    EXPECT_EQ(m_bar.GetFrameBoxText(), "250");
    m_bar.StepBox()->setFocus();
    EXPECT_EQ(commands.count(), 0);
    EXPECT_EQ(m_bar.GetFrameBoxText(), "300");
}

}  // namespace

// Routing by command id, the idle update of items, the bars' show flags, the status
// panes and the window around them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CStatusBar.h"

namespace {

// These are the ids of the six bar-show commands. The frame handles them itself, which is why
// triggering 32809 in the routing test reaches no one.
constexpr int kViewBarIds[] = {32783, 32809, 32816, 32817, 32818, 32819};

// Each test gets a shown frame with two empty panes. The recording owner keeps the commands it
// receives, answers update states from its maps and counts close questions.
class FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        m_frame = std::make_unique<CMainFrame>(m_owner);
        // The client panes are made before show, so the splitter and its panes exist when the
        // window first lays out.
        m_frame->CreateClient(new QWidget, new QWidget);
        m_frame->show();
    }

    // The owner is declared before the frame. Members are destroyed in reverse order, so the frame
    // goes first while the owner it was built with still exists.
    RecordingOwner m_owner;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(FrameTest, CommandsReachTheOwnerByIdExceptTheFramesOwn) {
    m_frame->MenuAction(57603)->trigger();            // menu item
    m_frame->ToolbarAction(32813)->trigger();         // toolbar only
    m_frame->MenuAction(32810)->trigger();            // accelerator only
    m_frame->MenuAction(57664)->trigger();            // About: the application's
    m_frame->ControlBar()->ForwardButton()->click();  // control bar button
    m_frame->MenuAction(32809)->trigger();            // the frame's own: not handed on
    // Six triggers give five ids. The control bar's button arrives as 1001, and 32809 is missing
    // because the frame keeps it. Menu, toolbar-only and accelerator-only actions all reach the
    // owner the same way.
    EXPECT_EQ(m_owner.commands, (std::vector<int>{57603, 32813, 32810, 57664, 1001}));
}

TEST_F(FrameTest, ControlBarCommandsComeFromTheSelectorAndTheFrameBox) {
    // Key clicks need an active window with focus in it.
    QApplication::setActiveWindow(m_frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    CSequenceCombo* combo = m_frame->ControlBar()->SequenceCombo();
    combo->AddEntry("sequence 002");
    combo->setFocus();
    // Down on the closed list changes the current entry, which the owner hears as 1014.
    QTest::keyClick(combo, Qt::Key_Down);  // a new choice in the closed list
    EXPECT_EQ(combo->GetSelectedText(), "sequence 002");

    QLineEdit* frameBox = m_frame->ControlBar()->FrameBox();
    frameBox->setFocus();
    QTest::keyClicks(frameBox, "42");
    EXPECT_EQ(m_frame->GetFrameBoxText(), "42");
    // Moving focus out of the frame box with text in it sends 1005, after the 1014 from the list.
    combo->setFocus();  // leaving the box goes to the typed frame
    EXPECT_EQ(m_owner.commands, (std::vector<int>{1014, 1005}));
}

// Enter, Esc, Space and the page keys are also the window's accelerators (record,
// loop, play, marks); in the open selector list and in the boxes they belong there.
TEST_F(FrameTest, KeysInTheOpenSelectorAndTheBoxesAreNotAccelerators) {
    QApplication::setActiveWindow(m_frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    CSequenceCombo* combo = m_frame->ControlBar()->SequenceCombo();
    combo->AddEntry("sequence 002");
    // Each key is pressed in an open list and must not reach the owner as an accelerator. The list
    // is closed after each key so the next one starts from a fresh popup.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Escape}) {
        combo->showPopup();
        QTest::keyClick(combo->view(), key);
        combo->hidePopup();
    }
    combo->showPopup();
    QTest::keyClick(combo->view(), Qt::Key_Down);
    // Return in the open list picks the entry and closes the list. That choice is the only source
    // of 1014 here.
    QTest::keyClick(combo->view(), Qt::Key_Return);  // chooses the entry
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->GetSelectedText(), "sequence 002");

    QLineEdit* stepBox = m_frame->ControlBar()->StepBox();
    stepBox->setFocus();
    // Return in the step box sends nothing, since the expected list holds only the two ids from
    // the list and the frame box.
    QTest::keyClick(stepBox, Qt::Key_Return);
    QLineEdit* frameBox = m_frame->ControlBar()->FrameBox();
    frameBox->setFocus();
    QTest::keyClicks(frameBox, "42");
    // Enter sends 1005 right away, without leaving the box. The result matches the previous test,
    // so the keys taken by the list and the boxes added nothing.
    QTest::keyClick(frameBox, Qt::Key_Enter);  // goes to the typed frame at once
    EXPECT_EQ(m_owner.commands, (std::vector<int>{1014, 1005}));
}

TEST_F(FrameTest, UpdatePassEnablesChecksAndRenamesFromTheHandlers) {
    m_owner.states[57603].bEnabled = false;  // Save while unmodified
    m_owner.states[32771].bChecked = true;   // Play while running
    m_owner.states[32796].text = "Enable Sound";
    m_owner.states[57643].text = "&Undo recording";
    m_owner.states[57643].toolTip = "Undo recording";
    m_owner.unhandled.insert(32793);  // nobody answers: greyed
    // Each pass asks the owner about every item and applies its enabled state, check, text and
    // tooltip. Items are greyed where no handler answers.
    m_frame->UpdateCommandUI();

    EXPECT_FALSE(m_frame->MenuAction(57603)->isEnabled());
    // The menu item and the toolbar button with the same id follow one state.
    EXPECT_FALSE(m_frame->ToolbarAction(57603)->isEnabled());
    // 57604 has no entry in the owner's map and stays enabled, so an item the handler says nothing
    // against is enabled.
    EXPECT_TRUE(m_frame->MenuAction(57604)->isEnabled());
    EXPECT_TRUE(m_frame->MenuAction(32771)->isChecked());
    EXPECT_FALSE(m_frame->MenuAction(32772)->isChecked());
    EXPECT_EQ(m_frame->MenuAction(32796)->text().toStdString(), "Enable Sound");
    // The tooltip reaches the toolbar button, and the text, with its "&" mnemonic, reaches the
    // menu item.
    EXPECT_EQ(m_frame->ToolbarAction(57643)->toolTip().toStdString(), "Undo recording");
    EXPECT_EQ(m_frame->MenuAction(57643)->text().toStdString(), "&Undo recording");
    EXPECT_FALSE(m_frame->MenuAction(32793)->isEnabled());

    // The state is read again on every pass, so the next pass undoes an earlier greying.
    m_owner.states[57603].bEnabled = true;
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->MenuAction(57603)->isEnabled());
}

TEST_F(FrameTest, ButtonChecksShowTheProgramsStateNotTheClick) {
    // Buttons checked by the view keep what the view said through the idle pass.
    m_frame->SetRecordButton(true);
    // These checks come from the view's setters, not from the owner's states. The following pass
    // must leave them in place.
    m_frame->SetHotspotButton(true);
    m_frame->SetSoundButton(true);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->ToolbarAction(32798)->isChecked());
    EXPECT_TRUE(m_frame->ToolbarAction(32796)->isChecked());

    // A click sends the command without flipping the check on its own.
    m_frame->ToolbarAction(32798)->trigger();
    // Triggering a checkable action would normally flip its check, but the frame keeps it until a
    // setter changes it. The next line shows 32798 follows SetHotspotButton.
    EXPECT_TRUE(m_frame->ToolbarAction(32798)->isChecked());
    EXPECT_EQ(m_owner.commands, std::vector<int>{32798});
    m_frame->SetHotspotButton(false);
    EXPECT_FALSE(m_frame->ToolbarAction(32798)->isChecked());

    // The loop button and its menu item follow the handler's check.
    m_owner.states[32791].bChecked = true;
    // Unlike the setter-driven buttons, 32791 takes its check from the owner on both the toolbar
    // and the menu.
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->ToolbarAction(32791)->isChecked());
    EXPECT_TRUE(m_frame->MenuAction(32791)->isChecked());
}

TEST_F(FrameTest, VideoButtonsStayGreyUntilAVideoOpens) {
    // These seven toolbar buttons start greyed until EnableVideoButtons(true) and the next pass.
    // Their menu items stay enabled.
    const int videoButtons[] = {32775, 32779, 32774, 32782, 32831, 32780, 32776};
    m_frame->UpdateCommandUI();
    for (int id : videoButtons) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m_frame->ToolbarAction(id)->isEnabled());
        EXPECT_TRUE(m_frame->MenuAction(id)->isEnabled());  // still answers with its message
    }
    // 32791 is outside that group, so its button is enabled even with no video.
    EXPECT_TRUE(m_frame->ToolbarAction(32791)->isEnabled());
    m_frame->EnableVideoButtons(true);
    m_frame->UpdateCommandUI();
    for (int id : videoButtons) EXPECT_TRUE(m_frame->ToolbarAction(id)->isEnabled()) << id;
}

TEST_F(FrameTest, ShowCommandsToggleTheirBarsAndChecks) {
    // For each bar, the first trigger hides it and the next pass clears its check. The second
    // trigger brings both back.
    for (int id : kViewBarIds) {
        SCOPED_TRACE(id);
        m_frame->UpdateCommandUI();
        EXPECT_TRUE(m_frame->MenuAction(id)->isChecked());
        m_frame->MenuAction(id)->trigger();
        m_frame->UpdateCommandUI();
        EXPECT_FALSE(m_frame->IsBarShown(id));
        EXPECT_FALSE(m_frame->MenuAction(id)->isChecked());
        m_frame->MenuAction(id)->trigger();
        m_frame->UpdateCommandUI();
        EXPECT_TRUE(m_frame->MenuAction(id)->isChecked());
    }
    EXPECT_TRUE(m_frame->StatusBar()->isVisible());
    EXPECT_TRUE(m_frame->Toolbar(150)->isVisible());
}

TEST_F(FrameTest, ABarClosedByItsOwnBoxLosesItsCheckAndComesBackFromTheMenu) {
    // The bar is closed by its own close box, not by a command. The pass still clears the check,
    // so it reads the bar's visibility.
    CControlDialogBar* bar = m_frame->ControlBar();
    bar->setFloating(true);
    bar->close();  // the floating bar's close box
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->MenuAction(32783)->isChecked());
    m_frame->MenuAction(32783)->trigger();
    EXPECT_TRUE(bar->isVisible());
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->MenuAction(32783)->isChecked());

    // A toolbar hidden from the bars' context menu.
    m_frame->Toolbar(149)->toggleViewAction()->trigger();
    // 32817's check follows the visibility of toolbar 149, even when the toolbar is hidden from
    // the context menu.
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->MenuAction(32817)->isChecked());
    m_frame->MenuAction(32817)->trigger();
    EXPECT_TRUE(m_frame->Toolbar(149)->isVisible());
}

TEST_F(FrameTest, ShowAllBarsHidesAndShowsEverySixBars) {
    // This hides all six bars at once, the status bar and the control bar among them.
    m_frame->ShowAllBars(false);
    m_frame->UpdateCommandUI();
    for (int id : kViewBarIds) {
        EXPECT_FALSE(m_frame->IsBarShown(id)) << id;
        EXPECT_FALSE(m_frame->MenuAction(id)->isChecked()) << id;
    }
    EXPECT_FALSE(m_frame->StatusBar()->isVisible());
    EXPECT_FALSE(m_frame->ControlBar()->isVisible());
    m_frame->ShowAllBars(true);
    m_frame->UpdateCommandUI();
    for (int id : kViewBarIds) EXPECT_TRUE(m_frame->MenuAction(id)->isChecked()) << id;
    EXPECT_TRUE(m_frame->Toolbar(151)->isVisible());
}

TEST_F(FrameTest, StatusPanesShowTheirTexts) {
    CStatusBar* status = m_frame->StatusBar();
    // Pane 0 starts as "Ready" and is switched between "Initializing..." and "Ready".
    EXPECT_EQ(status->GetPaneText(0), "Ready");
    m_frame->SetStatusInitializing();
    EXPECT_EQ(status->GetPaneText(0), "Initializing...");
    m_frame->SetStatusReady();
    EXPECT_EQ(status->GetPaneText(0), "Ready");
    m_frame->SetMousePosition(320, -4);
    // Coordinates are shown signed, as given.
    EXPECT_EQ(status->GetPaneText(1), "x=320,y=-4");
    m_frame->SetFrameRate(29.97f);
    // The rate has one decimal and a width of four: 29.97 rounds to "30.0", and 5.0 gets a leading
    // space as " 5.0".
    EXPECT_EQ(status->GetPaneText(2), "fps=30.0");
    m_frame->SetFrameRate(5.0f);
    EXPECT_EQ(status->GetPaneText(2), "fps= 5.0");
    // Panes 1 and 2 keep their texts whole.
    QLabel* pane1 = status->findChild<QLabel*>("Pane1");
    // The widest coordinates tried here must fit whole in pane 1.
    m_frame->SetMousePosition(1920, 1080);
    EXPECT_GE(pane1->width(), pane1->fontMetrics().horizontalAdvance(pane1->text()));
}

TEST_F(FrameTest, TitleIsTheDocumentsThenTheProgramsName) {
    m_frame->SetTitle("[sequences.hpv*]");
    // The window title is the given text, then " - ", then the program's name.
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv*] - Reelmark");
    m_frame->SetTitle("[/tmp/odd[*]name.hpv]");
    // What the window manager shows: Qt's "[*]" marker must not eat part of the path.
    EXPECT_EQ(m_frame->windowHandle()->title().toStdString(), "[/tmp/odd[*]name.hpv] - Reelmark");
}

TEST_F(FrameTest, ClosingAsksTheOwnerFirst) {
    // When the owner refuses, closing through the menu asks once and leaves the window shown.
    m_owner.bCanClose = false;
    m_frame->MenuAction(57665)->trigger();
    EXPECT_EQ(m_owner.closeQuestions, 1);
    EXPECT_TRUE(m_frame->isVisible());
    m_owner.bCanClose = true;
    // With consent, close goes through and hides the window.
    m_frame->close();
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(FrameTest, EffectChecksWaitUntilTheMenusAreReady) {
    m_frame->AddEffectsMenu();
    m_frame->AppendEffectItem(35100, "Mosaic");
    m_frame->AppendEffectItem(35101, "Blur");
    // Before SetMenusReady, checking an effect item has no effect.
    m_frame->CheckEffectItem(35101);
    EXPECT_FALSE(m_frame->MenuAction(35101)->isChecked());
    m_frame->SetMenusReady();
    m_frame->CheckEffectItem(35101);
    EXPECT_TRUE(m_frame->MenuAction(35101)->isChecked());
    // The pass does not touch effect checks, so this check stays until UncheckEffectItem.
    m_frame->UpdateCommandUI();  // the idle pass leaves effect checks alone
    EXPECT_TRUE(m_frame->MenuAction(35101)->isChecked());
    m_frame->UncheckEffectItem(35101);
    EXPECT_FALSE(m_frame->MenuAction(35101)->isChecked());
    // Effect items still route their id to the owner.
    m_frame->MenuAction(35100)->trigger();
    EXPECT_EQ(m_owner.commands, std::vector<int>{35100});
}

TEST(FrameLayoutTest, VideoPaneStartsAtSeventyPercentOfTheWindow) {
    EnsureQtApp();
    RecordingOwner owner;
    CMainFrame frame(owner);
    frame.resize(1000, 700);
    QWidget* video = new QWidget;
    frame.CreateClient(video, new QWidget);
    frame.show();
    EXPECT_EQ(frame.Splitter()->widget(0), video);
    // The window is 1000 wide, so the video pane starts near 700. The 8-pixel tolerance leaves
    // room for the splitter handle and frame margins.
    EXPECT_NEAR(video->width(), 700, 8);
    EXPECT_EQ(frame.dockWidgetArea(frame.ControlBar()), Qt::BottomDockWidgetArea);
}

}  // namespace

namespace {

// Reads the fourth top-level menu, where the bookmark items live, writing separators as "-".
std::vector<std::string> BookmarkMenuTexts(CMainFrame& frame) {
    std::vector<std::string> texts;
    for (QAction* action : frame.menuBar()->actions()[3]->menu()->actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

// Bookmark items come after the popup's fixed items; each carries its id, goes through
// the router and takes its check mark from the idle pass.
TEST_F(FrameTest, BookmarkItemsAreAddedAndRemovedAtTheEndOfTheirPopup) {
    ASSERT_TRUE(m_frame->HasBookmarksMenu());
    // Bookmarks go after the fixed "Add bookmark" item and its separator.
    m_frame->AppendBookmarkItem(35000, "Bookmark #1");
    m_frame->AppendBookmarkItem(35001, "Bookmark #2");
    EXPECT_EQ(BookmarkMenuTexts(*m_frame),
              (std::vector<std::string>{"Add bookmark\tF2", "-", "Bookmark #1", "Bookmark #2"}));

    CommandUpdate checked;
    checked.bChecked = true;
    m_owner.states[35001] = checked;
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->MenuAction(35001)->isChecked());
    EXPECT_FALSE(m_frame->MenuAction(35000)->isChecked());
    m_frame->MenuAction(35001)->trigger();
    EXPECT_EQ(m_owner.commands.back(), 35001);

    // The index counts every item in the popup: 0 "Add bookmark", 1 the separator, 2 "#1", 3 "#2".
    // So 3 removes id 35001, whose lookup then gives null.
    m_frame->RemoveBookmarkItem(3);
    EXPECT_EQ(BookmarkMenuTexts(*m_frame),
              (std::vector<std::string>{"Add bookmark\tF2", "-", "Bookmark #1"}));
    EXPECT_EQ(m_frame->MenuAction(35001), nullptr);
    // The pass runs with 35001 gone from the frame's lookup.
    m_frame->UpdateCommandUI();  // the removed item is no longer updated
}

}  // namespace

// The menu bar, the accelerators and the toolbars as the user meets them.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <string>
#include <utility>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"

namespace {

// Fixture that builds a fresh main frame for each test. Its first client pane is a focusable video
// widget and its second is a plain widget. The frame reports commands to m_owner, and the tests
// read them back from m_owner.commands.
class MenuStructureTest : public ::testing::Test {
protected:
    // Widgets can only be made once a QApplication exists, and SetUpTestSuite runs once, before
    // the first test of the suite.
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        m_frame = std::make_unique<CMainFrame>(m_owner);
        m_video = new QWidget;
        // A plain QWidget has Qt::NoFocus by default, so without this the tests' setFocus calls
        // would leave keyboard focus elsewhere and the key clicks would not start from the video
        // widget.
        m_video->setFocusPolicy(Qt::StrongFocus);
        // The order matters: the pane-key test reaches the second widget given here as the
        // splitter's widget 1.
        m_frame->CreateClient(m_video, new QWidget);
    }

    // Every item of a menu and its popups, depth first: "text=id" for items,
    // "[popup title]" for popups; separators are left out.
    static void Flatten(QMenu* menu, std::vector<std::string>* out) {
        // The walk is depth first, so a popup's title entry is followed at once by its own items,
        // which is why "[Export]" is followed by its three items before "&Close sequence file".
        for (QAction* action : menu->actions()) {
            // Separators are skipped, so adding or removing one never changes the flattened list;
            // positions here therefore differ from indexes into actions().
            if (action->isSeparator()) continue;
            if (action->menu()) {
                out->push_back("[" + action->text().toStdString() + "]");
                Flatten(action->menu(), out);
            } else {
                // The id comes from data(); an action whose data is not an int reads as 0 and
                // shows as "text=0".
                out->push_back(action->text().toStdString() + "=" +
                               std::to_string(action->data().toInt()));
            }
        }
    }

    // Position counts menu-bar actions from the left, 0 being "&File", so 4 is "Options" and 5 is
    // "Window". An index past the end is out of range for the QList.
    QMenu* TopMenu(int position) const { return m_frame->menuBar()->actions()[position]->menu(); }

    // Declared before m_frame because SetUp builds the frame from it; members are destroyed in
    // reverse order, so the frame goes before the owner it reports to.
    RecordingOwner m_owner;
    std::unique_ptr<CMainFrame> m_frame;
    QWidget* m_video = nullptr;
};

// Checks, in order, each top-level title and every item's exact text, including any tab-separated
// shortcut label and the id carried in data().
TEST_F(MenuStructureTest, MenuBarHasEveryItemWithItsTextAndId) {
    // Bracketed entries are popup titles; the entries after them belong to that popup, as Flatten
    // produces them.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"&File",
         {"&Open sequence file...\tCtrl-O=32789", "Open &video file...\tCtrl+Shift+O=57601",
          "&Save sequences\tCtrl+S=57603", "Save sequences &As...\t Shift+Ctrl+S=57604", "[Export]",
          "Real G2 =32820", "AVI=32821", "Web page...=32822", "&Close sequence file=57602",
          "Close and E&xit\tAlt-F4=57665"}},
        {"&Edit",
         {"&Undo=57643", "&Redo=57644", "Set Mark-IN\tShift-PgUP=32775", "Set Mark-OUT\tShift-PgDOWN=32776",
          "Reset Mark-IN\tCtrl-PgUP=32777", "Reset Mark-OUT\tCtrl-PgDOWN=32778",
          "Go Mark-IN\tPgUP=32779", "Go Mark-OUT\tPgDOWN=32780", "New sequence\tCtrl-N=32784",
          "Rename sequence\tCtrl-R=32785", "Delete sequence\tCtrl-D=32787",
          "Start/Stop record\tEnter=32782", "Track\tT=32831", "Previous keyframe=32835",
          "Next keyframe=32836", "Delete keyframe=32837"}},
        {"&Video",
         {"Play\tCtrl-Space=32771", "Pause\tCtrl-Space=32772", "Stop=32773", "Loops\tEsc=32791"}},
        {"Bookmarks", {"Add bookmark\tF2=32792"}},
        {"Options",
         {"[Optimize sequences]", "All=32811", "Current=32812", "Optimize within...=32830", "[Informations]",
          "Video properties=32793", "General video filters=32794", "Disable Sound=32796"}},
        {"Window",
         {"View control bar=32783", "View status bar=32809", "View open-save bar=32816",
          "View sequence bar=32817", "View video controls=32818", "View options bar=32819",
          "View timecode=32790", "Keep picture shape=32840"}},
        {"&Help", {"&About...=57664"}},
    };
    QList<QAction*> tops = m_frame->menuBar()->actions();
    // An ASSERT is used here because the loop indexes tops by expected's positions and would run
    // past the end if the frame had fewer menus.
    ASSERT_EQ(tops.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Tags any failure in this iteration with the menu title, so a mismatch names the menu it
        // came from.
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(tops[static_cast<int>(i)]->text().toStdString(), expected[i].first);
        std::vector<std::string> items;
        Flatten(tops[static_cast<int>(i)]->menu(), &items);
        EXPECT_EQ(items, expected[i].second);
    }
}

// The effects and display-mode popups are added after construction. This test pins them to fixed
// indexes, Options action 4 and Window action 7, and checks that the items appended through the
// frame end up inside them with their ids.
TEST_F(MenuStructureTest, StartUpPopupsLandAtTheirPositions) {
    m_frame->AddEffectsMenu();
    m_frame->AppendEffectItem(35100, "Blur");
    m_frame->AddDisplayModesMenu();
    m_frame->AppendDisplayModeItem(35050, "640 x 480");

    // These indexes count every action, separators included, so they do not match the positions in
    // the flattened lists of the first test.
    QList<QAction*> options = TopMenu(4)->actions();
    ASSERT_GT(options.size(), 4);
    ASSERT_TRUE(options[4]->menu());
    EXPECT_EQ(options[4]->text().toStdString(), "Apply visual filters");
    EXPECT_EQ(options[4]->menu()->actions()[0]->data().toInt(), 35100);

    QList<QAction*> window = TopMenu(5)->actions();
    ASSERT_GT(window.size(), 7);
    ASSERT_TRUE(window[7]->menu());
    EXPECT_EQ(window[7]->text().toStdString(), "Fullscreen mode\tAlt-Enter");
    EXPECT_EQ(window[7]->menu()->actions()[0]->data().toInt(), 35050);
    // Window's action 8 must still be the 32840 item, so the popup is inserted before it rather
    // than replacing it.
    EXPECT_EQ(window[8]->data().toInt(), 32840);  // "Keep picture shape" after it
}

// Each key, sent to the focused video widget, must reach the owner as exactly one command with the
// listed id; no command at all, or the same command twice, fails the check.
TEST_F(MenuStructureTest, EveryAcceleratorSendsItsCommand) {
    // Several ids are reached by two keys: Return and keypad Enter, Ctrl+Shift+Z and Ctrl+Y, comma
    // and Alt+Left, period and Alt+Right. Shift+F2's id appears in neither the menu list nor the
    // toolbar lists, so not every accelerator mirrors a shown item.
    const std::vector<std::pair<QKeyCombination, int>> accelerators = {
        {Qt::CTRL | Qt::Key_D, 32787},
        {Qt::CTRL | Qt::Key_N, 32784},
        {Qt::CTRL | Qt::Key_O, 32789},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_O, 57601},
        {Qt::CTRL | Qt::Key_R, 32785},
        {Qt::CTRL | Qt::Key_S, 57603},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, 57604},
        {QKeyCombination(Qt::Key_Escape), 32791},
        {QKeyCombination(Qt::Key_F2), 32792},
        {Qt::SHIFT | Qt::Key_F2, 32810},
        {QKeyCombination(Qt::Key_PageDown), 32780},
        {Qt::CTRL | Qt::Key_PageDown, 32778},
        {Qt::SHIFT | Qt::Key_PageDown, 32776},
        {QKeyCombination(Qt::Key_PageUp), 32779},
        {Qt::CTRL | Qt::Key_PageUp, 32777},
        {Qt::SHIFT | Qt::Key_PageUp, 32775},
        {QKeyCombination(Qt::Key_Return), 32782},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), 32782},
        {Qt::ALT | Qt::Key_Return, 32797},
        {QKeyCombination(Qt::Key_Space), 32774},
        {QKeyCombination(Qt::Key_T), 32831},
        {Qt::CTRL | Qt::Key_Z, 57643},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, 57644},
        {Qt::CTRL | Qt::Key_Y, 57644},
        {QKeyCombination(Qt::Key_Comma), 32835},
        {Qt::ALT | Qt::Key_Left, 32835},
        {QKeyCombination(Qt::Key_Period), 32836},
        {Qt::ALT | Qt::Key_Right, 32836},
        {Qt::SHIFT | Qt::Key_Delete, 32837},
    };
    m_frame->show();
    QApplication::setActiveWindow(m_frame.get());
    // Window shortcuts fire only in the active window, so the test stops here instead of letting
    // every key be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    for (const auto& [key, id] : accelerators) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Focus is reset for every key, so whatever one key does to focus cannot change where the
        // next key is delivered.
        m_video->setFocus();
        // Cleared so that the check below sees only what this one key produced.
        m_owner.commands.clear();
        // The combination is split into key and modifiers; keypad Enter keeps Qt::KeypadModifier,
        // so it is tested apart from Return.
        QTest::keyClick(m_video, key.key(), key.keyboardModifiers());
        EXPECT_EQ(m_owner.commands, std::vector<int>{id});
    }
}

// F6 moves focus from the video to the second pane and Shift+F6 moves it back; the frame handles
// both itself.
TEST_F(MenuStructureTest, PaneKeysMoveTheFocusBetweenTheViews) {
    m_frame->show();
    QApplication::setActiveWindow(m_frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    QWidget* shots = m_frame->Splitter()->widget(1);
    // The plain second widget takes no focus by default; StrongFocus is what lets focus land on it
    // so that hasFocus can show the move.
    shots->setFocusPolicy(Qt::StrongFocus);
    m_video->setFocus();
    QTest::keyClick(m_video, Qt::Key_F6);
    EXPECT_TRUE(shots->hasFocus());
    QTest::keyClick(shots, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(m_video->hasFocus());
    EXPECT_TRUE(m_owner.commands.empty());  // the frame's own commands
}

// Builds its own frame because the second pane must be a QTabWidget. With page 1 current, F6 must
// land on that shown page rather than on the tab widget or the first page. A plain F6 from there
// returns to the video, so F6 cycles between the two panes.
TEST_F(MenuStructureTest, PaneKeysGoIntoTheShownPageOfATabbedPane) {
    RecordingOwner owner;
    CMainFrame frame(owner);
    auto* video = new QWidget;
    video->setFocusPolicy(Qt::StrongFocus);
    auto* tabs = new QTabWidget;
    auto* firstPage = new QListWidget;
    auto* secondPage = new QListWidget;
    tabs->addTab(firstPage, "Shots");
    tabs->addTab(secondPage, "Keyframes");
    tabs->setCurrentIndex(1);
    frame.CreateClient(video, tabs);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    video->setFocus();
    QTest::keyClick(video, Qt::Key_F6);
    EXPECT_TRUE(secondPage->hasFocus());
    QTest::keyClick(secondPage, Qt::Key_F6);
    EXPECT_TRUE(video->hasFocus());
}

// Four toolbars, looked up by their resource numbers, must be docked at the top in a single row,
// in the listed left-to-right order. Each button is checked for its id, its checkable state, a
// non-null icon and non-empty tips.
TEST_F(MenuStructureTest, ToolbarsHoldTheirButtonsInOrder) {
    struct Button {
        int id;
        bool bCheckBox;
    };
    // bCheckBox true marks the buttons that must be checkable, that is, toggles.
    const std::vector<std::pair<int, std::vector<Button>>> expected = {
        {148,
         {{32789, false},
          {57601, false},
          {57603, false},
          {57602, false},
          {57643, false},
          {57644, false}}},
        {149, {{32784, false}, {32813, false}, {32814, false}, {32785, false}, {32787, false}}},
        {150,
         {{32775, false},
          {32779, false},
          {32774, false},
          {32782, true},
          {32831, false},
          {32780, false},
          {32776, false}}},
        {151,
         {{32791, true},
          {32798, true},
          {32792, false},
          {32812, false},
          {32793, false},
          {32796, true},
          {32820, false},
          {32797, false}}},
    };
    // Starts at -1 so that the first bar, whose left edge is 0 or more, passes the first
    // greater-than check.
    int previousRight = -1;
    m_frame->show();
    for (const auto& [resource, buttons] : expected) {
        SCOPED_TRACE(resource);
        QToolBar* bar = m_frame->Toolbar(resource);
        ASSERT_TRUE(bar);
        EXPECT_EQ(m_frame->toolBarArea(bar), Qt::TopToolBarArea);
        // Docked left to right in one row.
        EXPECT_GT(bar->geometry().left(), previousRight);
        // Every bar's top must equal that of bar 148, the first one, which is what "one row" means
        // here.
        EXPECT_EQ(bar->geometry().top(), m_frame->Toolbar(148)->geometry().top());
        previousRight = bar->geometry().right();
        QList<QAction*> actions = bar->actions();
        // actions() would also list separators, so requiring equal sizes means the bars hold no
        // separators.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(buttons.size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QAction* action = actions[static_cast<int>(i)];
            SCOPED_TRACE(buttons[i].id);
            EXPECT_EQ(action->data().toInt(), buttons[i].id);
            EXPECT_EQ(action->isCheckable(), buttons[i].bCheckBox);
            EXPECT_FALSE(action->icon().isNull());
            EXPECT_FALSE(action->toolTip().isEmpty());
            EXPECT_FALSE(action->statusTip().isEmpty());
        }
    }
    // ToolbarAction and MenuAction look actions up by id; exact tip texts are checked on one
    // button and on one menu item.
    EXPECT_EQ(m_frame->ToolbarAction(32796)->statusTip().toStdString(),
              "Either cut the sound, or play it.");
    EXPECT_EQ(m_frame->ToolbarAction(32796)->toolTip().toStdString(), "Switch sound");
    EXPECT_EQ(m_frame->MenuAction(32783)->statusTip().toStdString(),
              "Show the control bar if not visible");
}

// Hovering over the sound button must put that button's status tip into the status bar. The event
// loop is run briefly so the hover events are delivered before the message is read.
TEST_F(MenuStructureTest, StatusPromptFollowsTheMouseOverAButton) {
    m_frame->show();
    QToolBar* bar = m_frame->Toolbar(151);
    QWidget* soundButton = bar->widgetForAction(m_frame->ToolbarAction(32796));
    QTest::mouseMove(soundButton);
    RunEventLoopFor(20);
    EXPECT_EQ(m_frame->StatusBar()->currentMessage().toStdString(),
              "Either cut the sound, or play it.");
}

}  // namespace

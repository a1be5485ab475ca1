// The frame's side of fullscreen: the video pane alone over the whole screen, the
// accelerators still working, and the window back as it was afterwards.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CStatusBar.h"
#include "app/FrameCommandIds.h"
#include "doc/CommandIds.h"

namespace {

// These are the six bar-show commands. Each bar must be hidden in fullscreen and shown again
// afterwards.
constexpr int kViewBarIds[] = {cmd::kViewControlBar,   cmd::kViewStatusBar, cmd::kViewOpenSaveBar,
                               cmd::kViewSequenceBar, cmd::kViewVideoBar,  cmd::kViewOptionsBar};

TEST(FrameFullscreenTest, VideoPaneCoversTheScreenAndTheWindowComesBackAsItWas) {
    EnsureQtApp();
    RecordingOwner owner;
    CMainFrame frame(owner);
    QWidget* video = new QWidget;
    QWidget* shots = new QWidget;
    frame.CreateClient(video, shots);
    frame.setGeometry(40, 50, 900, 600);
    frame.show();
    QApplication::setActiveWindow(&frame);
    // The key clicks further down go to the active window, so the test waits until the frame
    // really is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // A bar the user hid comes back with the others.
    frame.OnCommand(cmd::kViewVideoBar);
    // Before this, the video bar was toggled off. It is still expected back afterwards, so leaving
    // fullscreen shows every bar, not just the ones that were shown before.
    const QRect before = frame.geometry();
    // The splitter sizes are recorded so that the shots pane's share can be compared once the
    // window is restored.
    const QList<int> sizesBefore = frame.Splitter()->sizes();

    frame.SetFullscreenLayout(true);
    // Events are processed so that the window system applies fullscreen before the geometry is
    // read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isFullScreen());
    EXPECT_EQ(frame.geometry(), frame.screen()->geometry());
    EXPECT_FALSE(frame.menuBar()->isVisible());
    // While hidden, every top-level menu is also disabled. All of them are enabled again on
    // return.
    for (QAction* top : frame.menuBar()->actions()) EXPECT_FALSE(top->isEnabled());
    for (int id : kViewBarIds) EXPECT_FALSE(frame.IsBarShown(id)) << id;
    EXPECT_FALSE(frame.StatusBar()->isVisible());
    EXPECT_FALSE(shots->isVisible());
    EXPECT_EQ(video->size(), frame.size());

    // The menus are hidden, their keys are not.
    owner.commands.clear();
    // With the menu bar hidden, Alt+Return and Escape must still reach the owner, as kFullscreen
    // and then kLoop, in that order.
    QTest::keyClick(&frame, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(&frame, Qt::Key_Escape);
    EXPECT_EQ(owner.commands, (std::vector<int>{cmd::kFullscreen, cmd::kLoop}));

    frame.SetFullscreenLayout(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.isFullScreen());
    // The window must return to the exact rectangle it had before, down to its position.
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_TRUE(frame.menuBar()->isVisible());
    for (QAction* top : frame.menuBar()->actions()) EXPECT_TRUE(top->isEnabled());
    for (int id : kViewBarIds) EXPECT_TRUE(frame.IsBarShown(id)) << id;
    EXPECT_TRUE(frame.Toolbar(150)->isVisible());
    EXPECT_TRUE(shots->isVisible());
    EXPECT_EQ(frame.Splitter()->sizes(), sizesBefore);
}

}  // namespace

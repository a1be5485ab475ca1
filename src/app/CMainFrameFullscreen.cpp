// The frame's side of fullscreen: the window covers the screen with the video pane
// alone, and comes back afterwards where and as it was.

#include <QMenuBar>
#include <QScreen>

#include "app/CMainFrame.h"

void CMainFrame::SetFullscreenLayout(bool bFullscreen) {
    // The menus stay grey while fullscreen, even where the desktop shows them outside
    // the window; the accelerators belong to the window and keep working.
    for (QAction* top : menuBar()->actions()) top->setEnabled(!bFullscreen);
    menuBar()->setVisible(!bFullscreen);
    ShowAllBars(!bFullscreen);
    QWidget* shotList = m_pSplitter && m_pSplitter->count() > 1 ? m_pSplitter->widget(1) : nullptr;
    if (bFullscreen) {
        m_windowStateBeforeFullscreen = windowState();
        m_geometryBeforeFullscreen = saveGeometry();
        if (shotList) {
            m_splitterSizesBeforeFullscreen = m_pSplitter->sizes();
            shotList->hide();
        }
        showFullScreen();
        // Without a window manager (a bare X server) nothing else sizes the window.
        if (const QScreen* screen = this->screen()) setGeometry(screen->geometry());
        return;
    }
    setWindowState(m_windowStateBeforeFullscreen);
    restoreGeometry(m_geometryBeforeFullscreen);
    if (shotList) {
        shotList->show();
        m_pSplitter->setSizes(m_splitterSizesBeforeFullscreen);
    }
}

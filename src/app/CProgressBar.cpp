/*
 * Places a QProgressBar inside the status bar's message pane, after the message text, and keeps it
 * there while it is visible. Create builds the bar once, installs this object as event filter on
 * the status bar and its message pane, and then sets range, value, message and size. eventFilter
 * calls Resize on every resize or move of either widget, and Resize recomputes the rectangle
 * through the static BarRect. Clear, also run by the destructor, hides the bar and restores the
 * idle message.
 */
#include "app/CProgressBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "app/CStatusBar.h"

PaneRect CProgressBar::BarRect(const PaneRect& pane, int messageWidth, int spaceWidth,
                               int sizePercent) {
    PaneRect bar;
    // Measured from zero, not from pane.left. Example: message 100 px wide, space 5 px, so left =
    // 120.
    bar.left = messageWidth + 4 * spaceWidth;
    // With pane.right 500 and sizePercent 50, right = 120 + 380 * 50 / 100 = 310. std::max keeps
    // the width from going negative when the message reaches past the pane.
    bar.right = std::max(bar.left, bar.left + (pane.right - bar.left) * sizePercent / 100);
    // Example: a pane 20 px high gives margin 2, so the bar runs from top + 2 to bottom - 2.
    int margin = (pane.bottom - pane.top) / 10;
    bar.top = pane.top + margin;
    bar.bottom = pane.bottom - margin;
    return bar;
}

CProgressBar::CProgressBar(CStatusBar* statusBar, const std::string& message, int sizePercent,
                           int maximum, bool bSmooth)
    : m_pStatusBar(statusBar) {
    Create(message, sizePercent, maximum, bSmooth);
}

CProgressBar::~CProgressBar() {
    // Clear runs first, while the status bar is still watched, so "Ready" is back before the
    // filters go.
    Clear();
    // m_pStatusBar is a QPointer, so it is null here if the status bar was destroyed first.
    if (m_pStatusBar) {
        m_pStatusBar->removeEventFilter(this);
        m_pStatusBar->MessagePane()->removeEventFilter(this);
    }
    // m_pBar is also a QPointer and reads null once its parent status bar has deleted it, so this
    // delete then does nothing.
    delete m_pBar;
}

bool CProgressBar::Create(const std::string& message, int sizePercent, int maximum, bool bSmooth) {
    m_bSuccess = false;
    if (!m_pStatusBar) return false;
    // A second Create reuses the existing bar, so the event filters are installed only once.
    if (!m_pBar) {
        m_pBar = new QProgressBar(m_pStatusBar);
        m_pBar->setObjectName("StatusProgress");
        m_pBar->setTextVisible(false);
        m_pStatusBar->installEventFilter(this);
        m_pStatusBar->MessagePane()->installEventFilter(this);
    }
    // Without smoothing the bar fills in blocks.
    m_pBar->setStyleSheet(bSmooth ? QString()
                                  : QString("QProgressBar::chunk { width: 6px; margin: 1px; }"));
    // Must be set before SetRange, which returns at once while m_bSuccess is false.
    m_bSuccess = true;
    SetRange(0, maximum, 1);
    m_pBar->setValue(0);
    m_strMessage = message;
    m_nSize = sizePercent;
    // The bar is shown before Resize, because Resize writes the message text only while the bar is
    // visible.
    m_pBar->show();
    Resize();
    return true;
}

void CProgressBar::SetRange(int lower, int upper, int step) {
    if (!m_bSuccess || !m_pBar) return;
    m_pBar->setRange(lower, upper);
    m_nStep = step;
}

int CProgressBar::SetPos(int position) {
    if (!m_bSuccess || !m_pBar) return 0;
    m_pBar->show();
    int previous = m_pBar->value();
    // Out-of-range positions are clamped to the bar's limits; the old value is still returned.
    m_pBar->setValue(std::clamp(position, m_pBar->minimum(), m_pBar->maximum()));
    return previous;
}

int CProgressBar::SetStep(int step) {
    if (!m_bSuccess || !m_pBar) return 0;
    m_pBar->show();
    int previous = m_nStep;
    m_nStep = step;
    return previous;
}

// Without a bar, SetPos(0) hits its guard and answers 0.
int CProgressBar::StepIt() { return SetPos(m_pBar ? m_pBar->value() + m_nStep : 0); }

void CProgressBar::Resize() {
    if (!m_pStatusBar) return;
    if (m_pBar && m_pBar->isVisible()) m_pStatusBar->SetMessageText(m_strMessage);
    QFontMetrics metrics(m_pStatusBar->font());
    QRect pane = m_pStatusBar->MessagePane()->geometry();
    PaneRect rect =
        BarRect({pane.left(), pane.top(), pane.left() + pane.width(), pane.top() + pane.height()},
                metrics.horizontalAdvance(QString::fromStdString(m_strMessage)),
                metrics.horizontalAdvance(QLatin1Char(' ')), m_nSize);
    // Geometry and repaint happen only when the rectangle changed, so repeated resize events cost
    // nothing extra.
    if (m_pBar && rect != m_Rect) {
        m_pBar->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        m_pBar->repaint();
    }
    // Stored even without a bar, so GetRect reflects the latest layout.
    m_Rect = rect;
}

void CProgressBar::Clear() {
    if (!m_pBar) return;
    m_pBar->hide();
    if (m_pStatusBar) m_pStatusBar->SetMessageText(CStatusBar::kIdleMessage);
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* event) {
    if (m_pBar && m_pBar->isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        Resize();
    }
    // Events are never consumed; the status bar and pane still handle them normally.
    return QObject::eventFilter(watched, event);
}

/*
 * Builds the four panes once in the constructor; afterwards they are read and written only by
 * index, and SetPaneText and GetPaneText ignore any index outside 0 to kPaneCount - 1, so a bad
 * pane number sets nothing and reads as an empty string.
 */
#include "app/CStatusBar.h"

#include <QFontMetrics>
#include <algorithm>

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar");
    m_pPanes[0] = new QLabel(kIdleMessage, this);
    m_pPanes[0]->setObjectName("MessagePane");
    // Stretch factor 1 gives the message pane all the width that the permanent panes on the right
    // leave over.
    addWidget(m_pPanes[0], 1);
    // 60 pixels, or what the widest usual text needs in this font.
    int width = std::max(60, fontMetrics().horizontalAdvance("x=0000,y=0000") + 8);
    for (int pane = 1; pane < kPaneCount; ++pane) {
        m_pPanes[pane] = new QLabel(this);
        m_pPanes[pane]->setObjectName(QString("Pane%1").arg(pane));
        m_pPanes[pane]->setMinimumWidth(width);
        addPermanentWidget(m_pPanes[pane]);
    }
    // The time pane keeps its width while the digits change.
    m_pPanes[3]->setMinimumWidth(fontMetrics().horizontalAdvance("00:00:00.00 / 00:00:00.00") + 8);
}

void CStatusBar::SetPaneText(int pane, const std::string& text) {
    if (pane < 0 || pane >= kPaneCount) return;
    m_pPanes[pane]->setText(QString::fromStdString(text));
    m_pPanes[pane]->repaint();
}

std::string CStatusBar::GetPaneText(int pane) const {
    if (pane < 0 || pane >= kPaneCount) return {};
    return m_pPanes[pane]->text().toStdString();
}

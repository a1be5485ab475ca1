#pragma once

#include <QLabel>
#include <QStatusBar>
#include <string>

// The main frame's status bar: pane 0 stretches and carries the messages, panes 1
// and 2 show the mouse position and the frame rate, pane 3 the time and the length.
class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr const char* kIdleMessage = "Ready";
    static constexpr int kPaneCount = 4;

    explicit CStatusBar(QWidget* parent = nullptr);

    // Sets a pane's text and paints it at once, so that it shows even while the
    // program is busy.
    void SetPaneText(int pane, const std::string& text);
    std::string GetPaneText(int pane) const;
    // The message pane: its text and its place in status-bar coordinates.
    void SetMessageText(const std::string& text) { SetPaneText(0, text); }
    QLabel* MessagePane() const { return m_pPanes[0]; }

private:
    QLabel* m_pPanes[kPaneCount] = {};
};

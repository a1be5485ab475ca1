#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <string>

#include "doc/DocInterfaces.h"

class CStatusBar;

// Where the bar goes in the status bar: rectangles with exclusive right and bottom
// edges, in status-bar coordinates.
struct PaneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PaneRect&) const = default;
};

// A progress bar inside the status bar's message pane, after a short message, for
// as long as the object lives. Destroying it hides the bar and puts "Ready" back.
// Without a status bar it shows nothing and every operation answers 0.
class CProgressBar : public QObject, public IProgress {
    Q_OBJECT
public:
    // The bar starts after the message and four spaces, counted from the status
    // bar's left edge, and takes sizePercent of the rest of the pane; it keeps a
    // tenth of the pane's height free above and below.
    static PaneRect BarRect(const PaneRect& pane, int messageWidth, int spaceWidth,
                            int sizePercent);

    CProgressBar(CStatusBar* statusBar, const std::string& message, int sizePercent, int maximum,
                 bool bSmooth);
    ~CProgressBar() override;

    bool Create(const std::string& message, int sizePercent, int maximum, bool bSmooth);
    bool IsCreated() const { return m_bSuccess; }
    void SetRange(int lower, int upper, int step);
    // Each shows the bar and answers the previous value.
    int SetPos(int position) override;
    int SetStep(int step);
    int StepIt() override;
    void Resize();
    void Clear();

    QProgressBar* Bar() const { return m_pBar; }
    PaneRect GetRect() const { return m_Rect; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CStatusBar> m_pStatusBar;
    QPointer<QProgressBar> m_pBar;
    bool m_bSuccess = false;
    int m_nSize = 100;
    int m_nStep = 1;
    std::string m_strMessage;
    PaneRect m_Rect;
};

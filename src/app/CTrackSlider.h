#pragma once

#include <QSlider>

// What the user did with a slider, in the order of the classic scroll codes.
enum class ScrollCode {
    LineBack = 0,
    LineForward = 1,
    PageBack = 2,
    PageForward = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    ToStart = 6,
    ToEnd = 7,
    EndScroll = 8,
};

// A slider that reports each user action as a scroll code, ends every gesture
// (mouse, key, wheel) with EndScroll, and can show a selected range in its groove.
// Positions set by the program report nothing.
class CTrackSlider : public QSlider {
    Q_OBJECT
public:
    explicit CTrackSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The range shown highlighted; an empty or reversed range shows none.
    void SetSelection(int start, int end);
    void ClearSelection() { SetSelection(0, -1); }
    int SelectionStart() const { return m_nSelectionStart; }
    int SelectionEnd() const { return m_nSelectionEnd; }
    bool HasSelection() const { return m_nSelectionStart <= m_nSelectionEnd; }
    // Where the centre of the handle is at a value, in the slider's own pixels (a
    // horizontal slider's x).
    int HandleCentreAt(int value) const;
    // A left click beside the handle takes the handle there at once, as a drag that
    // starts at that point, rather than paging towards it.
    void SetJumpOnClick(bool bJump) { m_bJumpOnClick = bJump; }

signals:
    // sliderPosition() already holds the position the action leads to.
    void scrolled(ScrollCode code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnAction(int action);

    int m_nSelectionStart = 0;
    int m_nSelectionEnd = -1;
    bool m_bGesture = false;  // an action happened since the last EndScroll
    bool m_bJumpOnClick = false;
};

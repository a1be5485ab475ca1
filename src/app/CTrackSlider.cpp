/*
 * Turns QSlider's actions into ScrollCode signals and closes each gesture with one EndScroll.
 * OnAction, connected in the constructor, emits the code of each action and sets m_bGesture. The
 * mouse release, key release and wheel handlers emit EndScroll only while that flag is set, or
 * after a drag, and then clear it. The press handler can move the handle under the mouse before
 * the base class sees the click, and paintEvent draws the groove, then the selection band, then
 * the handle.
 */
#include "app/CTrackSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPolygon>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWheelEvent>

CTrackSlider::CTrackSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    connect(this, &QAbstractSlider::actionTriggered, this, &CTrackSlider::OnAction);
}

void CTrackSlider::SetSelection(int start, int end) {
    m_nSelectionStart = start;
    m_nSelectionEnd = end;
    repaint();
}

void CTrackSlider::OnAction(int action) {
    ScrollCode code;
    switch (action) {
        case SliderSingleStepSub:
            code = ScrollCode::LineBack;
            break;
        case SliderSingleStepAdd:
            code = ScrollCode::LineForward;
            break;
        case SliderPageStepSub:
            code = ScrollCode::PageBack;
            break;
        case SliderPageStepAdd:
            code = ScrollCode::PageForward;
            break;
        case SliderMove:
            code = ScrollCode::ThumbTrack;
            break;
        case SliderToMinimum:
            code = ScrollCode::ToStart;
            break;
        case SliderToMaximum:
            code = ScrollCode::ToEnd;
            break;
        // SliderNoAction and any other action emit nothing and open no gesture.
        default:
            return;
    }
    m_bGesture = true;
    emit scrolled(code);
}

void CTrackSlider::mousePressEvent(QMouseEvent* event) {
    if (m_bJumpOnClick && event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            const QRect groove =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            const bool bHorizontal = orientation() == Qt::Horizontal;
            const int length = bHorizontal ? handle.width() : handle.height();
            const int from = bHorizontal ? groove.left() : groove.top();
            // span is how far the handle's leading edge can travel. Example, horizontal: groove
            // left 10 and width 200, handle width 20, range 0 to 100; a click at x 110 gives 110 -
            // 10 - 10 = 90 of a span of 180, so the value is 50 and the handle is centred on the
            // click.
            const int span = (bHorizontal ? groove.width() : groove.height()) - length;
            const int at = qRound(bHorizontal ? event->position().x() : event->position().y());
            setSliderPosition(QStyle::sliderValueFromPosition(
                minimum(), maximum(), at - from - length / 2, span, option.upsideDown));
            // Goes through OnAction as ThumbTrack and opens the gesture, so the release will close
            // it.
            triggerAction(SliderMove);
            // The handle is under the mouse now: the press goes on as a drag of it.
        }
    }
    QSlider::mousePressEvent(event);
}

void CTrackSlider::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the base release, which clears the down state.
    bool bDragged = isSliderDown();
    QSlider::mouseReleaseEvent(event);
    if (bDragged) emit scrolled(ScrollCode::ThumbPosition);
    // A page click sets m_bGesture without a drag, and a drag may not have fired a move action;
    // either way exactly one EndScroll follows, after ThumbPosition for a drag.
    if (m_bGesture || bDragged) {
        m_bGesture = false;
        emit scrolled(ScrollCode::EndScroll);
    }
}

void CTrackSlider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // A held key sends auto-repeated releases; only the real release ends the gesture.
    if (m_bGesture && !event->isAutoRepeat()) {
        m_bGesture = false;
        emit scrolled(ScrollCode::EndScroll);
    }
}

void CTrackSlider::wheelEvent(QWheelEvent* event) {
    QSlider::wheelEvent(event);
    // A wheel has no release, so each wheel event that caused an action ends its gesture at once.
    if (m_bGesture) {
        m_bGesture = false;
        emit scrolled(ScrollCode::EndScroll);
    }
}

int CTrackSlider::HandleCentreAt(int value) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The press handler's sum run forwards: with groove left 10 and width 200, handle width 20 and
    // range 0 to 100, value 50 gives 10 + 10 + 90 = 110.
    return groove.left() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value,
                                           groove.width() - handle.width());
}

void CTrackSlider::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    if (HasSelection() && orientation() == Qt::Horizontal) {
        // The selected range: a band over the groove with a small marker at each end,
        // where the handle's centre would be at those positions.
        QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        int from = HandleCentreAt(m_nSelectionStart);
        int to = HandleCentreAt(m_nSelectionEnd);
        int middle = groove.center().y();
        QColor band = palette().color(QPalette::Highlight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(band);
        // A band five pixels high centred on the groove, at least one pixel wide so that an equal
        // start and end still shows.
        painter.drawRect(QRect(from, middle - 2, std::max(1, to - from), 5));
        // Each marker is a triangle 8 pixels wide and 5 high, its tip one pixel under the handle
        // and pointing up at the position.
        int tip = handle.bottom() + 1;
        for (int x : {from, to}) {
            painter.drawPolygon(
                QPolygon({QPoint(x, tip), QPoint(x - 4, tip + 5), QPoint(x + 4, tip + 5)}));
        }
    }

    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

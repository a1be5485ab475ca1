// Hotspot recording: the edited rectangle, the mouse and the key S on it, record mode
// and the steps of composition that read or store the rectangle.

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "doc/CMovieDoc.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

// Thousandths as whole numbers, truncated toward zero. The rectangle only grows by
// mouse moves, but a value beyond the 32-bit range must not wrap into a wrong corner.
int32_t Truncate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace

bool CMovieView::HitHotspot(float px, float py, float x, float y, float w, float h) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

void CMovieView::ToggleRecording() {
    if (!m_bVideoLoaded) {
        if (m_pFrame) m_pFrame->SetRecordButton(false);
        return;
    }
    m_bRecording = !m_bRecording;
    if (m_pFrame) {
        m_pFrame->SetRecordButton(m_bRecording);
        // The current sequence must not change under a recording run.
        m_pFrame->EnableSequenceCombo(!m_bRecording);
    }
    if (m_bRecording) m_nLastRecordedFrame = -1;
    Redraw();
}

// --- Steps of composition ------------------------------------------------------------

bool CMovieView::UpdateEditedRectangle(int frame) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!m_doc.HotspotAt(frame, &x1, &y1, &x2, &y2)) return false;  // keep the last one
    if (m_bRecording) return true;  // the mouse owns the rectangle while recording
    m_fHotspotX = static_cast<float>(x1);
    m_fHotspotY = static_cast<float>(y1);
    // In 64 bits: corners read from a file may lie far apart.
    m_fHotspotW = static_cast<float>(int64_t{x2} - x1);
    m_fHotspotH = static_cast<float>(int64_t{y2} - y1);
    return true;
}

void CMovieView::StoreRecordedFrame(int frame) {
    if (!m_bRecording || !IsWithinMarks()) return;
    m_doc.RecordKeyframe(frame, m_nLastRecordedFrame, Truncate(m_fHotspotX), Truncate(m_fHotspotY),
                         Truncate(m_fHotspotX + m_fHotspotW), Truncate(m_fHotspotY + m_fHotspotH));
    m_nLastRecordedFrame = frame;
}

bool CMovieView::StopRecordingPastMarkOut(int frame) {
    if (!m_bRecording || !(m_dMarkIn < m_dMarkOut) || frame <= TimeToFrame(m_dMarkOut)) {
        return false;
    }
    ToggleRecording();
    return true;
}

// --- Mouse and keys ------------------------------------------------------------------

bool CMovieView::PointToThousandths(QPointF point, float* x, float* y) const {
    const QRect display = PictureOnScreen();
    if (display.width() <= 0 || display.height() <= 0) return false;
    // A point on the bars beside the picture, or outside the view while a button
    // pressed on it is held, counts as the nearest point of the picture's edge.
    const auto thousandths = [](double offset, int length) {
        return static_cast<float>(std::clamp(offset * 1000.0 / length, 0.0, 1000.0));
    };
    *x = thousandths(point.x() - display.x(), display.width());
    *y = thousandths(point.y() - display.y(), display.height());
    return true;
}

void CMovieView::mousePressEvent(QMouseEvent* event) {
    float x = 0, y = 0;
    if (!PointToThousandths(event->position(), &x, &y)) return;
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(x, y);
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(x, y);
    }
}

void CMovieView::mouseMoveEvent(QMouseEvent* event) {
    float x = 0, y = 0;
    if (!PointToThousandths(event->position(), &x, &y)) return;
    OnMouseMove(x, y, event->buttons() & Qt::LeftButton, event->buttons() & Qt::RightButton,
                event->modifiers() & Qt::ShiftModifier);
    // During a drag the shape stays the one it started with.
    if (event->buttons() == Qt::NoButton) UpdateCursorShape(x, y);
}

void CMovieView::OnLButtonDown(float x, float y) {
    m_bDragging = HitHotspot(x, y, m_fHotspotX, m_fHotspotY, m_fHotspotW, m_fHotspotH);
    m_grabbedCorner = m_bDragging ? std::nullopt : CornerHandleAt(x, y);
    m_fAnchorX = x;
    m_fAnchorY = y;
}

void CMovieView::OnRButtonDown(float x, float y) {
    m_fSizeAnchorX = x;
    m_fSizeAnchorY = y;
}

void CMovieView::OnMouseMove(float x, float y, bool bLeft, bool bRight, bool bShift) {
    if (m_bDragging && bLeft) {
        // A move under way wins over a resize.
        m_fHotspotX += x - m_fAnchorX;
        m_fHotspotY += y - m_fAnchorY;
        m_fAnchorX = x;
        m_fAnchorY = y;
        KeepRectangleOnPicture();
        StartRecordingOrRedraw();
    } else if (m_grabbedCorner && bLeft) {
        MoveCorner(*m_grabbedCorner, x - m_fAnchorX, y - m_fAnchorY);
        m_fAnchorX = x;
        m_fAnchorY = y;
        StartRecordingOrRedraw();
    } else if (bRight) {
        // The bottom right corner follows; with Shift the top left one, the bottom
        // right one staying.
        MoveCorner({bShift, bShift}, x - m_fSizeAnchorX, y - m_fSizeAnchorY);
        m_fSizeAnchorX = x;
        m_fSizeAnchorY = y;
        StartRecordingOrRedraw();
    }
    if (m_pFrame) m_pFrame->SetMousePosition(Truncate(m_fHotspotX), Truncate(m_fHotspotY));
}

void CMovieView::MoveCorner(Corner corner, float dx, float dy) {
    if (corner.bFirstX) {
        m_fHotspotX += dx;
        m_fHotspotW -= dx;
    } else {
        m_fHotspotW += dx;
    }
    if (corner.bFirstY) {
        m_fHotspotY += dy;
        m_fHotspotH -= dy;
    } else {
        m_fHotspotH += dy;
    }
}

std::optional<CMovieView::Corner> CMovieView::CornerHandleAt(float x, float y) const {
    // Handles reach this many pixels out from each corner; the rectangle itself,
    // edges included, is grabbed to move it.
    constexpr float kHandlePixels = 8;
    const QRect display = PictureOnScreen();
    if (display.isEmpty() || HitHotspot(x, y, m_fHotspotX, m_fHotspotY, m_fHotspotW, m_fHotspotH)) {
        return std::nullopt;
    }
    const float reachX = kHandlePixels * 1000.0f / static_cast<float>(display.width());
    const float reachY = kHandlePixels * 1000.0f / static_cast<float>(display.height());
    for (const Corner corner :
         {Corner{true, true}, Corner{false, false}, Corner{false, true}, Corner{true, false}}) {
        const float cornerX = corner.bFirstX ? m_fHotspotX : m_fHotspotX + m_fHotspotW;
        const float cornerY = corner.bFirstY ? m_fHotspotY : m_fHotspotY + m_fHotspotH;
        if (std::fabs(x - cornerX) <= reachX && std::fabs(y - cornerY) <= reachY) return corner;
    }
    return std::nullopt;
}

void CMovieView::KeepRectangleOnPicture() {
    // Thousandths of the picture that stay on it, or the whole rectangle when smaller.
    static constexpr float kPartOnPicture = 20;
    const auto keep = [](float& origin, float extent) {
        const float low = std::min(origin, origin + extent);
        const float high = std::max(origin, origin + extent);
        const float part = std::min(high - low, kPartOnPicture);
        if (high < part) {
            origin += part - high;
        } else if (low > 1000 - part) {
            origin -= low - (1000 - part);
        }
    };
    keep(m_fHotspotX, m_fHotspotW);
    keep(m_fHotspotY, m_fHotspotH);
}

void CMovieView::UpdateCursorShape(float x, float y) {
    // Without a video nothing is drawn to grab.
    if (!m_bVideoLoaded || !m_bShowHotspot) {
        unsetCursor();
    } else if (const std::optional<Corner> corner = CornerHandleAt(x, y)) {
        // The corner's place on screen: the stored corners may have crossed over.
        const bool bLeft = corner->bFirstX == (m_fHotspotW >= 0);
        const bool bTop = corner->bFirstY == (m_fHotspotH >= 0);
        setCursor(bLeft == bTop ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (HitHotspot(x, y, m_fHotspotX, m_fHotspotY, m_fHotspotW, m_fHotspotH)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        unsetCursor();
    }
}

// Dragging the rectangle within the marks starts a recording run by itself; starting
// it composes the frame, so one redraw does for both.
void CMovieView::StartRecordingOrRedraw() {
    if (!m_bRecording && m_bVideoLoaded && IsWithinMarks()) {
        ToggleRecording();
    } else {
        Redraw();
    }
}

void CMovieView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_S) {
        // Shows with the next composed frame.
        m_bHatchHotspot = !m_bHatchHotspot;
        return;
    }
    if (m_bVideoLoaded && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Left:
                StepBy(1, false);
                return;
            case Qt::Key_Right:
                StepBy(-1, false);
                return;
            case Qt::Key_Home:
                GoToFrame(0);
                return;
            case Qt::Key_End:
                GoToFrame(GetFrameCount() - 1);
                return;
            default:
                break;
        }
    }
    // Everything else belongs to the main window (its shortcuts reach it first).
    QWidget::keyPressEvent(event);
}

// Hotspot recording: the edited rectangle, the mouse and the key S on it, record mode
// and the steps of composition that read or store the rectangle.

#include <QKeyEvent>
#include <QMouseEvent>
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

void CMovieView::UpdateEditedRectangle(int frame) {
    if (m_bRecording) return;  // the mouse owns the rectangle while recording
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!m_doc.HotspotAt(frame, &x1, &y1, &x2, &y2)) return;  // keep the last one
    m_fHotspotX = static_cast<float>(x1);
    m_fHotspotY = static_cast<float>(y1);
    // In 64 bits: corners read from a file may lie far apart.
    m_fHotspotW = static_cast<float>(int64_t{x2} - x1);
    m_fHotspotH = static_cast<float>(int64_t{y2} - y1);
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
    // The display rectangle of the windowed view is its whole client area.
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) return false;
    *x = static_cast<float>(point.x()) * 1000.0f / static_cast<float>(w);
    *y = static_cast<float>(point.y()) * 1000.0f / static_cast<float>(h);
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
    // Qt keeps sending moves to the view while a button pressed on it is held, also
    // from outside it; the rectangle follows the mouse only over the picture.
    const QPointF point = event->position();
    if (point.x() < 0 || point.y() < 0 || point.x() >= width() || point.y() >= height()) return;
    float x = 0, y = 0;
    if (!PointToThousandths(point, &x, &y)) return;
    OnMouseMove(x, y, event->buttons() & Qt::LeftButton, event->buttons() & Qt::RightButton,
                event->modifiers() & Qt::ShiftModifier);
}

void CMovieView::OnLButtonDown(float x, float y) {
    m_bDragging = HitHotspot(x, y, m_fHotspotX, m_fHotspotY, m_fHotspotW, m_fHotspotH);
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
        StartRecordingOrRedraw();
    } else if (bRight) {
        const float dx = x - m_fSizeAnchorX;
        const float dy = y - m_fSizeAnchorY;
        if (bShift) {
            // The top left corner follows; the bottom right one stays.
            m_fHotspotX += dx;
            m_fHotspotY += dy;
            m_fHotspotW -= dx;
            m_fHotspotH -= dy;
        } else {
            m_fHotspotW += dx;
            m_fHotspotH += dy;
        }
        m_fSizeAnchorX = x;
        m_fSizeAnchorY = y;
        StartRecordingOrRedraw();
    }
    if (m_pFrame) m_pFrame->SetMousePosition(Truncate(m_fHotspotX), Truncate(m_fHotspotY));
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
    // Everything else belongs to the main window (its shortcuts reach it first).
    QWidget::keyPressEvent(event);
}

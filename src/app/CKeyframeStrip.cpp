#include "app/CKeyframeStrip.h"

#include <QPainter>
#include <cmath>

#include "app/CTrackSlider.h"
#include "doc/CMovieDoc.h"

namespace {

// The position of the first keyframe at or after frame, searching forward from
// position from, whose keyframe lies before frame. Galloping keeps the probes near the
// start, where the next tick's keyframe usually is, rather than all over the sequence.
int32_t FirstAtOrAfter(const CSequence& sequence, int32_t from, double frame) {
    const int32_t count = sequence.GetCount();
    int32_t before = from;
    int32_t step = 1;
    int32_t probe = from + 1;
    while (probe < count && sequence.KeyframeAt(probe)->GetNumber() < frame) {
        before = probe;
        step *= 2;
        probe = before + step < count ? before + step : count;
    }
    // The answer lies in (before, probe].
    while (probe - before > 1) {
        const int32_t middle = before + (probe - before) / 2;
        if (sequence.KeyframeAt(middle)->GetNumber() < frame) {
            before = middle;
        } else {
            probe = middle;
        }
    }
    return probe;
}

}  // namespace

CKeyframeStrip::CKeyframeStrip(CTrackSlider* slider, QWidget* parent)
    : QWidget(parent), m_pSlider(slider) {
    setObjectName("KeyframeStrip");
    setFixedHeight(kHeight);
    setToolTip("Keyframes of the current sequence");
}

void CKeyframeStrip::Show(const CMovieDoc* doc, double frameSpan) {
    const CSequence* sequence = doc ? doc->GetCurrentSequence() : nullptr;
    const uint64_t revision = doc ? doc->GetRevision() : 0;
    if (doc == m_pDoc && frameSpan == m_dFrameSpan && revision == m_nShownRevision &&
        sequence == m_pShownSequence) {
        return;
    }
    m_pDoc = doc;
    m_dFrameSpan = frameSpan;
    m_nShownRevision = revision;
    m_pShownSequence = sequence;
    update();
}

void CKeyframeStrip::paintEvent(QPaintEvent*) {
    m_tickColumns.clear();
    const CSequence* sequence = m_pDoc ? m_pDoc->GetCurrentSequence() : nullptr;
    if (!sequence || sequence->IsEmpty() || !(m_dFrameSpan > 0.0)) return;

    // The slider's handle centre runs linearly from origin (frame 0) to origin + length
    // (the end of the video); the strip shares the slider's left edge.
    const int offset = m_pSlider->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    const double origin = offset + m_pSlider->HandleCentreAt(m_pSlider->minimum());
    const double length = m_pSlider->HandleCentreAt(m_pSlider->maximum()) + offset - origin;
    const double pixelsPerFrame = length / m_dFrameSpan;
    if (!(pixelsPerFrame > 0.0)) return;
    auto columnOf = [&](int32_t frame) {
        return static_cast<int>(std::floor(origin + frame * pixelsPerFrame));
    };

    QPainter painter(this);
    const int middle = height() / 2;
    const int first = columnOf(sequence->KeyframeAt(0)->GetNumber());
    const int last = columnOf(sequence->KeyframeAt(sequence->GetCount() - 1)->GetNumber());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(std::max(first, 0), middle, std::min(last, width() - 1), middle);

    // One tick per column: after drawing a keyframe's column, go straight to the first
    // keyframe past that column.
    const int32_t count = sequence->GetCount();
    QList<QLine> ticks;
    for (int32_t index = 0; index < count;) {
        const int32_t frame = sequence->KeyframeAt(index)->GetNumber();
        const int column = columnOf(frame);
        if (column >= width()) break;
        if (column >= 0) {
            m_tickColumns.push_back(column);
            ticks.append(QLine(column, 0, column, height() - 1));
        }
        const double nextColumnStart = (column + 1 - origin) / pixelsPerFrame;
        index = FirstAtOrAfter(*sequence, index, std::max(nextColumnStart, frame + 1.0));
    }
    painter.setPen(QColor(200, 110, 0));
    painter.drawLines(ticks);
}

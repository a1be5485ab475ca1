#include "video/compose/FrameCompositor.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Truncates toward zero; values far outside any screen (a rectangle dragged wildly)
// are held at a bound first and a value that is not a number counts as 0, so that
// the conversion stays defined.
int Truncate(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// A destination cell from fractional corners, each truncated toward zero.
QRect CellRect(double left, double top, double right, double bottom) {
    const int l = Truncate(left);
    const int t = Truncate(top);
    return QRect(l, t, Truncate(right) - l, Truncate(bottom) - t);
}

// Indicator cells are 48-pixel glyphs shown at three fifths of their size; the
// counter's are 48 x 64 glyphs shown at four fifths.
constexpr double kIndicator = 28.8;
constexpr double kDigitWidth = 38.4;
constexpr double kDigitHeight = 51.2;
constexpr int kCounterDigits = 8;

// Reads and writes one pixel of a fixed size; a fixed size lets the compiler use
// plain loads and stores instead of byte copies.
template <int Bytes>
uint32_t LoadPixel(const uint8_t* p) {
    if constexpr (Bytes == 3) {
        return p[0] | (p[1] << 8) | (p[2] << 16);
    } else {
        std::conditional_t<Bytes == 2, uint16_t, uint32_t> value;
        std::memcpy(&value, p, Bytes);
        return value;
    }
}

template <int Bytes>
void StorePixel(uint8_t* p, uint32_t value) {
    if constexpr (Bytes == 3) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    } else {
        const auto narrow = static_cast<std::conditional_t<Bytes == 2, uint16_t, uint32_t>>(value);
        std::memcpy(p, &narrow, Bytes);
    }
}

// Copies cell of glyphs scaled into target of picture, only within visible (a part
// of target inside picture), leaving the picture where the glyph is black. Sampling
// is nearest-neighbour at pixel centres: smoothing would blend the glyph with its
// black surround into dark pixels that the colour key lets through.
template <int Bytes>
void CopyKeyedScaled(const Surface& glyphs, const QRect& cell, Surface& picture,
                     const QRect& target, const QRect& visible) {
    const PixelFormat& format = glyphs.Format();
    const uint32_t colourBits = format.dwRBitMask | format.dwGBitMask | format.dwBBitMask;
    // The source column of each target column, worked out once per glyph.
    std::vector<int> sourceOffsets(static_cast<std::size_t>(visible.width()));
    for (int i = 0; i < visible.width(); ++i) {
        const int x = visible.left() + i - target.x();
        sourceOffsets[static_cast<std::size_t>(i)] =
            (cell.x() + ((2 * x + 1) * cell.width()) / (2 * target.width())) * Bytes;
    }
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy =
            cell.y() + ((2 * (y - target.y()) + 1) * cell.height()) / (2 * target.height());
        const uint8_t* source = glyphs.Bits() + static_cast<std::size_t>(sy) * glyphs.Pitch();
        uint8_t* row = picture.Bits() + static_cast<std::size_t>(y) * picture.Pitch() +
                       static_cast<std::size_t>(visible.left()) * Bytes;
        for (int i = 0; i < visible.width(); ++i) {
            const uint32_t value =
                LoadPixel<Bytes>(source + sourceOffsets[static_cast<std::size_t>(i)]);
            if (value & colourBits) StorePixel<Bytes>(row + i * Bytes, value);
        }
    }
}

}  // namespace

FrameCompositor::FrameCompositor(GlyphSurfaces glyphs)
    : m_glyphs(std::move(glyphs)), m_composed(0, 0, m_glyphs.format) {}

FrameCompositor::FrameCompositor(const PixelFormat& format)
    : FrameCompositor(GlyphSurfaces::Load(format)) {}

FrameCompositor::Result FrameCompositor::Compose(Surface* pRenderer, QSize display,
                                                 const FrameOverlays& overlays,
                                                 const EffectCallback& effect,
                                                 const StoreCallback& storeKeyframe) {
    const Result result = TakePicture(pRenderer, display);
    if (result == Result::Composed) DrawOverlays(overlays, effect, storeKeyframe);
    return result;
}

FrameCompositor::Result FrameCompositor::TakePicture(Surface* pRenderer, QSize display,
                                                     const std::function<void()>& whileHeld) {
    // The renderer's streaming thread holds the lock while it writes a picture; the
    // user interface never waits for it and shows the next picture instead.
    if (pRenderer && !pRenderer->TryLock()) return Result::RendererBusy;
    if (whileHeld) whileHeld();
    if (display.width() <= 0 || display.height() <= 0) {
        if (pRenderer) pRenderer->Unlock();
        return Result::NoDisplay;
    }

    if (m_composed.Width() != display.width() || m_composed.Height() != display.height()) {
        m_composed.Lock();
        m_composed.Reset(display.width(), display.height(), m_glyphs.format);
        m_composed.Unlock();
    }
    if (pRenderer) {
        m_composed.StretchFrom(*pRenderer, QRect(QPoint(0, 0), display), true);
        pRenderer->Unlock();
    }
    return Result::Composed;
}

void FrameCompositor::DrawOverlays(const FrameOverlays& overlays, const EffectCallback& effect,
                                   const StoreCallback& storeKeyframe) {
    // The first frame is always shown black, with the overlays on it.
    if (overlays.nFrame == 0) m_composed.Image().fill(Qt::black);

    if (overlays.bShowHotspot) {
        const QSize display(m_composed.Width(), m_composed.Height());
        if (effect) effect(m_composed, HotspotPixels(overlays, display), overlays.nFrame);
        DrawOutline(overlays);
    }
    DrawIndicators(overlays, storeKeyframe);
    if (overlays.bShowTimecode) DrawCounter(overlays.nFrame);
}

QRect FrameCompositor::HotspotPixels(const FrameOverlays& o, QSize display) {
    const int width = display.width();
    const int height = display.height();
    int left = Truncate(width * o.fHotspotX * 0.001);
    int top = Truncate(height * o.fHotspotY * 0.001);
    int right = Truncate((o.fHotspotW + o.fHotspotX) * width * 0.001);
    int bottom = Truncate((o.fHotspotH + o.fHotspotY) * height * 0.001);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Effects write the pixels they are given: a rectangle dragged partly off the
    // picture must not send them outside it.
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    return QRect(left, top, right - left, bottom - top);
}

void FrameCompositor::DrawOutline(const FrameOverlays& o) {
    QImage image = m_composed.Image();
    QPainter painter(&image);
    // One logical unit is a thousandth of the display in each direction, so the pen is
    // as thick relative to the picture at every window size.
    painter.scale(m_composed.Width() / 1000.0, m_composed.Height() / 1000.0);
    QPen pen(QColor(255, 0, 0));
    pen.setWidthF(4.0);
    pen.setJoinStyle(Qt::MiterJoin);
    if (o.bDashedOutline) pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    // Hatch patterns stay in device pixels whatever the transform (Qt's default).
    if (o.bHatchHotspot) {
        painter.setBrush(QBrush(QColor(0, 255, 0), Qt::DiagCrossPattern));
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.setBackgroundMode(Qt::TransparentMode);
    const QPointF corner(Truncate(o.fHotspotX), Truncate(o.fHotspotY));
    const QPointF opposite(Truncate(o.fHotspotX + o.fHotspotW),
                           Truncate(o.fHotspotY + o.fHotspotH));
    painter.drawRect(QRectF(corner, opposite).normalized());
}

void FrameCompositor::DrawIndicators(const FrameOverlays& o, const StoreCallback& storeKeyframe) {
    const Surface* pCodes = m_glyphs.pCodes.get();
    constexpr double c = kIndicator;
    if (pCodes && o.nFrame == o.nMarkInFrame) {
        CopyGlyph(*pCodes, GlyphSurfaces::CodeCell(GlyphSurfaces::MarkIn), CellRect(0, 0, c, c));
    }
    if (pCodes && o.nFrame == o.nMarkOutFrame) {
        CopyGlyph(*pCodes, GlyphSurfaces::CodeCell(GlyphSurfaces::MarkOut),
                  CellRect(c, 0, 2 * c, c));
    }
    if (o.bRecording) {
        if (pCodes) {
            const auto code =
                o.bWithinMarks ? GlyphSurfaces::RecordingWithin : GlyphSurfaces::RecordingOutside;
            CopyGlyph(*pCodes, GlyphSurfaces::CodeCell(code), CellRect(0, c, c, 2 * c));
        }
        if (o.bWithinMarks && storeKeyframe) storeKeyframe();
    }
    if (pCodes && o.bLoop) {
        CopyGlyph(*pCodes, GlyphSurfaces::CodeCell(GlyphSurfaces::Loop),
                  CellRect(0, 2 * c, c, 3 * c));
    }
}

void FrameCompositor::DrawCounter(int32_t frame) {
    if (!m_glyphs.pTimecode) return;
    // Least significant first; digits past the eighth are dropped. A negative frame
    // (never delivered, but possible from a bad position) shows its magnitude.
    int64_t rest = std::llabs(static_cast<int64_t>(frame));
    int digits[kCounterDigits];
    for (int& digit : digits) {
        digit = static_cast<int>(rest % 10);
        rest /= 10;
    }
    const double right = m_composed.Width();
    const double bottom = m_composed.Height();
    const double start = right - kCounterDigits * kDigitWidth;
    for (int i = 0; i < kCounterDigits; ++i) {
        const QRect target = CellRect(start + kDigitWidth * i, bottom - kDigitHeight,
                                      start + kDigitWidth * (i + 1), bottom);
        // A display narrower or lower than the counter loses the cells that would
        // start outside it; the others are drawn.
        if (target.left() < 0 || target.top() < 0) continue;
        CopyGlyph(*m_glyphs.pTimecode, GlyphSurfaces::DigitCell(digits[kCounterDigits - 1 - i]),
                  target);
    }
}

void FrameCompositor::CopyGlyph(const Surface& glyphs, const QRect& cell, const QRect& target) {
    if (!QRect(0, 0, glyphs.Width(), glyphs.Height()).contains(cell) || target.isEmpty()) return;
    const QRect visible = target & QRect(0, 0, m_composed.Width(), m_composed.Height());
    if (visible.isEmpty()) return;
    switch (glyphs.Format().BytesPerPixel()) {
        case 2:
            CopyKeyedScaled<2>(glyphs, cell, m_composed, target, visible);
            break;
        case 3:
            CopyKeyedScaled<3>(glyphs, cell, m_composed, target, visible);
            break;
        default:
            CopyKeyedScaled<4>(glyphs, cell, m_composed, target, visible);
            break;
    }
}

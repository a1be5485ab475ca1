#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <string>

#include "platform/Surface.h"

// Helpers for reading composed pictures back: colour classes and the frame counter.
namespace compose_test {

struct Rgb {
    int r, g, b;
};

inline Rgb RgbAt(const Surface& surface, int x, int y) {
    uint8_t r, g, b;
    surface.RgbFromPixel(surface.PixelAt(x, y), &r, &g, &b);
    return {r, g, b};
}

inline bool IsRed(Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }
inline bool IsGreen(Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }
inline bool IsBlue(Rgb c) { return c.b > 150 && c.r < 100 && c.g < 150; }
inline bool IsWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
inline bool IsBlack(Rgb c) { return c.r < 20 && c.g < 20 && c.b < 20; }

inline int CountPixels(const Surface& surface, const QRect& area,
                       const std::function<bool(Rgb)>& predicate) {
    int count = 0;
    const QRect clipped = area & QRect(0, 0, surface.Width(), surface.Height());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (predicate(RgbAt(surface, x, y))) ++count;
    return count;
}

// A renderer picture of one colour, 32 bits per pixel.
inline void FillRgb(Surface& surface, int r, int g, int b) {
    surface.Fill(surface.PixelFromRgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                      static_cast<uint8_t>(b)));
}

// Where counter cell i lies on a display of the given size: eight cells of
// 38.4 x 51.2 pixels ending at the bottom right corner, corners truncated.
inline QRect CounterCell(int width, int height, int i) {
    const double left = width - 307.2 + 38.4 * i;
    const double right = width - 307.2 + 38.4 * (i + 1);
    const int l = static_cast<int>(left);
    const int t = static_cast<int>(height - 51.2);
    return QRect(l, t, static_cast<int>(right) - l, height - t);
}

// The digit shown in a counter cell: the glyph of Timecode.bmp whose lit pixels
// best agree with the red pixels of the cell. Returns '?' when no glyph agrees
// with nine pixels in ten.
inline char ReadDigit(const Surface& composed, const QRect& cell, const QImage& timecode) {
    char best = '?';
    double bestAgreement = 0.9;
    for (int digit = 0; digit < 10; ++digit) {
        int agree = 0;
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                const QColor glyph =
                    timecode.pixelColor(48 * digit + x * 48 / cell.width(), y * 64 / cell.height());
                const bool lit = glyph.red() + glyph.green() + glyph.blue() > 0;
                if (lit == IsRed(RgbAt(composed, cell.x() + x, cell.y() + y))) ++agree;
            }
        }
        const double agreement = static_cast<double>(agree) / (cell.width() * cell.height());
        if (agreement > bestAgreement) {
            bestAgreement = agreement;
            best = static_cast<char>('0' + digit);
        }
    }
    return best;
}

// The counter read back; a cell that starts left of or above the display reads '-'.
inline std::string ReadCounter(const Surface& composed, const QImage& timecode) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        const QRect cell = CounterCell(composed.Width(), composed.Height(), i);
        text += cell.left() < 0 || cell.top() < 0 ? '-' : ReadDigit(composed, cell, timecode);
    }
    return text;
}

}  // namespace compose_test

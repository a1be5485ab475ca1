/*
 * Keeps a surface's pixels either in its own padded vector or borrowed from elsewhere, and Bits
 * prefers the borrowed pointer. Single pixels go through PixelAt and SetPixel, which memcpy
 * BytesPerPixel bytes. A 16 or 24-bit pixel therefore occupies only the low bytes of a uint32_t on
 * little-endian. Scaling and drawing wrap the pixels in QImage views of the matching format.
 * Colour conversion works from the format's channel masks.
 */
#include "platform/Surface.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/BilinearScale.h"

namespace {

// Any width other than 16 or 24 bits is treated as 32-bit RGB with an unused top byte.
QImage::Format QtFormatOf(const PixelFormat& format) {
    switch (format.nBitCount) {
        case 16:
            return QImage::Format_RGB555;
        case 24:
            return QImage::Format_BGR888;  // bytes B, G, R as the masks say on little-endian
        default:
            return QImage::Format_RGB32;
    }
}

uint32_t Scale8ToMask(uint8_t value, uint32_t mask) {
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Narrow channels keep the top bits of the 8-bit value: red 200 in a 5-bit mask gives 200 >> 3
    // = 25.
    uint32_t scaled = bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

uint8_t MaskTo8(uint32_t value, uint32_t mask) {
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    uint32_t channel = (value & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(channel >> (bits - 8));
    // Spread the top bits into the low ones so that full intensity stays 255.
    return static_cast<uint8_t>((channel << (8 - bits)) | (channel >> (2 * bits - 8)));
}

}  // namespace

Surface::Surface(int width, int height, const PixelFormat& format) { Reset(width, height, format); }

void Surface::Reset(int width, int height, const PixelFormat& format) {
    m_pBorrowed = nullptr;
    m_borrowedKeeper.reset();
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    m_format = format;
    // Rows round up to 4 bytes: width 3 at 24 bits is 9 bytes, padded to 12. Every byte is then
    // zeroed.
    m_nPitch = (m_nWidth * format.BytesPerPixel() + 3) & ~3;
    m_pixels.assign(static_cast<std::size_t>(m_nPitch) * static_cast<std::size_t>(m_nHeight), 0);
}

void Surface::Borrow(int width, int height, int pitch, const PixelFormat& format, uint8_t* pBits,
                     std::shared_ptr<void> keeper) {
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    // The lender's pitch is kept as given, not padded, because the rows are not this surface's.
    m_nPitch = pitch;
    m_format = format;
    m_pBorrowed = pBits;
    m_borrowedKeeper = std::move(keeper);
}

void Surface::Fill(uint32_t pixelValue) {
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x) SetPixel(x, y, pixelValue);
}

QImage Surface::Image() {
    return QImage(Bits(), m_nWidth, m_nHeight, m_nPitch, QtFormatOf(m_format));
}

void Surface::StretchFrom(const Surface& source, const QRect& target, bool bSmooth) {
    // With an empty source or target there is nothing to draw.
    if (source.m_nWidth == 0 || source.m_nHeight == 0 || target.isEmpty()) return;
    // The composition's case, every frame: our own scaler gives Qt's pixels on the
    // calling thread, without the painter's set-up and its waits on worker threads.
    if (bSmooth && source.m_format.nBitCount == 32 && m_format.nBitCount == 32 &&
        target == QRect(0, 0, m_nWidth, m_nHeight)) {
        // The fast path needs both surfaces at 32 bits and a target covering the whole surface.
        // Every other case goes through QPainter.
        ScaleBilinear({source.Bits(), source.m_nWidth, source.m_nHeight, source.m_nPitch}, Bits(),
                      m_nWidth, m_nHeight, m_nPitch);
        return;
    }
    QImage from(source.Bits(), source.m_nWidth, source.m_nHeight, source.m_nPitch,
                QtFormatOf(source.m_format));
    QImage to = Image();
    QPainter painter(&to);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, bSmooth);
    // Source mode replaces the target pixels instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, from);
}

void Surface::CopyKeyed(const Surface& source, const QRect& sourceRect, int x, int y,
                        uint32_t key) {
    // The rectangle is clipped to the source, while target positions still count from sourceRect's
    // corner. Rows and columns off either surface are dropped, and the rest keep their place.
    QRect clipped = sourceRect & QRect(0, 0, source.m_nWidth, source.m_nHeight);
    for (int row = clipped.top(); row <= clipped.bottom(); ++row) {
        int ty = y + row - sourceRect.top();
        if (ty < 0 || ty >= m_nHeight) continue;
        for (int column = clipped.left(); column <= clipped.right(); ++column) {
            int tx = x + column - sourceRect.left();
            if (tx < 0 || tx >= m_nWidth) continue;
            uint32_t value = source.PixelAt(column, row);
            // The whole pixel value is compared with the key, padding byte included.
            if (value != key) SetPixel(tx, ty, value);
        }
    }
}

// There is no bounds check, so x and y must lie inside the surface.
uint32_t Surface::PixelAt(int x, int y) const {
    const uint8_t* p = Bits() + static_cast<std::size_t>(y) * m_nPitch +
                       static_cast<std::size_t>(x) * m_format.BytesPerPixel();
    uint32_t value = 0;
    std::memcpy(&value, p, static_cast<std::size_t>(m_format.BytesPerPixel()));
    return value;
}

void Surface::SetPixel(int x, int y, uint32_t value) {
    uint8_t* p = Bits() + static_cast<std::size_t>(y) * m_nPitch +
                 static_cast<std::size_t>(x) * m_format.BytesPerPixel();
    std::memcpy(p, &value, static_cast<std::size_t>(m_format.BytesPerPixel()));
}

uint32_t Surface::PixelFromRgb(uint8_t r, uint8_t g, uint8_t b) const {
    return Scale8ToMask(r, m_format.dwRBitMask) | Scale8ToMask(g, m_format.dwGBitMask) |
           Scale8ToMask(b, m_format.dwBBitMask);
}

void Surface::RgbFromPixel(uint32_t value, uint8_t* r, uint8_t* g, uint8_t* b) const {
    *r = MaskTo8(value, m_format.dwRBitMask);
    *g = MaskTo8(value, m_format.dwGBitMask);
    *b = MaskTo8(value, m_format.dwBBitMask);
}

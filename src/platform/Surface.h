#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PixelFormat.h"

// A block of pixels in one of the formats of PixelFormatTable, owned by the surface.
// Rows are padded to 4 bytes (Pitch). Whoever writes the pixels holds the lock; a
// reader that must not wait uses TryLock and skips its work when the surface is busy.
class Surface {
public:
    Surface(int width, int height, const PixelFormat& format = PixelFormatTable[2]);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nPitch; }
    const PixelFormat& Format() const { return m_format; }
    uint8_t* Bits() { return m_pBorrowed != nullptr ? m_pBorrowed : m_pixels.data(); }
    const uint8_t* Bits() const { return m_pBorrowed != nullptr ? m_pBorrowed : m_pixels.data(); }

    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

    // Changes size and format; the pixels become black and the surface's own again.
    // Call with the lock held.
    void Reset(int width, int height, const PixelFormat& format);
    // Shows pixels that belong to someone else (a decoded picture), without copying
    // them, until the next Reset or Borrow; keeper holds them until then. Borrowed
    // pixels are only to be read. Call with the lock held.
    void Borrow(int width, int height, int pitch, const PixelFormat& format, uint8_t* pBits,
                std::shared_ptr<void> keeper);
    bool IsBorrowed() const { return m_pBorrowed != nullptr; }
    void Fill(uint32_t pixelValue);

    // A QImage over the pixels (no copy), for drawing with QPainter; valid while the
    // surface keeps its size.
    QImage Image();
    // Copies source into target (in this surface), scaled, smooth or not.
    void StretchFrom(const Surface& source, const QRect& target, bool bSmooth = true);
    // Copies a part of source to (x, y), leaving the target as it is where the source
    // pixel equals the colour key (a source colour key, as for glyphs).
    void CopyKeyed(const Surface& source, const QRect& sourceRect, int x, int y, uint32_t key);

    uint32_t PixelAt(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    // Pixel value of an RGB colour in this surface's format, and back (8 bits each).
    uint32_t PixelFromRgb(uint8_t r, uint8_t g, uint8_t b) const;
    void RgbFromPixel(uint32_t value, uint8_t* r, uint8_t* g, uint8_t* b) const;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
    PixelFormat m_format;
    std::vector<uint8_t> m_pixels;
    uint8_t* m_pBorrowed = nullptr;
    std::shared_ptr<void> m_borrowedKeeper;
    std::mutex m_mutex;
};

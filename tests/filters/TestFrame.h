#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FilterContract.h"

// A pixel layout as the program passes it to an effect.
struct TestFormat {
    const char* name;
    int32_t bitsPerPixel;
    uint32_t red, green, blue;
    uint32_t Extra() const {  // bits of the pixel that belong to no channel
        const int bytes = (bitsPerPixel + 7) / 8;
        const uint32_t all = bytes == 4 ? 0xFFFFFFFFu : (1u << (bytes * 8)) - 1;
        return all & ~(red | green | blue);
    }
};

inline const TestFormat kFormats[] = {
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F},       {"rgb555_as15", 15, 0x7C00, 0x03E0, 0x001F},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F},       {"rgb24", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"bgr24", 24, 0x0000FF, 0x00FF00, 0xFF0000},  {"xrgb32", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"xbgr32", 32, 0x0000FF, 0x00FF00, 0xFF0000},
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A frame in a buffer with guard bytes before and after it and padding after each row,
// all filled with a marker, so that a test sees any byte written outside the pixels.
// With a negative pitch row 0 is the last row in memory, as in bottom-up frames.
class TestFrame {
public:
    static constexpr uint8_t kMarker = 0xA5;
    static constexpr int kGuard = 64;

    TestFrame(const TestFormat& format, int width, int height, bool bBottomUp = false,
              int padding = 5)
        : m_format(format), m_nWidth(width), m_nHeight(height) {
        m_nBytes = (format.bitsPerPixel + 7) / 8;
        m_nRowBytes = width * m_nBytes + padding;
        m_buffer.assign(static_cast<std::size_t>(kGuard * 2 + m_nRowBytes * height), kMarker);
        m_pitch = bBottomUp ? -m_nRowBytes : m_nRowBytes;
        m_nFirst = kGuard + (bBottomUp ? (height - 1) * m_nRowBytes : 0);
    }

    uint8_t* Pixels() { return m_buffer.data() + m_nFirst; }
    int32_t Pitch() const { return m_pitch; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const TestFormat& Format() const { return m_format; }

    uint32_t Raw(int x, int y) const {
        uint32_t v = 0;
        std::memcpy(&v, Address(x, y), static_cast<std::size_t>(m_nBytes));
        return v;
    }
    void SetRaw(int x, int y, uint32_t v) {
        std::memcpy(Address(x, y), &v, static_cast<std::size_t>(m_nBytes));
    }

    // Channels on an 8-bit scale.
    Rgb At(int x, int y) const {
        const uint32_t v = Raw(x, y);
        return {To8(v, m_format.red), To8(v, m_format.green), To8(v, m_format.blue)};
    }
    void Set(int x, int y, Rgb c, uint32_t extra = 0) {
        SetRaw(x, y,
               From8(c.r, m_format.red) | From8(c.g, m_format.green) | From8(c.b, m_format.blue) |
                   (extra & m_format.Extra()));
    }
    void Fill(const std::function<Rgb(int, int)>& colour, uint32_t extra = 0) {
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x) Set(x, y, colour(x, y), extra);
    }

    // Every byte that is not a pixel still holds the marker.
    bool MarginsIntact() const {
        for (std::size_t i = 0; i < m_buffer.size(); ++i) {
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(i) - kGuard;
            const bool bPixel = offset >= 0 &&
                                offset < static_cast<std::ptrdiff_t>(m_nRowBytes) * m_nHeight &&
                                offset % m_nRowBytes < m_nWidth * m_nBytes;
            if (!bPixel && m_buffer[i] != kMarker) return false;
        }
        return true;
    }

    int32_t Run(int index, int left, int top, int right, int bottom, int frame = 0,
                ShotChangeParams* shot = nullptr) {
        FilterProc proc = getFilterProc(index);
        ShotChangeParams unused{};
        return proc(Pixels(), m_pitch, m_nWidth, m_nHeight, m_format.bitsPerPixel, left, top, right,
                    bottom, frame, m_format.red, m_format.green, m_format.blue,
                    shot ? shot : &unused);
    }

    static int Bits(uint32_t mask) { return __builtin_popcount(mask); }
    static int To8(uint32_t v, uint32_t mask) {
        const uint32_t max = (1u << Bits(mask)) - 1;
        const uint32_t c = (v & mask) >> __builtin_ctz(mask);
        return static_cast<int>((c * 255 + max / 2) / max);
    }
    static uint32_t From8(int c, uint32_t mask) {
        const uint32_t max = (1u << Bits(mask)) - 1;
        return ((static_cast<uint32_t>(c) * max + 127) / 255) << __builtin_ctz(mask);
    }

private:
    uint8_t* Address(int x, int y) {
        return Pixels() + static_cast<std::ptrdiff_t>(y) * m_pitch + x * m_nBytes;
    }
    const uint8_t* Address(int x, int y) const {
        return m_buffer.data() + m_nFirst + static_cast<std::ptrdiff_t>(y) * m_pitch + x * m_nBytes;
    }

    TestFormat m_format;
    int m_nWidth, m_nHeight, m_nBytes, m_nRowBytes;
    int32_t m_pitch;
    std::ptrdiff_t m_nFirst;
    std::vector<uint8_t> m_buffer;
};

// Index of an entry by its name in the real library.
inline int FilterIndex(const std::string& name) {
    for (int i = 0; i < getNBFilters(); ++i)
        if (name == getFilterDescription(i)) return i;
    return -1;
}

#pragma once

// How the effects see a frame: the checked arguments of an effect procedure, the
// channel layout taken from the masks, pixel loads and stores of 2, 3 or 4 bytes, and
// the hotspot ordered and clipped to the frame. Nothing here reads or writes a byte
// outside the frame's rows.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace filters {

// One colour channel inside a little-endian pixel value.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint32_t max = 0;  // largest channel value, (1 << bits) - 1

    uint32_t Get(uint32_t pixel) const { return (pixel & mask) >> shift; }
    uint32_t Put(uint32_t value) const { return (value << shift) & mask; }
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct Frame {
    uint8_t* pixels = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    Channel channel[3];      // red, green, blue
    uint32_t otherBits = 0;  // bits of the pixel value that belong to no channel (kept as they are)

    uint8_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitch; }
};

inline std::optional<Channel> ChannelFromMask(uint32_t mask, int pixelBits) {
    if (mask == 0) return std::nullopt;
    Channel c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // Contiguous, at most 16 bits wide, and inside the pixel.
    if (c.bits > 16 || (mask >> c.shift) != (1u << c.bits) - 1) return std::nullopt;
    if (c.shift + c.bits > pixelBits) return std::nullopt;
    c.max = (1u << c.bits) - 1;
    return c;
}

// The frame described by an effect procedure's arguments, or nothing when they do not
// describe a plain RGB frame that can be worked on safely.
inline std::optional<Frame> DescribeFrame(uint8_t* pixels, int32_t pitch, int32_t width,
                                          int32_t height, int32_t bitsPerPixel, uint32_t redMask,
                                          uint32_t greenMask, uint32_t blueMask) {
    if (pixels == nullptr || width <= 0 || height <= 0) return std::nullopt;
    int bytes;
    switch (bitsPerPixel) {
        case 15:
        case 16:
            bytes = 2;
            break;
        case 24:
            bytes = 3;
            break;
        case 32:
            bytes = 4;
            break;
        default:
            return std::nullopt;
    }
    // Rows must not overlap: |pitch| covers a whole row.
    std::int64_t rowBytes = static_cast<std::int64_t>(width) * bytes;
    if (std::llabs(static_cast<long long>(pitch)) < rowBytes) return std::nullopt;
    Frame f;
    f.pixels = pixels;
    f.pitch = pitch;
    f.width = width;
    f.height = height;
    f.bytesPerPixel = bytes;
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    uint32_t all = 0;
    for (int i = 0; i < 3; ++i) {
        auto c = ChannelFromMask(masks[i], bytes * 8);
        if (!c || (all & masks[i]) != 0) return std::nullopt;  // missing or overlapping
        f.channel[i] = *c;
        all |= masks[i];
    }
    f.otherBits = ~all;
    return f;
}

// Orders the corners and clips them to the frame (64-bit so that no corner overflows).
inline Rect ClipToFrame(const Frame& f, std::int64_t left, std::int64_t top, std::int64_t right,
                        std::int64_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Rect r;
    r.left = static_cast<int>(std::clamp<std::int64_t>(left, 0, f.width));
    r.right = static_cast<int>(std::clamp<std::int64_t>(right, 0, f.width));
    r.top = static_cast<int>(std::clamp<std::int64_t>(top, 0, f.height));
    r.bottom = static_cast<int>(std::clamp<std::int64_t>(bottom, 0, f.height));
    return r;
}

template <int N>
inline uint32_t LoadPixel(const uint8_t* p) {
    if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (N == 3) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int N>
inline void StorePixel(uint8_t* p, uint32_t v) {
    if constexpr (N == 2) {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (N == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Calls fn.template operator()<N>() with N the frame's bytes per pixel, so that the
// inner loops are compiled once per pixel size.
template <class Fn>
inline void DispatchPixelSize(const Frame& f, Fn&& fn) {
    switch (f.bytesPerPixel) {
        case 2:
            fn.template operator()<2>();
            break;
        case 3:
            fn.template operator()<3>();
            break;
        default:
            fn.template operator()<4>();
            break;
    }
}

// Applies op (pixel value -> pixel value) to pixels [x0, x1) of row y.
template <int N, class Op>
inline void MapSpan(const Frame& f, int y, int x0, int x1, Op op) {  // op by value: see Effects.cpp
    uint8_t* p = f.Row(y) + static_cast<std::ptrdiff_t>(x0) * N;
    for (int x = x0; x < x1; ++x, p += N) StorePixel<N>(p, op(LoadPixel<N>(p)));
}

// Applies op to every pixel of r.
template <class Op>
inline void MapInside(const Frame& f, const Rect& r, Op op) {
    if (r.Empty()) return;
    DispatchPixelSize(f, [&]<int N>() {
        for (int y = r.top; y < r.bottom; ++y) MapSpan<N>(f, y, r.left, r.right, op);
    });
}

// Applies op to every pixel of the frame outside r (r already clipped).
template <class Op>
inline void MapOutside(const Frame& f, const Rect& r, Op op) {
    DispatchPixelSize(f, [&]<int N>() {
        for (int y = 0; y < f.height; ++y) {
            if (r.Empty() || y < r.top || y >= r.bottom) {
                MapSpan<N>(f, y, 0, f.width, op);
            } else {
                MapSpan<N>(f, y, 0, r.left, op);
                MapSpan<N>(f, y, r.right, f.width, op);
            }
        }
    });
}

}  // namespace filters

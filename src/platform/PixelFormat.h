#pragma once

#include <cstdint>

// An RGB pixel layout: bits per pixel and the masks of the three channels within a
// little-endian pixel value.
struct PixelFormat {
    int nBitCount = 32;
    uint32_t dwRBitMask = 0xFF0000;
    uint32_t dwGBitMask = 0x00FF00;
    uint32_t dwBBitMask = 0x0000FF;

    int BytesPerPixel() const { return (nBitCount + 7) / 8; }
    bool operator==(const PixelFormat&) const = default;
};

// The three formats the program composes and exports in: 16-bit 5-5-5, 24-bit and
// 32-bit RGB.
inline constexpr PixelFormat PixelFormatTable[3] = {
    {16, 0x7C00, 0x03E0, 0x001F},
    {24, 0xFF0000, 0x00FF00, 0x0000FF},
    {32, 0xFF0000, 0x00FF00, 0x0000FF},
};

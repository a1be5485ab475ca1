/*
 * Fills out with a width x height picture of 3 bytes a pixel, bottom row first, sampling the
 * surface at each output pixel's centre. One column table is built once and reused for every row,
 * and rows that already match in width and are 3 bytes a pixel are copied whole.
 */
#include "export/BottomUpPicture.h"

#include <cstring>

#include "platform/Surface.h"

void PackBottomUp(const Surface& source, int width, int height, std::vector<uint8_t>* out) {
    const std::size_t row = std::size_t(width) * 3;
    out->resize(row * std::size_t(height));
    const int sourceWidth = source.Width(), sourceHeight = source.Height();
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const int pixelBytes = source.Format().BytesPerPixel();
    const bool bSameWidth = sourceWidth == width && pixelBytes == 3;
    // Where each output column starts in a source row.
    std::vector<std::size_t> columns;
    if (!bSameWidth) {
        columns.resize(std::size_t(width));
        // The source column is the one under the output pixel's centre: scaling 6 source pixels to
        // 3 gives x=0 → 1, x=1 → 3, x=2 → 5.
        for (int x = 0; x < width; ++x)
            columns[std::size_t(x)] =
                std::size_t((int64_t(2 * x + 1) * sourceWidth) / (2 * int64_t(width))) *
                std::size_t(pixelBytes);
    }
    for (int y = 0; y < height; ++y) {
        const int sourceY = int((int64_t(2 * y + 1) * sourceHeight) / (2 * int64_t(height)));
        const uint8_t* from = source.Bits() + std::size_t(sourceY) * std::size_t(source.Pitch());
        // Output row y is written at row height-1-y, so the top source row lands last in the
        // buffer.
        uint8_t* to = out->data() + std::size_t(height - 1 - y) * row;
        if (bSameWidth) {
            std::memcpy(to, from, row);
            continue;
        }
        for (std::size_t x = 0; x < std::size_t(width); ++x, to += 3) {
            const uint8_t* pixel = from + columns[x];
            to[0] = pixel[0];
            to[1] = pixel[1];
            to[2] = pixel[2];
        }
    }
}

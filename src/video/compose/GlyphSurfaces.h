#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "platform/Surface.h"

// The two glyph bitmaps the composition draws from: the indicator icons and the
// digits of the frame counter. Each is read from a file of its name in the current
// folder when there is a readable one, else from the copy built into the program.
// Black is the transparent colour of both (compared on the colour bits only, as
// 32-bit surfaces drawn by Qt carry 0xFF in their unused top byte).
struct GlyphSurfaces {
    // Indicator cells of Codes.bmp, 48 x 48 each, from the left.
    enum Code { MarkIn = 0, MarkOut = 1, RecordingOutside = 2, Loop = 3, RecordingWithin = 4 };
    static QRect CodeCell(Code code) { return QRect(48 * code, 0, 48, 48); }
    // Digit cells of Timecode.bmp, 48 x 64 each, 0 to 9 from the left.
    static QRect DigitCell(int digit) { return QRect(48 * digit, 0, 48, 64); }

    // Loads both bitmaps in the given pixel format; a bitmap found neither in the
    // current folder nor in the program leaves its surface empty.
    static GlyphSurfaces Load(const PixelFormat& format = PixelFormatTable[2]);

    PixelFormat format = PixelFormatTable[2];
    std::unique_ptr<Surface> pCodes;
    std::unique_ptr<Surface> pTimecode;
};

// One glyph bitmap: the file when it can be read, else the built-in resource, else
// nothing. The surface has the bitmap's own size; cells are cut from it at fixed
// coordinates whatever that size is.
std::unique_ptr<Surface> LoadGlyphSurface(const QString& fileName, const QString& resourcePath,
                                          const PixelFormat& format);

#include "video/compose/GlyphSurfaces.h"

#include <QFileInfo>
#include <QImage>
#include <cstring>

namespace {

QImage::Format QtFormatOf(const PixelFormat& format) {
    switch (format.nBitCount) {
        case 16:
            return QImage::Format_RGB555;
        case 24:
            return QImage::Format_BGR888;
        default:
            return QImage::Format_RGB32;
    }
}

}  // namespace

std::unique_ptr<Surface> LoadGlyphSurface(const QString& fileName, const QString& resourcePath,
                                          const PixelFormat& format) {
    // Only a regular file is read: opening a FIFO of that name would wait for a writer.
    QImage bitmap;
    if (QFileInfo(fileName).isFile()) bitmap.load(fileName);
    if (bitmap.isNull()) bitmap.load(resourcePath);
    if (bitmap.isNull()) return nullptr;

    QImage converted = bitmap.convertToFormat(QtFormatOf(format));
    auto surface = std::make_unique<Surface>(converted.width(), converted.height(), format);
    const auto rowBytes = static_cast<std::size_t>(converted.width() * format.BytesPerPixel());
    for (int y = 0; y < converted.height(); ++y) {
        std::memcpy(surface->Bits() + static_cast<std::size_t>(y) * surface->Pitch(),
                    converted.constScanLine(y), rowBytes);
    }
    return surface;
}

GlyphSurfaces GlyphSurfaces::Load(const PixelFormat& format) {
    // A resource inside a static library is only linked in when something names it.
    Q_INIT_RESOURCE(glyphs);
    GlyphSurfaces glyphs;
    glyphs.format = format;
    glyphs.pCodes = LoadGlyphSurface("Codes.bmp", ":/glyphs/Codes.bmp", format);
    glyphs.pTimecode = LoadGlyphSurface("Timecode.bmp", ":/glyphs/Timecode.bmp", format);
    return glyphs;
}

// Feeds one input to the program as a glyph bitmap found in the current folder, in
// each pixel format, and composes a frame that draws every glyph cell from it. Used
// by libFuzzer, and by the replay of the corpus that runs with the tests.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "video/compose/FrameCompositor.h"
#include "video/compose/GlyphSurfaces.h"

namespace {

const QString kNoBuiltInCopy = ":/glyphs/none.bmp";

// The program reads its glyphs with a running application; so does this.
void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "fuzz_glyph_bitmaps";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    EnsureGuiApp();
    static FuzzInputFile file("Codes.bmp");
    const QString path = QString::fromStdString(file.Write(data, size));
    for (const PixelFormat& format : PixelFormatTable) {
        GlyphSurfaces glyphs;
        glyphs.format = format;
        // No built-in copy to fall back on: what is drawn comes from the input.
        glyphs.pCodes = LoadGlyphSurface(path, kNoBuiltInCopy, format);
        glyphs.pTimecode = LoadGlyphSurface(path, kNoBuiltInCopy, format);
        FrameCompositor compositor(std::move(glyphs));
        FrameOverlays overlays;
        overlays.nFrame = 12345678;  // every digit cell
        overlays.nMarkInFrame = overlays.nFrame;
        overlays.nMarkOutFrame = overlays.nFrame;
        overlays.bRecording = true;
        overlays.bWithinMarks = true;
        overlays.bLoop = true;
        if (compositor.Compose(nullptr, QSize(160, 120), overlays) !=
            FrameCompositor::Result::Composed)
            __builtin_trap();
    }
    return 0;
}

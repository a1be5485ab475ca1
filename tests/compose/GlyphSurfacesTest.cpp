/*
 * GlyphSurfaces::Load reads Codes.bmp and Timecode.bmp from the current folder. It falls back to
 * the built-in bitmaps when a file there cannot be read or is not a regular file. FrameCompositor
 * draws its indicators and counter from these surfaces. When one of them is absent, the matching
 * overlays are left out while the rest of the frame still composes. Each test runs in a fresh
 * temporary folder made current in SetUp and restored in TearDown.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "compose/ComposeTestSupport.h"
#include "support/PipeWithoutWriter.h"
#include "video/compose/FrameCompositor.h"
#include "video/compose/GlyphSurfaces.h"

namespace {

using namespace compose_test;

// Runs a test inside a fresh temporary folder, the place glyph files are looked for.
class GlyphFolderTest : public testing::Test {
protected:
    // Changes the process's current folder, which Load searches. TearDown puts the previous folder
    // back.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // ASSERT in this helper returns only from the helper, so the test itself goes on after a
    // failed save.
    static void WriteBitmap(const char* name, const QImage& image) {
        ASSERT_TRUE(image.save(name, "BMP")) << name;
    }

    QTemporaryDir m_folder;
    QString m_previous;
};

// In a fresh folder, Load has no files to read, so these sizes are those of the built-in bitmaps.
TEST_F(GlyphFolderTest, BuiltInGlyphsHaveTheirCellSizes) {
    GlyphSurfaces glyphs = GlyphSurfaces::Load();
    ASSERT_TRUE(glyphs.pCodes);
    ASSERT_TRUE(glyphs.pTimecode);
    EXPECT_EQ(QSize(glyphs.pCodes->Width(), glyphs.pCodes->Height()), QSize(240, 48));
    EXPECT_EQ(QSize(glyphs.pTimecode->Width(), glyphs.pTimecode->Height()), QSize(480, 64));
}

TEST_F(GlyphFolderTest, FilesInTheCurrentFolderReplaceTheBuiltInGlyphs) {
    // Every digit a solid blue block.
    QImage digits(480, 64, QImage::Format_RGB888);
    digits.fill(QColor(0, 0, 255));
    WriteBitmap("Timecode.bmp", digits);
    // Indicators of another size: magenta where the mark-in cell is cut, cyan where the
    // mark-out cell is; the recording and loop cells lie beyond the bitmap.
    QImage codes(96, 96, QImage::Format_RGB888);
    codes.fill(QColor(0, 255, 255));
    QPainter(&codes).fillRect(0, 0, 48, 48, QColor(255, 0, 255));
    WriteBitmap("Codes.bmp", codes);

    FrameCompositor compositor;
    FrameOverlays overlays;  // frame 0, marks on frame 0: a black picture
    overlays.bShowHotspot = false;
    overlays.bRecording = true;
    overlays.bLoop = true;
    ASSERT_EQ(compositor.Compose(nullptr, QSize(640, 480), overlays),
              FrameCompositor::Result::Composed);
    const Surface& out = compositor.ComposedSurface();

    const QRect markInCell(0, 0, 28, 28), markOutCell(28, 0, 29, 28);
    auto magenta = [](Rgb c) { return c.r > 200 && c.g < 60 && c.b > 200; };
    auto cyan = [](Rgb c) { return c.r < 60 && c.g > 200 && c.b > 200; };
    EXPECT_EQ(CountPixels(out, markInCell, magenta), 28 * 28);
    EXPECT_EQ(CountPixels(out, markOutCell, cyan), 29 * 28);
    EXPECT_EQ(CountPixels(out, QRect(0, 28, 28, 58), IsBlack), 28 * 58);
    for (int i = 0; i < 8; ++i) {
        const QRect cell = CounterCell(640, 480, i);
        EXPECT_EQ(CountPixels(out, cell, IsBlue), cell.width() * cell.height()) << i;
    }
}

// A file that starts like a bitmap but cannot be decoded is dropped. The built-in glyphs, 240
// wide, are used instead.
TEST_F(GlyphFolderTest, UnreadableFileFallsBackToTheBuiltInGlyphs) {
    QFile broken("Codes.bmp");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really a bitmap");
    broken.close();

    GlyphSurfaces glyphs = GlyphSurfaces::Load();
    ASSERT_TRUE(glyphs.pCodes);
    EXPECT_EQ(glyphs.pCodes->Width(), 240);
}

// A named pipe and a folder take the two glyph names. Load must skip both without opening the
// pipe, and keep both built-in bitmaps.
TEST_F(GlyphFolderTest, GlyphNameThatIsNoFileIsPassedOverWithoutOpeningIt) {
    PipeWithoutWriter pipe("Codes.bmp");  // opening it would wait for a writer
    ASSERT_TRUE(QDir().mkdir("Timecode.bmp"));

    GlyphSurfaces glyphs = GlyphSurfaces::Load();
    EXPECT_FALSE(pipe.WasOpenedForReading());
    ASSERT_TRUE(glyphs.pCodes);
    EXPECT_EQ(glyphs.pCodes->Width(), 240);
    ASSERT_TRUE(glyphs.pTimecode);
    EXPECT_EQ(glyphs.pTimecode->Width(), 480);
}

TEST_F(GlyphFolderTest, MissingGlyphsLeaveTheirOverlaysOut) {
    // Neither the current folder nor the resource path holds the bitmap, so no surface is
    // returned.
    EXPECT_EQ(LoadGlyphSurface("Codes.bmp", ":/glyphs/NoSuchBitmap.bmp", PixelFormatTable[2]),
              nullptr);

    // Default GlyphSurfaces holds neither glyph surface.
    GlyphSurfaces none;  // neither bitmap found
    FrameCompositor compositor(std::move(none));
    FrameOverlays overlays;
    overlays.nFrame = 0;
    overlays.bRecording = true;
    overlays.bWithinMarks = true;
    overlays.bLoop = true;
    int stored = 0;
    ASSERT_EQ(compositor.Compose(nullptr, QSize(640, 480), overlays, {}, [&] { ++stored; }),
              FrameCompositor::Result::Composed);
    const Surface& out = compositor.ComposedSurface();
    // Only the outline is drawn on the black frame; keyframes are still stored.
    EXPECT_TRUE(IsRed(RgbAt(out, 32, 72)));
    // The indicator column and the counter band stay black. Recording within the marks still calls
    // the store callback once.
    EXPECT_EQ(CountPixels(out, QRect(0, 0, 28, 86), [](Rgb c) { return !IsBlack(c); }), 0);
    EXPECT_EQ(CountPixels(out, QRect(332, 428, 308, 52), [](Rgb c) { return !IsBlack(c); }), 0);
    EXPECT_EQ(stored, 1);
}

}  // namespace

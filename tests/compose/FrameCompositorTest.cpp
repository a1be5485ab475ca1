/*
 * These tests cover FrameCompositor::Compose. It stretches the renderer's picture, or black on
 * frame 0 or with no picture, onto a surface the size of the display. It then runs the effect
 * callback inside the hotspot and draws a red outline, green hatching, mark, recording and loop
 * indicators, and an eight-digit counter. The store callback runs when recording within the marks.
 * HotspotPixels is checked on its own. Compose returns RendererBusy, without touching its output,
 * when another thread holds the renderer's lock, and NoDisplay when the display has no area.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "compose/ComposeTestSupport.h"
#include "video/compose/FrameCompositor.h"

namespace {

using namespace compose_test;

// The built-in counter glyphs that ReadCounter matches composed cells against.
QImage BuiltInTimecode() { return QImage(REELMARK_GLYPH_DIR "/Timecode.bmp"); }

// A full HD renderer picture of one colour, as the renderer delivers it.
struct Renderer {
    // A renderer picture larger than every display used here, so each compose scales it down.
    Surface surface{1920, 1080};
    Renderer(int r, int g, int b) { FillRgb(surface, r, g, b); }
};

// The cases map coordinates by display size over 1000 on each axis. At 640 x 480, x 50 becomes 32,
// width 150 becomes 96, y 50 becomes 24 and height 200 becomes 96. A negative size flips the
// rectangle back, and any part past the picture is cut: 900 + 300 becomes 576 to 768, cut to width
// 64.
TEST(FrameCompositorTest, HotspotPixelsAreTruncatedOrderedAndKeptOnThePicture) {
    struct Case {
        float x, y, w, h;
        QRect expected;
    } cases[] = {
        {50, 50, 150, 200, QRect(32, 24, 96, 96)},
        {200, 250, -150, -200, QRect(32, 24, 96, 96)},  // resized past the opposite corner
        {900, 900, 300, 300, QRect(576, 432, 64, 48)},  // partly off the picture
        {-300, -300, 100, 100, QRect(0, 0, 0, 0)},      // wholly off it
        {50, 50, 1e30f, 200, QRect(32, 24, 608, 96)},   // absurdly wide
        {NAN, 50, 150, 200, QRect(0, 24, 0, 96)},       // not a number: nothing wide
    };
    for (const Case& c : cases) {
        FrameOverlays overlays;
        overlays.fHotspotX = c.x;
        overlays.fHotspotY = c.y;
        overlays.fHotspotW = c.w;
        overlays.fHotspotH = c.h;
        EXPECT_EQ(FrameCompositor::HotspotPixels(overlays, QSize(640, 480)), c.expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Runs the same hotspot with hatching off and on. The effect must get the composed surface itself,
// the hotspot rectangle and the frame number, exactly once.
TEST(FrameCompositorTest, EffectRunsInTheHotspotAndTheOutlineIsDrawnOverIt) {
    Renderer renderer(0, 0, 255);
    for (bool bHatch : {false, true}) {
        FrameCompositor compositor;
        FrameOverlays overlays;
        overlays.nFrame = 5;
        overlays.bHatchHotspot = bHatch;
        overlays.bShowTimecode = false;
        std::vector<QRect> effectRects;
        // Paints the whole rectangle yellow, bounds included, so any later red or green inside it
        // comes from overlays drawn after the effect.
        auto effect = [&](Surface& picture, QRect rect, int32_t frame) {
            EXPECT_EQ(&picture, &compositor.ComposedSurface());
            EXPECT_EQ(frame, 5);
            effectRects.push_back(rect);
            const uint32_t yellow = picture.PixelFromRgb(255, 255, 0);
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) picture.SetPixel(x, y, yellow);
        };
        ASSERT_EQ(compositor.Compose(&renderer.surface, QSize(640, 480), overlays, effect),
                  FrameCompositor::Result::Composed);
        ASSERT_EQ(effectRects, std::vector<QRect>{QRect(32, 24, 96, 96)});

        const Surface& out = compositor.ComposedSurface();
        ASSERT_EQ(out.Width(), 640);
        ASSERT_EQ(out.Height(), 480);
        SCOPED_TRACE(bHatch ? "hatched" : "hollow");
        // The red outline lies on the four edges of the pixel rectangle.
        EXPECT_TRUE(IsRed(RgbAt(out, 32, 72)));
        EXPECT_TRUE(IsRed(RgbAt(out, 128, 72)));
        EXPECT_TRUE(IsRed(RgbAt(out, 80, 24)));
        EXPECT_TRUE(IsRed(RgbAt(out, 80, 120)));
        EXPECT_TRUE(IsBlue(RgbAt(out, 300, 300)));
        // Twelve pixels outside the edge, the picture still shows, so the outline is thin.
        EXPECT_TRUE(IsBlue(RgbAt(out, 140, 72)));
        // Inside: the effect's pixels, crossed by green lines only when hatched; the
        // hatch leaves the picture visible between its lines.
        const QRect inside(36, 28, 88, 88);
        const int yellow =
            CountPixels(out, inside, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b < 60; });
        const int green = CountPixels(out, inside, IsGreen);
        EXPECT_GT(yellow, inside.width() * inside.height() / 2);
        if (bHatch) {
            EXPECT_GT(green, inside.width() * inside.height() / 10);
        } else {
            EXPECT_EQ(green, 0);
            EXPECT_EQ(yellow, inside.width() * inside.height());
        }
    }
}

TEST(FrameCompositorTest, HiddenHotspotGetsNeitherEffectNorOutline) {
    Renderer renderer(0, 0, 255);
    FrameCompositor compositor;
    FrameOverlays overlays;
    overlays.nFrame = 5;
    overlays.bShowHotspot = false;
    bool bEffectRan = false;
    compositor.Compose(&renderer.surface, QSize(640, 480), overlays,
                       [&](Surface&, QRect, int32_t) { bEffectRan = true; });
    EXPECT_FALSE(bEffectRan);
    // Rows from 400 down are left out, because the counter's red digits start at row 428.
    EXPECT_EQ(CountPixels(compositor.ComposedSurface(), QRect(0, 0, 640, 400), IsRed), 0);
}

// A two-pixel picture stretched to 640 x 480: the left half must be red and the right half blue at
// every height, whatever the aspect.
TEST(FrameCompositorTest, PictureFillsTheDisplayWithoutKeepingItsAspect) {
    Surface picture(2, 1);
    picture.SetPixel(0, 0, picture.PixelFromRgb(255, 0, 0));
    picture.SetPixel(1, 0, picture.PixelFromRgb(0, 0, 255));
    FrameCompositor compositor;
    FrameOverlays overlays;
    overlays.nFrame = 1;
    overlays.bShowHotspot = false;
    overlays.bShowTimecode = false;
    compositor.Compose(&picture, QSize(640, 480), overlays);
    const Surface& out = compositor.ComposedSurface();
    EXPECT_TRUE(IsRed(RgbAt(out, 0, 479)));
    EXPECT_TRUE(IsRed(RgbAt(out, 100, 240)));
    EXPECT_TRUE(IsBlue(RgbAt(out, 639, 0)));
    EXPECT_TRUE(IsBlue(RgbAt(out, 540, 240)));
}

// Default overlays put the frame and both marks on 0. The picture is replaced by black, yet the
// outline, both mark indicators and an all-zero counter are drawn.
TEST(FrameCompositorTest, FrameZeroIsBlackWithEveryOverlayOnIt) {
    Renderer renderer(0, 0, 255);
    FrameCompositor compositor;
    FrameOverlays overlays;  // frame 0, both marks on frame 0
    ASSERT_EQ(compositor.Compose(&renderer.surface, QSize(640, 480), overlays),
              FrameCompositor::Result::Composed);
    const Surface& out = compositor.ComposedSurface();
    EXPECT_EQ(CountPixels(out, QRect(0, 0, 640, 480), IsBlue), 0);
    EXPECT_TRUE(IsBlack(RgbAt(out, 400, 300)));
    EXPECT_TRUE(IsRed(RgbAt(out, 32, 72)));
    EXPECT_GT(CountPixels(out, QRect(0, 0, 28, 28), IsGreen), 100);   // mark-in
    EXPECT_GT(CountPixels(out, QRect(28, 0, 29, 28), IsGreen), 100);  // mark-out
    EXPECT_EQ(ReadCounter(out, BuiltInTimecode()), "00000000");
}

// Only the last eight digits are shown, so 123456789 reads 23456789. At 200 wide, cell i starts at
// 200 - 307.2 + 38.4i. Cells 0 to 2 start left of 0 and read '-', while cell 3 starts at 8.
TEST(FrameCompositorTest, CounterShowsEightDigitsAndLosesCellsLeftOfTheDisplay) {
    struct Case {
        int32_t frame;
        QSize display;
        const char* expected;
    } cases[] = {
        {123, QSize(640, 480), "00000123"},
        {123456789, QSize(640, 480), "23456789"},
        {98765, QSize(1920, 1080), "00098765"},
        {123, QSize(200, 100), "---00123"},  // narrower than the counter
    };
    Renderer renderer(0, 0, 255);
    // Repeats every case for each pixel format in PixelFormatTable.
    for (const PixelFormat& format : PixelFormatTable) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.frame << " at " << c.display.width() << "x" << c.display.height()
                         << ", " << format.nBitCount << " bits");
            FrameCompositor compositor(format);
            FrameOverlays overlays;
            overlays.nFrame = c.frame;
            overlays.bShowHotspot = false;
            compositor.Compose(&renderer.surface, c.display, overlays);
            const Surface& out = compositor.ComposedSurface();
            EXPECT_EQ(ReadCounter(out, BuiltInTimecode()), c.expected);
            // Nothing of a dropped cell shows at the left edge of the counter band.
            const QRect firstDrawn = CounterCell(out.Width(), out.Height(), 3);
            if (c.display.width() == 200) {
                EXPECT_EQ(
                    CountPixels(out, QRect(0, firstDrawn.top(), firstDrawn.left(), 52), IsRed), 0);
            }
        }
    }
}

TEST(FrameCompositorTest, CounterCanBeHidden) {
    Renderer renderer(0, 0, 255);
    FrameCompositor compositor;
    FrameOverlays overlays;
    overlays.nFrame = 88888888;
    overlays.bShowHotspot = false;
    overlays.bShowTimecode = false;
    compositor.Compose(&renderer.surface, QSize(640, 480), overlays);
    EXPECT_EQ(CountPixels(compositor.ComposedSurface(), QRect(0, 0, 640, 480), IsRed), 0);
}

// Mark indicators show only when the frame equals a mark. Recording shows a white disc and stores
// once within the marks, but a red disc and no store outside them. Loop shows a blue arrow. The
// grey picture matches none of these colour classes.
TEST(FrameCompositorTest, IndicatorsFollowMarksRecordingAndLoop) {
    struct Case {
        const char* name;
        int32_t frame, markIn, markOut;
        bool bRecording, bWithin, bLoop;
        bool bMarkIn, bMarkOut, bRedDisc, bWhiteDisc, bLoopArrow, bStored;
    } cases[] = {
        {"at mark-in", 10, 10, 50, false, true, false, true, false, false, false, false, false},
        {"at mark-out", 50, 10, 50, false, true, false, false, true, false, false, false, false},
        {"marks on one frame", 7, 7, 7, false, true, false, true, true, false, false, false, false},
        {"recording within", 20, 10, 50, true, true, false, false, false, false, true, false, true},
        {"recording outside", 60, 10, 50, true, false, false, false, false, true, false, false,
         false},
        {"loop", 20, 10, 50, false, true, true, false, false, false, false, true, false},
        {"nothing", 20, 10, 50, false, true, false, false, false, false, false, false, false},
    };
    Renderer renderer(128, 128, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameCompositor compositor;
        FrameOverlays overlays;
        overlays.nFrame = c.frame;
        overlays.nMarkInFrame = c.markIn;
        overlays.nMarkOutFrame = c.markOut;
        overlays.bRecording = c.bRecording;
        overlays.bWithinMarks = c.bWithin;
        overlays.bLoop = c.bLoop;
        overlays.bShowHotspot = false;
        int stored = 0;
        // An empty effect, and a store callback that counts its calls.
        compositor.Compose(&renderer.surface, QSize(640, 480), overlays, {}, [&] { ++stored; });
        const Surface& out = compositor.ComposedSurface();
        const QRect markInCell(0, 0, 28, 28), markOutCell(28, 0, 29, 28);
        const QRect recordCell(0, 28, 28, 29), loopCell(0, 57, 28, 29);
        EXPECT_EQ(CountPixels(out, markInCell, IsGreen) > 100, c.bMarkIn);
        EXPECT_EQ(CountPixels(out, markOutCell, IsGreen) > 100, c.bMarkOut);
        EXPECT_EQ(CountPixels(out, recordCell, IsRed) > 100, c.bRedDisc);
        EXPECT_EQ(CountPixels(out, recordCell, IsWhite) > 100, c.bWhiteDisc);
        EXPECT_EQ(CountPixels(out, loopCell, IsBlue) > 50, c.bLoopArrow);
        EXPECT_EQ(stored, c.bStored ? 1 : 0);
    }
}

// Holds the renderer's lock from another thread, as the streaming thread does while
// it writes a picture.
class LockHolder {
public:
    // Waits until the thread holds the lock, so that Compose in the test always finds the renderer
    // busy.
    explicit LockHolder(Surface& surface) {
        std::future<void> locked = m_locked.get_future();
        m_thread = std::thread([&surface, this] {
            surface.Lock();
            m_locked.set_value();
            m_release.get_future().wait();
            surface.Unlock();
        });
        locked.wait();
    }
    // Releasing before joining matters: the thread is blocked until m_release is set.
    ~LockHolder() {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_locked;
    std::promise<void> m_release;
    std::thread m_thread;
};

// The first compose builds a 640 x 480 output. The busy compose asks for 800 x 600, yet the output
// keeps its size and every byte. No callback runs, so the busy check comes before any resizing or
// drawing.
TEST(FrameCompositorTest, BusyRendererSkipsTheWholeComposition) {
    Renderer renderer(0, 0, 255);
    FrameCompositor compositor;
    FrameOverlays overlays;
    overlays.nFrame = 5;
    overlays.bRecording = true;
    overlays.bWithinMarks = true;
    ASSERT_EQ(compositor.Compose(&renderer.surface, QSize(640, 480), overlays),
              FrameCompositor::Result::Composed);
    const Surface& out = compositor.ComposedSurface();
    const std::vector<uint8_t> before(out.Bits(), out.Bits() + out.Pitch() * out.Height());

    bool bEffectRan = false;
    int stored = 0;
    overlays.nFrame = 6;
    {
        LockHolder streaming(renderer.surface);
        EXPECT_EQ(compositor.Compose(
                      &renderer.surface, QSize(800, 600), overlays,
                      [&](Surface&, QRect, int32_t) { bEffectRan = true; }, [&] { ++stored; }),
                  FrameCompositor::Result::RendererBusy);
    }
    EXPECT_FALSE(bEffectRan);
    EXPECT_EQ(stored, 0);
    ASSERT_EQ(out.Width(), 640);
    EXPECT_EQ(std::memcmp(before.data(), out.Bits(), before.size()), 0);
    // The renderer's lock was given back: the next picture composes.
    EXPECT_EQ(compositor.Compose(&renderer.surface, QSize(640, 480), overlays),
              FrameCompositor::Result::Composed);
    // out still refers to the compositor's surface, which the last compose redrew for frame 6.
    EXPECT_EQ(ReadCounter(out, BuiltInTimecode()), "00000006");
}

// A zero width or height must return NoDisplay before either callback runs. The renderer's lock
// must not be left held.
TEST(FrameCompositorTest, DisplayWithoutAreaComposesNothing) {
    Renderer renderer(0, 0, 255);
    for (QSize display : {QSize(0, 480), QSize(640, 0), QSize(0, 0)}) {
        FrameCompositor compositor;
        FrameOverlays overlays;
        overlays.nFrame = 5;
        overlays.bRecording = true;
        overlays.bWithinMarks = true;
        bool bCalled = false;
        EXPECT_EQ(compositor.Compose(
                      &renderer.surface, display, overlays,
                      [&](Surface&, QRect, int32_t) { bCalled = true; }, [&] { bCalled = true; }),
                  FrameCompositor::Result::NoDisplay);
        EXPECT_FALSE(bCalled);
        EXPECT_TRUE(renderer.surface.TryLock());  // not left locked
        renderer.surface.Unlock();
    }
}

// A null picture still gives a composed frame with the outline and the counter for frame 42.
TEST(FrameCompositorTest, NoPictureYetStillDrawsTheOverlays) {
    FrameCompositor compositor;
    FrameOverlays overlays;
    overlays.nFrame = 42;
    EXPECT_EQ(compositor.Compose(nullptr, QSize(640, 480), overlays),
              FrameCompositor::Result::Composed);
    EXPECT_TRUE(IsRed(RgbAt(compositor.ComposedSurface(), 32, 72)));
    EXPECT_EQ(ReadCounter(compositor.ComposedSurface(), BuiltInTimecode()), "00000042");
}

}  // namespace

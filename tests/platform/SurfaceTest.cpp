#include <gtest/gtest.h>

#include "platform/Surface.h"

namespace {

TEST(SurfaceTest, PixelValuesRoundTripInEveryFormat) {
    for (const PixelFormat& format : PixelFormatTable) {
        Surface surface(5, 3, format);
        EXPECT_EQ(surface.Pitch() % 4, 0);
        EXPECT_GE(surface.Pitch(), 5 * format.BytesPerPixel());
        uint32_t red = surface.PixelFromRgb(255, 0, 0);
        EXPECT_EQ(red, format.dwRBitMask);
        surface.SetPixel(4, 2, red);
        uint8_t r, g, b;
        surface.RgbFromPixel(surface.PixelAt(4, 2), &r, &g, &b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(surface.PixelAt(3, 2), 0u);
        // The QImage view agrees with the masks.
        EXPECT_EQ(surface.Image().pixelColor(4, 2), QColor(255, 0, 0)) << format.nBitCount;
    }
}

TEST(SurfaceTest, StretchAndKeyedCopy) {
    Surface source(2, 1, PixelFormatTable[2]);
    source.SetPixel(0, 0, source.PixelFromRgb(0, 0, 255));  // blue, then black (the key)
    Surface target(4, 2, PixelFormatTable[1]);
    target.Fill(target.PixelFromRgb(0, 255, 0));
    target.CopyKeyed(source, QRect(0, 0, 2, 1), 3, 1, 0);  // second pixel falls outside
    EXPECT_EQ(target.PixelAt(3, 1), target.PixelFromRgb(0, 0, 255));
    EXPECT_EQ(target.PixelAt(2, 1), target.PixelFromRgb(0, 255, 0));

    target.StretchFrom(source, QRect(0, 0, 4, 2), false);
    EXPECT_EQ(target.PixelAt(1, 1), target.PixelFromRgb(0, 0, 255));
    EXPECT_EQ(target.PixelAt(2, 0), 0u);
}

TEST(SurfaceTest, TryLockReportsBusy) {
    Surface surface(1, 1);
    surface.Lock();
    EXPECT_FALSE(surface.TryLock());
    surface.Unlock();
    EXPECT_TRUE(surface.TryLock());
    surface.Unlock();
}

}  // namespace

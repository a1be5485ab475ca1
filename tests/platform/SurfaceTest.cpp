/*
 * Checks Surface from the outside. Pixel values must survive a round trip through every entry of
 * PixelFormatTable, and the QImage view must agree with them. The tests also cover a keyed copy
 * and a stretch between two formats, and TryLock while the surface is locked. A borrowed picture
 * is shown in place, and its owner is kept alive only until the next Borrow or Reset.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Surface.h"

namespace {

TEST(SurfaceTest, PixelValuesRoundTripInEveryFormat) {
    for (const PixelFormat& format : PixelFormatTable) {
        Surface surface(5, 3, format);
        // Rows are padded to a multiple of four bytes but never shorter than the pixels they hold.
        EXPECT_EQ(surface.Pitch() % 4, 0);
        EXPECT_GE(surface.Pitch(), 5 * format.BytesPerPixel());
        uint32_t red = surface.PixelFromRgb(255, 0, 0);
        // Pure red sets every bit of the red mask and none outside it, so it equals the mask.
        EXPECT_EQ(red, format.dwRBitMask);
        surface.SetPixel(4, 2, red);
        uint8_t r, g, b;
        surface.RgbFromPixel(surface.PixelAt(4, 2), &r, &g, &b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
        // A pixel that was never written reads as zero, so a new surface starts cleared.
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
    // The copy lands at (3, 1) with key 0. The source's second pixel is black, which is the key,
    // and it would also land at x 4, past the 4-pixel width.
    target.CopyKeyed(source, QRect(0, 0, 2, 1), 3, 1, 0);  // second pixel falls outside
    EXPECT_EQ(target.PixelAt(3, 1), target.PixelFromRgb(0, 0, 255));
    // Pixels left of the copy's start keep the green fill.
    EXPECT_EQ(target.PixelAt(2, 1), target.PixelFromRgb(0, 255, 0));

    // The 2x1 source spreads over the 4x2 target, each source pixel covering a 2x2 block. So (1,
    // 1) takes the blue first pixel and (2, 0) the black second one.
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

TEST(SurfaceTest, ShowsABorrowedPictureUntilTheNextOneAndThenLetsItGo) {
    // A 3x2 picture whose rows are 16 bytes apart, as a decoder may lay them out.
    auto first = std::make_shared<std::vector<uint8_t>>(32, 0);
    // Used only to learn the four-byte value that red has in a default surface.
    Surface probe(1, 1);
    const uint32_t red = probe.PixelFromRgb(255, 0, 0);
    // Row 1 starts at byte 16, and column 2 is 8 bytes in, four bytes per pixel, so this writes
    // pixel (2, 1).
    std::memcpy(first->data() + 16 + 8, &red, 4);  // (2, 1)
    std::weak_ptr<void> firstAlive = first;

    Surface surface(2, 2);
    surface.Borrow(3, 2, 16, PixelFormatTable[2], first->data(), first);
    const uint8_t* firstBits = first->data();
    // Dropping the test's own reference leaves the surface's copy of the owner as the only thing
    // keeping the buffer alive.
    first.reset();
    EXPECT_TRUE(surface.IsBorrowed());
    EXPECT_EQ(surface.Bits(), firstBits);  // shown where it lies, not copied
    EXPECT_EQ(surface.Width(), 3);
    EXPECT_EQ(surface.Pitch(), 16);
    EXPECT_EQ(surface.PixelAt(2, 1), red);
    EXPECT_EQ(surface.Image().pixelColor(2, 1), QColor(255, 0, 0));
    EXPECT_FALSE(firstAlive.expired());

    auto second = std::make_shared<std::vector<uint8_t>>(32, 0);
    std::weak_ptr<void> secondAlive = second;
    uint8_t* secondBits = second->data();
    surface.Borrow(3, 2, 16, PixelFormatTable[2], secondBits, std::move(second));
    // Borrowing the next picture releases the owner of the previous one.
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(surface.PixelAt(2, 1), 0u);

    // Pixels of its own again, black, for a picture that is written into it.
    surface.Reset(2, 2, PixelFormatTable[2]);
    EXPECT_TRUE(secondAlive.expired());
    EXPECT_FALSE(surface.IsBorrowed());
    // Own pixels again: 2 pixels of 4 bytes give a pitch of 8, not the borrowed 16.
    EXPECT_EQ(surface.Pitch(), 8);
    surface.SetPixel(1, 1, red);
    EXPECT_EQ(surface.PixelAt(1, 1), red);
}

}  // namespace

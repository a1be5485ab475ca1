#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "TestFrame.h"

namespace {

// A busy picture: every pixel differs from its neighbours.
Rgb Busy(int x, int y) {
    return {(x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 40) % 256};
}

bool Inside(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

TEST(FilterLibraryTest, EntriesInOrderWithTheEngineLast) {
    const char* expected[] = {"No effect", "Outline",           "Spotlight", "Pixelate",
                              "Blur",      "Greyscale outside", "Brighten",  "Shot-change engine"};
    ASSERT_EQ(getNBFilters(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(getFilterDescription(i), expected[i]);
    EXPECT_EQ(getFilterProc(0), nullptr);  // "No effect" does nothing
    for (int i = 1; i < 8; ++i) EXPECT_NE(getFilterProc(i), nullptr) << i;
    for (int bad : {-1, 8, INT_MIN, INT_MAX}) {
        EXPECT_EQ(getFilterDescription(bad), nullptr);
        EXPECT_EQ(getFilterProc(bad), nullptr);
    }
}

// Which pixels an effect may change, given the clipped hotspot.
enum class Area { Inside, Outside, Edge };

struct EffectCase {
    const char* name;
    Area area;
};
const EffectCase kEffects[] = {
    {"Outline", Area::Edge},
    {"Spotlight", Area::Outside},
    {"Pixelate", Area::Inside},
    {"Blur", Area::Inside},
    {"Greyscale outside", Area::Outside},
    {"Brighten", Area::Inside},
    {"Shot-change engine", Area::Inside},  // changes nothing at all
};

struct RectCase {
    const char* name;
    int left, top, right, bottom;
};
// On a 23 x 17 frame.
const RectCase kRects[] = {
    {"inside", 4, 3, 15, 12},
    {"reversed corners", 15, 12, 4, 3},
    {"over the left and top edges", -6, -4, 7, 5},
    {"over the right and bottom edges", 18, 10, 40, 30},
    {"larger than the frame", -100, -100, 100, 100},
    {"beyond the frame", 30, 20, 50, 40},
    {"empty", 8, 8, 8, 12},
    {"extreme values", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"one pixel", 22, 16, 23, 17},
};

// Every effect, every pixel layout, both row orders, hotspots in and out of the frame:
// pixels change only where the effect works, bits outside the channels keep their
// value, and no byte outside the frame's pixels is written.
TEST(FilterLibraryTest, EffectsWriteOnlyWhereTheyWork) {
    const int w = 23, h = 17;
    for (const TestFormat& format : kFormats) {
        for (bool bBottomUp : {false, true}) {
            for (const EffectCase& effect : kEffects) {
                for (const RectCase& rect : kRects) {
                    SCOPED_TRACE(std::string(format.name) + (bBottomUp ? " bottom-up " : " ") +
                                 effect.name + ", " + rect.name);
                    TestFrame frame(format, w, h, bBottomUp);
                    frame.Fill(Busy, 0xFFFFFFFF);
                    TestFrame before(format, w, h, bBottomUp);
                    before.Fill(Busy, 0xFFFFFFFF);
                    ASSERT_EQ(frame.Run(FilterIndex(effect.name), rect.left, rect.top, rect.right,
                                        rect.bottom),
                              0);
                    EXPECT_TRUE(frame.MarginsIntact());

                    const long l = std::clamp<long>(std::min(rect.left, rect.right), 0, w);
                    const long r = std::clamp<long>(std::max(rect.left, rect.right), 0, w);
                    const long t = std::clamp<long>(std::min(rect.top, rect.bottom), 0, h);
                    const long b = std::clamp<long>(std::max(rect.top, rect.bottom), 0, h);
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            const bool bIn = Inside(x, y, l, t, r, b);
                            bool bMayChange = false;
                            if (effect.area == Area::Inside) bMayChange = bIn;
                            if (effect.area == Area::Outside) bMayChange = !bIn;
                            if (effect.area == Area::Edge)
                                bMayChange = bIn && !Inside(x, y, l + 3, t + 3, r - 3, b - 3);
                            if (std::string(effect.name) == "Shot-change engine")
                                bMayChange = false;
                            if (!bMayChange) {
                                ASSERT_EQ(frame.Raw(x, y), before.Raw(x, y)) << x << "," << y;
                            }
                            ASSERT_EQ(frame.Raw(x, y) & format.Extra(),
                                      before.Raw(x, y) & format.Extra());
                        }
                    }
                }
            }
        }
    }
}

// What each effect does to the picture, in every layout. Colours are compared on an
// 8-bit scale with the tolerance of a 5-bit channel.
TEST(FilterLibraryTest, EffectsLookAsNamed) {
    const int tolerance = 9;
    auto near = [&](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    };
    const Rgb colour{200, 120, 40};
    const int l = 4, t = 3, r = 20, b = 15;  // 16 x 12 hotspot on a 24 x 18 frame
    for (const TestFormat& format : kFormats) {
        SCOPED_TRACE(format.name);
        {  // Outline: black, white, black lines on the hotspot's edge; the middle untouched.
            TestFrame f(format, 24, 18);
            f.Fill([&](int, int) { return colour; });
            const Rgb original = f.At(0, 0);
            f.Run(FilterIndex("Outline"), l, t, r, b);
            EXPECT_EQ(f.At(l, 8), (Rgb{0, 0, 0}));
            EXPECT_EQ(f.At(10, t + 1), (Rgb{255, 255, 255}));
            EXPECT_EQ(f.At(r - 3, b - 3), (Rgb{0, 0, 0}));
            EXPECT_EQ(f.At(r - 1, b - 1), (Rgb{0, 0, 0}));
            EXPECT_EQ(f.At(l + 3, t + 3), original);
            EXPECT_EQ(f.At(l - 1, t - 1), original);
        }
        {  // Spotlight: dimmer outside, unchanged inside.
            TestFrame f(format, 24, 18);
            f.Fill([&](int, int) { return colour; });
            const Rgb original = f.At(0, 0);
            f.Run(FilterIndex("Spotlight"), l, t, r, b);
            const Rgb dim = f.At(0, 0);
            EXPECT_LT(dim.r, original.r * 0.5);
            EXPECT_LT(dim.g, original.g * 0.5);
            EXPECT_GT(dim.r, original.r * 0.2);
            EXPECT_EQ(f.At(23, 17), dim);
            EXPECT_EQ(f.At(l, t), original);
        }
        {  // Brighten: lighter inside, white stays white, outside unchanged.
            TestFrame f(format, 24, 18);
            f.Fill([&](int x, int) { return x == l ? Rgb{255, 255, 255} : colour; });
            const Rgb original = f.At(0, 0);
            f.Run(FilterIndex("Brighten"), l, t, r, b);
            const Rgb lit = f.At(l + 1, t);
            EXPECT_GT(lit.r, original.r);
            EXPECT_GT(lit.g, original.g + 20);
            EXPECT_GT(lit.b, original.b + 20);
            EXPECT_EQ(f.At(l, t), (Rgb{255, 255, 255}));
            EXPECT_EQ(f.At(r, b), original);
        }
        {  // Greyscale outside: equal channels of the same brightness outside; grey stays.
            TestFrame f(format, 24, 18);
            f.Fill([&](int x, int) { return x == 0 ? Rgb{128, 128, 128} : colour; });
            const Rgb original = f.At(1, 0);
            f.Run(FilterIndex("Greyscale outside"), l, t, r, b);
            const Rgb grey = f.At(1, 0);
            EXPECT_TRUE(near(grey, Rgb{grey.r, grey.r, grey.r}))
                << grey.r << " " << grey.g << " " << grey.b;
            const int luma = (77 * original.r + 150 * original.g + 29 * original.b) / 256;
            EXPECT_NEAR(grey.g, luma, tolerance);
            EXPECT_TRUE(near(f.At(0, 0), Rgb{128, 128, 128}));
            EXPECT_EQ(f.At(l + 2, t + 2), original);
        }
        {  // Blur: a plain area stays exactly as it is; a hard edge becomes a ramp.
            TestFrame f(format, 24, 18);
            f.Fill([&](int x, int) { return x < 12 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
            f.Run(FilterIndex("Blur"), 0, 0, 24, 18);  // radius 1 on this size
            EXPECT_EQ(f.At(2, 9), (Rgb{0, 0, 0}));
            EXPECT_EQ(f.At(20, 9), (Rgb{255, 255, 255}));
            const Rgb left = f.At(11, 9), right = f.At(12, 9);
            EXPECT_TRUE(left.r > 40 && left.r < 130) << left.r;
            EXPECT_TRUE(right.r > 125 && right.r < 215) << right.r;
        }
        {  // Pixelate: the hotspot becomes blocks of the mean colour; outside unchanged.
            TestFrame f(format, 24, 18);
            f.Fill([](int x, int y) { return (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
            const Rgb corner = f.At(0, 0);
            f.Run(FilterIndex("Pixelate"), l, t, r, b);  // blocks of 2 x 2 from the corner
            for (int y = t; y < b; ++y)
                for (int x = l; x < r; ++x)
                    ASSERT_TRUE(near(f.At(x, y), Rgb{128, 128, 128})) << x << "," << y;
            EXPECT_EQ(f.At(0, 0), corner);
        }
    }
}

TEST(FilterLibraryTest, PixelateAveragesEachBlock) {
    // 32 x 32 hotspot: blocks of 4, aligned to the hotspot's corner even when it is cut by the
    // frame.
    TestFrame f(kFormats[5], 40, 40);
    f.Fill([](int x, int y) { return Rgb{x * 6, y * 6, 0}; });
    f.Run(FilterIndex("Pixelate"), -2, 10, 30, 42);
    // Visible part of the first block column: x 0 and 1 (x -2 and -1 are off the frame).
    EXPECT_EQ(f.At(0, 12), (Rgb{3, 69, 0}));  // mean of x 0..1 is 3, of y 10..13 is 69
    EXPECT_EQ(f.At(1, 13), f.At(0, 10));
    EXPECT_EQ(f.At(2, 10), (Rgb{21, 69, 0}));     // x 2..5
    EXPECT_EQ(f.At(29, 39), (Rgb{165, 231, 0}));  // x 26..29, y 38..39 (y 40, 41 cut)
}

// Arguments that do not describe a frame that can be worked on safely are refused and
// the buffer stays as it was.
TEST(FilterLibraryTest, RefusesFramesItCannotWorkOnSafely) {
    struct Case {
        const char* name;
        int32_t bits, pitchDelta;
        uint32_t red, green, blue;
        int32_t width, height;
    };
    const Case cases[] = {
        {"8-bit palette", 8, 0, 0xE0, 0x1C, 0x03, 8, 8},
        {"pitch shorter than a row", 32, -1, 0xFF0000, 0xFF00, 0xFF, 8, 8},
        {"overlapping masks", 32, 0, 0xFF0000, 0xFFFF00, 0xFF, 8, 8},
        {"missing mask", 32, 0, 0xFF0000, 0, 0xFF, 8, 8},
        {"mask beyond the pixel", 16, 0, 0x7C0000, 0x03E0, 0x001F, 8, 8},
        {"gapped mask", 32, 0, 0xF0F000, 0xF00, 0xFF, 8, 8},
        {"no width", 32, 0, 0xFF0000, 0xFF00, 0xFF, 0, 8},
        {"negative height", 32, 0, 0xFF0000, 0xFF00, 0xFF, 8, -3},
    };
    std::vector<uint8_t> buffer(8 * 8 * 4, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i < getNBFilters(); ++i) {
            ShotChangeParams shot{};
            const int32_t pitch = 8 * ((c.bits + 7) / 8) + c.pitchDelta;
            EXPECT_LT(getFilterProc(i)(buffer.data(), pitch, c.width, c.height, c.bits, 1, 1, 6, 6,
                                       0, c.red, c.green, c.blue, &shot),
                      0);
            EXPECT_EQ(shot.nResult, 0);
        }
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t v) { return v == 0x5A; }));
    }
    for (int i = 1; i < getNBFilters(); ++i)
        EXPECT_LT(
            getFilterProc(i)(nullptr, 32, 8, 8, 32, 1, 1, 6, 6, 0, 0xFF0000, 0xFF00, 0xFF, nullptr),
            0);
}

}  // namespace

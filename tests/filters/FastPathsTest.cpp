#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Effects.h"
#include "FastPaths.h"
#include "TestFrame.h"

namespace {

using EffectFn = void (*)(const filters::Frame&, const filters::Hotspot&);

// Every layout the effects accept, every effect with a faster road: the faster road
// must give the general code's pixels, bits outside the channels included. Widths
// that are no multiple of a vector's pixels and hotspots cut by the frame's edges
// exercise the loops' ends; a blur of radius 8 over the whole frame goes round the ring
// of rows between its two passes.
void ExpectTheGeneralCodesPixels() {
    struct Effect {
        const char* name;
        EffectFn fast, general;
    };
    const Effect effects[] = {
        {"Spotlight", filters::Spotlight, filters::generic::Spotlight},
        {"Pixelate", filters::Pixelate, filters::generic::Pixelate},
        {"Blur", filters::Blur, filters::generic::Blur},
        {"Greyscale outside", filters::GreyscaleOutside, filters::generic::GreyscaleOutside},
        {"Brighten", filters::Brighten, filters::generic::Brighten},
    };
    std::vector<filters::Hotspot> hotspots = {
        {5, 3, 61, 30},      {-9, -4, 20, 12},
        {40, 20, 200, 200},  {0, 0, 67, 41},
        {30, 30, 30, 35},    {62, 36, 67, 41},
        {-50, -50, 117, 91}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    };
    // A blur of every radius, a sixteenth of the hotspot's shorter side.
    for (int radius = 1; radius <= 32; ++radius)
        hotspots.push_back({0, 0, 16 * radius, 16 * radius});
    const int w = 67, h = 41;
    for (const TestFormat& format : kFormats) {
        for (bool bBottomUp : {false, true}) {
            for (const Effect& effect : effects) {
                for (const filters::Hotspot& hotspot : hotspots) {
                    SCOPED_TRACE(std::string(format.name) + (bBottomUp ? " bottom-up " : " ") +
                                 effect.name + " at " + std::to_string(hotspot.left) + "," +
                                 std::to_string(hotspot.top));
                    TestFrame fast(format, w, h, bBottomUp), general(format, w, h, bBottomUp);
                    uint32_t seed = 12345;
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            seed = seed * 1664525u + 1013904223u;
                            fast.SetRaw(x, y, seed >> 3);
                            general.SetRaw(x, y, seed >> 3);
                        }
                    }
                    auto describe = [&](TestFrame& frame) {
                        return *filters::DescribeFrame(frame.Pixels(), frame.Pitch(), w, h,
                                                       format.bitsPerPixel, format.red,
                                                       format.green, format.blue);
                    };
                    effect.fast(describe(fast), hotspot);
                    effect.general(describe(general), hotspot);
                    EXPECT_TRUE(fast.MarginsIntact());
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(fast.Raw(x, y), general.Raw(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(FastPathsTest, SamePixelsAsTheGeneralCodeAtEveryDepth) { ExpectTheGeneralCodesPixels(); }

// The roads taken by processors without AVX2 (on one that has it, the vector roads are
// turned off).
TEST(FastPathsTest, SamePixelsWithoutVectorExtensions) {
    filters::fast::UseVectorExtensions(false);
    ExpectTheGeneralCodesPixels();
    filters::fast::UseVectorExtensions(true);
}

}  // namespace

// Where the picture is shown in the view, and the time of a frame as the status bar
// shows it.
#include <gtest/gtest.h>

#include "video/PictureShape.h"
#include "video/Timecode.h"

namespace {

// Each case gives the area and the picture's stored size, and expects the largest rectangle with
// the picture's display shape, centred in the area. For example, 1920 x 1080 in 1600 x 700 is
// limited by height: the width is 700 × 16/9 = 1244.4, truncated to 1244, and x is (1600 − 1244) /
// 2 = 178.
TEST(PictureShapeTest, PictureFitsCentredInItsDisplayShape) {
    struct Case {
        const char* name;
        QSize area;
        // The two numbers after the size scale width against height: 720 × 64/45 = 1024, so 720 x
        // 576 shows as 16:9 and fills 800 x 450.
        PictureShape picture;
        QRect expected;
    } cases[] = {
        {"16:9 in a wider window", {1600, 700}, {{1920, 1080}}, {178, 0, 1244, 700}},
        {"16:9 in a taller window", {800, 600}, {{1280, 720}}, {0, 75, 800, 450}},
        {"16:9 in its own shape", {1280, 720}, {{640, 360}}, {0, 0, 1280, 720}},
        {"portrait phone video", {1600, 900}, {{1080, 1920}}, {547, 0, 506, 900}},
        {"4:3", {1600, 900}, {{640, 480}}, {200, 0, 1200, 900}},
        {"anamorphic 16:9 PAL DVD", {800, 600}, {{720, 576}, 64, 45}, {0, 75, 800, 450}},
        {"anamorphic 4:3 NTSC DV", {1000, 1000}, {{720, 480}, 10, 11}, {0, 133, 1000, 733}},
        {"tall pixels", {1000, 1000}, {{100, 100}, 1, 2}, {250, 0, 500, 1000}},
        {"one pixel high window", {1000, 1}, {{1080, 1920}}, {499, 0, 1, 1}},
        {"window too narrow for any column", {1000, 1}, {{100, 1000}}, {500, 0, 0, 1}},
        {"unknown size fills the area", {640, 480}, {{0, 0}}, {0, 0, 640, 480}},
        {"broken pixel shape fills the area", {640, 480}, {{320, 100}, 0, 1}, {0, 0, 640, 480}},
        {"no area", {0, 480}, {{320, 240}}, {0, 0, 0, 480}},
    };
    for (const Case& c : cases) {
        // The case name is streamed so a failure says which case broke.
        EXPECT_EQ(FitPicture(c.area, c.picture), c.expected) << c.name;
    }
}

// The part after the dot counts frames within the second, not hundredths: frame 45 at 1/30 s
// starts at 1.5 s, giving second 1, frame 15.
TEST(TimecodeTest, HoursMinutesSecondsAndTheFrameWithinTheSecond) {
    struct Case {
        int64_t nFrame;
        double dTimePerFrame;
        // An empty string is expected for a zero time per frame or a negative frame number.
        const char* expected;
    } cases[] = {
        {0, 1.0 / 25, "00:00:00.00"},
        {24, 1.0 / 25, "00:00:00.24"},
        {25, 1.0 / 25, "00:00:01.00"},
        {45, 1.0 / 30, "00:00:01.15"},
        {90000, 1.0 / 25, "01:00:00.00"},
        {90000 * 30 + 25 * 61 + 3, 1.0 / 25, "30:01:01.03"},
        // 29.97 frames per second: a frame that starts a second in binary arithmetic
        // a hair short of it still starts that second.
        {30, 1001.0 / 30000, "00:00:01.00"},
        {29, 1001.0 / 30000, "00:00:00.29"},
        {1798, 1001.0 / 30000, "00:00:59.29"},
        {1799, 1001.0 / 30000, "00:01:00.00"},
        {10, 0.0, ""},
        {-1, 1.0 / 25, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameTimecode(c.nFrame, c.dTimePerFrame), c.expected) << c.nFrame;
    }
}

}  // namespace

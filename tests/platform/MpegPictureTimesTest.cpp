#include <gtest/gtest.h>

#include <vector>

#include "platform/MpegPictureTimes.h"

namespace {

constexpr GstClockTime kMs = GST_MSECOND;
constexpr GstClockTime kFrame = 40 * kMs;
constexpr GstClockTime kNone = GST_CLOCK_TIME_NONE;

// A parsed picture as the MPEG video parser gives it: a group header before the first
// picture of a group, then the picture header with the picture's place in the group.
std::vector<uint8_t> Picture(int order, bool bNewGroup) {
    std::vector<uint8_t> bytes;
    if (bNewGroup) bytes = {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00};
    const std::vector<uint8_t> header = {0,
                                         0,
                                         1,
                                         0x00,
                                         static_cast<uint8_t>(order >> 2),
                                         static_cast<uint8_t>(((order & 3) << 6) | 0x08),
                                         0xFF,
                                         0xF8};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), {0, 0, 1, 0x01, 0x12, 0x34});  // a slice
    return bytes;
}

TEST(MpegPictureTimesTest, ReckonsTheTimesOfUnstampedPicturesFromTheirGroup) {
    struct Case {
        int nOrder;
        bool bNewGroup;
        GstClockTime pts;       // as the stream stamps it
        GstClockTime expected;  // as the decoder is to see it
    } cases[] = {
        // Before anything is stamped, nothing is known.
        {1, true, kNone, kNone},
        // A closed group in coding order: I P B B P B B, starting at 1 s.
        {0, true, 1000 * kMs, 1000 * kMs},
        {3, false, kNone, 1120 * kMs},
        {1, false, 1040 * kMs, 1040 * kMs},
        {2, false, kNone, 1080 * kMs},
        {6, false, kNone, 1240 * kMs},
        {4, false, kNone, 1160 * kMs},
        {5, false, 1200 * kMs, 1200 * kMs},
        // An open group whose keyframe, shown third, carries no time: it follows the
        // seven pictures of the group before.
        {2, true, kNone, 1360 * kMs},
        {0, false, kNone, 1280 * kMs},
        {1, false, 1320 * kMs, 1320 * kMs},
    };
    MpegPictureTimes times;
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Picture(c.nOrder, c.bNewGroup);
        EXPECT_EQ(times.Stamp(bytes.data(), bytes.size(), c.pts, kFrame), c.expected)
            << "picture " << c.nOrder << " at " << c.expected;
    }

    // A buffer without a picture header (the end of the sequence) is left as it is.
    const std::vector<uint8_t> end = {0, 0, 1, 0xB7};
    EXPECT_EQ(times.Stamp(end.data(), end.size(), kNone, kFrame), kNone);
    // Without a frame rate there is nothing to reckon with.
    const std::vector<uint8_t> next = Picture(5, false);
    EXPECT_EQ(times.Stamp(next.data(), next.size(), kNone, kNone), kNone);
    // After a seek, the groups before say nothing of those to come.
    times.Reset();
    EXPECT_EQ(times.Stamp(next.data(), next.size(), kNone, kFrame), kNone);
}

}  // namespace

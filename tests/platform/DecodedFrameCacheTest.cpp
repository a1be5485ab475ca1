#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/DecodedFrameCache.h"

namespace {

constexpr size_t kPictureBytes = 1000;

GstMiniPtr<GstCaps> PictureCaps() {
    return GstMiniPtr<GstCaps>(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "GRAY8",
                                                   "width", G_TYPE_INT, 100, "height", G_TYPE_INT,
                                                   10, nullptr));
}

GstMiniPtr<GstBuffer> Picture(uint8_t value) {
    GstMiniPtr<GstBuffer> buffer(gst_buffer_new_allocate(nullptr, kPictureBytes, nullptr));
    gst_buffer_memset(buffer.get(), 0, value, kPictureBytes);
    return buffer;
}

uint8_t FirstByteOf(GstSample* sample) {
    uint8_t value = 0;
    gst_buffer_extract(gst_sample_get_buffer(sample), 0, &value, 1);
    return value;
}

TEST(DecodedFrameCacheTest, KeepsTheFramesNearestTheFrameShownWithinItsBound) {
    EnsureGstInitialised();
    struct Insertion {
        int64_t nCentre;
        int64_t nFirst, nLast;  // inserted in this order
        std::vector<int64_t> expected;
    };
    // Five pictures fit, mostly of frames before the one shown (frames after it are
    // cheap to decode). A run up to 20 keeps its end; going back to 12, a run from 8 to
    // 15 pushes out what lies farthest from 12; playing on from 30 keeps the newest.
    const Insertion steps[] = {
        {20, 0, 20, {16, 17, 18, 19, 20}},
        {12, 8, 15, {9, 10, 11, 12, 13}},
        {30, 25, 40, {27, 28, 29, 30, 31}},
        {33, 29, 33, {29, 30, 31, 32, 33}},
    };
    DecodedFrameCache cache(5 * kPictureBytes);
    auto caps = PictureCaps();
    for (const Insertion& step : steps) {
        for (int64_t frame = step.nFirst; frame <= step.nLast; ++frame)
            cache.Insert(frame, Picture(static_cast<uint8_t>(frame)).get(), caps.get(),
                         step.nCentre);
        EXPECT_EQ(cache.Frames(), step.expected) << "around " << step.nCentre;
        EXPECT_LE(cache.Bytes(), cache.ByteLimit());
        for (int64_t frame : step.expected) {
            GstMiniPtr<GstSample> sample = cache.Find(frame);
            ASSERT_TRUE(sample);
            EXPECT_EQ(FirstByteOf(sample.get()), frame) << "picture kept under another frame";
        }
    }
    EXPECT_FALSE(cache.Find(9));
    cache.Clear();
    EXPECT_TRUE(cache.Frames().empty());
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(DecodedFrameCacheTest, KeepsACopyAndLeavesTheDecodersBufferFree) {
    EnsureGstInitialised();
    DecodedFrameCache cache(10 * kPictureBytes);
    auto caps = PictureCaps();
    GstMiniPtr<GstBuffer> decoded = Picture(7);
    cache.Insert(3, decoded.get(), caps.get(), 3);
    // A decoder reuses its few buffers: the cache must hold none of them.
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(decoded.get()), 1);
    gst_buffer_memset(decoded.get(), 0, 99, kPictureBytes);
    GstMiniPtr<GstSample> kept = cache.Find(3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(FirstByteOf(kept.get()), 7);
    EXPECT_TRUE(gst_caps_is_equal(gst_sample_get_caps(kept.get()), caps.get()));
    // The same frame again changes nothing.
    cache.Insert(3, decoded.get(), caps.get(), 3);
    EXPECT_EQ(FirstByteOf(cache.Find(3).get()), 7);
    EXPECT_EQ(cache.Bytes(), kPictureBytes);
}

TEST(DecodedFrameCacheTest, WithoutRoomForAPictureKeepsNothing) {
    EnsureGstInitialised();
    auto caps = PictureCaps();
    for (size_t limit : {size_t{0}, kPictureBytes - 1}) {
        DecodedFrameCache cache(limit);
        cache.Insert(0, Picture(1).get(), caps.get(), 0);
        EXPECT_TRUE(cache.Frames().empty()) << limit;
        EXPECT_EQ(cache.Bytes(), 0u);
    }
}

}  // namespace

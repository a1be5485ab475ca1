/*
 * Tests CSequence, which keeps keyframes in frame order, replaces a keyframe that lands on an
 * existing frame, and derives a hotspot rectangle for any frame between its first and last
 * keyframe. Interpolation runs corner by corner in integers, truncating toward zero, and frames
 * outside the keyframe range yield no hotspot. RemoveBetween and RangeBetween act strictly between
 * two frames, in either order. SetKeyframesAt applies a batch of adds, replacements and removals.
 * Link setters switch the link type along with its data.
 */
#include <gtest/gtest.h>

#include "model/CSequence.h"

namespace {

// A failed ASSERT here returns only from this helper, so the calling test carries on.
void Add(CSequence& sequence, int32_t frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    ASSERT_TRUE(sequence.AddKeyframe(std::move(keyframe)));
}

std::vector<int32_t> Frames(const CSequence& sequence) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < sequence.GetCount(); ++i) frames.push_back(sequence.GetAt(i)->GetNumber());
    return frames;
}

// A new sequence starts with effect 1 and a URL link type.
TEST(SequenceTest, DefaultsOfANewSequence) {
    CSequence sequence;
    EXPECT_EQ(sequence.m_nEffect, 1);
    EXPECT_EQ(sequence.m_nLinkType, CSequence::kUrlLink);
    EXPECT_EQ(sequence.m_bSaveInterpolated, 0);
    EXPECT_EQ(sequence.GetFirstFrame(), 0);
    EXPECT_EQ(sequence.GetLastFrame(), 0);
    EXPECT_EQ(sequence.GetCount(), 0);
}

// A null keyframe is refused and out-of-order frames are sorted in. A second keyframe at frame 20
// replaces the first one (X1 becomes 9) instead of adding a fourth. The cursor ends on the last
// record after GetLastFrame, even though FindByNumber(20) had left it in the middle of the list.
TEST(SequenceTest, AddKeyframeSortsAndReplacesAtTheSameFrame) {
    CSequence sequence;
    EXPECT_FALSE(sequence.AddKeyframe(nullptr));
    Add(sequence, 30, 3, 3, 3, 3);
    Add(sequence, 10, 1, 1, 1, 1);
    Add(sequence, 20, 2, 2, 2, 2);
    EXPECT_EQ(Frames(sequence), (std::vector<int32_t>{10, 20, 30}));
    Add(sequence, 20, 9, 8, 7, 6);
    EXPECT_EQ(sequence.GetCount(), 3);
    ASSERT_TRUE(sequence.FindByNumber(20));
    EXPECT_EQ(sequence.GetCurrentKeyframe()->m_nX1, 9);
    EXPECT_EQ(sequence.GetFirstFrame(), 10);
    EXPECT_EQ(sequence.GetLastFrame(), 30);
    EXPECT_TRUE(sequence.IsAtLast());
}

// The count includes the given frame: 20 gives 2 and 25 still gives 2. INT32_MAX counts all three
// keyframes without overflow.
TEST(SequenceTest, CountUpTo) {
    CSequence sequence;
    EXPECT_EQ(sequence.CountUpTo(5), 0);
    for (int32_t f : {10, 20, 30}) Add(sequence, f, 0, 0, 1, 1);
    const std::pair<int32_t, int32_t> cases[] = {{5, 0}, {20, 2}, {25, 2}, {35, 3}, {INT32_MAX, 3}};
    for (auto [frame, count] : cases) EXPECT_EQ(sequence.CountUpTo(frame), count) << frame;
}

// Frames 15 to 55 give 41 keyframes. Only 21 to 49 lie strictly between 50 and 20, so 29 go,
// leaving 12, six of them at frames 15 to 20. A bound of -1, adjacent frames or equal frames
// remove nothing. The case's left list only chooses which branch runs.
TEST(SequenceTest, RemoveBetween) {
    struct Case {
        int32_t a, b;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {-1, 50, {}},  // no previous frame: nothing
        {50, 20, {20, 50}},
        {20, 21, {}},  // adjacent: nothing
        {30, 30, {}},
    };
    for (const Case& c : cases) {
        CSequence sequence;
        for (int32_t f = 15; f <= 55; ++f) Add(sequence, f, 0, 0, 1, 1);
        sequence.RemoveBetween(c.a, c.b);
        std::vector<int32_t> frames = Frames(sequence);
        if (c.left.empty()) {
            EXPECT_EQ(frames.size(), 41u) << c.a << "," << c.b;
        } else {
            EXPECT_EQ(sequence.GetCount(), 41 - 29) << c.a << "," << c.b;
            EXPECT_EQ(sequence.CountUpTo(20), 6);
            EXPECT_FALSE(sequence.FindByNumber(21));
            EXPECT_FALSE(sequence.FindByNumber(49));
            EXPECT_TRUE(sequence.FindByNumber(50));
        }
    }
}

// A rectangle adds a keyframe (5, 50) or replaces one (30). A nullopt removes a keyframe (20), and
// a nullopt at a frame with no keyframe (25) does nothing. An empty batch changes nothing.
TEST(SequenceTest, SetKeyframesAtAddsReplacesAndRemovesInOnePass) {
    CSequence sequence;
    for (int32_t f : {10, 20, 30, 40}) Add(sequence, f, f, f, f, f);
    const HotspotRect rect{1, 2, 3, 4};
    sequence.SetKeyframesAt({{5, rect}, {20, std::nullopt}, {25, std::nullopt}, {30, rect},
                             {50, rect}});
    EXPECT_EQ(Frames(sequence), (std::vector<int32_t>{5, 10, 30, 40, 50}));
    EXPECT_EQ(sequence.RectAt(30), rect);
    EXPECT_EQ(sequence.RectAt(40), (HotspotRect{40, 40, 40, 40}));
    EXPECT_EQ(sequence.RectAt(20), std::nullopt);
    sequence.SetKeyframesAt({});
    EXPECT_EQ(sequence.GetCount(), 5);
}

// RangeBetween returns an index range [first, second) over the keyframes strictly between two
// frames. With frames 10 to 20 at indices 0 to 10, frames 13 to 15 give {3, 6}, whichever order
// the bounds come in. A bound of -1 gives an empty {0, 0}, and 0 to 100 gives all 11.
TEST(SequenceTest, RangeBetweenNamesWhatRemoveBetweenRemoves) {
    CSequence sequence;
    for (int32_t f = 10; f <= 20; ++f) Add(sequence, f, 0, 0, 1, 1);
    EXPECT_EQ(sequence.RangeBetween(12, 16), (std::pair<int32_t, int32_t>{3, 6}));
    EXPECT_EQ(sequence.RangeBetween(16, 12), (std::pair<int32_t, int32_t>{3, 6}));
    EXPECT_EQ(sequence.RangeBetween(-1, 16), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(sequence.RangeBetween(12, 13).first, sequence.RangeBetween(12, 13).second);
    EXPECT_EQ(sequence.RangeBetween(0, 100), (std::pair<int32_t, int32_t>{0, 11}));
}

// At frame 15, halfway from 10 to 20, x1 runs from 0 to 100 and gives 50, and x2 runs from 100 to
// 200 and gives 150. At frame 11 each corner is a tenth of the way along. Outside 10 to 20 the
// call fails and leaves the rectangle as it was.
TEST(SequenceTest, HotspotInterpolatesCornerByCorner) {
    CSequence sequence;
    Add(sequence, 10, 0, 0, 100, 100);
    Add(sequence, 20, 100, 0, 200, 100);
    HotspotRect rect;
    ASSERT_TRUE(sequence.HotspotAt(15, &rect));
    EXPECT_EQ(rect, (HotspotRect{50, 0, 150, 100}));
    ASSERT_TRUE(sequence.HotspotAt(11, &rect));
    EXPECT_EQ(rect, (HotspotRect{10, 0, 110, 100}));
    ASSERT_TRUE(sequence.HotspotAt(20, &rect));
    EXPECT_EQ(rect, (HotspotRect{100, 0, 200, 100}));
    rect = HotspotRect{7, 7, 7, 7};
    EXPECT_FALSE(sequence.HotspotAt(9, &rect));
    EXPECT_FALSE(sequence.HotspotAt(21, &rect));
    EXPECT_EQ(rect, (HotspotRect{7, 7, 7, 7}));  // untouched without a hotspot
}

// From 100 to 0 over three frames, frame 11 gives 66.7, which truncates to 66. From 0 to -10 over
// four frames, frame 11 gives -2.5, which becomes -2 and not -3.
TEST(SequenceTest, HotspotTruncatesTowardZero) {
    CSequence down;
    Add(down, 10, 100, 0, 0, 0);
    Add(down, 13, 0, 0, 0, 0);
    HotspotRect rect;
    down.HotspotAt(11, &rect);
    EXPECT_EQ(rect.nX1, 66);
    down.HotspotAt(12, &rect);
    EXPECT_EQ(rect.nX1, 33);

    CSequence negative;
    Add(negative, 10, 0, 0, 0, 0);
    Add(negative, 14, -10, 0, 0, 0);
    negative.HotspotAt(11, &rect);
    EXPECT_EQ(rect.nX1, -2);
}

// A lone keyframe gives a hotspot only at its own frame, with the corners exactly as stored.
// HasKeyframeAt leaves the cursor on that keyframe.
TEST(SequenceTest, HotspotKeepsStoredCornersAndSingleKeyframe) {
    CSequence sequence;
    Add(sequence, 5, 300, 400, 100, 200);  // not normalised: stays as stored
    HotspotRect rect;
    ASSERT_TRUE(sequence.HotspotAt(5, &rect));
    EXPECT_EQ(rect, (HotspotRect{300, 400, 100, 200}));
    EXPECT_FALSE(sequence.HotspotAt(4, &rect));
    EXPECT_FALSE(sequence.HotspotAt(6, &rect));
    EXPECT_TRUE(sequence.HasKeyframeAt(5));
    EXPECT_EQ(sequence.GetCurrent()->GetNumber(), 5);

    CSequence empty;
    EXPECT_FALSE(empty.HotspotAt(0, &rect));
    EXPECT_FALSE(empty.HasKeyframeAt(0));
}

// The frame is snapped down to the first keyframe plus a whole number of steps. With step 5 and a
// first keyframe at 10, frame 17 becomes 15, where x1 is 50, and frame 14 becomes 10, where x1 is
// 0. A step of 0 means no snapping, so frame 17 gives x1 70. A negative step fails, and so does a
// frame outside 10 to 30.
TEST(SequenceTest, HotspotAtStepHoldsRunsFromTheFirstKeyframe) {
    CSequence sequence;
    Add(sequence, 10, 0, 0, 100, 100);
    Add(sequence, 30, 200, 0, 300, 100);
    HotspotRect rect;
    HotspotRect expected;
    ASSERT_TRUE(sequence.HotspotAtStep(17, 5, &rect));
    sequence.HotspotAt(15, &expected);
    EXPECT_EQ(rect, expected);
    EXPECT_EQ(rect.nX1, 50);
    ASSERT_TRUE(sequence.HotspotAtStep(14, 5, &rect));
    EXPECT_EQ(rect.nX1, 0);
    EXPECT_FALSE(sequence.HotspotAtStep(17, -3, &rect));
    ASSERT_TRUE(sequence.HotspotAtStep(17, 0, &rect));
    EXPECT_EQ(rect.nX1, 70);
    EXPECT_FALSE(sequence.HotspotAtStep(31, 5, &rect));
    EXPECT_FALSE(sequence.HotspotAtStep(9, 5, &rect));
}

// Each setter switches the link type as well as storing its own data: a seek frame or a URL.
TEST(SequenceTest, Links) {
    CSequence sequence;
    sequence.SetSeekLink(120);
    EXPECT_EQ(sequence.m_nLinkType, CSequence::kSeekLink);
    EXPECT_EQ(sequence.m_nSeekFrame, 120);
    sequence.SetUrlLink("https://example.net/");
    EXPECT_EQ(sequence.m_nLinkType, CSequence::kUrlLink);
    EXPECT_EQ(sequence.GetURL(), "https://example.net/");
}

}  // namespace

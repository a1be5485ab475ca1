/*
 * Checks that ThinSequence removes keyframes from a CSequence while keeping every frame's
 * interpolated hotspot within the tolerance, and that LargestDeviation measures that error. Each
 * test builds an original track, copies its keyframes into a second sequence and thins only the
 * copy. The thinned copy is then compared against the untouched original frame by frame. A
 * brute-force count of the fewest keyframes possible bounds how many the thinning may keep.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "model/CSequence.h"
#include "model/KeyframeThinning.h"
#include "support/SyntheticTracks.h"

namespace {

using synthetic::Add;

// Rebuilds each keyframe through Add from its number and four coordinates, so the copy starts with
// the same keyframes as the original.
void CopyKeyframes(const CSequence& from, CSequence* to) {
    for (int32_t i = 0; i < from.GetCount(); ++i) {
        const CKeyframe* k = from.KeyframeAt(i);
        Add(to, k->GetNumber(), k->m_nX1, k->m_nY1, k->m_nX2, k->m_nY2);
    }
}

// The fewest keyframes any choice can keep within the tolerance, by trying every
// pair of keyframes as the ends of a straight stretch (small tracks only).
int32_t FewestKeyframes(CSequence& original, int32_t tolerance) {
    // Dynamic programming over keyframe indices: fewest[j] is the smallest count of kept keyframes
    // from keyframe 0 to keyframe j, with both ends kept.
    const int32_t n = original.GetCount();
    // True when interpolating straight from keyframe i to keyframe j keeps all four coordinates
    // within tolerance of the original at every frame between them, both ends included.
    auto fits = [&](int32_t i, int32_t j) {
        CSequence stretch;
        Add(&stretch, original.KeyframeAt(i)->GetNumber(), original.KeyframeAt(i)->m_nX1,
            original.KeyframeAt(i)->m_nY1, original.KeyframeAt(i)->m_nX2,
            original.KeyframeAt(i)->m_nY2);
        Add(&stretch, original.KeyframeAt(j)->GetNumber(), original.KeyframeAt(j)->m_nX1,
            original.KeyframeAt(j)->m_nY1, original.KeyframeAt(j)->m_nX2,
            original.KeyframeAt(j)->m_nY2);
        for (int32_t f = stretch.KeyframeAt(0)->GetNumber(); f <= stretch.KeyframeAt(1)->GetNumber(); ++f) {
            HotspotRect a, b;
            original.HotspotAt(f, &a);
            stretch.HotspotAt(f, &b);
            if (std::abs(a.nX1 - b.nX1) > tolerance || std::abs(a.nY1 - b.nY1) > tolerance ||
                std::abs(a.nX2 - b.nX2) > tolerance || std::abs(a.nY2 - b.nY2) > tolerance)
                return false;
        }
        return true;
    };
    std::vector<int32_t> fewest(static_cast<std::size_t>(n), std::numeric_limits<int32_t>::max());
    // The first keyframe on its own counts as one kept keyframe.
    fewest[0] = 1;
    for (int32_t j = 1; j < n; ++j) {
        for (int32_t i = 0; i < j; ++i) {
            if (fewest[i] != std::numeric_limits<int32_t>::max() && fits(i, j))
                fewest[j] = std::min(fewest[j], fewest[i] + 1);
        }
    }
    return fewest[n - 1];
}

// One generator of synthetic tracks, its name for the trace and the keyframe count passed to it.
struct TrackCase {
    const char* name;
    void (*make)(CSequence*, int32_t, uint32_t);
    int32_t size;
};

// Runs 3 generators, 8 seeds and 6 tolerances, 144 thinnings in all.
TEST(ThinningTest, StaysWithinTheToleranceAtEveryFrameKeepsTheEndsAndNothingRedundant) {
    const TrackCase cases[] = {{"random", synthetic::Random, 300},
                               {"recorded", synthetic::Recorded, 600},
                               {"tracked", synthetic::Tracked, 600}};
    for (const TrackCase& track : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            for (int32_t tolerance : {0, 1, 2, 5, 10, 40}) {
                SCOPED_TRACE(testing::Message() << track.name << " seed " << seed << " tolerance "
                                                << tolerance);
                CSequence original;
                track.make(&original, track.size, seed);
                CSequence thinned;
                CopyKeyframes(original, &thinned);

                const int32_t removed = ThinSequence(&thinned, tolerance);
                EXPECT_EQ(removed, original.GetCount() - thinned.GetCount());
                // LargestDeviation gives -1 when the two tracks do not span the same frames, so
                // the lower bound of 0 also checks the span.
                const int64_t deviation = LargestDeviation(original, thinned);
                EXPECT_GE(deviation, 0);
                EXPECT_LE(deviation, tolerance);
                EXPECT_EQ(thinned.GetFirstFrame(), original.GetFirstFrame());
                EXPECT_EQ(thinned.GetLastFrame(), original.GetLastFrame());
                // The keyframes kept are the original ones, untouched.
                for (int32_t i = 0; i < thinned.GetCount(); ++i) {
                    const CKeyframe* kept = thinned.KeyframeAt(i);
                    ASSERT_TRUE(original.FindByNumber(kept->GetNumber()));
                    const CKeyframe* before = original.GetCurrentKeyframe();
                    EXPECT_EQ(std::vector<int32_t>({kept->m_nX1, kept->m_nY1, kept->m_nX2, kept->m_nY2}),
                              std::vector<int32_t>({before->m_nX1, before->m_nY1, before->m_nX2, before->m_nY2}));
                }
                // No keyframe kept is redundant: the thinned track has none that
                // interpolation would give back to the unit.
                EXPECT_EQ(ThinSequence(&thinned, 0), 0);
            }
        }
    }
}

// Tracks of 160 keyframes keep the quadratic search in FewestKeyframes affordable.
TEST(ThinningTest, KeepsCloseToTheFewestKeyframesPossible) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (int32_t tolerance : {2, 5, 10}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " tolerance " << tolerance);
            CSequence original;
            synthetic::Recorded(&original, 160, seed);
            CSequence thinned;
            CopyKeyframes(original, &thinned);
            ThinSequence(&thinned, tolerance);
            const int32_t fewest = FewestKeyframes(original, tolerance);
            // Allows a quarter more than the optimum plus one: with an optimum of 20, up to 26
            // keyframes may stay.
            EXPECT_LE(thinned.GetCount(), fewest + fewest / 4 + 1);
        }
    }
}

TEST(ThinningTest, ExactToleranceDropsOnlyWhatInterpolationRestoresToTheUnit) {
    CSequence sequence;
    // A straight slide (exact at every frame), then a stop: only the turn stays.
    for (int32_t f = 0; f <= 10; ++f) Add(&sequence, f, 10 * f, 0, 10 * f + 100, 100);
    // Frame 10 already sits at X1 100, so the stop is flat and needs no keyframe past its end.
    // Keeping 0, 10 and 20 removes 18 of 21.
    for (int32_t f = 11; f <= 20; ++f) Add(&sequence, f, 100, 0, 200, 100);
    EXPECT_EQ(ThinSequence(&sequence, 0), 18);
    ASSERT_EQ(sequence.GetCount(), 3);
    EXPECT_EQ(sequence.KeyframeAt(1)->GetNumber(), 10);

    // One unit off the line at frame 1 (truncation puts frame 1 at 33 from 0 to 100
    // over three frames) keeps that keyframe at tolerance 0 and lets it go at 1.
    CSequence bent;
    Add(&bent, 0, 0, 0, 0, 0);
    Add(&bent, 1, 34, 0, 0, 0);
    Add(&bent, 3, 100, 0, 0, 0);
    EXPECT_EQ(ThinSequence(&bent, 0), 0);
    EXPECT_EQ(ThinSequence(&bent, 1), 1);
}

TEST(ThinningTest, SparseKeyframesFarApartAreJudgedWithoutWalkingEveryFrame) {
    // A billion frames between keyframes: the answer must come at once.
    CSequence straight;
    Add(&straight, 0, 0, 0, 100, 100);
    // The middle keyframe lies exactly halfway, at 500 of 0 to 1000, so it can go.
    Add(&straight, 1000000000, 500, 0, 600, 100);
    Add(&straight, 2000000000, 1000, 0, 1100, 100);
    EXPECT_EQ(ThinSequence(&straight, 2), 1);

    CSequence bent;
    Add(&bent, 0, 0, 0, 100, 100);
    Add(&bent, 1000000000, 500, 0, 600, 100);
    // Here the halfway point would be 450 against the kept 500, 50 off, far beyond tolerance 2.
    Add(&bent, 2000000000, 900, 0, 1000, 100);
    EXPECT_EQ(ThinSequence(&bent, 2), 0);
}

TEST(ThinningTest, ShortAndEmptySequencesStayAsTheyAre) {
    CSequence empty;
    EXPECT_EQ(ThinSequence(&empty, 5), 0);
    CSequence two;
    Add(&two, 3, 0, 0, 10, 10);
    Add(&two, 9, 0, 0, 10, 10);
    // With only the two end keyframes there is nothing to remove, however large the tolerance.
    EXPECT_EQ(ThinSequence(&two, 1000), 0);
    EXPECT_EQ(two.GetCount(), 2);
}

TEST(ThinningTest, LargestDeviationComparesTheInterpolatedHotspots) {
    CSequence original;
    Add(&original, 10, 0, 0, 100, 100);
    Add(&original, 12, 40, 0, 100, 100);
    Add(&original, 20, 100, 0, 200, 100);
    CSequence ends;
    Add(&ends, 10, 0, 0, 100, 100);
    Add(&ends, 20, 100, 0, 200, 100);
    // At frame 12: X1 40 against 20, X2 100 against 120.
    EXPECT_EQ(LargestDeviation(original, ends), 20);
    CSequence shorter;
    Add(&shorter, 10, 0, 0, 100, 100);
    Add(&shorter, 12, 40, 0, 100, 100);
    // The shorter track ends at frame 12, not 20, so the spans differ and -1 is returned.
    EXPECT_EQ(LargestDeviation(original, shorter), -1);
}

}  // namespace

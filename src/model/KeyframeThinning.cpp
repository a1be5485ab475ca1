#include "model/KeyframeThinning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/CSequence.h"
#include "model/Interpolation.h"

namespace {

// Below this, a difference of the exact straight lines cannot become more than the
// tolerance once both sides are computed in doubles and truncated (see PieceFits);
// generous against rounding for any corner value a rectangle can have.
constexpr double kRoundingMargin = 1e-3;

// The corner value of the straight track from a to b at frame, as the program
// interpolates it: exact at the two ends.
int32_t CornerAt(const TrackPoint& a, const TrackPoint& b, int corner, int32_t frame) {
    if (frame == a.nFrame) return a.corners[corner];
    if (frame == b.nFrame) return b.corners[corner];
    return InterpolateCoordinate(a.corners[corner], b.corners[corner],
                                 InterpolationFactor(frame, a.nFrame, b.nFrame));
}

// True when the line from kept to next stays within tolerance of the original track
// over the piece between the original keyframes before and after, both inside the
// line's span.
bool PieceFits(const TrackPoint& kept, const TrackPoint& next, const TrackPoint& before,
               const TrackPoint& after, int32_t tolerance) {
    // Both tracks are straight over the piece, so the difference of the exact lines is
    // largest at one of its ends. Truncation toward zero moves the two integer values
    // apart by less than one, so an exact difference below the tolerance (less a
    // margin for the doubles' rounding) keeps the integer one within it.
    const double tBefore = InterpolationFactor(before.nFrame, kept.nFrame, next.nFrame);
    const double tAfter = InterpolationFactor(after.nFrame, kept.nFrame, next.nFrame);
    bool bClear = true;
    for (int c = 0; c < 4 && bClear; ++c) {
        const double atBefore = InterpolateExact(kept.corners[c], next.corners[c], tBefore);
        const double atAfter = InterpolateExact(kept.corners[c], next.corners[c], tAfter);
        bClear = std::abs(atBefore - before.corners[c]) <= tolerance - kRoundingMargin &&
                 std::abs(atAfter - after.corners[c]) <= tolerance - kRoundingMargin;
    }
    if (bClear) return true;
    // Close to the bound: compare the two integer tracks at every frame of the piece,
    // its two ends first, where the difference is largest.
    auto within = [&](int32_t frame) {
        for (int c = 0; c < 4; ++c) {
            const int64_t difference = static_cast<int64_t>(CornerAt(kept, next, c, frame)) -
                                       CornerAt(before, after, c, frame);
            if (std::llabs(difference) > tolerance) return false;
        }
        return true;
    };
    if (!within(after.nFrame) || !within(before.nFrame)) return false;
    for (int32_t frame = before.nFrame + 1; frame < after.nFrame; ++frame) {
        if (!within(frame)) return false;
    }
    return true;
}

// True when the keyframes strictly between first and last can all go.
bool SpanFits(const std::vector<TrackPoint>& points, std::size_t first, std::size_t last,
              int32_t tolerance) {
    for (std::size_t piece = first; piece < last; ++piece) {
        if (!PieceFits(points[first], points[last], points[piece], points[piece + 1], tolerance))
            return false;
    }
    return true;
}

// The farthest keyframe after anchor that the track can go to straight, staying
// within the tolerance at every frame.
//
// A truncated corner within the tolerance of a keyframe's exact value means the value
// before truncation lies less than tolerance + 1 from it. For each corner, the slopes
// of the lines from the anchor that pass that close to every keyframe seen so far form
// an interval (a cone); a keyframe is a candidate when its own slope lies in all four,
// and once one is empty no keyframe further on can be. The cone needs one look at
// each keyframe; the candidates, farthest first, are then checked at every frame with
// the program's integer interpolation (SpanFits), and the first that passes is the
// farthest keyframe that fits.
std::size_t NextKept(const std::vector<TrackPoint>& points, std::size_t anchor,
                     int32_t tolerance) {
    const TrackPoint& from = points[anchor];
    std::array<double, 4> lowest;
    std::array<double, 4> highest;
    lowest.fill(-std::numeric_limits<double>::infinity());
    highest.fill(std::numeric_limits<double>::infinity());
    const double reach = tolerance + 1.0;
    std::vector<std::size_t> reachable = {anchor + 1};  // the original piece always fits
    for (std::size_t j = anchor + 1; j < points.size(); ++j) {
        const TrackPoint& to = points[j];
        const double span = static_cast<double>(static_cast<int64_t>(to.nFrame) - from.nFrame);
        bool bReachable = j > anchor + 1;
        bool bConeOpen = true;
        for (int c = 0; c < 4; ++c) {
            const double rise = static_cast<double>(static_cast<int64_t>(to.corners[c]) - from.corners[c]);
            const double slope = rise / span;
            bReachable = bReachable && slope >= lowest[c] && slope <= highest[c];
            lowest[c] = std::max(lowest[c], (rise - reach) / span);
            highest[c] = std::min(highest[c], (rise + reach) / span);
            bConeOpen = bConeOpen && lowest[c] <= highest[c];
        }
        if (bReachable) reachable.push_back(j);
        if (!bConeOpen) break;
    }
    while (reachable.size() > 1 && !SpanFits(points, anchor, reachable.back(), tolerance))
        reachable.pop_back();
    return reachable.back();
}

}  // namespace

std::vector<TrackPoint> TrackPointsOf(const CSequence& sequence) {
    std::vector<TrackPoint> points(static_cast<std::size_t>(sequence.GetCount()));
    for (int32_t i = 0; i < sequence.GetCount(); ++i) {
        const CKeyframe* keyframe = sequence.KeyframeAt(i);
        points[static_cast<std::size_t>(i)] = {
            keyframe->GetNumber(),
            {keyframe->m_nX1, keyframe->m_nY1, keyframe->m_nX2, keyframe->m_nY2}};
    }
    return points;
}

std::vector<int32_t> KeyframesToKeep(const std::vector<TrackPoint>& points, int32_t tolerance) {
    std::vector<int32_t> kept;
    if (points.empty()) return kept;
    tolerance = std::max(tolerance, 0);
    std::size_t anchor = 0;
    kept.push_back(0);
    while (anchor + 1 < points.size()) {
        anchor = NextKept(points, anchor, tolerance);
        kept.push_back(static_cast<int32_t>(anchor));
    }
    return kept;
}

std::vector<int32_t> FramesToThin(const CSequence& sequence, int32_t tolerance) {
    const std::vector<int32_t> kept = KeyframesToKeep(TrackPointsOf(sequence), tolerance);
    std::vector<int32_t> dropped;
    dropped.reserve(static_cast<std::size_t>(sequence.GetCount()) - kept.size());
    auto nextKept = kept.begin();
    for (int32_t index = 0; index < sequence.GetCount(); ++index) {
        if (nextKept != kept.end() && *nextKept == index) {
            ++nextKept;
        } else {
            dropped.push_back(sequence.KeyframeAt(index)->GetNumber());
        }
    }
    return dropped;
}

int32_t ThinSequence(CSequence* sequence, int32_t tolerance) {
    const std::vector<int32_t> dropped = FramesToThin(*sequence, tolerance);
    if (dropped.empty()) return 0;
    // One forward pass, however many go.
    return sequence->RemoveIf([&dropped](const CNamedItem& keyframe) {
        return std::binary_search(dropped.begin(), dropped.end(), keyframe.GetNumber());
    });
}

int64_t LargestDeviation(CSequence& original, CSequence& other) {
    if (original.IsEmpty()) return 0;
    const int32_t first = original.KeyframeAt(0)->GetNumber();
    const int32_t last = original.KeyframeAt(original.GetCount() - 1)->GetNumber();
    int64_t largest = 0;
    for (int64_t frame = first; frame <= last; ++frame) {
        HotspotRect a;
        HotspotRect b;
        original.HotspotAt(static_cast<int32_t>(frame), &a);
        if (!other.HotspotAt(static_cast<int32_t>(frame), &b)) return -1;
        for (auto [p, q] : {std::pair{a.nX1, b.nX1}, std::pair{a.nY1, b.nY1},
                            std::pair{a.nX2, b.nX2}, std::pair{a.nY2, b.nY2}}) {
            largest = std::max<int64_t>(largest, std::llabs(static_cast<int64_t>(p) - q));
        }
    }
    return largest;
}

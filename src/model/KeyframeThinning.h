#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CSequence;

// Error-bounded thinning of a track: drops keyframes so that, at every frame from the
// first keyframe to the last, the rectangle interpolated from the keyframes kept
// stays within a tolerance (in thousandths, on each corner coordinate) of the
// rectangle interpolated from all of them. The first and last keyframes always stay;
// a tolerance of 0 keeps the track exactly as it was.

// One keyframe's frame and corners (X1, Y1, X2, Y2).
struct TrackPoint {
    int32_t nFrame = 0;
    std::array<int32_t, 4> corners{};
};

std::vector<TrackPoint> TrackPointsOf(const CSequence& sequence);

// Positions in points of the keyframes to keep, in increasing order. Near-minimal in
// count, in O(n log n) time for n keyframes recorded at every frame.
std::vector<int32_t> KeyframesToKeep(const std::vector<TrackPoint>& points, int32_t tolerance);

// Frames of the keyframes the tolerance lets go, in increasing order.
std::vector<int32_t> FramesToThin(const CSequence& sequence, int32_t tolerance);

// Removes the keyframes the tolerance lets go; returns how many were removed.
int32_t ThinSequence(CSequence* sequence, int32_t tolerance);

// The largest difference, over every frame from the original's first keyframe to its
// last and the four corner coordinates, between the two sequences' hotspots; -1 when
// the other sequence has no hotspot at one of those frames. Walks every frame: for
// checks and measurements, not for the program's own work.
int64_t LargestDeviation(CSequence& original, CSequence& other);

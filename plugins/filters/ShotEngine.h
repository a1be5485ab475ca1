#pragma once

// Cut detection for the "Shot-change engine" entry. Fed one frame at a time, it keeps a
// small signature of the previous frame and reports a cut when the picture changes in
// both layout and colours at once:
//   - layout: the mean difference of a 16x12 grid of cell colours, taken both as it is
//     and with the brightness of the two frames matched, the smaller of the two (so a
//     fade, which only scales brightness, does not count);
//   - colours: the difference of the two colour histograms (so motion, which moves the
//     same colours around, does not count).
// A change must also stand out from the changes just before and just after it (by
// kSpike), so that flashes and chaotic motion do not count; a cut is therefore reported
// when the frame after it arrives. The sensitivity is a mean channel difference in the
// frame's own channel units.

#include <array>
#include <cstdint>

#include "FrameAccess.h"

struct ShotChangeParams;

namespace filters {

class ShotEngine {
public:
    static constexpr int kColumns = 16;
    static constexpr int kRows = 12;
    static constexpr int kBins = 64;  // 4 x 4 x 4 colour histogram

    struct Signature {
        std::array<float, kColumns * kRows * 3> cells{};  // mean R, G, B per cell, 0..255
        std::array<float, kBins> histogram{};             // fractions, sum 1
        float mean = 0;                                   // mean of all cells
    };

    // Looks at one frame; fills params as the contract says.
    void Process(const Frame& f, int32_t frame, ShotChangeParams& params);

    static Signature Measure(const Frame& f);
    // Layout difference (0..255) and colour difference (0..1) of two signatures.
    static float LayoutDistance(const Signature& a, const Signature& b);
    static float ColourDistance(const Signature& a, const Signature& b);

private:
    // A jump of more than this many frames (or backwards) is a seek, not playback.
    static constexpr int32_t kMaxGap = 12;
    static constexpr float kSpike = 1.8f;

    bool m_bStarted = false;
    int m_nWidth = 0, m_nHeight = 0, m_nBytes = 0;
    uint32_t m_masks[3] = {};
    int32_t m_nLastFrame = 0;
    int32_t m_nShotStart = 0;
    Signature m_previous;
    float m_fLastLayout = 0;    // layout change into the previous frame
    bool m_bCandidate = false;  // the previous frame may begin a new shot
    int32_t m_nCandidateFrame = 0;
    float m_fCandidateLayout = 0;
};

}  // namespace filters

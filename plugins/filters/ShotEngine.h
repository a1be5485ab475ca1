#pragma once

// Cut detection for the "Shot-change engine" entry. Fed one frame at a time, it keeps a
// small signature of the previous frame and reports a cut when the picture changes
// abruptly:
//   - layout: the mean difference of a 16x12 grid of cell colours, taken both as it is
//     and with the brightness of the two frames brought to their common mean, the
//     smaller of the two (so a fade, which only scales brightness, does not count);
//   - colours: the difference of the two colour histograms (so motion, which moves the
//     same colours around, does not count).
// A change counts when both exceed their limits, or when the layout change alone is
// several times its limit or several times the changes around it (two views of one
// scene, or of a dim, low-contrast one, share their colours).
// A change must also stand out from the changes just before and just after it (by
// kSpike), so that chaotic motion does not count; a cut is therefore reported when the
// frame after it arrives. A change into a brighter picture may be a flash: it is
// reported only once kMaxFlash frames have passed without the picture coming back to
// what it was before. The sensitivity is a mean channel difference in the frame's own
// channel units. The signature does not depend on the frame size, so a frame size that
// changes during playback (a resized window) continues the shot.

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
        float peak = 0;                                   // brightest cell channel
    };

    // Looks at one frame; fills params as the contract says.
    void Process(const Frame& f, int32_t frame, ShotChangeParams& params);

    static Signature Measure(const Frame& f);
    // Layout difference (0..255) and colour difference (0..1) of two signatures; both
    // are symmetric.
    static float LayoutDistance(const Signature& a, const Signature& b);
    static float ColourDistance(const Signature& a, const Signature& b);

private:
    // A jump of more than this many frames (or backwards) is a seek, not playback.
    static constexpr int32_t kMaxGap = 12;
    static constexpr float kSpike = 1.8f;
    // A layout change this many times the limit is a cut whatever the colours do.
    static constexpr float kLayoutAlone = 2.0f;
    // A layout change over its limit that stands out this many times from the changes
    // just before and after it is a cut whatever the colours do.
    static constexpr float kStrongSpike = 4.0f;
    // Flashes last at most this many frames, and brighten the picture by at least
    // kFlashRise (0..255).
    static constexpr int32_t kMaxFlash = 4;
    static constexpr float kFlashRise = 12.0f;
    // A first frame whose brightest cell is this dark is a blank, not a shot.
    static constexpr float kBlankPeak = 4.0f;

    // Starts a new analysis at this frame.
    void Restart(int32_t frame, const Signature& current);
    // Reports the pending cut into params.
    void ReportPending(ShotChangeParams& params);

    bool m_bStarted = false;
    int m_nBytes = 0;
    uint32_t m_masks[3] = {};
    int32_t m_nLastFrame = 0;
    int32_t m_nShotStart = 0;
    Signature m_previous;
    float m_fLastLayout = 0;     // layout change into the previous frame
    bool m_bBlankStart = false;  // the analysis began on a blank frame

    // A cut found but not yet reported: its first frame, the layout change into it,
    // and the frame before it, which a flash comes back to.
    enum class Pending { None, Spike, Flash } m_pending = Pending::None;
    int32_t m_nCutFrame = 0;
    float m_fCutLayout = 0;
    float m_fCutSpike = 0;  // how far the change into the cut must stand out from the next
    float m_fCutRise = 0;  // how much brighter the cut made the picture
    Signature m_beforeCut;
};

}  // namespace filters

#include "ShotEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FilterContract.h"

namespace filters {

ShotEngine::Signature ShotEngine::Measure(const Frame& f) {
    // About 120 sample rows and columns whatever the frame size: enough for cell means
    // and a coarse histogram, cheap at 1080p.
    const int step = std::max(1, std::min(f.width, f.height) / 120);
    std::array<float, kColumns * kRows * 3> sums{};
    std::array<uint32_t, kColumns * kRows> counts{};
    std::array<uint32_t, kBins> bins{};
    float scale[3];
    for (int c = 0; c < 3; ++c) scale[c] = 255.0f / static_cast<float>(f.channel[c].max);
    uint32_t samples = 0;

    DispatchPixelSize(f, [&]<int N>() {
        for (int y = step / 2; y < f.height; y += step) {
            const uint8_t* row = f.Row(y);
            const int cellRow = y * kRows / f.height;
            for (int x = step / 2; x < f.width; x += step) {
                const uint32_t v = LoadPixel<N>(row + static_cast<std::ptrdiff_t>(x) * N);
                const int cell = cellRow * kColumns + x * kColumns / f.width;
                int bin = 0;
                for (int c = 0; c < 3; ++c) {
                    const float value = static_cast<float>(f.channel[c].Get(v)) * scale[c];
                    sums[static_cast<std::size_t>(cell) * 3 + c] += value;
                    bin = bin * 4 + std::min(3, static_cast<int>(value) >> 6);
                }
                ++counts[static_cast<std::size_t>(cell)];
                ++bins[static_cast<std::size_t>(bin)];
                ++samples;
            }
        }
    });

    Signature s;
    float total = 0;
    int filled = 0;
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
        if (counts[cell] == 0) continue;  // frames smaller than the grid
        ++filled;
        for (int c = 0; c < 3; ++c) {
            const float mean = sums[cell * 3 + c] / static_cast<float>(counts[cell]);
            s.cells[cell * 3 + c] = mean;
            total += mean;
        }
    }
    s.mean = filled > 0 ? total / static_cast<float>(filled * 3) : 0.0f;
    s.peak = *std::max_element(s.cells.begin(), s.cells.end());
    for (int b = 0; b < kBins; ++b)
        s.histogram[b] = static_cast<float>(bins[b]) / static_cast<float>(samples);
    return s;
}

float ShotEngine::LayoutDistance(const Signature& a, const Signature& b) {
    float plain = 0, matched = 0;
    // Brightness matching needs some light in both frames; near black the plain
    // difference is small anyway. Both frames are brought to their common mean, so that
    // the change out of a frame is the change into it.
    const bool bMatch = a.mean >= 1.0f && b.mean >= 1.0f;
    const float common = (a.mean + b.mean) / 2;
    const float gainA = bMatch ? common / a.mean : 1.0f;
    const float gainB = bMatch ? common / b.mean : 1.0f;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        plain += std::fabs(a.cells[i] - b.cells[i]);
        matched += std::fabs(a.cells[i] * gainA - b.cells[i] * gainB);
    }
    const float n = static_cast<float>(a.cells.size());
    return bMatch ? std::min(plain, matched) / n : plain / n;
}

float ShotEngine::ColourDistance(const Signature& a, const Signature& b) {
    float d = 0;
    for (int i = 0; i < kBins; ++i) d += std::fabs(a.histogram[i] - b.histogram[i]);
    return d / 2;
}

void ShotEngine::Restart(int32_t frame, const Signature& current) {
    m_nShotStart = frame;
    m_pending = Pending::None;
    m_fLastLayout = 0;
    m_bBlankStart = current.peak < kBlankPeak;
}

void ShotEngine::ReportPending(ShotChangeParams& params) {
    params.nResult = 1;
    params.nShotStart = m_nShotStart;
    params.nShotEnd = m_nCutFrame - 1;
    m_nShotStart = m_nCutFrame;
    m_pending = Pending::None;
}

void ShotEngine::Process(const Frame& f, int32_t frame, ShotChangeParams& params) {
    const bool bFresh = params.nResult == 1;
    params.nResult = 0;
    const uint32_t masks[3] = {f.channel[0].mask, f.channel[1].mask, f.channel[2].mask};
    const bool bSameKind =
        m_bStarted && f.bytesPerPixel == m_nBytes && std::equal(masks, masks + 3, m_masks);
    if (bSameKind && !bFresh && frame == m_nLastFrame) return;  // a redraw

    Signature current = Measure(f);
    const bool bContinues =
        bSameKind && !bFresh && frame > m_nLastFrame && frame - m_nLastFrame <= kMaxGap;
    if (!bContinues) {
        // First frame, a fresh start, a seek or another kind of frame: a new shot
        // begins here.
        Restart(frame, current);
    } else if (m_bBlankStart) {
        // The analysis began on a blank frame (the program shows the first frame
        // black): it belongs to the shot that follows it.
        m_bBlankStart = false;
    } else {
        const float layout = LayoutDistance(m_previous, current);
        bool bFlashEnded = false;
        if (m_pending == Pending::Spike) {
            // The change into the cut must stand out from the change out of it: chaotic
            // motion changes every frame.
            if (!(m_fCutLayout > m_fCutSpike * layout)) {
                m_pending = Pending::None;
            } else if (m_fCutRise > kFlashRise) {
                m_pending = Pending::Flash;
            } else {
                ReportPending(params);
            }
        } else if (m_pending == Pending::Flash) {
            if (LayoutDistance(m_beforeCut, current) < 0.5f * m_fCutLayout) {
                m_pending = Pending::None;  // back to the picture before: a flash
                bFlashEnded = true;
            } else if (frame - m_nCutFrame >= kMaxFlash) {
                ReportPending(params);
            }
        }

        // The threshold is in the frame's channel units; the signature is in 8-bit ones.
        float threshold = params.fThreshold;
        if (!(threshold > 0.0f) || !std::isfinite(threshold)) threshold = 12.0f;
        const float channelMax =
            static_cast<float>(f.channel[0].max + f.channel[1].max + f.channel[2].max) / 3.0f;
        const float layoutLimit = threshold * 255.0f / channelMax;
        const float colourLimit = layoutLimit / 60.0f;
        const bool bChange = layout > layoutLimit && layout > kSpike * m_fLastLayout;
        const bool bClear = layout > kLayoutAlone * layoutLimit ||
                            ColourDistance(m_previous, current) > colourLimit;
        const bool bAbrupt = bChange && (bClear || layout > kStrongSpike * m_fLastLayout);
        if (bAbrupt && !bFlashEnded && m_pending == Pending::None) {
            m_pending = Pending::Spike;
            m_nCutFrame = frame;
            m_fCutLayout = layout;
            m_fCutSpike = bClear ? kSpike : kStrongSpike;
            m_fCutRise = current.mean - m_previous.mean;
            m_beforeCut = m_previous;
        }
        m_fLastLayout = layout;
    }
    m_bStarted = true;
    m_nBytes = f.bytesPerPixel;
    std::copy(masks, masks + 3, m_masks);
    m_nLastFrame = frame;
    m_previous = current;
}

}  // namespace filters

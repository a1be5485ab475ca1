#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "model/CSequence.h"

// Tracks with the look of real ones, made from a seed: for the thinning's tests and
// benchmarks.
namespace synthetic {

inline void Add(CSequence* sequence, int32_t frame, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    sequence->AddKeyframe(std::move(keyframe));
}

// A hotspot dragged by hand while the video plays: a smooth path with the hand's
// jitter, a keyframe at nearly every frame (the renderer drops one now and then).
inline void Recorded(CSequence* sequence, int32_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> jitter(-3, 3);
    std::uniform_int_distribution<int32_t> dropped(0, 40);
    for (int32_t f = 0; f < frames; ++f) {
        if (f != 0 && f != frames - 1 && dropped(random) == 0) continue;
        const double t = f / 30.0;
        const int32_t x = static_cast<int32_t>(400 + 250 * std::sin(t * 0.7) + 60 * std::sin(t * 2.3));
        const int32_t y = static_cast<int32_t>(450 + 200 * std::cos(t * 0.5));
        const int32_t w = 150 + static_cast<int32_t>(30 * std::sin(t * 0.2));
        Add(sequence, f, x + jitter(random), y + jitter(random), x + w + jitter(random),
            y + 180 + jitter(random));
    }
}

// What an object tracker gives at 1280x720: a keyframe at every frame, a smooth
// motion measured in whole pixels with a pixel of noise, turned into thousandths.
inline void Tracked(CSequence* sequence, int32_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> noise(-1, 1);
    auto thousandths = [](double pixels, double size) {
        return static_cast<int32_t>(pixels * 1000.0 / size);
    };
    for (int32_t f = 0; f < frames; ++f) {
        const double t = f / 25.0;
        const double x = 300 + 500 * std::sin(t * 0.4) + noise(random);
        const double y = 200 + 150 * std::sin(t * 0.9) + noise(random);
        const double w = 160 + 40 * std::sin(t * 0.3) + noise(random);
        const double h = 120 + 30 * std::sin(t * 0.3) + noise(random);
        Add(sequence, f, thousandths(x, 1280), thousandths(y, 720), thousandths(x + w, 1280),
            thousandths(y + h, 720));
    }
}

// Anything goes: random gaps between keyframes, jumps, corners in either order and
// outside the picture.
inline void Random(CSequence* sequence, int32_t keyframes, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> gap(1, 12);
    std::uniform_int_distribution<int32_t> step(-15, 15);
    std::uniform_int_distribution<int32_t> jump(0, 20);
    int32_t corners[4] = {100, 100, 300, 300};
    int32_t frame = static_cast<int32_t>(random() % 50);
    for (int32_t i = 0; i < keyframes; ++i) {
        for (int32_t& c : corners) c += jump(random) == 0 ? 10 * step(random) : step(random);
        Add(sequence, frame, corners[0], corners[1], corners[2], corners[3]);
        frame += gap(random);
    }
}

}  // namespace synthetic

#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The one integer interpolation of hotspot corners between two keyframes. Display,
// export, the HPV writer and the thinning must agree on it to the unit, so everything
// that needs an in-between rectangle computes it here.

// How far frame lies from frameA toward frameB (frameA < frameB), from the integer
// differences.
inline double InterpolationFactor(int32_t frame, int32_t frameA, int32_t frameB) {
    return static_cast<double>(static_cast<int64_t>(frame) - frameA) /
           static_cast<double>(static_cast<int64_t>(frameB) - frameA);
}

// Truncates toward zero into 32 bits; values beyond the range saturate instead of
// invoking undefined behaviour (only reachable with absurd stored corners).
inline int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The corner value a + (b - a) * t, before truncation.
inline double InterpolateExact(int32_t a, int32_t b, double t) {
    return static_cast<double>(static_cast<int64_t>(b) - a) * t + a;
}

inline int32_t InterpolateCoordinate(int32_t a, int32_t b, double t) {
    return TruncateToInt32(InterpolateExact(a, b, t));
}

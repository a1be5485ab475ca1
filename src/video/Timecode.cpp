#include "video/Timecode.h"

#include <cmath>
#include <cstdio>

std::string FrameTimecode(int64_t frame, double timePerFrame) {
    if (!(timePerFrame > 0.0) || frame < 0) return {};
    // A frame starting within a hair of a whole second starts that second: times
    // such as 30 x 1.001/30 are not exact in binary.
    constexpr double kHair = 1e-9;
    const auto seconds = static_cast<int64_t>(std::floor(frame * timePerFrame + kHair));
    const auto firstOfSecond =
        static_cast<int64_t>(std::ceil(static_cast<double>(seconds) / timePerFrame - kHair));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60),
                  static_cast<long long>(frame - firstOfSecond));
    return text;
}

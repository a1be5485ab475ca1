#pragma once

// The picture effects of the library. Each works on a checked frame and the hotspot
// ordered (not yet clipped) as given; each keeps every write inside the frame.

#include <cstdint>

#include "FrameAccess.h"

namespace filters {

// Ordered hotspot corners, before clipping (effects that draw at the hotspot's edges or
// align blocks to its corner need the unclipped rectangle).
struct Hotspot {
    std::int64_t left, top, right, bottom;
};

void Outline(const Frame& f, const Hotspot& h);
void Spotlight(const Frame& f, const Hotspot& h);
void Pixelate(const Frame& f, const Hotspot& h);
void Blur(const Frame& f, const Hotspot& h);
void GreyscaleOutside(const Frame& f, const Hotspot& h);
void Brighten(const Frame& f, const Hotspot& h);

// The same effects through the code that serves every layout. The effects above take
// faster roads for the layouts the program uses; their pixels are these.
namespace generic {
void Spotlight(const Frame& f, const Hotspot& h);
void Pixelate(const Frame& f, const Hotspot& h);
void Blur(const Frame& f, const Hotspot& h);
void GreyscaleOutside(const Frame& f, const Hotspot& h);
void Brighten(const Frame& f, const Hotspot& h);
}  // namespace generic

}  // namespace filters

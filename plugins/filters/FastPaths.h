#pragma once

// Faster roads to the same pixels for the layouts the program composes and exports in:
// 32-bit and 24-bit frames whose three channels are whole bytes (in either order), and
// 16-bit 5-5-5 frames. Each function returns false, having done nothing, for any
// other layout; the caller then takes the general code. Every result is the general
// code's to the bit (a test compares them pixel for pixel).

#include "FrameAccess.h"

namespace filters::fast {

// Whether the roads compiled for the processor's vector extensions (AVX2) may be taken
// where it has them: yes unless turned off, as the tests do to check the roads other
// processors take.
void UseVectorExtensions(bool bUse);

// Every channel times k / 256 (k < 256), inside or outside r (r clipped).
bool ScaleChannels(const Frame& f, const Rect& r, bool bOutside, uint32_t k);
// Every channel k / 256 of the way towards full intensity, inside r.
bool LiftChannels(const Frame& f, const Rect& r, uint32_t k);
// The colour replaced by its luma, outside r.
bool GreyOutside(const Frame& f, const Rect& r);
// Each block of r replaced by its mean colour; blocks are block x block pixels from
// (originX, originY), cut by r.
bool Pixelate(const Frame& f, const Rect& r, std::int64_t originX, std::int64_t originY,
              int block);
// A box blur of the given radius inside r, edge pixels repeated beyond r.
bool Blur(const Frame& f, const Rect& r, int radius);

}  // namespace filters::fast

#pragma once

#include <cstdint>

// Smooth scaling of 32-bit pictures (four bytes a pixel, each byte a channel), the way
// Qt's raster engine draws a picture scaled with smooth transformation: the centre of
// each target pixel is mapped into the source in 16.16 fixed point (Qt's own
// arithmetic, so the same sample points), and the four neighbouring pixels are mixed
// with 8-bit weights, first down each column, then along the row, each step truncated.
// Neighbours past an edge are the edge pixel. For scale factors up to 2 these are Qt's
// pixels exactly; past 2 Qt mixes with coarser weights in places and differs by a few
// levels, where this keeps the 8-bit weights.
struct PictureBytes {
    const uint8_t* pBits;
    int nWidth;
    int nHeight;
    int nPitch;  // bytes from one row to the next
};

// Scales the whole source over the whole target (width x height at pTarget, rows
// pitch bytes apart). Runs on the calling thread, with AVX2 where the processor has it.
void ScaleBilinear(const PictureBytes& source, uint8_t* pTarget, int width, int height, int pitch);
// The same without vector instructions: the reference the fast code must match.
void ScaleBilinearPlain(const PictureBytes& source, uint8_t* pTarget, int width, int height,
                        int pitch);

#pragma once

#include <cstdint>

// Smooth scaling of 32-bit pictures (four bytes a pixel, each byte a channel) to the
// very pixels Qt's raster engine draws for a picture scaled with smooth transformation
// on a processor with AVX2: the same fixed-point sample points, 8-bit weights mixed down
// each column first and then along the row, each step truncated, and, where a row
// shrinks to less than half, the painter's middle run of 4-bit weights. Neighbours past
// an edge are the edge pixel. (A row shrunk that much while the columns stretch more than
// eightfold the painter draws yet another way, not followed here: no display asks it.)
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

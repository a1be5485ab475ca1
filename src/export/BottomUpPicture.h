#pragma once

#include <cstdint>
#include <vector>

class Surface;

// The picture as the RealMedia engine takes it: width x height pixels of 3 bytes
// (B, G, R) in rows of exactly width x 3 bytes, the bottom row first. The surface (24
// or 32 bits a pixel) is scaled to that size by taking, for each pixel, the source
// pixel under its centre: scaling, turning upside down and packing the rows are one
// pass over the output.
void PackBottomUp(const Surface& source, int width, int height, std::vector<uint8_t>* out);

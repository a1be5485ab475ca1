#pragma once

// The C interface between Reelmark and its visual effects library (libfilters.so).
// Both sides include this header; any library exporting these three functions with
// these signatures can replace ours.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filled by the program before each call of an effect procedure and read back after
// it. Only the shot-change engine looks at it.
typedef struct ShotChangeParams {
    int32_t nResult;  // in: 1 when a fresh analysis starts, else 0; out: > 0 when a cut was found
    int32_t nShotStart;   // out: first frame of the shot that the cut ended
    int32_t nShotEnd;     // out: last frame of that shot
    float fThreshold;     // in: the engine's sensitivity (2.0 on 15/16-bit frames, 12.0 otherwise);
                          // 0.0 for every other effect
    uint8_t reserved[3];  // in: 0
} ShotChangeParams;

// An effect procedure modifies one locked frame in place around the hotspot.
//   pixels      first byte of row 0 of the frame
//   pitch       signed distance in bytes from one row to the next (negative for bottom-up frames)
//   width, height  frame size in pixels
//   bitsPerPixel   15, 16, 24 or 32
//   left, top, right, bottom  the hotspot in frame pixels; right and bottom are exclusive.
//               The corners may come in any order and may lie outside the frame: the
//               procedure orders them and clips them to the frame.
//   frame       number of the video frame being processed
//   redMask, greenMask, blueMask  where each channel lies in a little-endian pixel value
//   shot        the shot-change record (may be null for effects that do not use it)
// The result is 0 when the frame was processed, negative when the arguments were refused
// (the frame is then left untouched). The program ignores it.
typedef int32_t (*FilterProc)(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                              int32_t bitsPerPixel, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t frame, uint32_t redMask, uint32_t greenMask,
                              uint32_t blueMask, ShotChangeParams* shot);

// Number of effects; 0 or less means none.
int32_t getNBFilters(void);
// Name of effect `index` (from 0), a static zero-terminated string; null outside the range.
const char* getFilterDescription(int32_t index);
// Procedure of effect `index`; null when the effect does nothing or the index is outside
// the range.
FilterProc getFilterProc(int32_t index);

// Name of the entry that detects cuts instead of changing the picture. Names from this
// entry on are never offered for sequences.
#define REELMARK_SHOT_ENGINE_NAME "Shot-change engine"

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4);
static_assert(__builtin_offsetof(ShotChangeParams, nResult) == 0);
static_assert(__builtin_offsetof(ShotChangeParams, nShotStart) == 4);
static_assert(__builtin_offsetof(ShotChangeParams, nShotEnd) == 8);
static_assert(__builtin_offsetof(ShotChangeParams, fThreshold) == 12);
static_assert(__builtin_offsetof(ShotChangeParams, reserved) == 16);
#endif

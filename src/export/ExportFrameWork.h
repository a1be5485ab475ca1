#pragma once

#include <cstdint>
#include <functional>

#include "effects/EffectLibrary.h"

class CMovieDoc;
class Surface;

// Runs the current sequence's effect on the frame around the rectangle (frame pixels).
// The window passes the view's effect runner; batch exports call the library directly.
using ExportEffectRunner =
    std::function<void(Surface& frame, const EffectLibrary::Rect& rect, int frameNumber)>;

// Burns the effect of every sequence, in list order, into the frame at the sequence's
// hotspot scaled to the frame's size; each sequence is current while its effect runs,
// and the current sequence is the one before afterwards. With a step above 0 the
// hotspot is held over runs of that many frames.
void ApplySequenceEffects(CMovieDoc& doc, const ExportEffectRunner& runEffect, Surface& frame,
                          int frameNumber, int step = 0);

// Where the export progress slider (0 to sliderMax) stands at frame of frameCount;
// -1 when the count is unknown (the slider stays).
int ExportProgressPosition(int frame, int frameCount, int sliderMax = 32767);

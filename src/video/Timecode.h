#pragma once

#include <cstdint>
#include <string>

// The time of a frame as hh:mm:ss.ff: hours, minutes and seconds of the frame's start,
// then the frame's number within that second (from 00); empty when the time per frame
// is unknown.
std::string FrameTimecode(int64_t frame, double timePerFrame);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A video's frame rate as the exact fraction num/den frames per second.
struct FrameRate {
    int64_t num = 25;
    int64_t den = 1;
};

// The time of a frame's start in whole milliseconds, worked out from the exact rate in
// integer arithmetic and truncated toward zero: frame 30 of 30000/1001 is at 1001 ms.
int32_t MsFromFrame(int64_t frame, FrameRate rate);

enum class ImageMapAction { None, Url, PlayFile, Seek };

// One clickable rectangle, in pixels of the exported picture, valid from startMs up to
// endMs.
struct ImageMapShape {
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t startMs = 0;
    int32_t endMs = 0;
    ImageMapAction action = ImageMapAction::None;
    std::string target;  // the URL or play file; empty for the other actions
    int32_t seekMs = 0;  // the seek action's time
    std::string text;    // the description shown over the shape; may be empty
};

struct ImageMap {
    int32_t startMs = 0;
    int32_t endMs = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ImageMapShape> shapes;  // in the order they were added
};

// The map in its file form (UTF-8, LF line ends, TAB between fields):
//   Reelmark image map 1
//   map    <start ms> <end ms> <width> <height>
//   shape  <x1> <y1> <x2> <y2> <start ms> <end ms> <action> <target> <text>
// A backslash, TAB, CR or LF in a target or text is written as \\, \t, \r, \n.
std::string ImageMapText(const ImageMap& map);

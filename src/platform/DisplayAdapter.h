#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QScreen;

// A display mode: its size in pixels and its bits per pixel.
struct DisplayMode {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitsPerPixel = 0;

    bool operator==(const DisplayMode&) const = default;
};

// The display modes of the screen the program's window is on. Nothing here changes the
// screen's mode: the program plays fullscreen by composing the picture at a mode's size
// and showing it scaled over the whole screen.
class DisplayAdapter {
public:
    virtual ~DisplayAdapter() = default;

    // Reports each mode the screen offers, in the order the system lists them, for as
    // long as report returns true; false when the modes cannot be listed.
    virtual bool EnumDisplayModes(const std::function<bool(const DisplayMode&)>& report) = 0;
    // The mode the screen shows now; false when it cannot be read.
    virtual bool GetDisplayMode(DisplayMode* mode) = 0;
};

// The adapter of the screen that screenOf names at each call (null: the primary
// screen): the modes of the screen's output where the X server offers XRandR, else the
// screen's current mode alone (Wayland, the offscreen platform).
std::unique_ptr<DisplayAdapter> CreateDisplayAdapter(std::function<QScreen*()> screenOf);

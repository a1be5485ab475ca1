#pragma once

#include <utility>
#include <vector>

#include "platform/DisplayAdapter.h"

// An adapter that lists the given modes in the given order, or fails to list any, and
// reports the given desktop mode.
class FakeDisplayAdapter : public DisplayAdapter {
public:
    FakeDisplayAdapter(std::vector<DisplayMode> modes, DisplayMode desktop, bool bListed = true)
        : m_modes(std::move(modes)), m_desktop(desktop), m_bListed(bListed) {}

    bool EnumDisplayModes(const std::function<bool(const DisplayMode&)>& report) override {
        if (!m_bListed) return false;
        for (const DisplayMode& mode : m_modes) {
            if (!report(mode)) break;
        }
        return true;
    }
    bool GetDisplayMode(DisplayMode* mode) override {
        *mode = m_desktop;
        return true;
    }

private:
    std::vector<DisplayMode> m_modes;
    DisplayMode m_desktop;
    bool m_bListed;
};

#include "platform/DisplayAdapter.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/XRandrDisplayAdapter.h"

namespace {

// XRandR's modes where the X server lists them; otherwise (no X, or no output found for
// the screen) the screen's current mode is the only one.
class ScreenDisplayAdapter : public DisplayAdapter {
public:
    explicit ScreenDisplayAdapter(std::function<QScreen*()> screenOf)
        : m_pXRandr(CreateXRandrDisplayAdapter(screenOf)), m_screenOf(std::move(screenOf)) {}

    bool EnumDisplayModes(const std::function<bool(const DisplayMode&)>& report) override {
        if (m_pXRandr && m_pXRandr->EnumDisplayModes(report)) return true;
        DisplayMode mode;
        if (!GetCurrentMode(&mode)) return false;
        report(mode);
        return true;
    }

    bool GetDisplayMode(DisplayMode* mode) override {
        if (m_pXRandr && m_pXRandr->GetDisplayMode(mode)) return true;
        return GetCurrentMode(mode);
    }

private:
    // The screen's size in device pixels and its colour depth, as Qt knows them.
    bool GetCurrentMode(DisplayMode* mode) const {
        const QScreen* screen = m_screenOf ? m_screenOf() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QSize size = screen->geometry().size();
        const double ratio = screen->devicePixelRatio();
        *mode = {static_cast<int32_t>(std::lround(size.width() * ratio)),
                 static_cast<int32_t>(std::lround(size.height() * ratio)), screen->depth()};
        return true;
    }

    std::unique_ptr<DisplayAdapter> m_pXRandr;  // null away from X
    std::function<QScreen*()> m_screenOf;
};

}  // namespace

std::unique_ptr<DisplayAdapter> CreateDisplayAdapter(std::function<QScreen*()> screenOf) {
    return std::make_unique<ScreenDisplayAdapter>(std::move(screenOf));
}

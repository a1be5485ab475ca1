/*
 * Answers display-mode questions for the screen a window is on by asking the X server through
 * RandR. Each query finds the output anew. FindOutput fetches the current screen resources and
 * scores each connected, lit output against the Qt screen. It keeps the best output, its
 * controller and the resources, held by unique_ptrs that call the matching XRR free functions.
 * EnumDisplayModes lists the output's distinct sizes, and GetDisplayMode gives the controller's
 * current size; both report the default screen's bits per pixel. CreateXRandrDisplayAdapter
 * returns null unless Qt runs on X11 with RandR 1.3 or later.
 */
#include "platform/XRandrDisplayAdapter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: X comes last, and only
// into this file.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// A deleter that passes only non-null pointers to the matching XRR free function.
template <typename T, void (*Free)(T*)>
struct XRandrFree {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using ResourcesPtr =
    std::unique_ptr<XRRScreenResources, XRandrFree<XRRScreenResources, XRRFreeScreenResources>>;
using OutputInfoPtr = std::unique_ptr<XRROutputInfo, XRandrFree<XRROutputInfo, XRRFreeOutputInfo>>;
using CrtcInfoPtr = std::unique_ptr<XRRCrtcInfo, XRandrFree<XRRCrtcInfo, XRRFreeCrtcInfo>>;

// The output that shows a screen, with what its modes are read from.
struct ScreenOutput {
    // Kept alongside the output because its mode table holds the sizes that the output's mode ids
    // refer to.
    ResourcesPtr pResources;
    OutputInfoPtr pOutput;
    CrtcInfoPtr pCrtc;
};

// Bits per pixel of the X screen's pictures (24-bit colour is stored in 32 bits).
int32_t BitsPerPixel(Display* display) {
    const int depth = DefaultDepth(display, DefaultScreen(display));
    // When no pixmap format matches the depth, bits stays at the depth.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int32_t bits = depth;
    for (int i = 0; i < count; ++i) {
        // When several formats have this depth, the last one wins.
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    }
    if (formats) XFree(formats);
    return bits;
}

// The screen's area in device pixels, as the X server places outputs.
QRect NativeGeometry(const QScreen* screen) {
    // Qt gives device-independent pixels: a 1280×720 screen at ratio 1.5 becomes 1920×1080, as the
    // X server places it.
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {static_cast<int>(std::lround(geometry.x() * ratio)),
            static_cast<int>(std::lround(geometry.y() * ratio)),
            static_cast<int>(std::lround(geometry.width() * ratio)),
            static_cast<int>(std::lround(geometry.height() * ratio))};
}

bool IsSideways(const XRRCrtcInfo& crtc) {
    // A quarter turn either way swaps width and height.
    return (crtc.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

class XRandrDisplayAdapter : public DisplayAdapter {
public:
    XRandrDisplayAdapter(Display* display, std::function<QScreen*()> screenOf)
        : m_pDisplay(display), m_screenOf(std::move(screenOf)) {}

    bool EnumDisplayModes(const std::function<bool(const DisplayMode&)>& report) override {
        ScreenOutput output;
        if (!FindOutput(&output)) return false;
        const int32_t bits = BitsPerPixel(m_pDisplay);
        const XRRScreenResources& resources = *output.pResources;
        // One entry per size: the same size at other refresh rates adds nothing here.
        std::vector<DisplayMode> reported;
        for (int i = 0; i < output.pOutput->nmode; ++i) {
            const RRMode id = output.pOutput->modes[i];
            // The output lists mode ids only, so each is looked up in the resources' mode table.
            // Ids missing there are skipped.
            const XRRModeInfo* info = std::find_if(
                resources.modes, resources.modes + resources.nmode,
                [id](const XRRModeInfo& candidate) { return candidate.id == id; });
            if (info == resources.modes + resources.nmode) continue;
            DisplayMode mode{static_cast<int32_t>(info->width),
                             static_cast<int32_t>(info->height), bits};
            // Mode sizes are unrotated, so a sideways controller swaps them to match what is
            // shown.
            if (IsSideways(*output.pCrtc)) std::swap(mode.nWidth, mode.nHeight);
            if (std::find(reported.begin(), reported.end(), mode) != reported.end()) continue;
            reported.push_back(mode);
            // When report returns false the listing stops, but the call still returns true.
            if (!report(mode)) break;
        }
        return true;
    }

    bool GetDisplayMode(DisplayMode* mode) override {
        ScreenOutput output;
        if (!FindOutput(&output)) return false;
        // The controller's size already counts its rotation.
        *mode = {static_cast<int32_t>(output.pCrtc->width),
                 static_cast<int32_t>(output.pCrtc->height), BitsPerPixel(m_pDisplay)};
        return true;
    }

private:
    // The output showing the window's screen: the one of the screen's name, else the
    // one covering the screen's area, else the first one lit.
    bool FindOutput(ScreenOutput* found) {
        // Falls back to the primary screen when there is no callback or it gives null.
        const QScreen* screen = m_screenOf ? m_screenOf() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        ResourcesPtr resources(
            XRRGetScreenResourcesCurrent(m_pDisplay, DefaultRootWindow(m_pDisplay)));
        if (!resources) return false;
        const std::string name = screen ? screen->name().toStdString() : std::string();
        const QRect area = screen ? NativeGeometry(screen) : QRect();
        int bestScore = 0;
        for (int i = 0; i < resources->noutput; ++i) {
            OutputInfoPtr output(XRRGetOutputInfo(m_pDisplay, resources.get(), resources->outputs[i]));
            // Skips outputs that are not connected or have no controller.
            if (!output || output->connection != RR_Connected || output->crtc == 0) continue;
            CrtcInfoPtr crtc(XRRGetCrtcInfo(m_pDisplay, resources.get(), output->crtc));
            // A controller with mode 0 is off.
            if (!crtc || crtc->mode == 0) continue;
            const QRect shown(crtc->x, crtc->y, static_cast<int>(crtc->width),
                              static_cast<int>(crtc->height));
            // A name match scores 3, an area match 2 and any other lit output 1. A strictly higher
            // score is needed, so among equals the first output wins.
            const int score = name == output->name ? 3 : shown == area ? 2 : 1;
            if (score <= bestScore) continue;
            bestScore = score;
            found->pOutput = std::move(output);
            found->pCrtc = std::move(crtc);
        }
        // No connected, lit output: false.
        if (bestScore == 0) return false;
        // The resources are kept only on success; on failure all three pointers free their data.
        found->pResources = std::move(resources);
        return true;
    }

    Display* m_pDisplay;
    std::function<QScreen*()> m_screenOf;
};

}  // namespace

std::unique_ptr<DisplayAdapter> CreateXRandrDisplayAdapter(std::function<QScreen*()> screenOf) {
    // Without a Qt application or outside X11 there is no display, so no adapter.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 103) {
        return nullptr;
    }
    return std::make_unique<XRandrDisplayAdapter>(display, std::move(screenOf));
}

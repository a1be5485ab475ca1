// Fullscreen and display modes: the table of the screen's modes, the desktop's mode,
// and the switch in both directions. A mode is never set on the screen: fullscreen
// composes the picture at the mode's size and shows it scaled over the whole screen.

#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "doc/CommandIds.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

std::string ModeItemText(const DisplayMode& mode) {
    char text[96];
    std::snprintf(text, sizeof text, "Mode %ld x %ld x %ld", static_cast<long>(mode.nWidth),
                  static_cast<long>(mode.nHeight), static_cast<long>(mode.nBitsPerPixel));
    return text;
}

}  // namespace

void CMovieView::SetDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter) {
    m_pDisplayAdapter = std::move(adapter);
}

bool CMovieView::EnumerateDisplayModes() {
    m_displayModes.clear();
    if (!m_pDisplayAdapter) return false;
    // Palette modes cannot show the video; the first modes listed fill the table.
    const bool bListed = m_pDisplayAdapter->EnumDisplayModes([this](const DisplayMode& mode) {
        if (mode.nBitsPerPixel > 8) m_displayModes.push_back(mode);
        return m_displayModes.size() < kMaxDisplayModes;
    });
    if (!bListed) {
        m_prompt.Message(kModesFailedMessage);
        m_displayModes.clear();
        return false;
    }
    std::sort(m_displayModes.begin(), m_displayModes.end(),
              [](const DisplayMode& a, const DisplayMode& b) {
                  return std::tie(a.nWidth, a.nHeight, a.nBitsPerPixel) <
                         std::tie(b.nWidth, b.nHeight, b.nBitsPerPixel);
              });
    if (!m_displayModes.empty() && m_pFrame) {
        m_pFrame->AddDisplayModesMenu();
        for (std::size_t i = 0; i < m_displayModes.size(); ++i) {
            m_pFrame->AppendDisplayModeItem(cmd::kDisplayModeFirst + static_cast<int>(i),
                                            ModeItemText(m_displayModes[i]));
        }
    }
    return true;
}

void CMovieView::ReadDesktopMode() {
    if (const QScreen* screen = this->screen()) {
        const double ratio = screen->devicePixelRatio();
        m_nScreenWidth = static_cast<int>(std::lround(screen->geometry().width() * ratio));
        m_nScreenHeight = static_cast<int>(std::lround(screen->geometry().height() * ratio));
    }
    if (!m_pDisplayAdapter) return;
    DisplayMode desktop;
    if (!m_pDisplayAdapter->GetDisplayMode(&desktop)) {
        desktop = {m_nScreenWidth, m_nScreenHeight, 16};
    }
    m_nDesktopWidth = desktop.nWidth;
    m_nDesktopHeight = desktop.nHeight;
    m_nDesktopBpp = desktop.nBitsPerPixel;
    m_nDisplayDepth = desktop.nBitsPerPixel;
}

void CMovieView::SelectDisplayMode(int index) {
    if (index >= 0) {
        m_nDisplayMode = index;
        return;
    }
    const DisplayMode desktop{m_nDesktopWidth, m_nDesktopHeight, m_nDesktopBpp};
    const auto found = std::find(m_displayModes.begin(), m_displayModes.end(), desktop);
    if (found != m_displayModes.end()) {
        m_nDisplayMode = static_cast<int>(found - m_displayModes.begin());
        return;
    }
    m_prompt.Message(kUnknownModeMessage);
    m_nDisplayMode = static_cast<int>(m_displayModes.size()) - 1;
}

// Without a table entry (an empty table) the picture is composed at the desktop's size,
// and without that at the view's.
int CMovieView::GetModeWidth() const {
    if (m_nDisplayMode >= 0 && m_nDisplayMode < static_cast<int>(m_displayModes.size())) {
        return m_displayModes[m_nDisplayMode].nWidth;
    }
    return m_nDesktopWidth > 0 ? m_nDesktopWidth : width();
}

int CMovieView::GetModeHeight() const {
    if (m_nDisplayMode >= 0 && m_nDisplayMode < static_cast<int>(m_displayModes.size())) {
        return m_displayModes[m_nDisplayMode].nHeight;
    }
    return m_nDesktopHeight > 0 ? m_nDesktopHeight : height();
}

QRect CMovieView::GetDisplayRect() const {
    return m_bFullscreen ? QRect(0, 0, GetModeWidth(), GetModeHeight()) : rect();
}

void CMovieView::ToggleFullscreen(int mode) {
    // Leaving needs no video: whatever happened to it, the user gets the window back.
    if (m_bFullscreen) {
        LeaveFullscreen();
        return;
    }
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    SelectDisplayMode(mode - 1);
    SetFullscreen(true);
}

void CMovieView::LeaveFullscreen() {
    if (m_bFullscreen) SetFullscreen(false);
}

void CMovieView::SetFullscreen(bool bFullscreen) {
    m_bFullscreen = bFullscreen;
    if (m_pFrame) m_pFrame->SetFullscreenLayout(bFullscreen);
    // The graph plays on untouched, so the position and a held picture stay as they
    // were; the picture is composed again at the new size once the frame has laid
    // itself out.
    if (m_bVideoLoaded) RunAfterEvents(m_bRedrawScheduled, &CMovieView::Redraw);
}

// The information dialogs: the open video's properties and the installed filters.

#include <cstdio>

#include "platform/InstalledFilters.h"
#include "platform/Prompt.h"
#include "video/CInfoListDlg.h"
#include "video/CMovieView.h"

namespace {

// Each format passed here holds one %ld; snprintf cuts the text at 127 characters and keeps it
// terminated.
std::string FormatNumber(const char* format, long value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void CMovieView::ShowVideoProperties() {
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    // The list shows the lines last added first: the graph's elements go in first, so
    // that they end the list.
    CInfoListDlg dialog(CInfoListDlg::kVideoPropertiesMode);
    // With no graph the element names are left out, but the rest of the dialog still shows.
    if (m_pGraph) {
        for (const std::string& name : m_pGraph->GetElementNames()) {
            if (!name.empty()) dialog.AddLine(" " + name);
        }
    }
    // Added after the names, so it heads them; the empty line then parts the two sections.
    dialog.AddLine("Filter graph :");
    dialog.AddLine("");
    dialog.AddLine(FormatNumber(" Video rendered color depth : %ld bits", GetDisplayDepth()));
    dialog.AddLine(" Video length : " + GetDurationText() + " hms / " +
                   FormatNumber("%ld", GetFrameCount()) + " frames");
    const int fps = GetFramesPerSecond();
    // A rate of zero or below reads as unknown rather than as 0 f/s.
    dialog.AddLine(fps < 1 ? std::string(" Video frame-rate : unknown")
                           : FormatNumber(" Video frame-rate : %ld f/s", fps));
    dialog.AddLine(FormatNumber(" Video height : %ld pixels", GetVideoHeight()));
    dialog.AddLine(FormatNumber(" Video width : %ld pixels", GetVideoWidth()));
    dialog.AddLine(" Video filename : " + GetVideoFileName());
    // Added last, so this heading opens the list above the basic properties.
    dialog.AddLine("Basic properties :");
    m_prompt.RunDialog(dialog);
}

void CMovieView::ShowInstalledFilters() {
    std::vector<std::string> names;
    // If the list cannot be read, only the message shows and no dialog opens.
    if (!ListInstalledFilters(&names)) {
        m_prompt.Message("can't create a FILTER MAPPER object");
        return;
    }
    CInfoListDlg dialog(CInfoListDlg::kInstalledFiltersMode);
    for (const std::string& name : names) dialog.AddLine(name);
    m_prompt.RunDialog(dialog);
}

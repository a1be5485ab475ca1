#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Prompt.h"

// The information dialog's data: lines of text, shown read-only in a list. The view
// adds the lines, runs the dialog through the Prompt, and the window that shows it
// lists them: last added first for the video's properties (whose lines are added
// from the bottom up), in the order added for the installed filters.
class CInfoListDlg : public ModalDialog {
public:
    enum ListMode : int32_t { kVideoPropertiesMode = 0, kInstalledFiltersMode = 1 };
    static constexpr const char* kFiltersTitle = "General GStreamer filters in your machine";
    static constexpr const char* kVideoPropertiesTitle = "Video properties";

    explicit CInfoListDlg(int32_t listMode) : m_nListMode(listMode) {}

    void AddLine(const std::string& line) { m_aLines.push_back(line); }
    std::string GetTitle() const override {
        return m_nListMode == kVideoPropertiesMode ? kVideoPropertiesTitle : kFiltersTitle;
    }

    int32_t m_nListMode;
    std::vector<std::string> m_aLines;
};

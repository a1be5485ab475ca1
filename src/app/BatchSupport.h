#pragma once

#include <string>
#include <utility>

#include "export/AviExport.h"

class ExportProject;

// What the batch exports share: reading "WxH" and showing progress on the terminal.

bool ParseSize(const std::string& text, std::pair<int, int>* size);

// The end of a failed export on stderr: "Encoding failed...", then the reason unless
// the project's last message already gave it.
void PrintExportFailure(const ExportProject& project, const std::string& detail);

// Progress on stderr: a bar that rewrites itself on a terminal, a line every tenth of
// the way otherwise (logs stay short).
class TerminalMonitor : public IExportMonitor {
public:
    TerminalMonitor();
    // Ends the bar's line, before anything else is printed.
    void EndLine();
    void SetFrameCount(int frameCount) override { m_nFrameCount = frameCount; }
    void ShowFrame(const Surface&, int frame) override;

private:
    bool m_bTerminal;
    bool m_bDrawn = false;
    int m_nFrameCount = 0;
    int m_nLastTenth = 0;
};

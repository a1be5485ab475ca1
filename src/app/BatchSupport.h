#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/AviExport.h"

class ExportProject;

// What the batch exports share: their arguments, the source's size, interruption and
// progress on the terminal.

bool ParseSize(const std::string& text, std::pair<int, int>* size);

// A project and an output file, with options that each take a value. takeOption gets
// each of `options` with its value and says what is wrong with them, or nothing; any
// other option is refused. The error text, or nothing when the arguments are good.
using OptionTaker =
    std::function<std::optional<std::string>(const std::string& option, const std::string& value)>;
std::optional<std::string> ParseExportArguments(const std::vector<std::string>& args,
                                                const std::vector<std::string>& options,
                                                const OptionTaker& takeOption,
                                                std::string* project, std::string* target);

// The size of the video at path, for an export given none; false when the video cannot
// be opened, after saying so on stderr.
bool ReadSourceSize(const std::string& path, std::pair<int, int>* size);

// Runs the export with Ctrl+C and termination sent to onInterrupt, then gives both back
// to their usual handling.
template <typename Run>
auto RunInterruptible(void (*onInterrupt)(int), Run&& run) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    auto result = run();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return result;
}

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

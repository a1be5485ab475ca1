/*
 * Helpers for the command-line exports: parsing a WxH size and the argument list, reading a source
 * video's frame size, and reporting a failed export on stderr. TerminalMonitor gets the frame
 * count and then each frame from the export, and draws progress on stderr. EndLine must come
 * before other output, so that the next text does not land on the bar's line.
 */
#include "app/BatchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "export/ExportProject.h"
#include "export/ExportSource.h"

bool ParseSize(const std::string& text, std::pair<int, int>* size) {
    int width = 0, height = 0;
    char rest = 0;
    // The trailing %c makes any text after the height count as a third field: "640x480" scans 2
    // and passes, "640x480p" scans 3 and "640x" scans 1, and both of those are refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2) return false;
    *size = {width, height};
    return true;
}

std::optional<std::string> ParseExportArguments(const std::vector<std::string>& args,
                                                const std::vector<std::string>& options,
                                                const OptionTaker& takeOption,
                                                std::string* project, std::string* target) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        if (std::find(options.begin(), options.end(), arg) == options.end())
            return "unknown option " + arg;
        if (i + 1 >= args.size()) return arg + " needs a value";
        // The value is the next argument whatever it looks like, so "--size --x" gives --size the
        // value "--x"; ++i then skips it as a positional.
        if (std::optional<std::string> error = takeOption(arg, args[++i])) return error;
    }
    // Positionals may come before, between or after the options.
    if (positional.size() != 2) return "give a project and an output file";
    *project = positional[0];
    *target = positional[1];
    return std::nullopt;
}

bool ReadSourceSize(const std::string& path, std::pair<int, int>* size) {
    ExportSource source(PixelFormatTable[1], AudioFormat{});
    std::string error;
    if (!source.Open(path, &error)) {
        std::cerr << avimsg::kCannotOpenSource << '\n'
                  << avimsg::kFailed << "\nreelmark: " << path << ": " << error << '\n';
        return false;
    }
    *size = {source.Width(), source.Height()};
    return true;
}

void PrintExportFailure(const ExportProject& project, const std::string& detail) {
    std::cerr << avimsg::kFailed << '\n';
    const std::vector<std::string>& said = project.Messages();
    // The reason is left out when it is empty or already appears inside the last project message,
    // so it is not printed twice.
    if (!detail.empty() && (said.empty() || said.back().find(detail) == std::string::npos))
        std::cerr << "reelmark: " << detail << '\n';
}

TerminalMonitor::TerminalMonitor() : m_bTerminal(::isatty(STDERR_FILENO) == 1) {}

void TerminalMonitor::EndLine() {
    if (m_bTerminal && m_bDrawn) std::fputc('\n', stderr);
    m_bDrawn = false;
}

void TerminalMonitor::ShowFrame(const Surface&, int frame) {
    if (frame < 0) return;
    // The product is taken in 64 bits. With 200 frames, frame 49 gives 50*100/200 = 25% and a bar
    // of 25*40/100 = 10 marks; -1 means no count was set.
    const int percent = m_nFrameCount > 0 ? std::min(100, int(int64_t(frame + 1) * 100 / m_nFrameCount)) : -1;
    if (m_bTerminal) {
        constexpr int kWidth = 40;
        const int filled = percent < 0 ? 0 : percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  frame %d/%d", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), std::max(percent, 0), frame + 1,
                     m_nFrameCount);
        m_bDrawn = true;
    } else if (percent < 0 ? (frame + 1) % 100 == 0 : percent / 10 > m_nLastTenth) {
        m_nLastTenth = percent / 10;
        std::fprintf(stderr, "frame %d/%d (%d%%)\n", frame + 1, m_nFrameCount, std::max(percent, 0));
    }
    std::fflush(stderr);
}

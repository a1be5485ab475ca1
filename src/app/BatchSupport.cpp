#include "app/BatchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "export/ExportProject.h"

bool ParseSize(const std::string& text, std::pair<int, int>* size) {
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2) return false;
    *size = {width, height};
    return true;
}

void PrintExportFailure(const ExportProject& project, const std::string& detail) {
    std::cerr << avimsg::kFailed << '\n';
    const std::vector<std::string>& said = project.Messages();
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

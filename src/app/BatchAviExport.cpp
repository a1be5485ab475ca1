#include "app/BatchAviExport.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>

#include "export/AviEncoders.h"
#include "export/AviExport.h"
#include "export/ExportProject.h"
#include "export/ExportSource.h"
#include "platform/Surface.h"

namespace {

constexpr const char* kUsage =
    "usage: reelmark --export-avi PROJECT.hpv OUT.avi [--size WxH] "
    "[--video-encoder NAME|none] [--audio-encoder NAME|none]\n";

std::atomic<int> g_cancelRequests{0};
std::atomic<bool> g_abandon{false};

// Ctrl+C drops the export: the run ends at the next sample and nothing is written
// under the target's name.
void OnInterrupt(int) {
    g_abandon = true;
    g_cancelRequests += 2;
}

struct Arguments {
    std::string strProject;
    std::string strTarget;
    std::optional<std::pair<int, int>> size;
    std::string strVideoEncoder;
    std::string strAudioEncoder;
};

bool ParseSize(const std::string& text, std::pair<int, int>* size) {
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2) return false;
    *size = {width, height};
    return true;
}

// Error text, or nothing when the arguments are good.
std::optional<std::string> Parse(const std::vector<std::string>& args, Arguments* parsed) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--size" || arg == "--video-encoder" || arg == "--audio-encoder") {
            if (!bHasValue) return arg + " needs a value";
            const std::string& value = args[++i];
            if (arg == "--size") {
                std::pair<int, int> size;
                if (!ParseSize(value, &size)) return "--size takes WIDTHxHEIGHT, e.g. 320x240";
                parsed->size = size;
            } else {
                std::string& encoder =
                    arg == "--video-encoder" ? parsed->strVideoEncoder : parsed->strAudioEncoder;
                encoder = value == "none" ? "" : value;
            }
        } else if (arg.starts_with("--")) {
            return "unknown option " + arg;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return "give a project and an output file";
    parsed->strProject = positional[0];
    parsed->strTarget = positional[1];
    return std::nullopt;
}

// Progress on stderr: a bar that rewrites itself on a terminal, a line every tenth of
// the way otherwise (logs stay short).
class TerminalMonitor : public IExportMonitor {
public:
    TerminalMonitor() : m_bTerminal(::isatty(STDERR_FILENO) == 1) {}
    ~TerminalMonitor() override {
        if (m_bTerminal && m_bDrawn) std::fputc('\n', stderr);
    }
    void SetFrameCount(int frameCount) override { m_nFrameCount = frameCount; }
    void ShowFrame(const Surface&, int frame) override {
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

private:
    bool m_bTerminal;
    bool m_bDrawn = false;
    int m_nFrameCount = 0;
    int m_nLastTenth = 0;
};

}  // namespace

int RunExportAvi(const std::vector<std::string>& args) {
    Arguments arguments;
    if (std::optional<std::string> error = Parse(args, &arguments)) {
        std::cerr << "reelmark: " << *error << '\n' << kUsage;
        return 2;
    }
    for (auto [purpose, name] : {std::pair{StreamPurpose::Video, arguments.strVideoEncoder},
                                 std::pair{StreamPurpose::Audio, arguments.strAudioEncoder}}) {
        if (!name.empty() && !IsAviEncoder(purpose, name)) {
            std::cerr << "reelmark: " << name << " is not a "
                      << (purpose == StreamPurpose::Video ? "video" : "audio")
                      << " encoder that can write AVI here; reelmark --list-encoders lists them\n";
            return 2;
        }
    }
    ExportProject project(std::cerr);
    if (!project.Load(arguments.strProject)) return 1;

    ExportSettings settings;
    settings.nPixelFormat = 1;
    settings.strSourcePath = project.VideoPath();
    settings.strTargetPath = arguments.strTarget;
    settings.strVideoCompressor = arguments.strVideoEncoder;
    settings.strAudioCompressor = arguments.strAudioEncoder;
    if (arguments.size) {
        std::tie(settings.nWidth, settings.nHeight) = *arguments.size;
    } else {
        ExportSource source(PixelFormatTable[settings.nPixelFormat], AudioFormat{});
        std::string error;
        if (!source.Open(settings.strSourcePath, &error)) {
            std::cerr << avimsg::kCannotOpenSource << '\n' << avimsg::kFailed << "\nreelmark: "
                      << settings.strSourcePath << ": " << error << '\n';
            return 1;
        }
        settings.nWidth = source.Width();
        settings.nHeight = source.Height();
    }
    TerminalMonitor monitor;
    AviExportContext context{project.Doc(), project.EffectRunner(), project.GetPrompt(), &monitor,
                             &g_cancelRequests, &g_abandon};
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const AviExportResult result = EncodeAvi(settings, context);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!result.bWritten) {
        std::cerr << avimsg::kFailed << '\n';
        // The reason, unless the message above already gave it.
        const std::vector<std::string>& said = project.Messages();
        if (!result.strDetail.empty() &&
            (said.empty() || said.back().find(result.strDetail) == std::string::npos))
            std::cerr << "reelmark: " << result.strDetail << '\n';
        return 1;
    }
    std::fprintf(stdout, "%s: %d frames\n", arguments.strTarget.c_str(), result.nFrames);
    return 0;
}

int RunListEncoders(const std::vector<std::string>&) {
    for (StreamPurpose purpose : {StreamPurpose::Video, StreamPurpose::Audio}) {
        for (const AviEncoder& encoder : AviEncoders(purpose))
            std::printf("%s\n", encoder.strName.c_str());
    }
    return 0;
}

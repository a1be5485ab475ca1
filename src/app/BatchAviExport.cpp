#include "app/BatchAviExport.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>

#include "app/BatchSupport.h"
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
    monitor.EndLine();
    if (!result.bWritten) {
        PrintExportFailure(project, result.strDetail);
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

#include "app/BatchRealExport.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>

#include "app/BatchSupport.h"
#include "export/ExportProject.h"
#include "export/ExportSource.h"
#include "export/RealExport.h"

namespace {

constexpr const char* kUsage =
    "usage: reelmark --export-rm PROJECT.hpv OUT.rm [--size WxH] [--step K] "
    "[--image-quality 0-3] [--audio-quality 0-3]\n";

std::atomic<int> g_cancelRequests{0};

void OnInterrupt(int) { g_cancelRequests += 2; }

struct Arguments {
    std::string strProject;
    std::string strTarget;
    std::optional<std::pair<int, int>> size;
    RealEncoderState state;
};

bool ParseNumber(const std::string& text, int low, int high, int* value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end && *value >= low && *value <= high;
}

std::optional<std::string> Parse(const std::vector<std::string>& args, Arguments* parsed) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        if (arg != "--size" && arg != "--step" && arg != "--image-quality" &&
            arg != "--audio-quality")
            return "unknown option " + arg;
        if (i + 1 >= args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--size") {
            std::pair<int, int> size;
            if (!ParseSize(value, &size) || size.first < 1 || size.second < 1 ||
                size.first > kRealMaxWidth || size.second > kRealMaxHeight)
                return "--size takes WIDTHxHEIGHT from 1x1 to 1024x768, e.g. 320x240";
            parsed->size = size;
        } else if (arg == "--step") {
            if (!ParseNumber(value, 1, 25, &parsed->state.nKeyframeStep))
                return "--step takes a number of frames from 1 to 25";
        } else {
            int& quality = arg == "--image-quality" ? parsed->state.nVideoQuality
                                                    : parsed->state.nAudioContent;
            if (!ParseNumber(value, 0, 3, &quality)) return arg + " takes 0, 1, 2 or 3";
        }
    }
    if (positional.size() != 2) return "give a project and an output file";
    parsed->strProject = positional[0];
    parsed->strTarget = positional[1];
    return std::nullopt;
}

}  // namespace

int RunExportRealG2(const std::vector<std::string>& args) {
    Arguments arguments;
    if (std::optional<std::string> error = Parse(args, &arguments)) {
        std::cerr << "reelmark: " << *error << '\n' << kUsage;
        return 2;
    }
    ExportProject project(std::cerr);
    if (!project.Load(arguments.strProject)) return 1;

    RealEncoderState& state = arguments.state;
    state.strTarget = arguments.strTarget;
    if (arguments.size) {
        std::tie(state.nWidth, state.nHeight) = *arguments.size;
    } else {
        // The video's own size, made smaller to fit the largest the export takes.
        ExportSource source(PixelFormatTable[1], AudioFormat{});
        std::string error;
        if (!source.Open(project.VideoPath(), &error)) {
            std::cerr << realmsg::kCannotOpenSource << '\n' << realmsg::kFailed << "\nreelmark: "
                      << project.VideoPath() << ": " << error << '\n';
            return 1;
        }
        std::tie(state.nWidth, state.nHeight) = FitRealFrameSize(source.Width(), source.Height());
    }
    TerminalMonitor monitor;
    RealExportContext context{project.Doc(), project.EffectRunner(), project.GetPrompt(),
                              &monitor, &g_cancelRequests, {}};
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const RealExportResult result = EncodeRealG2(state, project.VideoPath(), context);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    monitor.EndLine();
    if (!result.bWritten) {
        PrintExportFailure(project, result.strDetail);
        return 1;
    }
    std::fprintf(stdout, "%s: %d frames, %d image map shapes in %s.imap\n",
                 arguments.strTarget.c_str(), result.nFrames, result.nShapes,
                 arguments.strTarget.c_str());
    return 0;
}

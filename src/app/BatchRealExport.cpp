/*
 * Runs the RealMedia export from the command line. Parse writes the size, keyframe step and
 * quality options straight into a RealEncoderState; RunExportRealG2 loads the project, settles the
 * frame size and runs EncodeRealG2 inside RunInterruptible with a terminal progress monitor.
 * Ctrl+C only raises g_cancelRequests, the count the export reads through RealExportContext. Exit
 * status is 2 for bad arguments, 1 for a failed load, size read or export, and 0 when written,
 * after the frame and shape counts are printed.
 */
#include "app/BatchRealExport.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>

#include "app/BatchSupport.h"
#include "export/ExportProject.h"
#include "export/RealExport.h"

namespace {

constexpr const char* kUsage =
    "usage: reelmark --export-rm PROJECT.hpv OUT.rm [--size WxH] [--step K] "
    "[--image-quality 0-3] [--audio-quality 0-3]\n";

std::atomic<int> g_cancelRequests{0};

// Unlike the AVI export there is no abandon flag; an interrupt only raises the count.
void OnInterrupt(int) { g_cancelRequests += 2; }

struct Arguments {
    std::string strProject;
    std::string strTarget;
    std::optional<std::pair<int, int>> size;
    RealEncoderState state;
};

// Accepts only a whole decimal within [low, high]: with 1 to 25, "12" passes, while "12x" (stop
// short of the end), "+5", "" and "30" fail.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end && *value >= low && *value <= high;
}

std::optional<std::string> Parse(const std::vector<std::string>& args, Arguments* parsed) {
    auto takeOption = [parsed](const std::string& option,
                               const std::string& value) -> std::optional<std::string> {
        if (option == "--size") {
            std::pair<int, int> size;
            // Each side must be at least 1 and no more than kRealMaxWidth by kRealMaxHeight.
            if (!ParseSize(value, &size) || size.first < 1 || size.second < 1 ||
                size.first > kRealMaxWidth || size.second > kRealMaxHeight)
                return "--size takes WIDTHxHEIGHT from 1x1 to 1024x768, e.g. 320x240";
            parsed->size = size;
        } else if (option == "--step") {
            // The step goes straight into the state later handed to the encoder.
            if (!ParseNumber(value, 1, 25, &parsed->state.nKeyframeStep))
                return "--step takes a number of frames from 1 to 25";
        } else {
            // Any option but --image-quality is taken as --audio-quality and sets nAudioContent.
            int& quality = option == "--image-quality" ? parsed->state.nVideoQuality
                                                       : parsed->state.nAudioContent;
            if (!ParseNumber(value, 0, 3, &quality)) return option + " takes 0, 1, 2 or 3";
        }
        return std::nullopt;
    };
    return ParseExportArguments(args, {"--size", "--step", "--image-quality", "--audio-quality"},
                                takeOption, &parsed->strProject, &parsed->strTarget);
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
    std::pair<int, int> size;
    // A given --size is used as it stands, since Parse has already range-checked it.
    if (arguments.size) {
        size = *arguments.size;
    } else if (ReadSourceSize(project.VideoPath(), &size)) {
        // The video's own size, made smaller to fit the largest the export takes.
        size = FitRealFrameSize(size.first, size.second);
    } else {
        return 1;
    }
    // Width and height go into the same state that carries the options and the target path.
    std::tie(state.nWidth, state.nHeight) = size;
    TerminalMonitor monitor;
    // The last member is left empty, so the context holds the cancel count and no more.
    RealExportContext context{project.Doc(), project.EffectRunner(), project.GetPrompt(),
                              &monitor, &g_cancelRequests, {}};
    const RealExportResult result = RunInterruptible(
        OnInterrupt, [&] { return EncodeRealG2(state, project.VideoPath(), context); });
    monitor.EndLine();
    if (!result.bWritten) {
        PrintExportFailure(project, result.strDetail);
        return 1;
    }
    // Names the target twice: once for the clip, once as the stem of the image map file beside it.
    std::fprintf(stdout, "%s: %d frames, %d image map shapes in %s.imap\n",
                 arguments.strTarget.c_str(), result.nFrames, result.nShapes,
                 arguments.strTarget.c_str());
    return 0;
}

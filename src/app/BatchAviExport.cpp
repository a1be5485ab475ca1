/*
 * Runs the AVI export from the command line and lists the AVI encoders. RunExportAvi parses the
 * arguments, checks the encoder names, loads the project and fills ExportSettings from the options
 * and the source video. EncodeAvi then runs with a terminal progress monitor while Ctrl+C goes to
 * OnInterrupt, which writes the two atomics the export reads through AviExportContext. Exit status
 * is 2 for bad arguments or encoder names, 1 for a failed load, size read or export, and 0 on
 * success.
 */
#include "app/BatchAviExport.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>

#include "app/BatchSupport.h"
#include "export/AviEncoders.h"
#include "export/AviExport.h"
#include "export/ExportProject.h"

namespace {

constexpr const char* kUsage =
    "usage: reelmark --export-avi PROJECT.hpv OUT.avi [--size WxH] "
    "[--video-encoder NAME|none] [--audio-encoder NAME|none]\n";

// Atomic so the interrupt handler can write them while the export reads them.
std::atomic<int> g_cancelRequests{0};
std::atomic<bool> g_abandon{false};

// Ctrl+C drops the export: the run ends at the next sample and nothing is written
// under the target's name.
void OnInterrupt(int) {
    // The flag is set before the count rises; with these sequentially consistent atomics, a reader
    // that sees the raised count also sees the flag.
    g_abandon = true;
    g_cancelRequests += 2;
}

// An empty encoder name means no encoder for that stream.
struct Arguments {
    std::string strProject;
    std::string strTarget;
    std::optional<std::pair<int, int>> size;
    std::string strVideoEncoder;
    std::string strAudioEncoder;
};

// Error text, or nothing when the arguments are good.
std::optional<std::string> Parse(const std::vector<std::string>& args, Arguments* parsed) {
    // Called with each option and its value; "none" becomes an empty name, and any option other
    // than --size and --video-encoder sets the audio encoder.
    auto takeOption = [parsed](const std::string& option,
                               const std::string& value) -> std::optional<std::string> {
        if (option == "--size") {
            std::pair<int, int> size;
            // The returned text becomes Parse's error, printed with the usage.
            if (!ParseSize(value, &size)) return "--size takes WIDTHxHEIGHT, e.g. 320x240";
            parsed->size = size;
        } else {
            std::string& encoder =
                option == "--video-encoder" ? parsed->strVideoEncoder : parsed->strAudioEncoder;
            encoder = value == "none" ? "" : value;
        }
        return std::nullopt;
    };
    return ParseExportArguments(args, {"--size", "--video-encoder", "--audio-encoder"}, takeOption,
                                &parsed->strProject, &parsed->strTarget);
}

}  // namespace

int RunExportAvi(const std::vector<std::string>& args) {
    Arguments arguments;
    if (std::optional<std::string> error = Parse(args, &arguments)) {
        std::cerr << "reelmark: " << *error << '\n' << kUsage;
        return 2;
    }
    // Names are checked against the encoders of their purpose before the project loads, so a wrong
    // name fails without loading; empty names skip the check.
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
    std::pair<int, int> size;
    // An explicit --size wins; otherwise the source video's own size is read, and a failed read
    // ends with 1.
    if (arguments.size) {
        size = *arguments.size;
    } else if (!ReadSourceSize(settings.strSourcePath, &size)) {
        return 1;
    }
    std::tie(settings.nWidth, settings.nHeight) = size;
    TerminalMonitor monitor;
    AviExportContext context{project.Doc(), project.EffectRunner(), project.GetPrompt(), &monitor,
                             &g_cancelRequests, &g_abandon};
    // The whole encode runs inside RunInterruptible, with OnInterrupt as the handler for its
    // duration.
    const AviExportResult result =
        RunInterruptible(OnInterrupt, [&] { return EncodeAvi(settings, context); });
    // Ends the progress line so failure text or the result starts on a line of its own.
    monitor.EndLine();
    if (!result.bWritten) {
        PrintExportFailure(project, result.strDetail);
        return 1;
    }
    // The result goes to stdout, apart from the progress on stderr, e.g. out.avi: 1500 frames.
    std::fprintf(stdout, "%s: %d frames\n", arguments.strTarget.c_str(), result.nFrames);
    return 0;
}

int RunListEncoders(const std::vector<std::string>&) {
    // Video encoders come first, then audio, one name a line.
    for (StreamPurpose purpose : {StreamPurpose::Video, StreamPurpose::Audio}) {
        for (const AviEncoder& encoder : AviEncoders(purpose))
            std::printf("%s\n", encoder.strName.c_str());
    }
    return 0;
}

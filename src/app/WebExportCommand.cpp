/*
 * Runs the web export without a window: parses the arguments, loads the project file, copies its
 * document into a WebProject and hands it to WebExporter, then turns the result into an exit
 * status. Problems go to standard error; on success only the path of index.html goes to standard
 * output, where a script can read it.
 */
#include "app/WebExportCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "export/ExportFrameWork.h"
#include "export/ExportProject.h"
#include "export/web/WebExporter.h"
#include "export/web/WebProject.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "reelmark: %s\nusage: reelmark --export-web PROJECT.hpv OUTDIR [--format webm|mp4] "
                 "[--burn-in] [--force]\n",
                 problem.c_str());
    return kUsage;
}

}  // namespace

int RunWebExport(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    WebExporter::Options options;
    bool bBurnIn = false;
    // Options may stand anywhere around the two paths: "a.hpv out --format mp4" gives the
    // positionals a.hpv and out with the Mp4 format.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--force") {
            options.bOverwrite = true;
        } else if (arg == "--format") {
            // --format consumes the following argument, and the index moves past it so it is not
            // read again as a path.
            if (++i == args.size()) return Usage("--format needs webm or mp4");
            if (args[i] == "webm") options.format = WebTranscoder::Format::WebM;
            else if (args[i] == "mp4") options.format = WebTranscoder::Format::Mp4;
            else return Usage("unknown format \"" + args[i] + "\": use webm or mp4");
        } else if (arg == "--burn-in") {
            bBurnIn = true;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return Usage("--export-web needs a project and an output folder");
    const std::string& projectPath = positional[0];
    const std::string& folder = positional[1];

    // The document's messages (a file that cannot be read, effects the library lacks)
    // go to standard error, one a line.
    ExportProject source(std::cerr);
    if (!source.Load(projectPath)) return kFailed;
    WebProject project;
    project.CopyDocument(source.Doc());
    if (bBurnIn) {
        // The pictures pass one at a time: the document is not touched by anything else
        // while the export runs.
        options.burnIn = [&source, runner = source.EffectRunner()](Surface& picture, int frame) {
            ApplySequenceEffects(source.Doc(), runner, picture, frame);
        };
    }
    std::string error;
    // The page title is the project file's name without folder or extension: "/x/film.hpv" gives
    // "film".
    options.strTitle = std::filesystem::path(projectPath).stem().string();
    const bool bTerminal = ::isatty(STDERR_FILENO);
    // Progress is drawn only on a terminal, rewriting one line through the carriage return (0.5
    // shows " 50%"); it always returns true, so nothing here stops the export.
    auto progress = [bTerminal](double done) {
        if (bTerminal) std::fprintf(stderr, "\rExporting the video... %3d%%", int(done * 100));
        return true;
    };
    const WebExporter::Result result =
        WebExporter().Export(project, folder, options, progress, &error);
    // Ends the progress line so the messages below start on their own line.
    if (bTerminal) std::fprintf(stderr, "\n");
    switch (result) {
        case WebExporter::Result::Done:
            std::printf("%s\n", (std::filesystem::path(folder) / "index.html").c_str());
            return kDone;
        case WebExporter::Result::NotEmpty:
            std::fprintf(stderr, "reelmark: %s Use --force to write into it anyway.\n",
                         error.c_str());
            return kFailed;
        case WebExporter::Result::Stopped:
        case WebExporter::Result::Failed:
            break;
    }
    std::fprintf(stderr, "reelmark: %s\n", error.c_str());
    return kFailed;
}

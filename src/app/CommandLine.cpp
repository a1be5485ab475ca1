/*
 * Batch options live in one table: BatchCommands builds it on the first call, PrintHelp lists it,
 * and RunBatchCommand matches argv[1] against it and runs that entry. A row added there is both
 * runnable and listed in the help.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include "app/BatchAviExport.h"
#include "effects/EffectLibrary.h"

namespace {

int PrintHelp(const std::vector<std::string>&) {
    std::printf("Usage: reelmark [FILE...]\n"
                "Authoring tool for clickable video. FILE is an HPV project or a video.\n\n"
                "Options that run without a window:\n");
    for (const BatchCommand& command : BatchCommands()) {
        // A string_view need not end in a null, so each one is printed with %.*s and an explicit
        // length.
        std::printf("  %.*s %.*s\n      %.*s\n", int(command.option.size()), command.option.data(),
                    int(command.usage.size()), command.usage.data(), int(command.summary.size()),
                    command.summary.data());
    }
    return 0;
}

int PrintVersion(const std::vector<std::string>&) {
    std::printf("reelmark %s\n", REELMARK_VERSION);
    // Which effects library a start would load: what an installer wants to check.
    EffectLibrary effects;
    // The path is printed only after a successful load, the message whenever there is one, and the
    // exit status is 0 either way.
    if (effects.Load()) std::printf("Visual effects library: %s\n", effects.LoadedPath().c_str());
    if (!effects.LoadMessage().empty()) std::printf("%s\n", effects.LoadMessage().c_str());
    return 0;
}

}  // namespace

const std::vector<BatchCommand>& BatchCommands() {
    static const std::vector<BatchCommand> commands = {
        {"--help", "", "Print this help and exit.", PrintHelp},
        {"--version", "",
         "Print the program's version and the effects library it would load, and exit.",
         PrintVersion},
        {"--export-avi",
         "PROJECT.hpv OUT.avi [--size WxH] [--video-encoder NAME|none] [--audio-encoder NAME|none]",
         "Export the project's video with its sequences' effects burnt in as an AVI file.",
         RunExportAvi},
        {"--list-encoders", "", "List the encoders --export-avi can use, video then audio.",
         RunListEncoders},
    };
    return commands;
}

std::optional<int> RunBatchCommand(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view option = argv[1];
    for (const BatchCommand& command : BatchCommands()) {
        // Only argv[1] is matched, and exactly: "--export-avi a.hpv b.avi" runs the export with
        // {"a.hpv", "b.avi"}, while a file name in argv[1] matches nothing.
        if (command.option == option) return command.run({argv + 2, argv + argc});
    }
    return std::nullopt;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Options that do their work without a window (batch jobs, --help, --version).
// Each command gets the arguments after its option and returns the exit status.
struct BatchCommand {
    std::string_view option;   // e.g. "--version"
    std::string_view usage;    // the arguments it takes, for --help
    std::string_view summary;  // one line for --help
    int (*run)(const std::vector<std::string>& args);
};

// The commands known to the program, in the order --help lists them.
const std::vector<BatchCommand>& BatchCommands();

// When argv names a batch command, runs it and returns its exit status; otherwise
// returns nothing and the program starts its window.
std::optional<int> RunBatchCommand(int argc, char** argv);

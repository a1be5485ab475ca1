// hpvtool: runs the program's own HPV reader and writer on files.
//
// Each subcommand is one entry of kCommands: its name, its usage line, the options it
// takes and the function that runs it. Exit status: 0 done, 1 a file could not be
// read or written, 2 a usage error.
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ToolDocument.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A command line split into positional arguments and options ("--name" or
// "--name VALUE").
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
};

struct Command {
    const char* name;
    const char* usage;
    std::set<std::string> flags;         // options without a value
    std::set<std::string> valueOptions;  // options followed by a value
    std::size_t nPositional;
    int (*run)(const Arguments&);
};

std::vector<std::string> SplitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos;
         start = comma + 1) {
        names.push_back(list.substr(start, comma - start));
    }
    names.push_back(list.substr(start));
    return names;
}

ToolDocument::Options DocumentOptions(const Arguments& args, std::ostream& out) {
    ToolDocument::Options options;
    if (args.Has("--effects")) options.effectNames = SplitNames(args.options.at("--effects"));
    options.bVideoOpens = !args.Has("--no-video");
    options.pOut = &out;
    return options;
}

// "key: value", or "key:" alone when the value is empty.
void PrintItem(std::ostream& out, const std::string& indent, const std::string& key,
               const std::string& value) {
    out << indent << key << ':' << (value.empty() ? "" : " ") << value << '\n';
}

void PrintSequence(std::ostream& out, const CSequence& sequence) {
    PrintItem(out, "", "sequence", sequence.GetName());
    PrintItem(out, "  ", "description", sequence.m_strDescription);
    PrintItem(out, "  ", "link",
              sequence.m_nLinkType == CSequence::kSeekLink
                  ? "seek " + std::to_string(sequence.m_nSeekFrame)
                  : "url" + (sequence.m_strURL.empty() ? "" : " " + sequence.m_strURL));
    PrintItem(out, "  ", "effect", std::to_string(sequence.m_nEffect));
    PrintItem(out, "  ", "interpolated", sequence.m_bSaveInterpolated ? "1" : "0");
    PrintItem(out, "  ", "keyframes", std::to_string(sequence.GetCount()));
    for (int32_t i = 0; i < sequence.GetCount(); ++i) {
        const CKeyframe* key = sequence.KeyframeAt(i);
        out << "  " << key->GetNumber() << ": " << key->m_nX1 << ' ' << key->m_nY1 << ' '
            << key->m_nX2 << ' ' << key->m_nY2 << '\n';
    }
}

int Dump(const Arguments& args) {
    ToolDocument tool(DocumentOptions(args, std::cout));
    CMovieDoc& doc = tool.Doc();
    doc.ReadSequenceFile(args.positional[0]);
    CItemList& sequences = doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        PrintSequence(std::cout, *static_cast<const CSequence*>(sequences.GetAt(i)));
    }
    CSequence* current = doc.GetCurrentSequence();
    PrintItem(std::cout, "", "current", current ? current->GetName() : "");
    PrintItem(std::cout, "", "modified", doc.IsModified() ? "1" : "0");
    return tool.ReadFailed() ? kFailed : kDone;
}

int Write(const Arguments& args) {
    ToolDocument tool(DocumentOptions(args, std::cerr));
    CMovieDoc& doc = tool.Doc();
    doc.ReadSequenceFile(args.positional[0]);
    if (tool.ReadFailed()) return kFailed;
    if (args.Has("--interpolated")) {
        CItemList& sequences = doc.GetSequences();
        for (int32_t i = 0; i < sequences.GetCount(); ++i) {
            static_cast<CSequence*>(sequences.GetAt(i))->m_bSaveInterpolated = 1;
        }
    }
    return tool.WriteTo(args.positional[1]) ? kDone : kFailed;
}

const std::vector<Command> kCommands = {
    {"dump", "dump FILE [--effects NAMES] [--no-video]", {"--no-video"}, {"--effects"}, 1, Dump},
    {"write",
     "write IN OUT [--effects NAMES] [--interpolated]",
     {"--interpolated"},
     {"--effects"},
     2,
     Write},
};

int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "hpvtool: " << problem << '\n';
    std::cerr << "usage:\n";
    for (const Command& command : kCommands) std::cerr << "  hpvtool " << command.usage << '\n';
    std::cerr << "NAMES: the effect library's names in index order, separated by commas.\n";
    return kUsage;
}

// Parses argv for command; an empty text on success, else what is wrong.
std::string Parse(const Command& command, int argc, char** argv, Arguments* args) {
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            args->positional.push_back(word);
        } else if (command.flags.count(word)) {
            args->options[word];
        } else if (command.valueOptions.count(word)) {
            if (i + 1 >= argc) return word + " needs a value";
            args->options[word] = argv[++i];
        } else {
            return "unknown option " + word;
        }
    }
    if (args->positional.size() != command.nPositional) return "wrong number of files";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("");
    for (const Command& command : kCommands) {
        if (command.name != std::string(argv[1])) continue;
        Arguments args;
        std::string problem = Parse(command, argc, argv, &args);
        if (!problem.empty()) return Usage(problem);
        int status = command.run(args);
        std::cout.flush();
        return std::cout.good() ? status : kFailed;
    }
    return Usage(std::string("unknown command ") + argv[1]);
}

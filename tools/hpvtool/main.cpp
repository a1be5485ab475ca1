// hpvtool: runs the program's own HPV reader, writer, keyframer, thinning and trims on
// files.
//
// Each subcommand is one entry of kCommands: its name, its usage line, the options it
// takes, its further checks and the function that runs it. Exit status: 0 done, 1 a
// file could not be read or written (or the sequence named is not in it), 2 a usage
// error.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EffectNameList.h"
#include "ToolDocument.h"
#include "imagemap/ImageMapBuilder.h"
#ifdef HPVTOOL_WITH_FILTERS
#include "LibraryEffectNames.h"
#endif
#ifdef HPVTOOL_WITH_TRACKING
#include "track/TrackingRun.h"
#endif

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
// Usage() returns kUsage, so every parse, check or effect-loading problem exits with 2.
constexpr int kUsage = 2;

// A command line split into positional arguments and options ("--name" or
// "--name VALUE"), with the effect library the options chose.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    // Filled by LoadEffects after parsing; it owns the library, and ToolDocument only keeps the
    // raw pointer, so args must outlive every ToolDocument built from it.
    std::unique_ptr<EffectNames> effects;  // null: no effect library

    // Flags are stored with an empty value, so Has is the only way to test them.
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    // map::at throws std::out_of_range for an absent option, so each caller below first tests Has
    // or relies on a check that made the option required.
    const std::string& Value(const std::string& name) const { return options.at(name); }
};

struct Command {
    const char* name;
    const char* usage;
    std::set<std::string> flags;         // options without a value
    std::set<std::string> valueOptions;  // options followed by a value, besides EFFECTS
    // The exact count of positional words; Parse rejects any other number.
    std::size_t nPositional;
    // Runs only after the generic parse succeeded and before the effect library is loaded.
    std::string (*check)(const Arguments&);  // further usage checks; null when none
    // Its return value becomes the process exit status.
    int (*run)(const Arguments&);
};

// The options that choose the effect library; every subcommand takes them.
const std::set<std::string> kEffectOptions = {
    "--effects",
#ifdef HPVTOOL_WITH_FILTERS
    "--filters",
#endif
};

ToolDocument::Options DocumentOptions(const Arguments& args, std::ostream& out) {
    ToolDocument::Options options;
    options.pEffects = args.effects.get();
    // With --no-video the view reports every video as not loaded, while still reading the file.
    options.bVideoOpens = !args.Has("--no-video");
    options.pOut = &out;
    return options;
}

// For the subcommands that change a file: what the user would have seen in message
// boxes, in order, on standard output.
ToolDocument::Options TranscriptOptions(const Arguments& args) {
    // Messages go to standard output so they form the transcript, and video lines are left out so
    // only message boxes appear there.
    ToolDocument::Options options = DocumentOptions(args, std::cout);
    options.bShowVideo = false;
    return options;
}

// "key: value", or "key:" alone when the value is empty.
void PrintItem(std::ostream& out, const std::string& indent, const std::string& key,
               const std::string& value) {
    // For example indent "  ", key "link", value "url" prints "  link: url"; an empty value prints
    // "  link:" with no trailing space.
    out << indent << key << ':' << (value.empty() ? "" : " ") << value << '\n';
}

void PrintSequence(std::ostream& out, const CSequence& sequence) {
    PrintItem(out, "", "sequence", sequence.GetName());
    PrintItem(out, "  ", "description", sequence.m_strDescription);
    // A seek link prints as "seek 120"; any other link type prints "url", followed by the URL when
    // there is one.
    PrintItem(out, "  ", "link",
              sequence.m_nLinkType == CSequence::kSeekLink
                  ? "seek " + std::to_string(sequence.m_nSeekFrame)
                  : "url" + (sequence.m_strURL.empty() ? "" : " " + sequence.m_strURL));
    PrintItem(out, "  ", "effect", std::to_string(sequence.m_nEffect));
    PrintItem(out, "  ", "interpolated", sequence.m_bSaveInterpolated ? "1" : "0");
    PrintItem(out, "  ", "keyframes", std::to_string(sequence.GetCount()));
    // Each keyframe prints as "  <number>: x1 y1 x2 y2".
    for (int32_t i = 0; i < sequence.GetCount(); ++i) {
        const CKeyframe* key = sequence.KeyframeAt(i);
        out << "  " << key->GetNumber() << ": " << key->m_nX1 << ' ' << key->m_nY1 << ' '
            << key->m_nX2 << ' ' << key->m_nY2 << '\n';
    }
}

// Where IN and OUT stand among the positional arguments: first and second, except
// after the video of "track".
std::size_t InputPosition(const Arguments& args) { return args.positional.size() - 2; }

// Reads IN; false (with the reason on standard error) when it could not be read.
bool ReadInput(ToolDocument& tool, const Arguments& args) {
    // With IN OUT this is positional 0; with VIDEO IN OUT (track) it is positional 1.
    const std::string& path = args.positional[InputPosition(args)];
    tool.Read(path);
    // Read reports nothing itself; a failure is known only from the message the reader showed.
    const std::string failure = tool.ReadFailure();
    if (failure.empty()) return true;
    // The document's own message went to standard output, so the reason is repeated on standard
    // error.
    std::cerr << "hpvtool: can't read " << path << ": " << failure << '\n';
    return false;
}

// Makes the sequence of --sequence current; false (with a message) when IN has none
// of that name.
bool MakeNamedSequenceCurrent(ToolDocument& tool, const Arguments& args) {
    const std::string& name = args.Value("--sequence");
    // FindSequence returns the first match, so when several sequences share the name the earliest
    // one is used.
    CSequence* sequence = tool.FindSequence(name);
    if (!sequence) {
        std::cerr << "hpvtool: " << args.positional[InputPosition(args)]
                  << " has no sequence named \"" << name << "\"\n";
        return false;
    }
    tool.Doc().SetCurrentSequence(sequence);
    return true;
}

// Writes OUT and warns about effect names that could not be carried over. When the
// document's messages go to standard output, a failure is also told on standard error.
int WriteOutput(ToolDocument& tool, const Arguments& args, bool bMessagesOnStdout) {
    // OUT always follows IN directly.
    const std::string& path = args.positional[InputPosition(args) + 1];
    // The document has already printed its own failure message to its stream before this returns.
    if (!tool.WriteTo(path)) {
        // Only needed when that stream was standard output; for write the message is already on
        // standard error.
        if (bMessagesOnStdout)
            std::cerr << "hpvtool: can't write " << path << ": " << tool.LastMessage() << '\n';
        return kFailed;
    }
    // Warnings come only after a successful write, one per unknown name, in first-met order.
    for (const std::string& name : tool.UnknownEffects()) {
        // The wording depends on whether any library was given, since without one every name is
        // unknown.
        if (args.effects) {
            std::cerr << "hpvtool: warning: the effect library has no effect named \"" << name
                      << "\"; its sequences were written with the default effect\n";
        } else {
            std::cerr << "hpvtool: warning: the effect \"" << name
                      << "\" was not kept: there is no effect library (see --effects)\n";
        }
    }
    return kDone;
}

int Dump(const Arguments& args) {
    // Everything, including messages and video lines, goes to standard output, and whatever was
    // read is printed even after a failed read; the exit status then reports the failure.
    ToolDocument tool(DocumentOptions(args, std::cout));
    CMovieDoc& doc = tool.Doc();
    tool.Read(args.positional[0]);
    CItemList& sequences = doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        PrintSequence(std::cout, *static_cast<const CSequence*>(sequences.GetAt(i)));
    }
    CSequence* current = doc.GetCurrentSequence();
    PrintItem(std::cout, "", "current", current ? current->GetName() : "");
    PrintItem(std::cout, "", "modified", doc.IsModified() ? "1" : "0");
    return tool.ReadFailure().empty() ? kDone : kFailed;
}

int Write(const Arguments& args) {
    // Messages go to standard error so a failed read or write is told there.
    ToolDocument tool(DocumentOptions(args, std::cerr));
    CMovieDoc& doc = tool.Doc();
    tool.Read(args.positional[0]);
    if (!tool.ReadFailure().empty()) return kFailed;
    if (args.Has("--interpolated")) {
        CItemList& sequences = doc.GetSequences();
        for (int32_t i = 0; i < sequences.GetCount(); ++i) {
            // Set on every sequence before writing so all of them are saved interpolated.
            static_cast<CSequence*>(sequences.GetAt(i))->m_bSaveInterpolated = 1;
        }
    }
    // false: the document's messages already went to standard error.
    return WriteOutput(tool, args, false);
}

int Optimise(const Arguments& args) {
    ToolDocument tool(TranscriptOptions(args));
    if (!ReadInput(tool, args)) return kFailed;
    // With --sequence only that sequence is optimised; without it, all of them.
    if (args.Has("--sequence")) {
        if (!MakeNamedSequenceCurrent(tool, args)) return kFailed;
        tool.Doc().OnOptimiseCurrent();
    } else {
        tool.Doc().OnOptimiseAll();
    }
    return WriteOutput(tool, args, true);
}

// A frame number as typed: an optional sign and decimal digits, nothing else.
bool ParseFrame(const std::string& text, int32_t* frame) {
    // from_chars accepts a leading '-' but not '+', so one leading '+' is skipped first; "+12"
    // gives 12 and "-3" gives -3.
    const char* first = text.data() + (text.rfind('+', 0) == 0 ? 1 : 0);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, *frame);
    // Trailing text ("12a"), an empty number ("" or "+") and values outside int32
    // (result_out_of_range) all fail.
    return error == std::errc() && end == last && first != last;
}

std::string CheckTrim(const Arguments& args) {
    if (!args.Has("--sequence")) return "trim needs --sequence NAME";
    // Equal answers mean both or neither were given; exactly one is required.
    if (args.Has("--start") == args.Has("--end")) return "trim needs one of --start F and --end F";
    const std::string& frame = args.Value(args.Has("--start") ? "--start" : "--end");
    int32_t unused;
    // Parsed here only to validate; Trim parses the same text again.
    if (!ParseFrame(frame, &unused)) return "not a frame number: " + frame;
    if (args.Has("--answer") && args.Value("--answer") != "yes" && args.Value("--answer") != "no")
        return "--answer takes yes or no";
    return {};
}

int Trim(const Arguments& args) {
    ToolDocument::Options options = TranscriptOptions(args);
    // Without --answer questions are answered Yes, unlike ToolDocument's default of No.
    const bool bYes = !args.Has("--answer") || args.Value("--answer") == "yes";
    options.answer = bYes ? Prompt::Answer::Yes : Prompt::Answer::No;
    ToolDocument tool(options);
    if (!ReadInput(tool, args) || !MakeNamedSequenceCurrent(tool, args)) return kFailed;
    const bool bStart = args.Has("--start");
    int32_t frame = 0;
    // The result is not tested because CheckTrim already accepted this text.
    ParseFrame(args.Value(bStart ? "--start" : "--end"), &frame);
    if (bStart) {
        tool.Doc().TrimStart(frame);
    } else {
        tool.Doc().TrimEnd(frame);
    }
    return WriteOutput(tool, args, true);
}

// A whole number from low to high, as typed.
bool ParseBounded(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    const char* last = text.data() + text.size();
    // Unlike ParseFrame there is no '+' skipping, so "+5" fails; a sign or a value outside
    // low..high also fails.
    auto [end, error] = std::from_chars(text.data(), last, *value);
    return error == std::errc() && end == last && *value >= low && *value <= high;
}

// A frame rate as "25" or "30000/1001".
bool ParseRate(const std::string& text, FrameRate* rate) {
    const std::size_t slash = text.find('/');
    // den starts at 1 so "25" gives 25/1; with no slash substr(0, npos) is the whole text, and
    // "25/" fails on its empty denominator.
    rate->den = 1;
    return ParseBounded(text.substr(0, slash), 1, INT32_MAX, &rate->num) &&
           (slash == std::string::npos ||
            ParseBounded(text.substr(slash + 1), 1, INT32_MAX, &rate->den));
}

// The image map request of the options, or the usage problem.
std::string ReadImageMapRequest(const Arguments& args, ImageMapRequest* request) {
    // The first missing required option, in this order, is reported.
    for (const char* option : {"--width", "--height", "--fps", "--last-frame"}) {
        if (!args.Has(option)) return std::string("imagemap needs ") + option;
    }
    // step starts at 1, which stays when --step is absent.
    int64_t width, height, lastFrame, step = 1;
    if (!ParseBounded(args.Value("--width"), 1, 65535, &width) ||
        !ParseBounded(args.Value("--height"), 1, 65535, &height))
        return "--width and --height take a number of pixels from 1 to 65535";
    if (!ParseRate(args.Value("--fps"), &request->rate))
        return "--fps takes a rate such as 25 or 30000/1001";
    if (!ParseBounded(args.Value("--last-frame"), 0, INT32_MAX, &lastFrame))
        return "--last-frame takes a frame number";
    if (args.Has("--step") && !ParseBounded(args.Value("--step"), 1, 25, &step))
        return "--step takes a number of frames from 1 to 25";
    // Each value was bounded to fit in an int32 above, so these casts keep the value.
    request->width = int(width);
    request->height = int(height);
    request->lastFrame = int(lastFrame);
    request->step = int(step);
    return {};
}

std::string CheckImageMap(const Arguments& args) {
    ImageMapRequest request;
    // Parses into a throwaway request only for its problem text; PrintImageMap parses again.
    return ReadImageMapRequest(args, &request);
}

int PrintImageMap(const Arguments& args) {
    ImageMapRequest request;
    // The result is not tested because CheckImageMap already returned no problem for these
    // arguments.
    ReadImageMapRequest(args, &request);
    ToolDocument::Options options = DocumentOptions(args, std::cerr);
    options.bShowVideo = false;
    ToolDocument tool(options);
    tool.Read(args.positional[0]);
    if (!tool.ReadFailure().empty()) return kFailed;
    // Only the map text goes to standard output; document messages went to standard error.
    std::cout << ImageMapText(BuildImageMap(tool.Doc(), request));
    return kDone;
}

std::string CheckThin(const Arguments& args) {
    if (!args.Has("--tolerance")) return "thin needs --tolerance T";
    int32_t tolerance = 0;
    // The tolerance reuses ParseFrame's integer syntax, so "+5" is allowed while negatives are
    // refused.
    if (!ParseFrame(args.Value("--tolerance"), &tolerance) || tolerance < 0)
        return "the tolerance is a whole number of thousandths, 0 or more: " +
               args.Value("--tolerance");
    return {};
}

int Thin(const Arguments& args) {
    ToolDocument tool(TranscriptOptions(args));
    if (!ReadInput(tool, args)) return kFailed;
    const bool bOne = args.Has("--sequence");
    if (bOne && !MakeNamedSequenceCurrent(tool, args)) return kFailed;
    int32_t tolerance = 0;
    ParseFrame(args.Value("--tolerance"), &tolerance);
    // The second argument is true only when no --sequence was given, the same one-or-all split
    // Optimise makes.
    tool.Doc().ThinSequences(tolerance, !bOne);
    return WriteOutput(tool, args, true);
}

#ifdef HPVTOOL_WITH_TRACKING
std::string CheckTrack(const Arguments& args) {
    if (!args.Has("--sequence")) return "track needs --sequence NAME";
    if (!args.Has("--from")) return "track needs --from F";
    // --to is optional, but when given it must also be a frame number of 0 or more.
    for (const char* option : {"--from", "--to"}) {
        int32_t frame = 0;
        if (args.Has(option) && (!ParseFrame(args.Value(option), &frame) || frame < 0))
            return "not a frame number: " + args.Value(option);
    }
    return {};
}

// Tracks the object under the named sequence's hotspot at --from, storing a keyframe
// at every frame as the program's Track command does.
int Track(const Arguments& args) {
    ToolDocument tool(TranscriptOptions(args));
    if (!ReadInput(tool, args) || !MakeNamedSequenceCurrent(tool, args)) return kFailed;
    TrackRequest request;
    // VIDEO is positional 0, which is why InputPosition puts IN at 1 for this command.
    request.strVideo = args.positional[0];
    ParseFrame(args.Value("--from"), &request.nFirstFrame);
    // Without --to, nLastFrame keeps whatever TrackRequest starts it at.
    if (args.Has("--to")) ParseFrame(args.Value("--to"), &request.nLastFrame);
    int32_t x1, y1, x2, y2;
    // The starting box is the named sequence's hotspot at --from; with none there is nothing to
    // track.
    if (!tool.Doc().HotspotAt(request.nFirstFrame, &x1, &y1, &x2, &y2)) {
        std::cerr << "hpvtool: the sequence \"" << args.Value("--sequence")
                  << "\" has no hotspot at frame " << request.nFirstFrame
                  << " to start from\n";
        return kFailed;
    }
    request.fX1 = static_cast<float>(x1);
    request.fY1 = static_cast<float>(y1);
    request.fX2 = static_cast<float>(x2);
    request.fY2 = static_cast<float>(y2);

    TrackingRun run(request, nullptr);
    // The last frame recorded, -1 before any; it is handed to RecordKeyframe with each new frame
    // and reported as the end of the tracked range.
    int previous = -1;
    // Keeps the last event that is not a frame; it stays default-constructed if no such event
    // arrives.
    TrackEvent end;
    // WaitEvents is called until it returns an empty batch, which ends the loop.
    for (std::vector<TrackEvent> events = run.WaitEvents(); !events.empty();
         events = run.WaitEvents()) {
        for (const TrackEvent& event : events) {
            if (event.kind != TrackEvent::Kind::Frame) {
                end = event;
                continue;
            }
            const HotspotRect rect = event.Keyframe();
            tool.Doc().RecordKeyframe(event.nFrame, previous, rect.nX1, rect.nY1, rect.nX2,
                                      rect.nY2);
            previous = event.nFrame;
        }
    }
    // A failed run writes nothing, while a lost object is reported and the keyframes recorded up
    // to then are still written.
    if (end.kind == TrackEvent::Kind::Failed) {
        std::cerr << "hpvtool: can't track in " << request.strVideo << ": " << end.strProblem
                  << '\n';
        return kFailed;
    }
    if (end.kind == TrackEvent::Kind::Lost) {
        std::cout << "message: Lost the object at frame " << end.nFrame << ".\n";
    }
    // Reported only when at least one frame was recorded.
    if (previous >= 0) {
        std::cout << "message: Tracked frames " << request.nFirstFrame << " to " << previous
                  << ".\n";
    }
    return WriteOutput(tool, args, true);
}
#endif

// This order is also the order of the usage lines.
const std::vector<Command> kCommands = {
    {"dump", "dump FILE [EFFECTS] [--no-video]", {"--no-video"}, {}, 1, nullptr, Dump},
    {"write", "write IN OUT [EFFECTS] [--interpolated]", {"--interpolated"}, {}, 2, nullptr, Write},
    {"optimise",
     "optimise IN OUT [--sequence NAME] [EFFECTS]",
     {},
     {"--sequence"},
     2,
     nullptr,
     Optimise},
    {"trim",
     "trim IN OUT --sequence NAME (--start F | --end F) [--answer yes|no] [EFFECTS]",
     {},
     {"--sequence", "--start", "--end", "--answer"},
     2,
     CheckTrim,
     Trim},
    {"imagemap",
     "imagemap FILE --width W --height H --fps RATE --last-frame N [--step K] [EFFECTS]",
     {},
     {"--width", "--height", "--fps", "--last-frame", "--step"},
     1,
     CheckImageMap,
     PrintImageMap},
    {"thin",
     "thin IN OUT --tolerance T [--sequence NAME] [EFFECTS]",
     {},
     {"--sequence", "--tolerance"},
     2,
     CheckThin,
     Thin},
#ifdef HPVTOOL_WITH_TRACKING
    {"track",
     "track VIDEO IN OUT --sequence NAME --from F [--to F] [EFFECTS]",
     {},
     {"--sequence", "--from", "--to"},
     3,
     CheckTrack,
     Track},
#endif
};

// Prints the problem, if any, then every usage line to standard error; returning kUsage lets
// callers return its result directly.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "hpvtool: " << problem << '\n';
    std::cerr << "usage:\n";
    for (const Command& command : kCommands) std::cerr << "  hpvtool " << command.usage << '\n';
    std::cerr << "  hpvtool --version\n";
    std::cerr << "EFFECTS, the effect library that translates effect names:\n"
                 "  --effects NAMES  its names in index order, separated by commas\n";
#ifdef HPVTOOL_WITH_FILTERS
    std::cerr << "  --filters PATH   the library file itself\n";
#endif
    std::cerr << "Without EFFECTS there is no effect library.\n";
    return kUsage;
}

// Parses argv for command; an empty text on success, else what is wrong.
std::string Parse(const Command& command, int argc, char** argv, Arguments* args) {
    // argv[1] is the command name, so its own words start at 2.
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        // Any word not starting with "--" is positional, including "-" and "-x".
        if (word.rfind("--", 0) != 0) {
            args->positional.push_back(word);
        } else if (command.flags.count(word)) {
            // operator[] inserts an empty value, so repeating a flag does no harm.
            args->options[word];
        } else if (command.valueOptions.count(word) || kEffectOptions.count(word)) {
            if (i + 1 >= argc) return word + " needs a value";
            // A value option given twice is an error, unlike a repeated flag.
            if (args->Has(word)) return word + " given twice";
            args->options[word] = argv[++i];
        } else {
            return "unknown option " + word;
        }
    }
    // Counted after all words, so positionals and options may come in any order.
    if (args->positional.size() != command.nPositional) return "wrong number of files";
    // Only one library can be chosen; without HPVTOOL_WITH_FILTERS "--filters" was already refused
    // as an unknown option.
    if (args->Has("--effects") && args->Has("--filters"))
        return "--effects and --filters exclude each other";
    // The command's own check runs only after the generic parse succeeded.
    return command.check ? command.check(*args) : std::string();
}

// Sets up the effect library the options chose; an empty text on success, else why
// it could not be loaded.
std::string LoadEffects(Arguments* args) {
    if (args->Has("--effects")) {
        auto names = std::make_unique<EffectNameList>(args->Value("--effects"));
        // A bad name only warns; the names before it are still used.
        if (!names->Problem().empty()) std::cerr << "hpvtool: warning: " << names->Problem() << '\n';
        args->effects = std::move(names);
    }
#ifdef HPVTOOL_WITH_FILTERS
    if (args->Has("--filters")) {
        std::string path = args->Value("--filters");
        // A bare name means the file here, not one the dynamic loader would search for.
        if (path.find('/') == std::string::npos) path = "./" + path;
        std::string problem;
        args->effects = LibraryEffectNames::Load(path, &problem);
        // A library that cannot be loaded counts as a usage problem and exits with 2.
        if (!args->effects) return problem;
        if (!problem.empty()) std::cerr << "hpvtool: warning: " << problem << '\n';
    }
#endif
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // No command at all prints the usage without a problem line.
    if (argc < 2) return Usage("");
    if (argv[1] == std::string("--version")) {
        std::cout << "hpvtool " << REELMARK_VERSION << '\n';
        return kDone;
    }
    for (const Command& command : kCommands) {
        if (command.name != std::string(argv[1])) continue;
        Arguments args;
        std::string problem = Parse(command, argc, argv, &args);
        // Effects are loaded only after parsing succeeds, so a bad command line never loads a
        // library.
        if (problem.empty()) problem = LoadEffects(&args);
        if (!problem.empty()) return Usage(problem);
        int status = command.run(args);
        // Flushing first lets good() catch a failed write to standard output, which turns any
        // status into kFailed.
        std::cout.flush();
        return std::cout.good() ? status : kFailed;
    }
    // Reached only when no entry of kCommands has that name.
    return Usage(std::string("unknown command ") + argv[1]);
}

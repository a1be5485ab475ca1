// Runs the built hpvtool on files written by the tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A file that does not exist reads as an empty string, so a missing output compares unequal to any
// expected content.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, before the tool
    // reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The tool writes CR LF line ends, so expected texts written with "\n" are converted: "a\nb"
// becomes "a\r\nb".
std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

class HpvToolTest : public testing::Test {
protected:
    void SetUp() override {
        m_tool = fs::path(REELMARK_BIN_DIR) / "hpvtool";
        // ASSERT stops the test at once when the tool was not built into REELMARK_BIN_DIR.
        ASSERT_TRUE(fs::exists(m_tool));
    }

    struct Outcome {
        // This stays -1 when the process did not exit normally, for instance when a signal killed
        // it.
        int nStatus = -1;
        std::string strOut;
        std::string strErr;
    };

    // Runs hpvtool with the arguments (no quoting needed: the tests' paths are plain).
    Outcome Run(const std::string& arguments) {
        const fs::path out = m_dir / "stdout";
        const fs::path err = m_dir / "stderr";
        // Both streams go to files that each run overwrites, so an Outcome holds only that run's
        // output.
        std::string command =
            m_tool.string() + " " + arguments + " >" + out.string() + " 2>" + err.string();
        // The command goes through the shell, so shell syntax in the arguments is expanded; the
        // line-break test relies on this.
        int status = std::system(command.c_str());
        Outcome outcome;
        outcome.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.strOut = ReadBytes(out);
        outcome.strErr = ReadBytes(err);
        return outcome;
    }

    // Writing to the same name replaces the earlier bytes; cases reuse "in.hpv".
    std::string File(const std::string& name, const std::string& bytes) {
        WriteBytes(m_dir / name, bytes);
        return (m_dir / name).string();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_tool;
    TempDir m_temp;
    // m_temp is declared before m_dir, so it is constructed first and its Path() is ready when
    // m_dir is initialised.
    const fs::path m_dir = m_temp.Path();
};

// The file starts with a header line, a line of dashes, a blank line and the video path. One
// sequence block follows, ending in its keyframe count and the keyframe lines, each laid out as
// frame,,x1,y1,x2,y2.
const std::string kExample =
    "Reelmark HPV file\n"
    "-----------------------------\n"
    "\n"
    "c:\\clips\\door.avi\n"
    "sequence=intro\n"
    "description=front door\n"
    "hypermedia_type=seek\n"
    "hypermedia_action=120\n"
    "visual_effect=Glow\n"
    "2\n"
    "10,,0,0,100,100\n"
    "14,,40,0,140,100\n";

// With --effects Plain,Glow, "Glow" is effect 1 and Plain effect 0.
const std::string kExampleDump =
    "video: c:\\clips\\door.avi\n"
    "sequence: intro\n"
    "  description: front door\n"
    "  link: seek 120\n"
    "  effect: 1\n"
    "  interpolated: 0\n"
    "  keyframes: 2\n"
    "  10: 0 0 100 100\n"
    "  14: 40 0 140 100\n"
    "current: intro\n"
    "modified: 0\n";

// The tool prints this state after a failed or empty read: one keyframe-less sequence named
// "sequence 001" with a url link.
const std::string kDefaultDump =
    "sequence: sequence 001\n"
    "  description:\n"
    "  link: url\n"
    "  effect: 1\n"
    "  interpolated: 0\n"
    "  keyframes: 0\n"
    "current: sequence 001\n"
    "modified: 0\n";

// The input has line feeds only, so byte equality with the CR LF form shows that every field
// survives and that every line end is rewritten.
TEST_F(HpvToolTest, WriteReproducesTheExampleByteForByte) {
    std::string in = File("in.hpv", kExample);  // line feeds only
    Outcome outcome = Run("write " + in + " " + Path("out.hpv") + " --effects Plain,Glow");
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
    EXPECT_EQ(ReadBytes(Path("out.hpv")), WithLineEnds(kExample, "\r\n"));
}

TEST_F(HpvToolTest, WriteInterpolatedHasALinePerFrame) {
    std::string in = File("in.hpv", kExample);
    Outcome outcome = Run("write " + in + " " + Path("out.hpv") + " --interpolated");
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
    std::string expected = kExample;
    // "visual_effect=Glow\n2\n" is 21 characters. Without --effects "Glow" is not kept, so the
    // name comes out empty, and the count rises from 2 to 5 lines, frames 10 to 14.
    expected.replace(expected.find("visual_effect=Glow\n2\n"), 21, "visual_effect=\n5\n");
    // From keyframe 14 to the end, the text is replaced by one line per frame, x stepping by 10 (0
    // to 40 over 4 frames).
    expected.replace(expected.find("14,,"), std::string::npos,
                     "11,,10,0,110,100\n12,,20,0,120,100\n13,,30,0,130,100\n14,,40,0,140,100\n");
    EXPECT_EQ(ReadBytes(Path("out.hpv")), WithLineEnds(expected, "\r\n"));
}

TEST_F(HpvToolTest, WriteFailuresExitWithOne) {
    std::string notHpv = File("not.hpv", "hello\n");
    Outcome outcome = Run("write " + notHpv + " " + Path("out.hpv"));
    EXPECT_EQ(outcome.nStatus, 1);
    EXPECT_EQ(outcome.strErr, "message: Not an HPV file. Sorry !\n");
    // A failed read must not create the output file.
    EXPECT_FALSE(fs::exists(Path("out.hpv")));

    outcome = Run("write " + File("in.hpv", kExample) + " " + Path("missing/out.hpv"));
    EXPECT_EQ(outcome.nStatus, 1);
    // The read succeeded here, so the video line is reported before the output error.
    EXPECT_EQ(outcome.strErr,
              "video: c:\\clips\\door.avi\nmessage: Sorry, can't open the output file.\n");
}

TEST_F(HpvToolTest, DumpForm) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string options;
        std::string out;
        int nStatus;
    };
    // "description=" is 12 characters, so a 1023-character line keeps 1011 d's, which is what the
    // expected dump holds.
    const std::string longDescription(1100, 'd');
    const std::vector<Case> cases = {
        {"CR LF", WithLineEnds(kExample, "\r\n"), "--effects Plain,Glow", kExampleDump, 0},
        {"LF only", kExample, "--effects Plain,Glow", kExampleDump, 0},
        {"CR after LF", WithLineEnds(kExample, "\n\r"), "--effects Plain,Glow", kExampleDump, 0},
        {"a line over 1023 characters: its rest is the next line",
         "Reelmark HPV file\n--\n\nclip.avi\nsequence=long\ndescription=" + longDescription +
             "\nhypermedia_type=url\nvisual_effect=\n1\n3,,1,2,3,4\n",
         "",
         "video: clip.avi\nsequence: long\n  description: " + longDescription.substr(0, 1011) +
             "\n  link: url\n  effect: 1\n  interpolated: 0\n  keyframes: 0\n"
             "current: long\nmodified: 0\n",
         0},
        {"not an HPV file", "GIF89a\n", "", "message: Not an HPV file. Sorry !\n" + kDefaultDump,
         1},
        {"header only", "Reelmark HPV file\n--\n", "",
         "message: Wrong line #3 header in this HPV file. Sorry !\n" + kDefaultDump, 1},
        {"no sequences", "Reelmark HPV file\n--\n\nclip.avi\n", "",
         "video: clip.avi\nmessage: The file you have loaded hasn't any sequence. So we add "
         "one...\n" +
             kDefaultDump,
         0},
        {"the video does not open", kExample, "--no-video",
         "video: c:\\clips\\door.avi\n" + kDefaultDump, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty options field leaves a trailing space, which the shell ignores.
        Outcome outcome = Run("dump " + File("in.hpv", c.bytes) + " " + c.options);
        EXPECT_EQ(outcome.strOut, c.out);
        EXPECT_EQ(outcome.nStatus, c.nStatus);
    }
    // A missing input gives "File error!" and the default state, and exits with 1.
    Outcome missing = Run("dump " + Path("missing.hpv"));
    EXPECT_EQ(missing.strOut, "message: File error!\n" + kDefaultDump);
    EXPECT_EQ(missing.nStatus, 1);
}

TEST_F(HpvToolTest, UsageErrorsExitWithTwo) {
    // Covered here: no command, an unknown command, missing or extra operands, options foreign to
    // the command, a repeated option, missing marks, both marks at once, malformed numbers, a
    // value beyond 32-bit int range, an unknown answer, a zero fps denominator, and negative or
    // fractional tolerances.
    for (const std::string& arguments :
         {std::string(""), std::string("frobnicate x"), std::string("dump"),
          std::string("dump a b"), std::string("dump a --interpolated"),
          std::string("write a b --effects"), std::string("write a b --effects A --effects B"),
          std::string("optimise a"), std::string("optimise a b --start 3"),
          std::string("trim a b --start 3"), std::string("trim a b --sequence s"),
          std::string("trim a b --sequence s --start 1 --end 2"),
          std::string("trim a b --sequence s --start 1x"),
          std::string("trim a b --sequence s --end 99999999999"),
          std::string("trim a b --sequence s --start 1 --answer maybe"),
          std::string("imagemap a --width 320 --height 240 --fps 25"),
          std::string("imagemap a --width 320 --height 240 --fps 25/0 --last-frame 9"),
          std::string("imagemap a --width 320 --height 240 --fps 25 --last-frame 9 --step 26"),
          std::string("thin a b"), std::string("thin a b --tolerance -1"),
          std::string("thin a b --tolerance 2.5")}) {
        SCOPED_TRACE(arguments);
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.nStatus, 2);
        EXPECT_NE(outcome.strErr.find("usage:"), std::string::npos);
        EXPECT_EQ(outcome.strOut, "");
    }
}

// The form the writer gives a sequence with an empty URL link; keys are keyframe lines.
std::string Block(const std::string& name, const std::vector<std::string>& keys,
                  const std::string& effect = "") {
    // The hypermedia type and action are empty, and the count is keys.size(): Block("e", {}) gives
    // "0" with no keyframe lines.
    std::string block =
        "sequence=" + name +
        "\ndescription=\nhypermedia_type=\nhypermedia_action=\nvisual_effect=" + effect + "\n" +
        std::to_string(keys.size()) + "\n";
    for (const std::string& key : keys) block += key + "\n";
    return block;
}

std::string Hpv(const std::string& blocks) {
    // Hpv("") is a file with no sequence at all.
    return "Reelmark HPV file\n-----------------------------\n\nclip.avi\n" + blocks;
}

// The keyframer's worked example: 11 is within 50 of 10's centre, 12 is not, 13 is
// close to 12 but is the last.
const std::vector<std::string> kWorkedExample = {"10,,0,0,100,100", "11,,10,0,110,100",
                                                 "12,,60,0,160,100", "13,,62,0,162,100"};
const std::vector<std::string> kWorkedExampleThinned = {"10,,0,0,100,100", "12,,60,0,160,100",
                                                        "13,,62,0,162,100"};

// A hotspot that grows on the spot: only its first and last keyframe matter.
std::vector<std::string> Growing(int nCount) {
    // Each box is a square centred on 500,500 with a half-side of 10*(i+1): 490..510 at i=0 and
    // 400..600 at i=9. The centre never moves.
    std::vector<std::string> keys;
    for (int i = 0; i < nCount; ++i) {
        const int d = 10 * (i + 1);
        keys.push_back(std::to_string(i) + ",," + std::to_string(500 - d) + "," +
                       std::to_string(500 - d) + "," + std::to_string(500 + d) + "," +
                       std::to_string(500 + d));
    }
    return keys;
}

TEST_F(HpvToolTest, OptimiseReportsAndWritesTheThinnedFile) {
    struct Case {
        const char* what;
        std::string in;
        std::string options;
        std::string out;     // standard output
        std::string result;  // OUT, with line feeds
    };
    const std::vector<std::string> growing = Growing(10);
    const std::vector<std::string> grown = {growing.front(), growing.back()};
    // This gives 4 + 0 + 10 = 14 keyframes. The expected results leave the empty block out of the
    // written file.
    const std::string several =
        Hpv(Block("a", kWorkedExample) + Block("empty", {}) + Block("c", growing));
    const std::vector<Case> cases = {
        {"the worked example", Hpv(Block("a", kWorkedExample)), "",
         "message: There were overall sequences 4 keyframes, and now there are 3. Thus a gain "
         "of 25.00 percent.\n",
         Hpv(Block("a", kWorkedExampleThinned))},
        {"all sequences, the empty one skipped silently", several, "",
         "message: There were overall sequences 14 keyframes, and now there are 5. Thus a gain "
         "of 64.29 percent.\n",
         Hpv(Block("a", kWorkedExampleThinned) + Block("c", grown))},
        {"the named sequence only", several, "--sequence c",
         "message: The sequence had 10 keyframes, and now it has 2. Thus a gain of 80.00 "
         "percent.\n",
         Hpv(Block("a", kWorkedExample) + Block("c", grown))},
        {"an empty current sequence", several, "--sequence empty",
         "message: No optimisation inside an empty sequence.\n",
         Hpv(Block("a", kWorkedExample) + Block("c", growing))},
        {"one or two keyframes never change", Hpv(Block("a", {"1,,0,0,10,10", "2,,1,0,11,10"})),
         "--sequence a",
         "message: The sequence had 2 keyframes, and now it has 2. Thus a gain of 0.00 "
         "percent.\n",
         Hpv(Block("a", {"1,,0,0,10,10", "2,,1,0,11,10"}))},
        {"no keyframes anywhere: no gain, not a division by zero", Hpv(""), "",
         "message: The file you have loaded hasn't any sequence. So we add one...\n"
         "message: There were overall sequences 0 keyframes, and now there are 0. Thus a gain "
         "of 0.00 percent.\n",
         Hpv("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps a previous case's output from passing for this one.
        fs::remove(Path("out.hpv"));
        Outcome outcome =
            Run("optimise " + File("in.hpv", c.in) + " " + Path("out.hpv") + " " + c.options);
        EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
        EXPECT_EQ(outcome.strOut, c.out);
        EXPECT_EQ(ReadBytes(Path("out.hpv")), WithLineEnds(c.result, "\r\n"));
    }
}

TEST_F(HpvToolTest, ThinKeepsTheTrackWithinTheToleranceAndReports) {
    // A slide of 10 per frame that stops at frame 10.
    std::vector<std::string> slide;
    for (int i = 0; i <= 20; ++i) {
        // x grows by 10 a frame up to frame 10, then holds at 100. Only frames 0, 10 and 20 are
        // off the straight line between their neighbours.
        const int x = 10 * std::min(i, 10);
        slide.push_back(std::to_string(i) + ",,"  + std::to_string(x) + ",0," +
                        std::to_string(x + 100) + ",100");
    }
    const std::vector<std::string> thinned = {slide[0], slide[10], slide[20]};
    const std::string in = File("in.hpv", Hpv(Block("a", slide) + Block("b", slide)));

    // With --sequence b only "b" is thinned: 21 keyframes become 3, so 18 are removed and 18/21 is
    // 85.71 percent.
    Outcome outcome = Run("thin " + in + " " + Path("out.hpv") + " --tolerance 5 --sequence b");
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
    EXPECT_EQ(outcome.strOut, "message: 18 keyframes removed, gain 85.71 percent.\n");
    EXPECT_EQ(ReadBytes(Path("out.hpv")),
              WithLineEnds(Hpv(Block("a", slide) + Block("b", thinned)), "\r\n"));

    // Without --sequence both blocks are thinned, 36 of 42 keyframes. Tolerance 0 still removes
    // them because they lie exactly on the line.
    outcome = Run("thin " + in + " " + Path("out.hpv") + " --tolerance 0");
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
    EXPECT_EQ(outcome.strOut, "message: 36 keyframes removed, gain 85.71 percent.\n");
    EXPECT_EQ(ReadBytes(Path("out.hpv")),
              WithLineEnds(Hpv(Block("a", thinned) + Block("b", thinned)), "\r\n"));

    outcome = Run("thin " + in + " " + Path("out.hpv") + " --tolerance 5 --sequence x");
    EXPECT_EQ(outcome.nStatus, 1);
    EXPECT_NE(outcome.strErr.find("has no sequence named \"x\""), std::string::npos);
}

TEST_F(HpvToolTest, TrimAsksAndCutsTheNamedSequence) {
    struct Case {
        const char* what;
        std::string options;
        std::string out;
        std::vector<std::string> result;  // the keyframes of "s" in OUT
    };
    // "s" comes first, so that it is not the sequence the reader leaves current.
    const std::vector<std::string> keys = {"0,,0,0,100,100", "10,,100,0,200,100",
                                           "20,,300,0,400,100"};
    const std::string in = File("in.hpv", Hpv(Block("s", keys) + Block("other", keys)));
    const std::string beginAt15 =
        "question: You are about to make the sequence begin at frame 15, hence removing 2 "
        "keyframes. Confirm ?\n";
    const std::vector<Case> cases = {
        {"mark-in between keyframes: the hotspot there becomes a keyframe",
         "--start 15",
         beginAt15,
         {"15,,200,0,300,100", "20,,300,0,400,100"}},
        {"mark-in on a keyframe keeps it as it was",
         "--start 10 --answer yes",
         "question: You are about to make the sequence begin at frame 10, hence removing 1 "
         "keyframes. Confirm ?\n",
         {"10,,100,0,200,100", "20,,300,0,400,100"}},
        {"mark-out between keyframes",
         "--end 15",
         "question: You are about to make the sequence end at frame 15, hence removing 1 "
         "keyframes. Confirm ?\n",
         {"0,,0,0,100,100", "10,,100,0,200,100", "15,,200,0,300,100"}},
        {"mark-out before the first keyframe empties the sequence",
         "--end -5",
         "question: You are about to make the sequence end at frame -5, hence removing 3 "
         "keyframes. Confirm ?\n"
         "message: Please note the current sequence is now empty.\n",
         {}},
        {"answering no changes nothing", "--start 15 --answer no", beginAt15, keys},
        {"marks on the first and last keyframe: nothing to ask", "--start 0", "", keys},
        {"marks on the first and last keyframe: nothing to ask", "--end 20", "", keys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Path("out.hpv"));
        Outcome outcome = Run("trim " + in + " " + Path("out.hpv") + " --sequence s " + c.options);
        EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
        EXPECT_EQ(outcome.strOut, c.out);
        // An empty result means no block for "s" in the expected file.
        const std::string kept = c.result.empty() ? "" : Block("s", c.result);
        EXPECT_EQ(ReadBytes(Path("out.hpv")),
                  WithLineEnds(Hpv(kept + Block("other", keys)), "\r\n"));
    }
}

TEST_F(HpvToolTest, OptimiseAndTrimFailuresExitWithOneAndWriteNothing) {
    struct Case {
        const char* what;
        std::string arguments;
        std::string err;  // a part of standard error
    };
    // "good" is a valid file whose only sequence is "s"; "bad" fails the header check.
    const std::string good = File("good.hpv", Hpv(Block("s", kWorkedExample)));
    const std::string bad = File("bad.hpv", "GIF89a\n");
    const std::vector<Case> cases = {
        {"unreadable input", "optimise " + bad + " " + Path("out.hpv"),
         "can't read " + bad + ": Not an HPV file. Sorry !"},
        {"unreadable input", "trim " + bad + " " + Path("out.hpv") + " --sequence s --start 11",
         "can't read " + bad + ": Not an HPV file. Sorry !"},
        {"missing input", "optimise " + Path("none.hpv") + " " + Path("out.hpv"), "File error!"},
        {"no such sequence", "optimise " + good + " " + Path("out.hpv") + " --sequence x",
         "has no sequence named \"x\""},
        {"no such sequence", "trim " + good + " " + Path("out.hpv") + " --sequence x --end 11",
         "has no sequence named \"x\""},
        {"unwritable output", "optimise " + good + " " + Path("missing/out.hpv"),
         "can't write " + Path("missing/out.hpv") + ": Sorry, can't open the output file."},
        {"unwritable output",
         "trim " + good + " " + Path("missing/out.hpv") + " --sequence s --end 11",
         "can't write " + Path("missing/out.hpv") + ": Sorry, can't open the output file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.nStatus, 1);
        EXPECT_NE(outcome.strErr.find(c.err), std::string::npos) << outcome.strErr;
        // No case may create out.hpv; the unwritable cases aim at a missing folder.
        EXPECT_FALSE(fs::exists(Path("out.hpv")));
    }
}

TEST_F(HpvToolTest, WritingWarnsOfEffectNamesItCannotKeep) {
    const std::string in = File("in.hpv", kExample);
    // Without --effects, the name "Glow" from the file cannot be kept, and a warning says so.
    Outcome outcome = Run("write " + in + " " + Path("out.hpv"));
    EXPECT_EQ(outcome.nStatus, 0);
    EXPECT_NE(outcome.strErr.find("\"Glow\" was not kept"), std::string::npos) << outcome.strErr;

    outcome = Run("optimise " + in + " " + Path("out.hpv") + " --effects Plain,Shine");
    EXPECT_EQ(outcome.nStatus, 0);
    EXPECT_NE(outcome.strErr.find("no effect named \"Glow\""), std::string::npos) << outcome.strErr;

    // When the list names "Glow", nothing is printed on standard error.
    outcome = Run("optimise " + in + " " + Path("out.hpv") + " --effects Plain,Glow");
    EXPECT_EQ(outcome.strErr, "");
}

// A name with a line break would be written into the file as it stands and break the
// block it belongs to: such names are refused. Here "Glow" is unknown, so the sequence
// keeps effect 1, whose name is refused, and is written without an effect name.
TEST_F(HpvToolTest, EffectNamesWithLineBreaksAreRefused) {
    const std::string in = File("in.hpv", kExample);
    const std::string out = Path("out.hpv");
    // The shell's printf puts a real line feed into the argument, making effect 1 "Gl", a line
    // break, then "ow".
    Outcome outcome = Run("write " + in + " " + out + " --effects \"$(printf 'Plain,Gl\\now')\"");
    EXPECT_EQ(outcome.nStatus, 0);
    EXPECT_NE(outcome.strErr.find("hpvtool: warning: --effects gives effect 1 a name that HPV "
                                  "files can't hold (a line break, or more than 1008 "
                                  "characters); sequences can only use the effects before it."),
              std::string::npos)
        << outcome.strErr;
    // The sequence keeps effect 1, but its name is written empty; the keyframe count line follows
    // right after.
    EXPECT_NE(ReadBytes(out).find("\r\nvisual_effect=\r\n2\r\n"), std::string::npos);
    Outcome dump = Run("dump " + out);
    // Reading the written file back shows the block still parses with both keyframes.
    EXPECT_NE(dump.strOut.find("  keyframes: 2\n"), std::string::npos) << dump.strOut;
}

#ifdef HPVTOOL_TEST_FILTERS
TEST_F(HpvToolTest, FiltersTranslatesNamesWithTheRealLibrary) {
    const std::string library = REELMARK_FILTERS_LIBRARY;
    const std::string text = Hpv(Block("s", kWorkedExampleThinned, "Pixelate"));
    const std::string in = File("in.hpv", text);

    Outcome dump = Run("dump " + in + " --filters " + library);
    EXPECT_EQ(dump.nStatus, 0);
    // Read with the real library, "Pixelate" comes out as effect 3.
    EXPECT_NE(dump.strOut.find("  effect: 3\n"), std::string::npos) << dump.strOut;

    for (const std::string& command :
         {std::string("write"), std::string("optimise"), std::string("trim")}) {
        SCOPED_TRACE(command);
        fs::remove(Path("out.hpv"));
        // Frame 13 is the last keyframe, so trim asks nothing and the file is written unchanged.
        const std::string extra = command == "trim" ? " --sequence s --end 13" : "";
        Outcome outcome =
            Run(command + " " + in + " " + Path("out.hpv") + " --filters " + library + extra);
        EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
        EXPECT_EQ(outcome.strErr.find("warning"), std::string::npos) << outcome.strErr;
        EXPECT_EQ(ReadBytes(Path("out.hpv")), WithLineEnds(text, "\r\n"));
    }

    Outcome missing =
        Run("write " + in + " " + Path("out2.hpv") + " --filters " + Path("nowhere/libfilters.so"));
    // A library that cannot be loaded is a usage error (2), and nothing is written.
    EXPECT_EQ(missing.nStatus, 2);
    EXPECT_NE(missing.strErr.find("Can't load the visual effects library " +
                                  Path("nowhere/libfilters.so")),
              std::string::npos)
        << missing.strErr;
    EXPECT_FALSE(fs::exists(Path("out2.hpv")));

    Outcome both = Run("dump " + in + " --filters " + library + " --effects A,B");
    // --filters and --effects together are refused with 2.
    EXPECT_EQ(both.nStatus, 2);
}
#endif

}  // namespace

namespace {

TEST_F(HpvToolTest, ImageMapPrintsTheShapesOfEverySequenceAtTheExactRate) {
    const std::string in = File("in.hpv", "Reelmark HPV file\r\n-----------------------------\r\n\r\n"
                                          "clip.avi\r\nsequence=s\r\ndescription=a\tb\r\n"
                                          "hypermedia_type=url\r\nhypermedia_action=clip.rm\r\n"
                                          "visual_effect=\r\n2\r\n0,,-20,0,500,500\r\n"
                                          "45,,-20,0,500,500\r\n");
    Outcome outcome = Run("imagemap " + in + " --width 320 --height 240 --fps 30000/1001 "
                          "--last-frame 40 --step 25");
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strErr;
    // Times match frame*1001/30 milliseconds rounded down: frame 25 is 834, 45 is 1501 and 40 is
    // 1334. Box 500 of 1000 gives 160 and 120 pixels, x1 -20 comes out as 0, and the tab is
    // escaped as \t.
    EXPECT_EQ(outcome.strOut,
              "Reelmark image map 1\n"
              "map\t0\t1334\t320\t240\n"
              "shape\t0\t0\t160\t120\t0\t834\tplay\tclip.rm\ta\\tb\n"
              "shape\t0\t0\t160\t120\t834\t1501\tplay\tclip.rm\ta\\tb\n");
}

}  // namespace

// Runs the built hpvtool on files written by the tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

class HpvToolTest : public testing::Test {
protected:
    void SetUp() override {
        m_tool = fs::path(REELMARK_BIN_DIR) / "hpvtool";
        ASSERT_TRUE(fs::exists(m_tool));
        std::string pattern = (fs::temp_directory_path() / "hpvtool-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    struct Outcome {
        int nStatus = -1;
        std::string strOut;
        std::string strErr;
    };

    // Runs hpvtool with the arguments (no quoting needed: the tests' paths are plain).
    Outcome Run(const std::string& arguments) {
        const fs::path out = m_dir / "stdout";
        const fs::path err = m_dir / "stderr";
        std::string command =
            m_tool.string() + " " + arguments + " >" + out.string() + " 2>" + err.string();
        int status = std::system(command.c_str());
        Outcome outcome;
        outcome.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.strOut = ReadBytes(out);
        outcome.strErr = ReadBytes(err);
        return outcome;
    }

    std::string File(const std::string& name, const std::string& bytes) {
        WriteBytes(m_dir / name, bytes);
        return (m_dir / name).string();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_tool;
    fs::path m_dir;
};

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

const std::string kDefaultDump =
    "sequence: sequence 001\n"
    "  description:\n"
    "  link: url\n"
    "  effect: 1\n"
    "  interpolated: 0\n"
    "  keyframes: 0\n"
    "current: sequence 001\n"
    "modified: 0\n";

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
    expected.replace(expected.find("visual_effect=Glow\n2\n"), 21, "visual_effect=\n5\n");
    expected.replace(expected.find("14,,"), std::string::npos,
                     "11,,10,0,110,100\n12,,20,0,120,100\n13,,30,0,130,100\n14,,40,0,140,100\n");
    EXPECT_EQ(ReadBytes(Path("out.hpv")), WithLineEnds(expected, "\r\n"));
}

TEST_F(HpvToolTest, WriteFailuresExitWithOne) {
    std::string notHpv = File("not.hpv", "hello\n");
    Outcome outcome = Run("write " + notHpv + " " + Path("out.hpv"));
    EXPECT_EQ(outcome.nStatus, 1);
    EXPECT_EQ(outcome.strErr, "message: Not an HPV file. Sorry !\n");
    EXPECT_FALSE(fs::exists(Path("out.hpv")));

    outcome = Run("write " + File("in.hpv", kExample) + " " + Path("missing/out.hpv"));
    EXPECT_EQ(outcome.nStatus, 1);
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
        Outcome outcome = Run("dump " + File("in.hpv", c.bytes) + " " + c.options);
        EXPECT_EQ(outcome.strOut, c.out);
        EXPECT_EQ(outcome.nStatus, c.nStatus);
    }
    Outcome missing = Run("dump " + Path("missing.hpv"));
    EXPECT_EQ(missing.strOut, "message: File error!\n" + kDefaultDump);
    EXPECT_EQ(missing.nStatus, 1);
}

TEST_F(HpvToolTest, UsageErrorsExitWithTwo) {
    for (const std::string& arguments :
         {std::string(""), std::string("frobnicate x"), std::string("dump"),
          std::string("dump a b"), std::string("dump a --interpolated"),
          std::string("write a b --effects")}) {
        SCOPED_TRACE(arguments);
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.nStatus, 2);
        EXPECT_NE(outcome.strErr.find("usage:"), std::string::npos);
        EXPECT_EQ(outcome.strOut, "");
    }
}

}  // namespace

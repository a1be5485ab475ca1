/*
 * Runs the reelmark program as a child process, as a batch job would, and checks what its export,
 * listing and help commands print, which exit status they give and which files they leave behind.
 * RunReelmark builds a shell command, reads stdout and stderr through one pipe and turns the wait
 * status into an exit code. Each test starts from the fixture's clip with sound and a one-sequence
 * project in a TempDir. ExpectEachRefused walks a table of bad requests and checks each one's
 * status, a fragment of its message and that the target file is still absent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "export/ExportTestSupport.h"
#include "support/TempDir.h"
#include "support/TestClips.h"

namespace {

// nStatus stays -1 when the pipe cannot be opened or the child did not exit normally, so it never
// looks like a real exit code of 0, 1 or 2.
struct Outcome {
    int nStatus = -1;
    std::string strOutput;  // stdout and stderr together
};

// Runs the program with no display at all, as a batch job would.
Outcome RunReelmark(const std::string& arguments) {
    // Unsetting the three display variables leaves no window system to find, so a pass shows the
    // export needs none. 2>&1 puts error messages into the same pipe as the progress lines. The
    // arguments go into the shell unescaped, so callers wrap paths with Quoted.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                REELMARK_BIN_DIR "/reelmark " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.strOutput.append(buffer, n);
    // pclose waits for the child and returns its wait status; a child killed by a signal fails
    // WIFEXITED and is reported as -1.
    const int status = ::pclose(pipe);
    outcome.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The double quotes keep a path with a space, such as "no folder/out.avi" below, as one shell
// word.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A request the batch command refuses: its exit status and a part of what it says.
struct Case {
    std::string strArguments;
    int nStatus;
    // An empty strSaid is found at position 0 of any output, so such a case checks only the status
    // and the absent file.
    std::string strSaid;
};

void ExpectEachRefused(const std::string& command, const std::string& target,
                       const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome outcome = RunReelmark(command + " " + c.strArguments);
        EXPECT_EQ(outcome.nStatus, c.nStatus) << c.strArguments << "\n" << outcome.strOutput;
        EXPECT_NE(outcome.strOutput.find(c.strSaid), std::string::npos) << outcome.strOutput;
        // All cases share one target, so a run that left a file behind would also fail every later
        // case in the table.
        EXPECT_FALSE(std::filesystem::exists(target)) << c.strArguments;
    }
}

class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        testclips::ClipRecipe recipe;
        recipe.bAudio = true;
        std::string error;
        // A failed ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(testclips::MakeClip(m_dir.File("clip.avi"), recipe, &error)) << error;
        // The project holds one Outline sequence with a single keyframe at frame 0.
        exporttest::WriteProject(m_dir.File("p.hpv"), m_dir.File("clip.avi"),
                                 {{"box", "Outline", {{0, 100, 100, 500, 500}}}});
    }
    TempDir m_dir;
};

TEST_F(BatchExportTest, ExportsWithoutADisplayAndReportsProgress) {
    const std::string target = m_dir.File("out.avi");
    const Outcome batch =
        RunReelmark("--export-avi " + Quoted(m_dir.File("p.hpv")) + " " + Quoted(target) +
                    " --size 64x48 --video-encoder jpegenc --audio-encoder none");
    ASSERT_EQ(batch.nStatus, 0) << batch.strOutput;
    // Not a terminal: plain lines, the last one at the end of the video.
    EXPECT_NE(batch.strOutput.find("frame 30/30 (100%)\n"), std::string::npos) << batch.strOutput;
    EXPECT_EQ(batch.strOutput.find('\r'), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(target), 0u);
}

TEST_F(BatchExportTest, BadRequestsFailWithTheReasonAndWriteNothing) {
    const std::string project = Quoted(m_dir.File("p.hpv"));
    const std::string target = m_dir.File("out.avi");
    // Status 2 marks requests turned down while the arguments are read. Status 1 marks those that
    // get as far as loading the project, checking the frame size or creating the file. The missing
    // project only has its status checked, and "no folder" is a directory that was never made.
    ExpectEachRefused("--export-avi", target, {
             Case{project, 2, "give a project and an output file"},
             Case{project + " " + Quoted(target) + " --size 64", 2, "--size takes WIDTHxHEIGHT"},
             Case{project + " " + Quoted(target) + " --size", 2, "--size needs a value"},
             Case{project + " " + Quoted(target) + " --speed 2", 2, "unknown option --speed"},
             Case{project + " " + Quoted(target) + " --video-encoder nosuchenc", 2,
                  "nosuchenc is not a video encoder"},
             Case{project + " " + Quoted(target) + " --video-encoder lamemp3enc", 2,
                  "lamemp3enc is not a video encoder"},
             Case{Quoted(m_dir.File("missing.hpv")) + " " + Quoted(target), 1, ""},
             Case{project + " " + Quoted(target) + " --size 0x48", 1,
                  "The frame size must be between 1 and 8192"},
             Case{project + " " + Quoted(m_dir.File("no folder/out.avi")), 1,
                  "Error:  Unable to create desired target filename."},
         });
}

TEST_F(BatchExportTest, ListsTheEncodersAndTheOptions) {
    const Outcome encoders = RunReelmark("--list-encoders");
    ASSERT_EQ(encoders.nStatus, 0);
    // jpegenc must appear on a line of its own, and the muxer avimux must not be listed as an
    // encoder.
    EXPECT_NE(encoders.strOutput.find("jpegenc\n"), std::string::npos) << encoders.strOutput;
    EXPECT_EQ(encoders.strOutput.find("avimux"), std::string::npos);
    const Outcome help = RunReelmark("--help");
    EXPECT_NE(help.strOutput.find("--export-avi PROJECT.hpv OUT.avi"), std::string::npos);
    EXPECT_NE(help.strOutput.find("--list-encoders"), std::string::npos);
}

TEST_F(BatchExportTest, RealMediaExportWritesTheFileAndTheImageMapHpvtoolPrints) {
    // Two sequences: shapes at 3, 8, 13, 18 and 23, and at 0, 5 and 10.
    const std::string project = m_dir.File("rm.hpv");
    // Sequence "a" has keyframes 3 and 24, so with --step 5 it gets shapes at 3, 8, 13, 18 and 23.
    // Sequence "b" has keyframes 0 and 12 and gets 0, 5 and 10. That makes the 8 shapes the
    // summary line reports.
    exporttest::WriteProject(project, m_dir.File("clip.avi"),
                             {{"a", "Outline", {{3, 100, 100, 500, 500}, {24, 300, 300, 700, 700}}},
                              {"b", "", {{0, -10, 0, 200, 200}, {12, 0, 0, 200, 200}}}});
    const std::string target = m_dir.File("out.rm");
    const Outcome batch = RunReelmark("--export-rm " + Quoted(project) + " " + Quoted(target) +
                                      " --size 64x48 --step 5 --image-quality 2 --audio-quality 0");
    ASSERT_EQ(batch.nStatus, 0) << batch.strOutput;
    EXPECT_NE(batch.strOutput.find("frame 30/30 (100%)\n"), std::string::npos) << batch.strOutput;
    // Probe with frame counting decodes the file, so nb_read_frames is the number of pictures
    // actually stored: one for each of the clip's 30 frames.
    const auto streams = exporttest::Probe(target, true);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "rv20");
    EXPECT_EQ(streams[0].at("width"), "64");
    EXPECT_EQ(streams[0].at("nb_read_frames"), "30");
    EXPECT_EQ(streams[1].at("codec_name"), "ra_144");

    const std::string map = exporttest::ReadAll(target + ".imap");
    const std::string expected = m_dir.File("expected.imap");
    // hpvtool gets the same size, rate, last frame (29 of a 30-frame clip) and step, so its map
    // must match the exporter's byte for byte.
    ASSERT_EQ(std::system((REELMARK_BIN_DIR "/hpvtool imagemap " + Quoted(project) +
                           " --width 64 --height 48 --fps 30 --last-frame 29 --step 5 > " +
                           Quoted(expected)).c_str()),
              0);
    EXPECT_EQ(map, exporttest::ReadAll(expected));
    // This is the first shape of "b". Its corners -10,0,200,200 scale by 64/1000 and 48/1000 to
    // 0,0,12,9 (12.8 and 9.6 truncated). It lasts 5 frames at 30 fps, 166.7 ms, written as 166.
    EXPECT_NE(map.find("shape\t0\t0\t12\t9\t0\t166\turl\t"), std::string::npos) << map;
    EXPECT_NE(batch.strOutput.find("30 frames, 8 image map shapes"), std::string::npos)
        << batch.strOutput;
}

TEST_F(BatchExportTest, RealMediaExportRefusesBadRequestsWithTheReason) {
    const std::string project = Quoted(m_dir.File("p.hpv"));
    const std::string target = m_dir.File("out.rm");
    // The RealMedia command has its own limits: at most 1024x768, a step from 1 to 25, image
    // quality 0 to 3, and no --video-encoder option. A target in a missing folder surfaces as the
    // encoder failure message.
    ExpectEachRefused("--export-rm", target, {
             Case{project, 2, "give a project and an output file"},
             Case{project + " " + Quoted(target) + " --size 1280x720", 2, "from 1x1 to 1024x768"},
             Case{project + " " + Quoted(target) + " --step 26", 2, "from 1 to 25"},
             Case{project + " " + Quoted(target) + " --video-encoder x264enc", 2,
                  "unknown option --video-encoder"},
             Case{project + " " + Quoted(target) + " --image-quality 4", 2, "takes 0, 1, 2 or 3"},
             Case{Quoted(m_dir.File("missing.hpv")) + " " + Quoted(target), 1, ""},
             Case{project + " " + Quoted(m_dir.File("no folder/out.rm")), 1,
                  "G2 encoder failure.\nEncoding failed. Please check settings and filepath\n"},
         });
    const Outcome help = RunReelmark("--help");
    EXPECT_NE(help.strOutput.find("--export-rm PROJECT.hpv OUT.rm [--size WxH] [--step K]"),
              std::string::npos) << help.strOutput;
}

}  // namespace

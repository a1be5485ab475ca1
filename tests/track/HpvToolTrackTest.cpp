// "hpvtool track" on a clip and a project the test writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"
#include "support/TrackingClip.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// nStatus stays -1 when the tool did not exit normally, for example when a signal ended it.
struct Outcome {
    int nStatus = -1;
    std::string strOut;
    std::string strErr;
};

// Both output streams go to fixed files in the temporary directory, so each run overwrites the
// last one's output before it is read back; WIFEXITED and WEXITSTATUS decode the wait status that
// std::system returns.
Outcome RunTool(const TempDir& temp, const std::string& arguments) {
    const std::string command = std::string(REELMARK_BIN_DIR) + "/hpvtool " + arguments + " >" +
                                temp.File("stdout") + " 2>" + temp.File("stderr");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(temp.File("stdout")),
            ReadText(temp.File("stderr"))};
}

// A project whose sequence "box" holds one keyframe on the object at frame 10, and a
// keyframe further on that a run up to frame 30 must leave alone.
std::string Project(const TrackingClip& clip) {
    // Rounded inward, so that the rectangle holds nothing but the object.
    const TrackRequest start = clip.Request("", 10);
    // The cast truncates, so the left and top edges move in by one and the right and bottom edges
    // are cut down; a start of 10.5 to 40.7 becomes 11 to 40.
    auto inward = [](float value, int by) { return std::to_string(static_cast<int>(value) + by); };
    // The text follows the layout SampleTest checks, with CRLF endings: a header, a separator, a
    // blank line, the video name, the sequence's fields, then the 2 ahead of the two keyframe
    // lines "frame,,x1,y1,x2,y2".
    return "Reelmark HPV file\r\n-----------------------------\r\n\r\nclip.avi\r\n"
           "sequence=box\r\ndescription=\r\nhypermedia_type=\r\nhypermedia_action=\r\n"
           "visual_effect=\r\n2\r\n10,," +
           inward(start.fX1, 1) + "," + inward(start.fY1, 1) + "," + inward(start.fX2, 0) + "," +
           inward(start.fY2, 0) + "\r\n50,,1,2,3,4\r\n";
}

TEST(HpvToolTrackTest, TracksFromTheSequencesHotspotAndStoresEveryFrame) {
    TempDir temp;
    TrackingClip clip;
    ASSERT_TRUE(clip.Write(temp.File("clip.avi")));
    // The temporary stream is flushed and closed at the end of the statement, so the project is on
    // disk before the tool runs.
    std::ofstream(temp.File("in.hpv"), std::ios::binary) << Project(clip);

    Outcome outcome = RunTool(temp, "track " + temp.File("clip.avi") + " " + temp.File("in.hpv") +
                                        " " + temp.File("out.hpv") +
                                        " --sequence box --from 10 --to 30");
    ASSERT_EQ(outcome.nStatus, 0) << outcome.strErr;
    // The progress message goes to standard output, with the inclusive span written in it.
    EXPECT_EQ(outcome.strOut, "message: Tracked frames 10 to 30.\n");

    outcome = RunTool(temp, "dump " + temp.File("out.hpv"));
    ASSERT_EQ(outcome.nStatus, 0) << outcome.strErr;
    // Frames 10 to 30 and the keyframe at 50, which lies beyond the tracked span.
    EXPECT_NE(outcome.strOut.find("  keyframes: 22\n"), std::string::npos) << outcome.strOut;
    EXPECT_NE(outcome.strOut.find("  30: "), std::string::npos);
    // The keyframe at 50 must keep its coordinates 1 2 3 4 untouched.
    EXPECT_NE(outcome.strOut.find("  50: 1 2 3 4\n"), std::string::npos);
}

TEST(HpvToolTrackTest, FailuresExitWithOneAndWriteNothing) {
    TempDir temp;
    TrackingClip clip;
    ASSERT_TRUE(clip.Write(temp.File("clip.avi")));
    std::ofstream(temp.File("in.hpv"), std::ios::binary) << Project(clip);
    std::ofstream(temp.File("notes.txt")) << "not a video\n";
    const std::string files = " " + temp.File("in.hpv") + " " + temp.File("out.hpv");
    const std::string clipPath = temp.File("clip.avi");
    struct Case {
        const char* what;
        std::string arguments;
        std::string err;
    };
    // Each case expects exit status 1, its message on standard error and no output file; since
    // none of them should create out.hpv, a file left by one case would also fail the checks of
    // every case after it.
    const Case cases[] = {
        {"no hotspot at the start", clipPath + files + " --sequence box --from 5",
         "has no hotspot at frame 5"},
        {"no such sequence", clipPath + files + " --sequence x --from 10",
         "has no sequence named \"x\""},
        {"not a video", temp.File("notes.txt") + files + " --sequence box --from 10",
         "Sorry, I do not know how to play this file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunTool(temp, "track " + c.arguments);
        EXPECT_EQ(outcome.nStatus, 1);
        EXPECT_NE(outcome.strErr.find(c.err), std::string::npos) << outcome.strErr;
        EXPECT_FALSE(std::ifstream(temp.File("out.hpv")).good());
    }
    // This call gives placeholder paths and leaves out --from, and it must exit with 2, which sets
    // it apart from the failures above that exit with 1.
    EXPECT_EQ(RunTool(temp, "track a b c --sequence box").nStatus, 2);
}

}  // namespace

// The sample clip and project that "./build.sh run" opens, made by the samples script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MediaGraph.h"
#include "support/TempDir.h"

namespace {

// The script gets the binary directory through REELMARK_BIN and the temporary directory as its
// output folder; its standard output is discarded, so only the exit status of 0 shows that the
// samples were made.
TEST(SampleTest, ClipPlaysAndEachSequenceHasItsOwnLinkAndEffect) {
    TempDir dir;
    const std::string command = std::string("REELMARK_BIN=") + REELMARK_BIN_DIR + " " +
                                REELMARK_SOURCE_DIR + "/samples/make-samples.sh " +
                                dir.Path().string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto graph = CreateMediaGraph();
    // The second argument is false, so the clip is built without sound; only the video's size,
    // frame time and length are checked.
    ASSERT_EQ(graph->RenderFile(dir.File("sample.avi"), false), MediaGraph::BuildResult::Built);
    int width = 0, height = 0;
    ASSERT_TRUE(graph->GetVideoSize(&width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    // A frame time of 1/30 s is 30 frames a second, so a length of about 5 s (give or take 0.05 s)
    // holds about 150 frames.
    EXPECT_DOUBLE_EQ(graph->GetAvgTimePerFrame(), 1.0 / 30);
    EXPECT_NEAR(graph->GetDuration(), 5.0, 0.05);

    std::ifstream project(dir.File("sample.hpv"), std::ios::binary);
    std::vector<std::string> lines;
    // Every line must end in CRLF: getline drops the '\n' and the assertion insists on a '\r'
    // before it, which pop_back then removes, so even a blank line must still hold its '\r'.
    for (std::string line; std::getline(project, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << line;
        line.pop_back();
        lines.push_back(line);
    }
    // More than four lines are needed so that lines[0] and lines[3] can be read safely.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Reelmark HPV file");
    EXPECT_EQ(lines[3], dir.File("sample.avi"));
    std::set<std::string> names, links, effects;
    for (const std::string& line : lines) {
        // rfind(key, 0) == 0 tests for a prefix, and the rest of the line goes into a set, so
        // "sequence=coin" adds "coin" to names and repeated values count once.
        const auto field = [&line](const char* key, std::set<std::string>& into) {
            if (line.rfind(key, 0) == 0) into.insert(line.substr(std::string(key).size()));
        };
        field("sequence=", names);
        field("hypermedia_action=", links);
        field("visual_effect=", effects);
    }
    EXPECT_EQ(names, (std::set<std::string>{"balloon", "wheel", "coin", "ball"}));
    // Sets drop duplicates, so a size of 4 means four different links and four different effects,
    // one for each sequence.
    EXPECT_EQ(links.size(), 4u);
    EXPECT_EQ(effects.size(), 4u);
}

}  // namespace

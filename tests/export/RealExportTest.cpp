/*
 * Checks the RealMedia export path: splitting audio blocks into timed pieces, packing a picture
 * bottom-up at a new size, and EncodeRealG2 end to end. The fixture points REELMARK_FILTERS and
 * REELMARK_RMBUILD at build-time paths. It writes a one-sequence Brighten project over a generated
 * clip, loads it into an ExportProject kept as a member, and hands its document, effect runner and
 * scripted prompt to the encoder. Results are checked through the encoder's report, the prompts
 * shown, ffprobe and the .imap file written beside the output.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/BottomUpPicture.h"
#include "export/CStreamPump.h"
#include "export/ExportProject.h"
#include "export/ExportSource.h"
#include "export/ExportTestSupport.h"
#include "export/RealExport.h"
#include "imagemap/ImageMapBuilder.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestClips.h"

namespace {

using exporttest::Probe;
using exporttest::ReadAll;

TEST(SplitAudioBlockTest, ABlockLargerThanThePinTakesGoesInPiecesTimedAcrossTheFrame) {
    // The arguments read as block size, largest piece, block duration in ms and start time. A 40
    // ms block of 10 bytes gives 4 ms per byte, so the pieces at offsets 4 and 8 start at 1016 and
    // 1032.
    EXPECT_EQ(SplitAudioBlock(10, 4, 40, 1000),
              (std::vector<AudioPiece>{{0, 4, 1000}, {4, 4, 1016}, {8, 2, 1032}}));
    // A block no bigger than the largest piece stays whole, and an empty block gives no pieces.
    EXPECT_EQ(SplitAudioBlock(10, 10, 40, 7), (std::vector<AudioPiece>{{0, 10, 7}}));
    EXPECT_EQ(SplitAudioBlock(6, 8, 40, 7), (std::vector<AudioPiece>{{0, 6, 7}}));
    EXPECT_TRUE(SplitAudioBlock(0, 4, 40, 7).empty());
    // Unsigned arithmetic: a large block still gets its times right.
    EXPECT_EQ(SplitAudioBlock(4000000, 2000000, 1000, 0).back().timeMs, 500u);
}

// A 24-bit picture whose pixel (x, y) holds B = x, G = y, R = 7.
std::unique_ptr<Surface> NumberedPicture(int width, int height) {
    // Each channel holds 8 bits, so x and y stay readable only up to 255.
    auto picture = std::make_unique<Surface>(width, height, PixelFormatTable[1]);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->SetPixel(x, y, 0x070000u | uint32_t(y) << 8 | uint32_t(x));
    return picture;
}

// The (x, y) each output pixel came from, reading the rows bottom-up.
std::vector<std::pair<int, int>> Origins(const std::vector<uint8_t>& packed, int width,
                                         int height) {
    std::vector<std::pair<int, int>> origins;
    for (int y = 0; y < height; ++y) {
        // Row y of the picture is counted from the end of the buffer, and each row is width*3
        // bytes with no padding.
        const uint8_t* row = packed.data() + std::size_t(height - 1 - y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(row[3 * x + 2], 7);
            origins.push_back({row[3 * x], row[3 * x + 1]});
        }
    }
    return origins;
}

TEST(PackBottomUpTest, ScalesTurnsAndPacksThePictureInOnePass) {
    using Origin = std::vector<std::pair<int, int>>;
    std::vector<uint8_t> packed;
    // Same size, rows padded in the surface (3 pixels: 9 bytes in a pitch of 12).
    PackBottomUp(*NumberedPicture(3, 2), 3, 2, &packed);
    // 3 by 2 pixels of 3 bytes is 18, so the output drops the surface's row padding.
    ASSERT_EQ(packed.size(), 18u);
    EXPECT_EQ(Origins(packed, 3, 2), (Origin{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    // Halved: the pixel under each centre.
    PackBottomUp(*NumberedPicture(6, 4), 3, 2, &packed);
    // Each output pixel takes the source pixel under its centre: x maps to (x + 0.5) * 6 / 3, so
    // 0, 1 and 2 pick 1, 3 and 5.
    EXPECT_EQ(Origins(packed, 3, 2), (Origin{{1, 1}, {3, 1}, {5, 1}, {1, 3}, {3, 3}, {5, 3}}));
    // Doubled across, the same height.
    PackBottomUp(*NumberedPicture(2, 1), 4, 1, &packed);
    // Doubling maps 0 to 3 onto 0.25, 0.75, 1.25 and 1.75, so each source pixel appears twice.
    EXPECT_EQ(Origins(packed, 4, 1), (Origin{{0, 0}, {0, 0}, {1, 0}, {1, 0}}));
}

class RealExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("REELMARK_FILTERS", OUR_FILTERS, 1);
        ::setenv("REELMARK_RMBUILD", OUR_RMBUILD, 1);
    }

    std::string Clip(const testclips::ClipRecipe& recipe) {
        const std::string path = m_dir.File("clip.avi");
        std::string error;
        EXPECT_TRUE(testclips::MakeClip(path, recipe, &error)) << error;
        return path;
    }

    RealExportResult Export(const std::string& video, RealEncoderState state,
                            const std::string& engine = {}) {
        const std::string project = m_dir.File("project.hpv");
        exporttest::WriteProject(project, video,
                                 {{"patch", "Brighten", {{0, -20, 500, 500, 1000}, {22, 0, 500, 500, 1000}}}});
        std::ostringstream messages;
        m_pProject = std::make_unique<ExportProject>(messages);
        EXPECT_TRUE(m_pProject->Load(project)) << messages.str();
        // A state without a target writes out.rm in the temp folder, which the tests probe
        // afterwards.
        if (state.strTarget.empty()) state.strTarget = m_dir.File("out.rm");
        // The context takes the document and effect runner from the loaded project; m_pProject
        // keeps that project alive until the next Export replaces it.
        RealExportContext context{m_pProject->Doc(), m_pProject->EffectRunner(), m_prompt,
                                  nullptr, nullptr, engine};
        return EncodeRealG2(state, video, context);
    }

    TempDir m_dir;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ExportProject> m_pProject;
};

TEST_F(RealExportTest, WritesRealVideoAndRealAudioThatFfprobeReadsWithTheImageMapBeside) {
    testclips::ClipRecipe recipe;
    recipe.bAudio = true;
    recipe.bBusy = true;
    recipe.nFpsN = 30000;
    recipe.nFpsD = 1001;
    RealEncoderState state;
    state.nWidth = 130;  // not a size RealVideo takes: padded, the hotspots stay
    state.nHeight = 96;
    state.nKeyframeStep = 5;
    const RealExportResult result = Export(Clip(recipe), state);
    ASSERT_TRUE(result.bWritten) << result.strDetail;
    EXPECT_TRUE(m_prompt.shown.empty());
    EXPECT_EQ(result.nFrames, 30);

    const auto streams = Probe(m_dir.File("out.rm"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "rv20");
    // The stored width is 132, while the image map below still reads 130.
    EXPECT_EQ(streams[0].at("width"), "132");
    EXPECT_EQ(streams[0].at("height"), "96");
    EXPECT_EQ(streams[1].at("codec_name"), "ra_144");  // RealAudio 1.0
    EXPECT_EQ(streams[1].at("sample_rate"), "8000");
    std::string error;
    int frames = 0;
    ExportSource decoded(PixelFormatTable[1], AudioFormat{});
    ASSERT_TRUE(decoded.Open(m_dir.File("out.rm"), &error)) << error;
    CStreamPump pump(nullptr);
    pump.AddStream(StreamPurpose::Video, [&](ExportSample&, int) { ++frames; });
    // Decoding the output again with a null writer counts the pictures that really went in.
    pump.Run(decoded, 0, -1);
    EXPECT_EQ(frames, 30);

    // Keyframes at 0 and 22, k = 5: shapes at 0, 5, 10, 15 and 20, timed at 29.97 fps.
    const std::string map = ReadAll(m_dir.File("out.rm.imap"));
    // The header's 967 is 29 frame durations of 1001/30000 s, 967.6 ms truncated.
    EXPECT_EQ(map.substr(0, map.find('\n', map.find('\n') + 1) + 1),
              "Reelmark image map 1\nmap\t0\t967\t130\t96\n");
    // The first shape, at frame 0, scales -20,500,500,1000 to 130x96 as 0,48,65,96 and lasts 5
    // frames, 166.8 ms written as 166.
    EXPECT_NE(map.find("shape\t0\t48\t65\t96\t0\t166\turl\thttps://www.example.com/\t\n"),
              std::string::npos) << map;
    // 20 and 22 frames of 33.37 ms are 667.3 and 734.1 ms.
    EXPECT_NE(map.find("\t667\t734\turl"), std::string::npos) << map;  // frames 20 to 22
    EXPECT_EQ(result.nShapes, 5);
}

TEST_F(RealExportTest, EngineFailuresAreToldAsG2EncoderFailureAndWriteNothing) {
    testclips::ClipRecipe recipe;
    recipe.nFrames = 5;
    const std::string clip = Clip(recipe);
    RealEncoderState state;
    state.nWidth = 128;
    state.nHeight = 96;
    struct Case {
        std::string strEngine;
        std::string strTarget;
    };
    // A missing library, a library that is not an engine, and the default engine with a target in
    // a missing folder must each be reported the same way.
    for (const Case& c : {Case{m_dir.File("no-such-engine.so"), m_dir.File("a.rm")},
                          Case{OUR_FILTERS, m_dir.File("b.rm")},  // a library, not an engine
                          Case{{}, m_dir.File("missing/c.rm")}}) {
        // The prompt keeps what it showed across iterations, so it is cleared to expect exactly
        // one message per case.
        m_prompt.shown.clear();
        state.strTarget = c.strTarget;
        const RealExportResult result = Export(clip, state, c.strEngine);
        EXPECT_FALSE(result.bWritten);
        EXPECT_FALSE(result.strDetail.empty());
        EXPECT_EQ(m_prompt.shown, std::vector<std::string>{realmsg::kEngineFailure}) << c.strTarget;
        EXPECT_FALSE(std::filesystem::exists(c.strTarget));
    }
}

TEST_F(RealExportTest, AKeyFrameOf1280By720FitsTheContainer) {
    testclips::ClipRecipe recipe;
    recipe.nWidth = 1280;
    recipe.nHeight = 720;
    recipe.nFrames = 3;
    recipe.bBusy = true;
    RealEncoderState state;
    // Scales 1280x720 down to the largest size the RealMedia command accepts.
    state.nWidth = 1024;
    state.nHeight = 768;
    state.bAudience = {true, false, false, false, false, true};
    state.nVideoQuality = 2;
    const RealExportResult result = Export(Clip(recipe), state);
    ASSERT_TRUE(result.bWritten) << result.strDetail;
    EXPECT_EQ(Probe(m_dir.File("out.rm")).at(0).at("width"), "1024");
}

}  // namespace

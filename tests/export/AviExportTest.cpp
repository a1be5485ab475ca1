/*
 * Runs the AVI export end to end on generated clips and checks the files it writes from outside.
 * Each test builds a clip, writes a project with one "Brighten" sequence, and calls EncodeAvi with
 * a scripted prompt and a monitor that can request a cancel. Output is then read back two ways:
 * ffprobe reports stream facts, and DecodePictures decodes frames through ExportSource and
 * CStreamPump for pixel comparison. The tests cover hotspot-only changes, scaling, an uncreatable
 * target, a full disk, an unreadable source, cancellation and a clip whose first picture starts
 * late.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "export/AviExport.h"
#include "export/CStreamPump.h"
#include "export/ExportProject.h"
#include "export/ExportSource.h"
#include "export/ExportTestSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestClips.h"

namespace {

// What ffprobe says of each stream of a file: "codec_name", "width", "nb_frames"...
std::vector<std::map<std::string, std::string>> Probe(const std::string& path) {
    // With compact output and p=0, each stream is one line of key=value pairs joined by '|', in
    // stream order.
    const std::string command = "ffprobe -v error -show_entries "
                                "stream=codec_name,width,height,nb_frames,sample_rate,channels "
                                "-of compact=p=0 \"" + path + "\"";
    std::vector<std::map<std::string, std::string>> streams;
    // If ffprobe cannot be started the result is empty, so the callers' size assertions fail
    // instead of reading missing fields.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return streams;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::map<std::string, std::string> fields;
        // The newline is cut off first, so the last value of the line doesn't carry it.
        std::istringstream in(std::string(line).substr(0, std::string(line).find('\n')));
        std::string field;
        while (std::getline(in, field, '|')) {
            const auto equals = field.find('=');
            // Pieces with no '=' are ignored rather than stored under an empty key.
            if (equals != std::string::npos) fields[field.substr(0, equals)] = field.substr(equals + 1);
        }
        streams.push_back(fields);
    }
    ::pclose(pipe);
    return streams;
}

// Decodes every picture of a file in 24-bit RGB.
std::vector<std::unique_ptr<Surface>> DecodePictures(const std::string& path) {
    std::vector<std::unique_ptr<Surface>> pictures;
    ExportSource source(PixelFormatTable[1], AudioFormat{});
    std::string error;
    EXPECT_TRUE(source.Open(path, &error)) << error;
    CStreamPump pump(nullptr);
    // The callback copies each video frame's bits, padding included (pitch times height), into a
    // surface the vector owns, so the list does not depend on the sample's surface.
    pump.AddStream(StreamPurpose::Video, [&](ExportSample& sample, int) {
        const Surface& frame = *sample.pFrame;
        auto copy = std::make_unique<Surface>(frame.Width(), frame.Height(), frame.Format());
        std::copy(frame.Bits(), frame.Bits() + frame.Pitch() * frame.Height(), copy->Bits());
        pictures.push_back(std::move(copy));
    });
    pump.Run(source, 0, -1);
    return pictures;
}

class AviExportTest : public ::testing::Test {
protected:
    // Points the effect loader at the library built with the tests, so the project's effect name
    // can be resolved; it is not unset afterwards.
    void SetUp() override { ::setenv("REELMARK_FILTERS", OUR_FILTERS, 1); }

    // A failure to make the clip is recorded, but the path is still returned and the test carries
    // on.
    std::string Clip(const testclips::ClipRecipe& recipe, const std::string& name) {
        const std::string path = m_dir.File(name);
        std::string error;
        EXPECT_TRUE(testclips::MakeClip(path, recipe, &error)) << error;
        return path;
    }

    // Exports the video with one sequence that brightens the lower left quarter (or,
    // without bEffect, only after the end of the video).
    AviExportResult Export(const std::string& video, ExportSettings settings, bool bEffect = true,
                           std::atomic<int>* cancel = nullptr, int cancelAt = -1) {
        const std::string project = m_dir.File("project.hpv");
        // Without bEffect the sequence starts at frame 999, past the end of these 30- or 60-frame
        // clips, so no picture is changed and frame numbers stay readable.
        const int first = bEffect ? 0 : 999;
        exporttest::WriteProject(project, video,
                                 {{"patch", "Brighten", {{first, 0, 500, 500, 1000}, {1000, 0, 500, 500, 1000}}}});
        std::ostringstream messages;
        ExportProject loaded(messages);
        EXPECT_TRUE(loaded.Load(project)) << messages.str();
        // ShowFrame stores 2 in the same atomic that the context passes to the export, which is
        // how a test asks for a stop after a chosen frame.
        struct Monitor : IExportMonitor {
            void SetFrameCount(int) override {}
            void ShowFrame(const Surface&, int frame) override {
                if (frame == cancelAt && cancel) *cancel = 2;
            }
            std::atomic<int>* cancel;
            int cancelAt;
        } monitor;
        monitor.cancel = cancel;
        monitor.cancelAt = cancelAt;
        settings.strSourcePath = video;
        if (settings.strTargetPath.empty()) settings.strTargetPath = m_dir.File("out.avi");
        // Every export here uses pixel format 1, whatever the caller set.
        settings.nPixelFormat = 1;
        AviExportContext context{loaded.Doc(), loaded.EffectRunner(), m_prompt, &monitor, cancel};
        return EncodeAvi(settings, context);
    }

    TempDir m_dir;
    ScriptedPrompt m_prompt;
};

TEST_F(AviExportTest, RawExportChangesPixelsOnlyInsideTheHotspots) {
    testclips::ClipRecipe recipe;
    recipe.bAudio = true;
    recipe.bBusy = true;
    const std::string clip = Clip(recipe, "busy.avi");
    ExportSettings settings;
    settings.nWidth = 128;
    settings.nHeight = 96;
    const AviExportResult result = Export(clip, settings);
    ASSERT_TRUE(result.bWritten) << result.strDetail;
    EXPECT_TRUE(m_prompt.shown.empty());

    // Exactly two streams are expected, video first and then sound.
    const auto streams = Probe(m_dir.File("out.avi"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "rawvideo");
    EXPECT_EQ(streams[0].at("width"), "128");
    EXPECT_EQ(streams[0].at("height"), "96");
    EXPECT_EQ(streams[0].at("nb_frames"), "30");
    EXPECT_EQ(streams[1].at("codec_name"), "pcm_s16le");
    EXPECT_EQ(streams[1].at("sample_rate"), "22050");
    EXPECT_EQ(streams[1].at("channels"), "2");

    const auto source = DecodePictures(clip);
    const auto output = DecodePictures(m_dir.File("out.avi"));
    ASSERT_EQ(source.size(), 30u);
    ASSERT_EQ(output.size(), 30u);
    for (int frame : {0, 17, 29}) {
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) {
                // The hotspot is the lower left quarter of the 128x96 picture: x below 64, and y
                // from 48 down, since rows count from the top.
                const bool bInside = x < 64 && y >= 48;
                const bool bChanged = source[frame]->PixelAt(x, y) != output[frame]->PixelAt(x, y);
                (bInside ? changedInside : changedOutside) += bChanged;
            }
        EXPECT_EQ(changedOutside, 0) << "frame " << frame;
        // More than half of the 64*48 = 3072 hotspot pixels, so over 1536, must differ from the
        // source.
        EXPECT_GT(changedInside, 64 * 48 / 2) << "frame " << frame;
    }
}

TEST_F(AviExportTest, FramesAreScaledToTheChosenSizeThatTheEncoderCanTake) {
    testclips::ClipRecipe recipe;
    recipe.nWidth = 320;
    recipe.nHeight = 240;
    const std::string clip = Clip(recipe, "large.avi");
    struct Case {
        int nWidth, nHeight;
        std::string strEncoder, strWidth, strHeight;
    };
    // 160x120 with the default encoder keeps its size, while 161x121 with jpegenc must come out as
    // 160x120.
    for (const Case& c : {Case{160, 120, "", "160", "120"}, Case{161, 121, "jpegenc", "160", "120"}}) {
        ExportSettings settings;
        settings.nWidth = c.nWidth;
        settings.nHeight = c.nHeight;
        settings.strVideoCompressor = c.strEncoder;
        const AviExportResult result = Export(clip, settings, false);
        ASSERT_TRUE(result.bWritten) << result.strDetail;
        const auto streams = Probe(m_dir.File("out.avi"));
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].at("width"), c.strWidth);
        EXPECT_EQ(streams[0].at("height"), c.strHeight);
        EXPECT_EQ(streams[0].at("nb_frames"), "30");
        // The pictures still carry their numbers after scaling.
        const auto pictures = DecodePictures(m_dir.File("out.avi"));
        ASSERT_EQ(pictures.size(), 30u);
        // The number drawn in frame 12 must still read as 12, so scaling neither reordered nor
        // blurred it away.
        EXPECT_EQ(testclips::FrameIndexOf(*pictures[12]), 12);
    }
}

TEST_F(AviExportTest, TargetThatCannotBeCreatedIsToldAndNothingIsWritten) {
    const std::string clip = Clip({}, "clip.avi");
    // The two targets are a file in a folder that doesn't exist and the temporary folder itself,
    // given with a trailing slash.
    for (const std::string& target : {m_dir.File("no such folder/out.avi"), m_dir.Path().string() + "/"}) {
        m_prompt.shown.clear();
        ExportSettings settings;
        settings.nWidth = 128;
        settings.nHeight = 96;
        settings.strTargetPath = target;
        EXPECT_FALSE(Export(clip, settings).bWritten);
        EXPECT_EQ(m_prompt.shown, std::vector<std::string>{avimsg::kCannotCreateTarget}) << target;
    }
    // Nothing but the clip and the project was left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2);
}

// Needs the right to mount a small file system; skipped where there is none.
TEST_F(AviExportTest, FullDiskEndsTheExportWithTheReasonAndNoFile) {
    // A 256 KiB tmpfs is far too small for 60 raw 128x96 frames: even at one byte per pixel that
    // is 60 * 12288 = 737280 bytes.
    const std::string small = m_dir.File("small");
    std::filesystem::create_directory(small);
    if (std::system(("mount -t tmpfs -o size=256k tmpfs \"" + small + "\" 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    ExportSettings settings;
    settings.nWidth = 128;
    settings.nHeight = 96;
    settings.strTargetPath = small + "/out.avi";
    testclips::ClipRecipe recipe;
    recipe.nFrames = 60;
    const AviExportResult result = Export(Clip(recipe, "clip.avi"), settings);
    // Emptiness is checked before unmounting, because after umount the folder would look empty no
    // matter what the export left behind.
    const bool bEmpty = std::filesystem::is_empty(small);
    std::system(("umount \"" + small + "\"").c_str());
    EXPECT_FALSE(result.bWritten);
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    // rfind with position 0 tests for a prefix: the message must begin with kStopped.
    EXPECT_EQ(m_prompt.shown[0].rfind(avimsg::kStopped, 0), 0u) << m_prompt.shown[0];
    EXPECT_TRUE(bEmpty);
}

// The source is missing, so the export fails before writing, and an existing out.avi holding
// "keep" must come through unchanged.
TEST_F(AviExportTest, FailedExportKeepsTheFileThatWasThere) {
    const std::string target = m_dir.File("out.avi");
    std::ofstream(target) << "keep";
    ExportSettings settings;
    settings.nWidth = 128;
    settings.nHeight = 96;
    // Only one prompt may appear: the one saying the source can't be opened.
    EXPECT_FALSE(Export(m_dir.File("missing.avi"), settings).bWritten);
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{avimsg::kCannotOpenSource});
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

// The cancel is requested when frame 10 is shown; frames 0 to 10 must be in the file, plus at most
// one more that was already under way, giving 11 or 12 pictures.
TEST_F(AviExportTest, EscapeAfterSomeFramesClosesAPlayableFile) {
    testclips::ClipRecipe recipe;
    recipe.bAudio = true;
    const std::string clip = Clip(recipe, "clip.avi");
    std::atomic<int> cancel{0};
    ExportSettings settings;
    settings.nWidth = 128;
    settings.nHeight = 96;
    settings.strVideoCompressor = "jpegenc";
    const AviExportResult result = Export(clip, settings, false, &cancel, 10);
    ASSERT_TRUE(result.bWritten) << result.strDetail;
    EXPECT_TRUE(m_prompt.shown.empty());
    const auto pictures = DecodePictures(m_dir.File("out.avi"));
    EXPECT_GE(pictures.size(), 11u);
    EXPECT_LE(pictures.size(), 12u);
    ASSERT_FALSE(pictures.empty());
    // The last picture's number equals its position, so no frame was dropped or repeated before
    // the stop.
    EXPECT_EQ(testclips::FrameIndexOf(*pictures.back()), int(pictures.size()) - 1);
}

TEST_F(AviExportTest, LateFirstPictureWithoutSoundGivesBothStreamsFromZero) {
    const std::string clip = m_dir.File("late.mkv");
    std::string error;
    ASSERT_TRUE(exporttest::MakeOffsetClip(clip, 30, 1000000000, -1, &error)) << error;
    ExportSettings settings;
    settings.nWidth = 160;
    settings.nHeight = 120;
    const AviExportResult result = Export(clip, settings);
    ASSERT_TRUE(result.bWritten) << result.strDetail;
    const auto streams = Probe(m_dir.File("out.avi"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_frames"), "30");
    // One second of silence: as long as the pictures (Matroska times are whole ms).
    EXPECT_EQ(streams[1].at("codec_name"), "pcm_s16le");
    // One second of sound at 22050 Hz; the tolerance of 22 samples is about one millisecond, the
    // step of Matroska times.
    EXPECT_NEAR(std::stoi(streams[1].at("nb_frames")), 22050, 22);
}

}  // namespace

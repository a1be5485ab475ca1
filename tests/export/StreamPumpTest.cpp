/*
 * Drives CStreamPump over clips opened with ExportSource, with a RecordingWriter as the output. It
 * checks the numbers, order and times of what the pump passes on, how cancel requests end a run,
 * how late or missing sound is filled with silence, and which files ExportSource refuses. Each
 * stream is registered with AddStream before Run. The callbacks see each sample, and the writer
 * sees what is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "export/CStreamPump.h"
#include "export/ExportSource.h"
#include "export/ExportTestSupport.h"
#include "support/TempDir.h"
#include "support/TestClips.h"

using exporttest::RecordingWriter;

namespace {

constexpr int64_t kSecond = 1000000000;
// 1/30 s in nanoseconds, 33333333, the frame length of the generated clips.
constexpr int64_t kFrame = kSecond / 30;

class StreamPumpTest : public ::testing::Test {
protected:
    std::string Clip(bool bAudio, int frames = 30) {
        testclips::ClipRecipe recipe;
        recipe.bAudio = bAudio;
        recipe.nFrames = frames;
        // The name depends only on bAudio, so a second call with the same flag writes over the
        // earlier clip.
        std::string path = m_dir.File(bAudio ? "sound.avi" : "silent.avi");
        std::string error;
        EXPECT_TRUE(testclips::MakeClip(path, recipe, &error)) << error;
        return path;
    }
    void Open(ExportSource& source, const std::string& path) {
        std::string error;
        ASSERT_TRUE(source.Open(path, &error)) << error;
    }

    TempDir m_dir;
};

TEST_F(StreamPumpTest, HandsOnEveryFrameInTimeOrderWithItsNumber) {
    ExportSource source(PixelFormatTable[1], AudioFormat{});
    Open(source, Clip(true));
    EXPECT_EQ(source.Width(), 128);
    EXPECT_EQ(source.FrameCount(), 30);
    RecordingWriter writer;
    CStreamPump pump(&writer);
    std::vector<int> numbers, carried;
    std::vector<int64_t> starts;
    pump.AddStream(StreamPurpose::Video, [&](ExportSample& sample, int frame) {
        numbers.push_back(frame);
        // FrameIndexOf reads the index that the test clip carries in the picture, so this ties
        // each number to the picture actually delivered.
        carried.push_back(testclips::FrameIndexOf(*sample.pFrame));
        starts.push_back(sample.llStart);
    });
    pump.AddStream(StreamPurpose::Audio, [&](ExportSample& sample, int) {
        // 16-bit stereo samples are 4 bytes, so each block must hold whole samples.
        EXPECT_EQ(sample.pAudio->size() % 4, 0u);
        starts.push_back(sample.llStart);
    });
    ASSERT_EQ(pump.Run(source, 0, -1), CStreamPump::Result::Completed) << pump.Error();

    std::vector<int> expected(30);
    for (int i = 0; i < 30; ++i) expected[i] = i;
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(carried, expected);
    // Both callbacks push into one vector, so sorted starts show that video and audio come
    // interleaved in time order.
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    ASSERT_EQ(writer.videoTimes.size(), 30u);
    EXPECT_EQ(writer.videoTimes.front().first, 0);
    // Frame 29 should start at 29 × 33.3 ms, within 1 ms.
    EXPECT_NEAR(double(writer.videoTimes[29].first), 29.0 * kFrame, 1e6);
    // One second of 22050 Hz stereo 16-bit sound.
    EXPECT_NEAR(double(writer.AudioBytes()), 88200.0, 400.0);
    EXPECT_EQ(writer.ended.size(), 2u);
}

// Each cancel request counts as one stream less to wait for.
TEST_F(StreamPumpTest, CancelRequestsEndTheRunAsTheyCountForStreams) {
    struct Case {
        bool bAudio;
        int nRequests;
        int nMinFrames, nMaxFrames;
    };
    // The requests are set at frame 5. A silent clip has one stream, so one request stops it after
    // frames 0 to 5. With sound, two requests are needed, which allows one more frame. One request
    // with sound leaves a stream still waited for, so that run goes on to 25 to 30 frames.
    for (const Case& c : {Case{false, 1, 6, 6}, Case{true, 2, 6, 7}, Case{true, 1, 25, 30}}) {
        SCOPED_TRACE(testing::Message() << "audio " << c.bAudio << ", requests " << c.nRequests);
        ExportSource source(PixelFormatTable[1], AudioFormat{});
        Open(source, Clip(c.bAudio));
        RecordingWriter writer;
        CStreamPump pump(&writer);
        std::atomic<int> requests{0};
        pump.AddStream(StreamPurpose::Video, [&](ExportSample&, int frame) {
            if (frame == 5) requests = c.nRequests;
        });
        pump.AddStream(StreamPurpose::Audio, nullptr);
        // A cancelled run still reports Completed.
        EXPECT_EQ(pump.Run(source, 0, -1, &requests), CStreamPump::Result::Completed);
        EXPECT_GE(pump.FramesWritten(), c.nMinFrames);
        EXPECT_LE(pump.FramesWritten(), c.nMaxFrames);
        // Every stream of the writer is ended, so that the file can be closed.
        EXPECT_EQ(writer.ended.size(), 2u);
    }
}

TEST_F(StreamPumpTest, OutputStartsAtZeroAndLateSoundIsPrecededBySilence) {
    const std::string path = m_dir.File("late.mkv");
    std::string error;
    // The pictures begin at 1 s and the sound at 1.5 s.
    ASSERT_TRUE(exporttest::MakeOffsetClip(path, 30, kSecond, kSecond + kSecond / 2, &error))
        << error;
    ExportSource source(PixelFormatTable[1], AudioFormat{});
    Open(source, path);
    RecordingWriter writer;
    CStreamPump pump(&writer);
    std::vector<int> numbers;
    pump.AddStream(StreamPurpose::Video, [&](ExportSample&, int frame) { numbers.push_back(frame); });
    pump.AddStream(StreamPurpose::Audio, nullptr);
    ASSERT_EQ(pump.Run(source, 0, -1), CStreamPump::Result::Completed) << pump.Error();

    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_EQ(numbers.back(), 29);
    ASSERT_FALSE(writer.videoTimes.empty());
    // Output times are shifted so the first picture sits at 0.
    EXPECT_EQ(writer.videoTimes.front().first, 0);
    ASSERT_FALSE(writer.audio.empty());
    EXPECT_EQ(writer.audio.front().llStart, 0);
    EXPECT_TRUE(writer.audio.front().bSilent);
    // The silence fills the 0.5 s gap between the first picture and the first sound, within 0.1
    // ms, and the next block is real sound.
    EXPECT_NEAR(double(writer.audio.front().llEnd), kSecond / 2.0, 1e5);
    EXPECT_FALSE(writer.audio[1].bSilent);
}

TEST_F(StreamPumpTest, SourceWithoutSoundGivesSilenceAlongThePictures) {
    ExportSource source(PixelFormatTable[1], AudioFormat{});
    Open(source, Clip(false));
    EXPECT_FALSE(source.HasStream(StreamPurpose::Audio));
    RecordingWriter writer;
    CStreamPump pump(&writer);
    pump.AddStream(StreamPurpose::Video, nullptr);
    pump.AddStream(StreamPurpose::Audio, nullptr);
    ASSERT_EQ(pump.Run(source, 0, -1), CStreamPump::Result::Completed) << pump.Error();
    EXPECT_EQ(pump.FramesWritten(), 30);
    ASSERT_FALSE(writer.audio.empty());
    EXPECT_TRUE(std::all_of(writer.audio.begin(), writer.audio.end(),
                            [](const RecordingWriter::Block& block) { return block.bSilent; }));
    // 30 frames at 30 fps is 1 s, so exactly 22050 × 2 × 2 = 88200 bytes of silence are written.
    EXPECT_EQ(writer.AudioBytes(), 88200u);
}

TEST_F(StreamPumpTest, FileThatHoldsNoVideoIsRefusedWithAReason) {
    const std::string text = m_dir.File("notes.avi");
    std::ofstream(text) << "not a video";
    std::string sound = m_dir.File("tone.wav");
    std::string error;
    ASSERT_TRUE(testclips::MakeAudioOnlyFile(sound, &error)) << error;
    // A text file, a sound-only file and a missing path must each be refused with some reason.
    for (const std::string& path : {text, sound, m_dir.File("missing.avi")}) {
        ExportSource source(PixelFormatTable[1], AudioFormat{});
        error.clear();
        EXPECT_FALSE(source.Open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

}  // namespace

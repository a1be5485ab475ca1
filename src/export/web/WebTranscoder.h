#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Surface;

// Transcodes a project's video for browsers: WebM (VP9 and Vorbis) or MP4 (H.264 and
// AAC). Pictures keep the program's frame numbering: a picture the program shows as
// frame n is written at exactly n frame durations from the start, so the page can
// take frame numbers from presentation times.
class WebTranscoder {
public:
    enum class Format { WebM, Mp4 };

    struct VideoInfo {
        int nWidth = 0;
        int nHeight = 0;
        int nFpsN = 0;
        int nFpsD = 1;
        bool bAudio = false;
        uint64_t nDuration = 0;  // nanoseconds, 0 when unknown
    };

    // Work on each picture before it is encoded, in 32-bit RGB, with its frame number.
    using FrameWork = std::function<void(Surface& picture, int frame)>;

    static const char* FileName(Format format);
    static const char* MimeType(Format format);

    // Reads the video's streams; false with a message for the user in *error.
    bool Probe(const std::string& videoPath, std::string* error);
    const VideoInfo& Info() const { return m_info; }

    void SetFrameWork(FrameWork work) { m_frameWork = std::move(work); }

    // Writes the transcoded video to target. progress gets the fraction done from time to
    // time and returns false to stop; false with a message in *error (empty when
    // stopped). The target is not removed on failure.
    bool Transcode(const std::string& target, Format format,
                   const std::function<bool(double)>& progress, std::string* error);
    // Frames written by the last Transcode: the last frame's number plus one.
    int32_t FrameCount() const { return m_nFrameCount; }

private:
    std::string m_strVideoPath;
    VideoInfo m_info;
    FrameWork m_frameWork;
    int32_t m_nFrameCount = 0;
};

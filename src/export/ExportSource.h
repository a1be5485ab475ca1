#pragma once

#include <gst/gst.h>

#include <array>
#include <cstdint>
#include <string>

#include "export/ExportSettings.h"
#include "platform/GstRef.h"
#include "platform/PixelFormat.h"

// Reads a video file once more for an export: decodes its first video stream into the
// export pixel format and its first audio stream into the export PCM format, and hands
// the samples on in time order, as fast as they are taken. No clock: decoding runs at
// the speed of whoever pulls.
class ExportSource {
public:
    struct Sample {
        StreamPurpose purpose = StreamPurpose::Video;
        int64_t llStart = 0;  // running time, nanoseconds
        int64_t llEnd = 0;
        GstMiniPtr<GstSample> sample;
    };
    enum class Next { Sample, StreamEnded, Failed };

    ExportSource(const PixelFormat& videoFormat, const AudioFormat& audioFormat);
    ~ExportSource();
    ExportSource(const ExportSource&) = delete;
    ExportSource& operator=(const ExportSource&) = delete;

    // Builds the reading pipeline for the file and prerolls it; false with the reason.
    bool Open(const std::string& path, std::string* error);
    bool HasStream(StreamPurpose purpose) const { return m_streams[Index(purpose)].pSink; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Nanoseconds per frame, 0 when unknown.
    int64_t TimePerFrame() const { return m_llTimePerFrame; }
    // Frames per second as a fraction; 0/1 when unknown.
    int FpsN() const { return m_nFpsN; }
    int FpsD() const { return m_nFpsD; }
    // Number of frames as the duration gives it, 0 when unknown.
    int FrameCount() const;
    const PixelFormat& VideoFormat() const { return m_videoFormat; }
    const AudioFormat& GetAudioFormat() const { return m_audioFormat; }

    // Starts decoding, from start (nanoseconds) when it is not 0.
    bool Start(int64_t start);
    // The next sample, the earliest of the streams still running; or the end of one
    // stream (in *ended); or a failure (why in *error). A stream that has sent nothing
    // for a while does not hold the others back.
    Next Pull(Sample* sample, StreamPurpose* ended, std::string* error);
    void Stop();

private:
    static int Index(StreamPurpose purpose) { return purpose == StreamPurpose::Video ? 0 : 1; }

    struct Stream {
        GstElement* pSink = nullptr;  // owned by the pipeline
        bool bEnded = false;
        Sample pending;
        bool bPending = false;
    };

    static void OnPadAdded(GstElement* decoder, GstPad* pad, ExportSource* self);
    static void OnElementAdded(GstBin* bin, GstBin* sub, GstElement* element, ExportSource* self);
    bool AddBranch(GstPad* pad, StreamPurpose purpose);
    bool TakeBusError(std::string* error);
    bool Fetch(Stream& stream, StreamPurpose purpose, GstClockTime timeout);
    void ReadVideoFacts(const std::string& path);

    PixelFormat m_videoFormat;
    AudioFormat m_audioFormat;
    GstPtr<GstElement> m_pPipeline;
    GstPtr<GstBus> m_pBus;
    std::array<Stream, 2> m_streams;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int64_t m_llTimePerFrame = 0;
    int m_nFpsN = 0;
    int m_nFpsD = 1;
    int64_t m_llDuration = 0;
};

// The GStreamer format name of a pixel format of PixelFormatTable.
const char* GstFormatOf(const PixelFormat& format);

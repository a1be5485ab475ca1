#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

#include "platform/GstRef.h"

// Decodes a video file picture by picture, as fast as the machine allows, from a given
// frame on, for the tracker. Frames carry the program's own numbers (the same as the
// video view's), so a keyframe lands on the picture it was computed from.
//
// Used from one thread: the tracker's.
class VideoFrameReader {
public:
    enum class Result { Frame, End, Error, Cancelled };

    VideoFrameReader();
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    // Opens the file and places the reader on frame first; false with the reason.
    bool Open(const std::string& path, int first, const std::atomic<bool>& cancel,
              std::string* problem);
    // The next picture (BGR, a copy the caller owns) and its frame number.
    Result Next(cv::Mat* picture, int* frame, const std::atomic<bool>& cancel,
                std::string* problem);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    double FramesPerSecond() const {
        return m_nFpsD > 0 ? static_cast<double>(m_nFpsN) / m_nFpsD : 0.0;
    }

private:
    // Pulls one sample (preroll or playing), watching the bus and the cancel flag.
    Result Pull(bool bPreroll, GstMiniPtr<GstSample>* sample, const std::atomic<bool>& cancel,
                std::string* problem);
    bool ReadFormat(GstSample* sample, const std::string& path);
    guint64 StreamTime(GstSample* sample) const;

    GstPtr<GstElement> m_pPipeline;
    GstElement* m_pSink = nullptr;  // owned by the pipeline
    GstPtr<GstBus> m_pBus;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFpsN = 0;
    int m_nFpsD = 0;
    guint64 m_firstTime = 0;
    int m_nFirst = 0;
    int m_nLast = -1;  // the last frame handed out
};

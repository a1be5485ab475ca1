#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "track/TrackingRun.h"

// A clip with a known truth for the tracker: a textured object on a textured
// background that moves across the picture while it grows, and passes behind a bar
// that covers part of it. Written as an MJPEG AVI (OpenCV's own writer).
struct TrackingClip {
    int nWidth = 320;
    int nHeight = 240;
    int nFrames = 60;
    double dFps = 25.0;
    int nVanishAt = -1;  // from this frame on the object is gone; -1: never

    // The object's box at each frame, in pixels.
    std::vector<cv::Rect> truth;

    // Writes the clip; false when it could not be written.
    bool Write(const std::string& path);

    // A request to track the object from frame first of the clip written at path,
    // with its true box there.
    TrackRequest Request(const std::string& path, int first) const;
    // A tracked rectangle in the clip's pixels.
    cv::Rect InPixels(const TrackEvent& event) const;
};

// Every event of the run until it is over, in order.
std::vector<TrackEvent> AllEvents(TrackingRun& run);

// Intersection over union of two boxes.
double IntersectionOverUnion(const cv::Rect& a, const cv::Rect& b);

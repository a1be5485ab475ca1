#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>

#include "track/TrackerKind.h"


// Follows one object from picture to picture and says when it has lost it.
//
// Besides the tracker's own verdict, the box found must still look like the object:
// its picture, brought to a small fixed size, is compared cell by cell with the
// object's picture at the start (normalised correlation of the better half of the
// cells). A box that drifted onto the background, or an object that left or was
// covered whole, scores low; one partly behind something does not.
class ObjectTracker {
public:
    // Below this the object counts as lost. A half-covered object still scores well
    // above it; background scores near zero.
    static constexpr double kLostBelow = 0.35;

    explicit ObjectTracker(TrackerKind kind);

    // Starts on the object inside box (pixels) of picture.
    void Start(const cv::Mat& picture, const cv::Rect& box);
    // The object's box in the next picture; false when it is lost (box unchanged).
    bool Follow(const cv::Mat& picture, cv::Rect* box);
    double LastConfidence() const { return m_dConfidence; }

private:
    cv::Mat Signature(const cv::Mat& picture, const cv::Rect& box) const;

    TrackerKind m_kind;
    cv::Ptr<cv::Tracker> m_pTracker;
    cv::Mat m_reference;
    double m_dConfidence = 1.0;
};

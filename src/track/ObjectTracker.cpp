#include "track/ObjectTracker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

namespace {

// Small enough to ignore noise and slight changes of shape, large enough to tell a
// textured object from the background.
const cv::Size kSignatureSize(24, 24);
constexpr int kCellSize = 6;

cv::Ptr<cv::Tracker> MakeTracker(TrackerKind kind) {
    switch (kind) {
        case TrackerKind::Csrt: {
            // Its colour segmentation converts the whole picture to HSV on every
            // frame, half the tracking time at 720p, and textured objects are
            // followed as closely without it.
            cv::TrackerCSRT::Params params;
            params.use_segmentation = false;
            return cv::TrackerCSRT::create(params);
        }
        case TrackerKind::Kcf:
            return cv::TrackerKCF::create();
        case TrackerKind::Mil:
            break;
    }
    return cv::TrackerMIL::create();
}

// How much two signatures look alike, from -1 to 1: the mean correlation of the
// better half of their cells. A bar over part of the object spoils a few cells only;
// the background, or another object, spoils them all.
double Likeness(const cv::Mat& a, const cv::Mat& b) {
    std::vector<double> scores;
    for (int y = 0; y < kSignatureSize.height; y += kCellSize) {
        for (int x = 0; x < kSignatureSize.width; x += kCellSize) {
            const cv::Rect cell(x, y, kCellSize, kCellSize);
            cv::Mat score;
            cv::matchTemplate(a(cell), b(cell), score, cv::TM_CCOEFF_NORMED);
            const double value = score.at<float>(0, 0);
            // A flat cell has no pattern to compare: it neither helps nor spoils.
            scores.push_back(std::isfinite(value) ? value : 0.0);
        }
    }
    std::sort(scores.begin(), scores.end(), std::greater<>());
    const std::size_t half = scores.size() / 2;
    return std::accumulate(scores.begin(), scores.begin() + static_cast<long>(half), 0.0) / half;
}

}  // namespace

const char* TrackerName(TrackerKind kind) {
    switch (kind) {
        case TrackerKind::Csrt:
            return "CSRT";
        case TrackerKind::Kcf:
            return "KCF";
        case TrackerKind::Mil:
            break;
    }
    return "MIL";
}

ObjectTracker::ObjectTracker(TrackerKind kind) : m_kind(kind) {}

cv::Mat ObjectTracker::Signature(const cv::Mat& picture, const cv::Rect& box) const {
    const cv::Rect inside = box & cv::Rect(0, 0, picture.cols, picture.rows);
    if (inside.area() == 0) return {};
    cv::Mat gray;
    cv::cvtColor(picture(inside), gray, cv::COLOR_BGR2GRAY);
    cv::Mat small;
    cv::resize(gray, small, kSignatureSize, 0, 0, cv::INTER_AREA);
    small.convertTo(small, CV_32F);
    return small;
}

void ObjectTracker::Start(const cv::Mat& picture, const cv::Rect& box) {
    m_pTracker = MakeTracker(m_kind);
    m_pTracker->init(picture, box);
    m_reference = Signature(picture, box);
    m_dConfidence = 1.0;
}

bool ObjectTracker::Follow(const cv::Mat& picture, cv::Rect* box) {
    cv::Rect found = *box;
    if (!m_pTracker || !m_pTracker->update(picture, found)) {
        m_dConfidence = 0.0;
        return false;
    }
    const cv::Mat signature = Signature(picture, found);
    if (signature.empty() || m_reference.empty()) {
        m_dConfidence = 0.0;
        return false;
    }
    m_dConfidence = Likeness(signature, m_reference);
    if (m_dConfidence < kLostBelow) return false;
    *box = found;
    return true;
}

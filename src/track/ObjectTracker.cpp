#include "track/ObjectTracker.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

namespace {

// Small enough to ignore noise and slight changes of shape, large enough to tell a
// textured object from the background.
const cv::Size kSignatureSize(24, 24);

cv::Ptr<cv::Tracker> MakeTracker(TrackerKind kind) {
    switch (kind) {
        case TrackerKind::Csrt:
            return cv::TrackerCSRT::create();
        case TrackerKind::Kcf:
            return cv::TrackerKCF::create();
        case TrackerKind::Mil:
            break;
    }
    return cv::TrackerMIL::create();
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
    cv::Mat score;
    cv::matchTemplate(signature, m_reference, score, cv::TM_CCOEFF_NORMED);
    m_dConfidence = score.at<float>(0, 0);
    if (m_dConfidence < kLostBelow) return false;
    *box = found;
    return true;
}

/*
 * Runs one tracking request on a thread of its own, started by the constructor and joined by the
 * destructor. Track opens a VideoFrameReader at the first frame, starts an ObjectTracker on the
 * request's rectangle in that picture, then follows it picture by picture, and posts a TrackEvent
 * for each step and one for the end. Post queues events under m_mutex, wakes WaitEvents and calls
 * notify. TakeEvents and WaitEvents drain the queue on the owner's thread. Run marks the run ended
 * after Track returns, so a waiting owner is released even after a cancel.
 */
#include "track/TrackingRun.h"

#include <chrono>
#include <cmath>

#include "model/Interpolation.h"
#include "track/VideoFrameReader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Thousandths of the picture into pixels, truncated as the display does.
cv::Rect ToPixels(const TrackRequest& request, int width, int height) {
    // Sorting the corners lets a rectangle drawn from any corner give a positive box: fX1 750, fX2
    // 250 at width 640 gives x 160, r 480, width 320.
    const float left = std::min(request.fX1, request.fX2);
    const float top = std::min(request.fY1, request.fY2);
    const float right = std::max(request.fX1, request.fX2);
    const float bottom = std::max(request.fY1, request.fY2);
    const int x = static_cast<int>(left * static_cast<float>(width) / 1000.0f);
    const int y = static_cast<int>(top * static_cast<float>(height) / 1000.0f);
    const int r = static_cast<int>(right * static_cast<float>(width) / 1000.0f);
    const int b = static_cast<int>(bottom * static_cast<float>(height) / 1000.0f);
    // Clipping to the picture makes a rectangle wholly outside it empty, and Track then reports it
    // lost.
    return cv::Rect(x, y, r - x, b - y) & cv::Rect(0, 0, width, height);
}

// The inverse of ToPixels, up to its truncation: a box at x 160, width 320, in a picture 640 wide
// gives fX1 250 and fX2 750.
void ToThousandths(const cv::Rect& box, int width, int height, TrackEvent* event) {
    event->fX1 = static_cast<float>(box.x) * 1000.0f / static_cast<float>(width);
    event->fY1 = static_cast<float>(box.y) * 1000.0f / static_cast<float>(height);
    event->fX2 = static_cast<float>(box.x + box.width) * 1000.0f / static_cast<float>(width);
    event->fY2 = static_cast<float>(box.y + box.height) * 1000.0f / static_cast<float>(height);
}

}  // namespace

HotspotRect TrackEvent::Keyframe() const {
    return {TruncateToInt32(fX1), TruncateToInt32(fY1), TruncateToInt32(fX2), TruncateToInt32(fY2)};
}

TrackingRun::TrackingRun(TrackRequest request, std::function<void()> notify)
    : m_request(std::move(request)), m_notify(std::move(notify)), m_thread([this] { Run(); }) {}

TrackingRun::~TrackingRun() {
    // Open and Next check the flag at each of their short waits, so join returns soon after the
    // picture being tracked is done.
    m_bCancel = true;
    m_thread.join();
}

std::vector<TrackEvent> TrackingRun::TakeEvents() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TrackEvent> events(m_events.begin(), m_events.end());
    m_events.clear();
    return events;
}

std::vector<TrackEvent> TrackingRun::WaitEvents() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups. m_bEnded lets the call return empty once the
    // run is over, so a loop that calls it until it is empty ends.
    m_posted.wait(lock, [this] { return !m_events.empty() || m_bEnded; });
    std::vector<TrackEvent> events(m_events.begin(), m_events.end());
    m_events.clear();
    return events;
}

void TrackingRun::Post(const TrackEvent& event) {
    bool bWasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Notify only when the queue goes from empty to filled: three posts before the owner takes
        // any make one call.
        bWasEmpty = m_events.empty();
        m_events.push_back(event);
    }
    // Both wakeups happen outside the lock, so notify may call TakeEvents on this thread without
    // deadlocking on the non-recursive mutex.
    m_posted.notify_all();
    if (bWasEmpty && m_notify) m_notify();
}

void TrackingRun::Run() {
    Track();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEnded = true;
    m_posted.notify_all();
}

void TrackingRun::Track() {
    VideoFrameReader reader;
    std::string problem;
    TrackEvent event;
    // A cancel during opening posts nothing, as Cancel promises.
    if (!reader.Open(m_request.strVideo, m_request.nFirstFrame, m_bCancel, &problem)) {
        if (m_bCancel) return;
        event.kind = TrackEvent::Kind::Failed;
        event.strProblem = problem;
        Post(event);
        return;
    }

    ObjectTracker tracker(m_request.kind);
    cv::Mat picture;
    cv::Rect box;
    int tracked = 0;
    const Clock::time_point start = Clock::now();
    for (;;) {
        // One event is reused. Next writes nFrame into it only for a picture, so Lost and Finished
        // carry the number of the last picture read.
        switch (reader.Next(&picture, &event.nFrame, m_bCancel, &problem)) {
            case VideoFrameReader::Result::Cancelled:
                return;
            case VideoFrameReader::Result::Error:
                event.kind = TrackEvent::Kind::Failed;
                event.strProblem = problem;
                Post(event);
                return;
            case VideoFrameReader::Result::End:
                event.kind = TrackEvent::Kind::Finished;
                Post(event);
                return;
            case VideoFrameReader::Result::Frame:
                break;
        }
        bool bFollowed = false;
        if (tracked == 0) {
            // The request's thousandths are turned into pixels of this video's own size, once, on
            // the first picture.
            box = ToPixels(m_request, reader.Width(), reader.Height());
            // Too small a box holds nothing to follow.
            bFollowed = box.width >= 2 && box.height >= 2;
            if (bFollowed) tracker.Start(picture, box);
        } else {
            bFollowed = tracker.Follow(picture, &box);
        }
        if (!bFollowed) {
            event.kind = TrackEvent::Kind::Lost;
            Post(event);
            return;
        }
        ++tracked;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Start is taken after opening, so the rate excludes opening and seeking: 30 pictures in
        // 1.5 s give 20.
        event.dFramesPerSecond = seconds > 0.0 ? tracked / seconds : 0.0;
        ToThousandths(box, reader.Width(), reader.Height(), &event);
        Post(event);
        // The last frame is inclusive: its Frame event is followed by a Finished event with the
        // same number.
        if (m_request.nLastFrame >= 0 && event.nFrame >= m_request.nLastFrame) {
            event.kind = TrackEvent::Kind::Finished;
            Post(event);
            return;
        }
    }
}

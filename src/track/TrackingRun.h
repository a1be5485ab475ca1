#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/CSequence.h"
#include "track/ObjectTracker.h"

// What to track: a video, the frame to start on, the object's rectangle there (in
// thousandths of the picture, as the view edits it) and where to stop.
struct TrackRequest {
    std::string strVideo;
    int nFirstFrame = 0;
    int nLastFrame = -1;  // the last frame to track; -1: to the end of the video
    float fX1 = 0, fY1 = 0, fX2 = 0, fY2 = 0;
    TrackerKind kind = TrackerKind::Csrt;
};

// One step of a run, handed from the tracker's thread to its owner.
struct TrackEvent {
    enum class Kind {
        Frame,     // the object's rectangle at nFrame
        Lost,      // the object was lost at nFrame; the run is over
        Finished,  // the last frame asked for, or the end of the video, was reached
        Failed,    // the video could not be read: strProblem says why
    };
    Kind kind = Kind::Frame;
    int nFrame = 0;
    float fX1 = 0, fY1 = 0, fX2 = 0, fY2 = 0;  // thousandths of the picture
    double dFramesPerSecond = 0.0;             // tracking speed so far
    std::string strProblem;

    // The rectangle as a keyframe stores it: thousandths truncated toward zero, as a
    // recorded rectangle is.
    HotspotRect Keyframe() const;
};

// Runs the tracker on its own thread, from the request's first frame until the last
// one, the end of the video, a lost object or Cancel, and hands every step back
// through one queue. The owner is told through notify (called on the tracker's
// thread, once per batch: only when the queue was empty) and takes the events on its
// own thread.
class TrackingRun {
public:
    TrackingRun(TrackRequest request, std::function<void()> notify);
    // Cancels and waits for the thread.
    ~TrackingRun();
    TrackingRun(const TrackingRun&) = delete;
    TrackingRun& operator=(const TrackingRun&) = delete;

    const TrackRequest& Request() const { return m_request; }
    // Asks the thread to stop after the picture it is on; no event follows.
    void Cancel() { m_bCancel = true; }
    // The events queued since the last call, in order.
    std::vector<TrackEvent> TakeEvents();
    // Waits for the next events (for owners without an event loop); empty once the
    // run has ended and everything was taken.
    std::vector<TrackEvent> WaitEvents();

private:
    void Run();
    // The run itself; returns when it is over, its last event posted.
    void Track();
    void Post(const TrackEvent& event);

    const TrackRequest m_request;
    const std::function<void()> m_notify;
    std::atomic<bool> m_bCancel{false};

    // The following fields are guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<TrackEvent> m_events;
    bool m_bEnded = false;

    std::thread m_thread;  // last: starts once everything above exists
};

// Tracking: an object tracker on its own thread moves the rectangle from frame to
// frame, and every position it finds is stored as a recording run stores the mouse's.

#include <QMetaObject>
#include <algorithm>
#include <cstdio>

#include "doc/CMovieDoc.h"
#include "track/TrackingRun.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

void CMovieView::ToggleTracking() {
    if (StopTracking()) return;
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    // The mouse and the tracker do not both store keyframes.
    if (m_bRecording) ToggleRecording();
    PauseIfRunning();

    TrackRequest request;
    request.strVideo = m_strVideoPath;
    request.nFirstFrame = GetCurrentFrame();
    // Up to mark-out when it lies ahead, else to the end of the video.
    const int markOut = TimeToFrame(m_dMarkOut);
    if (m_dMarkIn < m_dMarkOut && markOut > request.nFirstFrame) request.nLastFrame = markOut;
    request.fX1 = m_fHotspotX;
    request.fY1 = m_fHotspotY;
    request.fX2 = m_fHotspotX + m_fHotspotW;
    request.fY2 = m_fHotspotY + m_fHotspotH;
    request.kind = m_trackerKind;

    m_pTrackedSequence = m_doc.GetCurrentSequence();
    m_nLastTrackedFrame = -1;
    // The current sequence must not change under a run.
    if (m_pFrame) {
        m_pFrame->EnableSequenceCombo(false);
        m_pFrame->SetStatusText(Format("Tracking from frame %d...", request.nFirstFrame));
    }
    m_pTrackingRun = std::make_unique<TrackingRun>(request, [this] {
        QMetaObject::invokeMethod(this, [this] { OnTrackingEvents(); }, Qt::QueuedConnection);
    });
}

bool CMovieView::StopTracking() {
    if (!m_pTrackingRun) return false;
    m_pTrackingRun->Cancel();
    // What was tracked before the stop is kept.
    OnTrackingEvents();
    if (m_pTrackingRun) {
        EndTracking(m_nLastTrackedFrame >= 0
                        ? Format("Tracking stopped at frame %d.", m_nLastTrackedFrame)
                        : std::string("Tracking stopped."),
                    m_nLastTrackedFrame);
    }
    return true;
}

void CMovieView::OnTrackingEvents() {
    if (!m_pTrackingRun) return;
    // A run belongs to the video and the sequence it started on.
    if (m_pTrackingRun->Request().strVideo != m_strVideoPath || !m_bVideoLoaded ||
        m_doc.GetCurrentSequence() != m_pTrackedSequence) {
        EndTracking("Tracking stopped: the video or the sequence changed.", -1);
        return;
    }
    for (const TrackEvent& event : m_pTrackingRun->TakeEvents()) {
        switch (event.kind) {
            case TrackEvent::Kind::Frame: {
                const HotspotRect rect = event.Keyframe();
                m_doc.RecordKeyframe(event.nFrame, m_nLastTrackedFrame, rect.nX1, rect.nY1,
                                     rect.nX2, rect.nY2, CMovieDoc::kTrackingRun);
                m_nLastTrackedFrame = event.nFrame;
                m_fHotspotX = event.fX1;
                m_fHotspotY = event.fY1;
                m_fHotspotW = event.fX2 - event.fX1;
                m_fHotspotH = event.fY2 - event.fY1;
                if (m_pFrame) m_pFrame->SetFrameRate(static_cast<float>(event.dFramesPerSecond));
                break;
            }
            case TrackEvent::Kind::Finished:
                EndTracking(m_nLastTrackedFrame >= 0
                                ? Format("Tracked frames %d to %d.",
                                         m_pTrackingRun->Request().nFirstFrame, m_nLastTrackedFrame)
                                : std::string("Nothing to track here."),
                            m_nLastTrackedFrame);
                return;
            case TrackEvent::Kind::Lost:
                // The frame where it was lost stays on screen, with the last rectangle
                // found, for the user to put right before tracking on.
                EndTracking(Format("Lost the object at frame %d: correct the rectangle and "
                                   "press Track again.",
                                   event.nFrame),
                            event.nFrame);
                return;
            case TrackEvent::Kind::Failed:
                EndTracking("Tracking failed.", m_nLastTrackedFrame);
                ShowViewMessage(event.strProblem);
                return;
        }
    }
    if (m_nLastTrackedFrame < 0) return;
    const TrackRequest& request = m_pTrackingRun->Request();
    const int last = request.nLastFrame >= 0 ? request.nLastFrame : GetFrameCount() - 1;
    if (m_pFrame) {
        m_pFrame->SetStatusText(Format("Tracking: frame %d of %d to %d (Escape stops)",
                                       m_nLastTrackedFrame, request.nFirstFrame, last));
    }
    // The picture follows the tracker as far as the view keeps up: one seek in flight,
    // the next waits for the frame it brings. The run never waits for the view.
    if (m_bFrameDelivered && SeekTo(FrameToTime(m_nLastTrackedFrame))) m_bFrameDelivered = false;
}

void CMovieView::EndTracking(const std::string& status, int frameToShow) {
    m_pTrackingRun.reset();
    m_pTrackedSequence = nullptr;
    if (m_pFrame) {
        m_pFrame->EnableSequenceCombo(true);
        m_pFrame->SetStatusText(status);
    }
    if (frameToShow >= 0 && m_bVideoLoaded) SeekTo(FrameToTime(frameToShow));
}

// Keyframes on the timeline: going from one keyframe of the current sequence to the
// next, deleting the one at the current frame, and the view's side of undo.

#include <string>

#include "doc/CMovieDoc.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

void CMovieView::GoToKeyframe(int direction) {
    const CSequence* sequence = m_doc.GetCurrentSequence();
    if (!m_bVideoLoaded || !sequence) return;
    const int frame = GetCurrentFrame();
    // Keyframes up to the current frame come before the next one; those before it,
    // before the previous one.
    const int32_t index =
        direction > 0 ? sequence->CountUpTo(frame) : sequence->CountUpTo(frame - 1) - 1;
    if (index < 0 || index >= sequence->GetCount()) {
        if (m_pFrame) {
            m_pFrame->SetStatusText(std::string(direction > 0 ? "No keyframe after frame "
                                                              : "No keyframe before frame ") +
                                    std::to_string(frame) + ".");
        }
        return;
    }
    SeekTo(FrameToTime(sequence->KeyframeAt(index)->GetNumber()));
}

void CMovieView::DeleteKeyframeHere() {
    if (!m_bVideoLoaded) return;
    const int frame = GetCurrentFrame();
    if (!m_doc.DeleteKeyframe(frame) && m_pFrame) {
        m_pFrame->SetStatusText("No keyframe at frame " + std::to_string(frame) + ".");
    }
}

void CMovieView::EndKeyframeRuns() {
    if (m_bRecording) ToggleRecording();
    StopTracking();
}

void CMovieView::RedrawHotspot() {
    // A run under way shows its own frames; composing one more would store it again.
    if (!m_bRecording && !IsTracking()) Redraw();
}

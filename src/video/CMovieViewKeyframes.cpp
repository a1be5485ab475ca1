// Keyframes on the timeline: going from one keyframe of the current sequence to the
// next, deleting the one at the current frame, and the view's side of undo.

#include <cstdio>

#include "doc/CMovieDoc.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

std::string FrameText(const char* format, int frame) {
    char text[96];
    std::snprintf(text, sizeof text, format, frame);
    return text;
}

}  // namespace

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
            m_pFrame->SetStatusText(FrameText(
                direction > 0 ? "No keyframe after frame %d." : "No keyframe before frame %d.",
                frame));
        }
        return;
    }
    SeekTo(FrameToTime(sequence->KeyframeAt(index)->GetNumber()));
}

void CMovieView::DeleteKeyframeHere() {
    if (!m_bVideoLoaded) return;
    const int frame = GetCurrentFrame();
    if (!m_doc.DeleteKeyframe(frame) && m_pFrame) {
        m_pFrame->SetStatusText(FrameText("No keyframe at frame %d.", frame));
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

// The frame clock: position, frames, marks, play state, stepping, sliders and rate.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "doc/CMovieDoc.h"
#include "doc/TypedNumber.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

// Truncates rather than rounds: a fraction of 0.5 gives 16383 and 1.0 gives kSliderMax; fractions
// outside 0 to 1 are not clamped here.
int SliderValue(double fraction) { return static_cast<int>(fraction * CMovieView::kSliderMax); }

}  // namespace

// --- Time and frames -----------------------------------------------------------------

double CMovieView::GetTimePerFrame() const {
    // Without a graph this is 0, and every conversion below treats a time per frame that is not
    // positive as having no frame clock.
    return m_pGraph ? m_pGraph->GetAvgTimePerFrame() : 0.0;
}

// Rounds to the nearest frame: at 0.04 s per frame, 1.23 s gives 30.75 + 0.5 = 31.25, so frame 31.
int CMovieView::TimeToFrame(double seconds) const {
    if (!m_bVideoLoaded) return 0;
    const double timePerFrame = GetTimePerFrame();
    // The negated test also turns a NaN time per frame into frame 0.
    if (!(timePerFrame > 0.0)) return 0;
    const double frame = seconds / timePerFrame + 0.5;
    // Out-of-range times saturate instead of overflowing the frame number.
    if (!(frame > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(frame < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int>(frame);
}

// Exact multiple with no rounding: frame 31 at 0.04 s per frame gives 1.24 s.
double CMovieView::FrameToTime(int frame) const {
    if (!m_bVideoLoaded) return 0.0;
    return frame * GetTimePerFrame();
}

double CMovieView::GetDuration() const {
    return m_bVideoLoaded && m_pGraph ? m_pGraph->GetDuration() : 0.0;
}

// Reads the graph's position into the clock and moves the sliders; GetPosition only returns the
// value stored by the last fetch or seek.
double CMovieView::FetchPosition() {
    if (!m_bVideoLoaded || !m_pGraph) return 0.0;
    m_dPosition = m_pGraph->GetCurrentPosition();
    UpdateSliders();
    return m_dPosition;
}

// Truncates, so a partial last frame is not counted: 10.02 s at 0.04 s per frame gives 250.
int CMovieView::GetFrameCount() const {
    const double timePerFrame = GetTimePerFrame();
    if (!m_bVideoLoaded || !(timePerFrame > 0.0)) return 0;
    const double count = GetDuration() / timePerFrame;
    return count < std::numeric_limits<int32_t>::max() ? static_cast<int>(count)
                                                       : std::numeric_limits<int32_t>::max();
}

// Truncated: 0.0417 s per frame gives 23.98, so 23.
int CMovieView::GetFramesPerSecond() const {
    const double timePerFrame = GetTimePerFrame();
    return timePerFrame > 0.0 ? static_cast<int>(1.0 / timePerFrame) : 0;
}

// Fields are not zero-padded and fractions of a second are dropped: 3725.9 s gives "1:2:5".
std::string CMovieView::GetDurationText() const {
    if (!m_bVideoLoaded) return {};
    const auto seconds = static_cast<long long>(GetDuration());
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%lld:%lld", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
    return text;
}

// --- Seeking and graph state ---------------------------------------------------------

bool CMovieView::SeekTo(double seconds) {
    if (!m_bVideoLoaded || !m_pGraph) return false;
    // A time outside 0 to the duration, or NaN, is refused before the graph is touched.
    if (!(seconds >= 0.0 && seconds <= GetDuration())) return false;
    if (!m_pGraph->PutCurrentPosition(seconds)) {
        // Back to the last accepted position, once; if that is refused too, the graph
        // stays wherever it is and the clock keeps the last accepted position.
        m_pGraph->PutCurrentPosition(m_dPosition);
        return false;
    }
    // The clock moves only after the graph accepts the seek, and the sliders follow it.
    m_dPosition = seconds;
    UpdateSliders();
    return true;
}

void CMovieView::RunGraph() {
    // Asking to run while already Running does nothing.
    if (!m_pGraph || m_nPlayState == PlayState::Running) return;
    m_pGraph->Run();
    // The state is set to Running before the wait, and whatever the polls report it stays Running.
    m_nPlayState = PlayState::Running;
    // Give the change about half a second, in steps of 40 ms.
    constexpr int kStepMs = 40;
    constexpr int kLimitMs = 500;
    MediaGraph::State state;
    // The first poll counts as 40 ms, so the loop makes at most 13 polls in all, about 520 ms.
    int waitedMs = kStepMs;
    bool bDone = m_pGraph->GetState(kStepMs, &state);
    while (!bDone && waitedMs < kLimitMs) {
        waitedMs += kStepMs;
        bDone = m_pGraph->GetState(kStepMs, &state);
    }
}

// Unlike RunGraph and StopGraph, this pauses again even when already paused.
void CMovieView::PauseGraph() {
    if (!m_pGraph) return;
    m_pGraph->Pause();
    m_nPlayState = PlayState::Paused;
}

void CMovieView::StopGraph() {
    if (!m_pGraph || m_nPlayState == PlayState::Stopped) return;
    m_pGraph->Stop();
    m_nPlayState = PlayState::Stopped;
}

// --- Commands ------------------------------------------------------------------------

void CMovieView::Play() {
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    // Stopped: the graph runs and goes back to the start. Paused: it resumes. Running or None:
    // nothing happens.
    switch (m_nPlayState) {
        case PlayState::Stopped:
            RunGraph();
            // Set before the seek, so that a refused seek sends the graph back to 0 as well.
            m_dPosition = 0.0;
            SeekTo(0.0);
            break;
        case PlayState::Paused:
            RunGraph();
            break;
        default:
            break;
    }
}

void CMovieView::PauseIfRunning() {
    if (m_bVideoLoaded && m_nPlayState == PlayState::Running) PauseGraph();
}

// Stop, then Play from Stopped, which runs and rewinds, then pause: this leaves the video paused
// at its start.
void CMovieView::StopAndRewind() {
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    StopGraph();
    Play();
    PauseGraph();
}

void CMovieView::TogglePlayPause() {
    // Unlike Play, this gives no message without a video, and the None state does nothing.
    if (!m_bVideoLoaded) return;
    switch (m_nPlayState) {
        case PlayState::Stopped:
            Play();
            break;
        case PlayState::Paused:
            RunGraph();
            break;
        case PlayState::Running:
            PauseGraph();
            break;
        default:
            break;
    }
}

void CMovieView::ToggleLoop() {
    if (!m_bVideoLoaded) {
        // Without a video the loop button is only forced off.
        if (m_pFrame) m_pFrame->SetLoopButton(false);
        return;
    }
    m_bLoop = !m_bLoop;
    if (m_pFrame) m_pFrame->SetLoopButton(m_bLoop);
    Redraw();
}

// --- Stepping ------------------------------------------------------------------------

void CMovieView::StepBy(int64_t count, bool bWithinMarks) {
    if (!m_bVideoLoaded) return;
    if (m_nPlayState == PlayState::Running) PauseGraph();
    // A positive count goes back: at frame 100, a count of 5 gives 95 and a count of -5 gives 105.
    // The 64-bit target keeps the subtraction from overflowing int.
    const int64_t target = int64_t{GetCurrentFrame()} - count;
    // Both marks are compared as frames, so a target on either mark's own frame is kept.
    if (bWithinMarks && (target < TimeToFrame(m_dMarkIn) || target > TimeToFrame(m_dMarkOut))) {
        return;
    }
    // Frames outside the video are refused by the seek; so are those beyond any
    // frame number.
    if (target < 0 || target > std::numeric_limits<int32_t>::max()) return;
    SeekTo(FrameToTime(static_cast<int>(target)));
}

void CMovieView::GoToFrame(int frame) {
    // Negative frames are ignored; SeekTo refuses frames past the duration.
    if (m_bVideoLoaded && frame >= 0) SeekTo(FrameToTime(frame));
}

void CMovieView::StepBackward(bool bWithinMarks) {
    const int64_t count = ParseTypedNumber(m_pFrame ? m_pFrame->GetStepBoxText() : "");
    // Only a parsed count that is not negative steps; a count of 0 seeks back to the current
    // frame.
    if (count > -1) StepBy(count, bWithinMarks);
}

void CMovieView::StepForward(bool bWithinMarks) {
    const int64_t count = ParseTypedNumber(m_pFrame ? m_pFrame->GetStepBoxText() : "");
    if (count > -1) StepBy(-count, bWithinMarks);
}

// --- Sliders -------------------------------------------------------------------------

bool CMovieView::SliderToTime(int value, bool bWithinMarks, double* seconds) const {
    const double duration = GetDuration();
    // With no duration nothing is converted, so no slider seeks before a video has length.
    if (!(duration > 0.0)) return false;
    value = std::clamp(value, 0, kSliderMax);
    if (!bWithinMarks) {
        *seconds = value * duration * (1.0 / kSliderMax);
        return true;
    }
    // Marks slider: with marks at 10 s and 20 s, a value of 16383 gives about 15 s. The time is
    // then snapped to a frame and clamped between the marks, since snapping can round past either
    // one.
    double t = m_dMarkIn + (m_dMarkOut - m_dMarkIn) * value / kSliderMax;
    t = FrameToTime(TimeToFrame(t));
    *seconds = std::clamp(t, std::min(m_dMarkIn, m_dMarkOut), std::max(m_dMarkIn, m_dMarkOut));
    return true;
}

void CMovieView::TrackSlider(int value, bool bWithinMarks) {
    double seconds = 0.0;
    if (!SliderToTime(value, bWithinMarks, &seconds)) return;
    // The clock and the pending target follow the drag at once, even when the seek itself has to
    // wait.
    m_bSeekPending = true;
    m_dPosition = seconds;
    m_dPendingSeek = seconds;
    // One seek in flight: the next waits for the frame this one brings. A refused
    // seek brings no frame, so it does not hold the next one back.
    if (m_bFrameDelivered && BeginTrack(seconds)) m_bFrameDelivered = false;
}

void CMovieView::ReleaseSlider(int value, bool bWithinMarks) {
    double seconds = 0.0;
    if (SliderToTime(value, bWithinMarks, &seconds)) EndTrack(seconds);
}

bool CMovieView::BeginTrack(double seconds) {
    // Only the first seek of a drag records whether playback was running.
    if (m_nTrackCount == 0) m_bWasRunning = m_nPlayState == PlayState::Running;
    ++m_nTrackCount;
    return m_bVideoLoaded && SeekTo(seconds);
}

void CMovieView::EndTrack(double seconds) {
    // Resetting the count lets the next drag take the play state afresh.
    m_nTrackCount = 0;
    if (m_bVideoLoaded) SeekTo(seconds);
    // The state before this drag is used once: a later step through the slider's
    // arrows ends with a release too, and must not restart a paused video.
    if (m_bWasRunning) RunGraph();
    m_bWasRunning = false;
}

void CMovieView::UpdateSliders() {
    const double duration = GetDuration();
    if (!(duration > 0.0) || !m_pFrame) return;
    // The position slider always moves. The marks slider moves only when the marks differ: to 0
    // before mark-in, to the end past a nonzero mark-out, and otherwise in proportion.
    m_pFrame->SetPositionSlider(SliderValue(m_dPosition / duration));
    if (m_dMarkIn == m_dMarkOut) return;
    if (m_dMarkIn > m_dPosition) {
        m_pFrame->SetMarksSlider(0);
    } else if (m_dMarkOut < m_dPosition && m_dMarkOut > 0.0) {
        m_pFrame->SetMarksSlider(kSliderMax);
    } else {
        m_pFrame->SetMarksSlider(SliderValue((m_dPosition - m_dMarkIn) / (m_dMarkOut - m_dMarkIn)));
    }
}

// --- Marks ---------------------------------------------------------------------------

void CMovieView::UpdatePositionSelection() {
    const double duration = GetDuration();
    if (!(duration > 0.0) || !m_pFrame) return;
    // Shows the marked range as a selection on the whole-video slider.
    m_pFrame->SetPositionSelection(SliderValue(m_dMarkIn / duration),
                                   SliderValue(m_dMarkOut / duration));
}

void CMovieView::SetMarkIn(double seconds, bool bUpdateSelection) {
    m_dMarkIn = seconds;
    // A mark-in past mark-out drags mark-out along with it, so mark-in never exceeds mark-out.
    if (seconds > m_dMarkOut) m_dMarkOut = seconds;
    // Without a frame clock every mark is frame 0: trimming there would offer to
    // cut the sequence down to nothing.
    if (CanTrim() && m_doc.TrimStart(TimeToFrame(seconds))) UpdateSliders();
    if (bUpdateSelection) UpdatePositionSelection();
    Redraw();
}

void CMovieView::SetMarkOut(double seconds, bool bUpdateSelection) {
    m_dMarkOut = seconds;
    // A mark-out before mark-in drags mark-in down with it.
    if (seconds < m_dMarkIn) m_dMarkIn = seconds;
    if (CanTrim() && m_doc.TrimEnd(TimeToFrame(seconds))) UpdateSliders();
    if (bUpdateSelection) UpdatePositionSelection();
    Redraw();
}

void CMovieView::SetMarks(int first, int last) {
    // Setting in first and then out leaves out at last: first 10, last 5 gives both marks at 5.
    // Only the second call updates the selection.
    SetMarkIn(FrameToTime(first), false);
    SetMarkOut(FrameToTime(last), true);
}

void CMovieView::MarkInHere() {
    if (m_bVideoLoaded) SetMarkIn(m_dPosition, true);
}

void CMovieView::MarkOutHere() {
    if (m_bVideoLoaded) SetMarkOut(m_dPosition, true);
}

void CMovieView::GoMarkIn() {
    if (!m_bVideoLoaded) return;
    // Set before the seek, so that a refused seek sends the graph to the mark as well.
    m_dPosition = m_dMarkIn;
    SeekTo(m_dMarkIn);
}

void CMovieView::GoMarkOut() {
    if (!m_bVideoLoaded) return;
    // Set before the seek for the same reason as in GoMarkIn.
    m_dPosition = m_dMarkOut;
    SeekTo(m_dMarkOut);
}

// --- Rate ----------------------------------------------------------------------------

bool CMovieView::SetRate(float rate) {
    if (!m_pGraph) return false;
    // Compares with the graph's current rate: at 1.0, asking for 1.05 changes nothing but still
    // returns true.
    if (std::fabs(m_pGraph->GetRate() - rate) >= 0.1) m_pGraph->PutRate(rate);
    return true;
}

bool CMovieView::ResetRate() {
    if (!SetRate(1.0f)) return false;
    // Along with the rate of 1.0, the frame's rate control is set to position 5.
    if (m_pFrame) m_pFrame->SetRatePosition(5);
    return true;
}

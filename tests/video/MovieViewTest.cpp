/*
 * Drives CMovieView against fake media graphs and checks what it asks of them and what it shows
 * the user. Each test calls the view directly, then reads back through script the fake graph's
 * recorded seeks, rates, builds and event queue, through frame the sliders, buttons and status,
 * and through prompt the messages and dialog answers. A graph behaviour such as a refused seek or
 * an unplayable build is set on script before the call that should meet it. Queued events reach
 * the view only when a test calls OnGraphNotify, one per call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <limits>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"
#include "video/CMovieView.h"
#include "video/FakeGraphViewTest.h"
#include "video/FakeMediaGraph.h"
#include "video/FakeViewFrame.h"

namespace {

// A view on fake graphs (25 frames per second, 10 s) with a recording frame, a real
// document and a scripted prompt; the "video file" is a real file on disk.
class MovieViewTest : public FakeGraphViewTest {
protected:
    MovieViewTest() : FakeGraphViewTest(64, 48) {}

    // Paused at a frame, as after a step.
    void PauseAt(int frameNumber) {
        // Pauses, then seeks to the frame's start. The seeks list is then cleared, so each test
        // counts only the seeks it causes itself.
        view.PauseGraph();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(frameNumber)));
        script.seeks.clear();
    }
};

// --- Time and frames -----------------------------------------------------------------

TEST_F(MovieViewTest, FramesAndTimesFollowTheTimePerFrame) {
    Open();
    struct Case {
        double dSeconds;
        int nFrame;
    } cases[] = {{0.0, 0}, {0.019, 0}, {0.02, 1}, {1.0, 25}, {9.98, 250}, {-0.019, 0}};
    // TimeToFrame rounds to the nearest 0.04 s frame. 0.02 s is half a frame and rounds up to 1,
    // 9.98 s is 249.5 frames and gives 250, and -0.019 s gives 0 rather than a negative frame.
    for (const Case& c : cases) EXPECT_EQ(view.TimeToFrame(c.dSeconds), c.nFrame) << c.dSeconds;
    EXPECT_DOUBLE_EQ(view.FrameToTime(25), 1.0);
    // Ten seconds at 0.04 s per frame make 250 frames.
    EXPECT_EQ(view.GetFrameCount(), 250);
    EXPECT_EQ(view.GetFramesPerSecond(), 25);
    // A time far beyond any frame number saturates instead of overflowing.
    EXPECT_EQ(view.TimeToFrame(1e300), std::numeric_limits<int32_t>::max());
}

TEST_F(MovieViewTest, DurationTextIsHoursMinutesSeconds) {
    // Without a video, the duration text is empty.
    EXPECT_EQ(view.GetDurationText(), "");
    Open();
    for (auto [duration, text] : {std::pair{75.9, "0:1:15"}, std::pair{3725.0, "1:2:5"},
                                  std::pair{0.0, "0:0:0"}, std::pair{61 * 3600.0, "61:0:0"}}) {
        // Seconds are cut, not rounded, and fields are not padded. So 75.9 s gives 0:1:15, 3725 s
        // is 1 h 2 min 5 s, and hours run past 24.
        script.dDuration = duration;
        EXPECT_EQ(view.GetDurationText(), text);
    }
}

TEST_F(MovieViewTest, WithoutATimePerFrameEveryPositionIsFrameZero) {
    // A zero time per frame is never divided by: every time maps to frame 0, and both counts are
    // 0.
    script.dTimePerFrame = 0.0;
    Open();
    EXPECT_EQ(view.TimeToFrame(5.0), 0);
    EXPECT_EQ(view.GetFrameCount(), 0);
    EXPECT_EQ(view.GetFramesPerSecond(), 0);
}

TEST_F(MovieViewTest, WithoutAVideoTheClockAnswersZero) {
    EXPECT_EQ(view.TimeToFrame(1.0), 0);
    EXPECT_EQ(view.FrameToTime(25), 0.0);
    EXPECT_EQ(view.GetFrameCount(), 0);
    EXPECT_FALSE(view.SeekTo(1.0));
    // -1 means there is no graph descriptor to watch.
    EXPECT_EQ(view.GetGraphEventHandle(), -1);
}

// --- Seeking and graph state ---------------------------------------------------------

TEST_F(MovieViewTest, SeekOutsideTheVideoIsRefusedWithoutAskingTheGraph) {
    Open();
    script.seeks.clear();
    // Just before 0, just after the 10 s end, and NaN are all refused before the graph is asked,
    // so no seek is recorded.
    for (double t : {-0.01, 10.01, std::nan("")}) EXPECT_FALSE(view.SeekTo(t)) << t;
    EXPECT_TRUE(script.seeks.empty());
    EXPECT_TRUE(view.SeekTo(10.0));  // the very end is allowed
    EXPECT_DOUBLE_EQ(view.GetPosition(), 10.0);
}

TEST_F(MovieViewTest, RefusedSeekReturnsToTheLastPositionOnce) {
    Open();
    // Frame 50 at 0.04 s is 2.0 s, the last good position.
    PauseAt(50);
    script.refuseSeek = [](double t) { return t > 5.0; };
    EXPECT_FALSE(view.SeekTo(6.0));
    // The refused 6.0 is followed by exactly one seek back to 2.0.
    EXPECT_EQ(script.seeks, (std::vector<double>{6.0, 2.0}));
    EXPECT_DOUBLE_EQ(view.GetPosition(), 2.0);

    // The graph refuses the way back too: asked once, then left alone.
    script.seeks.clear();
    script.refuseSeek = [](double) { return true; };
    EXPECT_FALSE(view.SeekTo(3.0));
    // A refused return is not retried: one try at 3.0, one at 2.0, then nothing more, and the
    // reported position stays 2.0.
    EXPECT_EQ(script.seeks, (std::vector<double>{3.0, 2.0}));
    EXPECT_DOUBLE_EQ(view.GetPosition(), 2.0);
}

TEST_F(MovieViewTest, RunGraphWaitsAboutHalfASecondForTheChange) {
    // The fake's state change never completes. The view polls GetState 13 times, 520 ms in all (40
    // ms a call), and the play state still ends as running.
    script.bStateChangeCompletes = false;
    Open();  // a freshly opened video runs
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(script.nGetStateCalls, 13);
    EXPECT_EQ(script.nGetStateMs, 520);
}

TEST_F(MovieViewTest, OpeningStartsRunningAtZeroAtRateOne) {
    // Whatever rate the graph reports, opening puts rate 1.0 exactly once.
    script.dRate = 2.0;
    Open();
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(view.GetPosition(), 0.0);
    EXPECT_EQ(script.ratesPut, (std::vector<double>{1.0}));
    EXPECT_EQ(frame.ratePositions, (std::vector<int>{5}));
    EXPECT_EQ(frame.status, (std::vector<std::string>{"Initializing...", "Ready"}));
    EXPECT_EQ(frame.videoButtons, (std::vector<bool>{true}));
    EXPECT_EQ(view.GetVideoWidth(), 320);
    EXPECT_EQ(view.GetVideoFileName(), clipPath);
}

TEST_F(MovieViewTest, PlayPauseStopFollowThePlayState) {
    Open();
    view.StopGraph();
    // The fake's position is set to 4 s too, so Play from Stopped has to seek back to 0 itself.
    script.dPosition = 4.0;
    view.SeekTo(4.0);
    view.Play();  // from Stopped: from the beginning
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(view.GetPosition(), 0.0);

    view.SeekTo(3.0);
    view.PauseIfRunning();
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    view.Play();  // from Paused: where it was
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(view.GetPosition(), 3.0);

    // StopAndRewind ends paused at 0, not stopped.
    view.StopAndRewind();
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetPosition(), 0.0);

    view.TogglePlayPause();
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    view.TogglePlayPause();
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);

    CommandUpdate update;
    view.OnUpdateVideoCommand(cmd::kPause, &update);
    EXPECT_TRUE(update.bEnabled && update.bChecked);
    // update is reused here, and only bChecked is read: it is cleared for Play while paused.
    view.OnUpdateVideoCommand(cmd::kPlay, &update);
    EXPECT_FALSE(update.bChecked);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(MovieViewTest, ItemsOfFeaturesNotBuiltYetAreGrey) {
    Open();
    // With a video loaded, only kExportRealG2 stays disabled; every other command listed below is
    // enabled.
    for (int id : {cmd::kExportRealG2}) {
        CommandUpdate update;
        view.OnUpdateVideoCommand(id, &update);
        EXPECT_FALSE(update.bEnabled) << id;
    }
    for (int id : {cmd::kRecord, cmd::kToggleHotspot, cmd::kEffectFirst + 1, cmd::kOpenVideo,
                   cmd::kExportAvi, cmd::kAddBookmark, cmd::kRemoveBookmark,
                   cmd::kBookmarkFirst, cmd::kFullscreen, cmd::kDisplayModeFirst,
                   cmd::kVideoProperties, cmd::kFilterList}) {
        CommandUpdate update;
        view.OnUpdateVideoCommand(id, &update);
        EXPECT_TRUE(update.bEnabled) << id;
    }
}

TEST_F(MovieViewTest, CommandsWithoutAVideo) {
    // These tell the user; the others do nothing, silently.
    for (int id : {cmd::kPlay, cmd::kStop, cmd::kSound}) {
        // Play, Stop and Sound each give the load-a-movie message exactly once. The list is
        // cleared each time so the check is per command.
        prompt.shown.clear();
        view.OnVideoCommand(id);
        EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Please load a movie file first."}))
            << id;
    }
    prompt.shown.clear();
    // These commands and the slider calls below must neither show anything nor change state: the
    // play state stays None and looping stays off.
    for (int id :
         {cmd::kPause, cmd::kPlayPause, cmd::kStepBackward, cmd::kStepForward, cmd::kSetMarkIn,
          cmd::kSetMarkOut, cmd::kGoMarkIn, cmd::kGoMarkOut, cmd::kLoop, cmd::kToggleHotspot}) {
        view.OnVideoCommand(id);
    }
    view.TrackSlider(100, false);
    view.ReleaseSlider(100, true);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(view.GetPlayState(), PlayState::None);
    EXPECT_FALSE(view.IsLooping());
    // Each button was set once, and to off.
    EXPECT_EQ(frame.loopButton, (std::vector<bool>{false}));
    EXPECT_EQ(frame.soundButton, (std::vector<bool>{false}));

    CommandUpdate update;
    view.OnUpdateVideoCommand(cmd::kPlay, &update);
    EXPECT_FALSE(update.bEnabled);
}

// --- Stepping ------------------------------------------------------------------------

TEST_F(MovieViewTest, StepsUseTheStepBox) {
    Open();
    PauseAt(10);
    struct Case {
        const char* szBox;
        bool bForward;
        int nExpected;
    } cases[] = {{"3", false, 7},
                 {"  +5x", true, 12},
                 {"abc", true, 12},
                 {"-2", true, 12},
                 {"99999999999", true, 12}};
    // Cases run on from the previous case's frame, starting at 10. "3" back gives 7. Spaces, a
    // plus sign and trailing letters still read as 5, giving 12. No number, a negative count, or a
    // count past the int32 range moves nothing.
    for (const Case& c : cases) {
        frame.strStepBox = c.szBox;
        // With false, the steps ignore the marks, as the position slider's arrows do.
        c.bForward ? view.StepForward(false) : view.StepBackward(false);
        EXPECT_EQ(view.GetCurrentFrame(), c.nExpected) << c.szBox;
    }
}

TEST_F(MovieViewTest, StepBeforeTheFirstFramePausesAndStaysPut) {
    Open();
    // A freshly opened video is running, and this seek leaves it running.
    view.SeekTo(view.FrameToTime(2));
    ASSERT_EQ(view.GetPlayState(), PlayState::Running);
    frame.strStepBox = "3";
    // Three frames back from 2 would be -1, so the step is dropped, yet the video still pauses.
    view.StepBackward(false);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 2);
}

TEST_F(MovieViewTest, StepWithinMarksIsDroppedAtTheEdge) {
    Open();
    view.SetMarks(10, 20);
    PauseAt(19);
    frame.strStepBox = "3";
    view.StepForward(true);  // 22 lies outside: dropped, not clamped
    EXPECT_EQ(view.GetCurrentFrame(), 19);
    // A dropped step does not even ask for a seek.
    EXPECT_TRUE(script.seeks.empty());
    view.StepForward(false);  // the position slider's arrows know no marks
    EXPECT_EQ(view.GetCurrentFrame(), 22);
    frame.strStepBox = "12";
    // Twelve back from 22 lands on 10, inside the marks, so this step is taken. Only the target is
    // checked against the marks, not the start.
    view.StepBackward(true);
    EXPECT_EQ(view.GetCurrentFrame(), 10);
}

// --- Sliders -------------------------------------------------------------------------

TEST_F(MovieViewTest, DragFasterThanFramesSeeksOnlyTheLatestPosition) {
    Open();
    PauseAt(0);
    // A quarter of the slider's range is about 2.5 s of the 10 s clip.
    const int quarter = CMovieView::kSliderMax / 4;
    view.TrackSlider(quarter, false);  // a frame had arrived: seeks at once
    view.TrackSlider(2 * quarter, false);
    view.TrackSlider(3 * quarter, false);  // no frame yet: only the latest waits
    ASSERT_EQ(script.seeks.size(), 1u);
    // Slider units turn into seconds as 10 s times the fraction of kSliderMax.
    EXPECT_NEAR(script.seeks[0], 10.0 * quarter / CMovieView::kSliderMax, 1e-9);

    script.QueueRepaint();
    // A queued repaint counts as a frame arriving. Only the latest waiting value, three quarters,
    // is sought; the half was overwritten while it waited.
    view.OnGraphNotify();  // the frame arrives: the waiting position is sought
    ASSERT_EQ(script.seeks.size(), 2u);
    EXPECT_NEAR(script.seeks[1], 10.0 * 3 * quarter / CMovieView::kSliderMax, 1e-9);

    script.QueueRepaint();
    view.OnGraphNotify();  // nothing waits any more
    EXPECT_EQ(script.seeks.size(), 2u);

    view.ReleaseSlider(CMovieView::kSliderMax, false);  // the release always seeks
    // The full slider maps to exactly 10 s, and releasing a drag that began paused leaves the
    // video paused.
    EXPECT_EQ(script.seeks.back(), 10.0);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
}

TEST_F(MovieViewTest, ReleaseResumesADragThatBeganRunningOnlyOnce) {
    Open();
    view.TrackSlider(1000, false);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);  // the graph keeps running
    view.PauseGraph();
    // Release resumes because the drag began while running, even though the graph was paused in
    // between.
    view.ReleaseSlider(2000, false);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);

    // Later the arrows step a paused video; their end of scroll must not restart it.
    view.PauseGraph();
    view.StepForward(false);
    // The earlier release used up the resume, so this release after an arrow step leaves the pause
    // alone.
    view.ReleaseSlider(2100, false);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
}

TEST_F(MovieViewTest, RefusedSliderSeekDoesNotHoldBackTheNext) {
    Open();
    PauseAt(0);
    script.refuseSeek = [](double t) { return t > 4.0 && t < 6.0; };
    view.TrackSlider(CMovieView::kSliderMax / 2, false);  // 5 s: refused, no frame comes
    // No frame follows a refused seek, yet this track is sought at once rather than left waiting,
    // landing near 2.5 s.
    view.TrackSlider(CMovieView::kSliderMax / 4, false);
    EXPECT_NEAR(script.seeks.back(), 2.5, 1e-3);
}

TEST_F(MovieViewTest, MarksSliderWorksWithinTheMarks) {
    Open();
    view.SetMarks(50, 100);  // 2 s to 4 s
    PauseAt(0);
    view.ReleaseSlider(CMovieView::kSliderMax / 2 + 1, true);  // snapped to a frame start
    // Just past half the marks slider is a little over 3 s, and it snaps to the start of frame 75,
    // which is 3.0 s.
    EXPECT_DOUBLE_EQ(script.seeks.back(), view.FrameToTime(75));
    view.ReleaseSlider(CMovieView::kSliderMax + 500, true);  // out of range: the end
    EXPECT_DOUBLE_EQ(script.seeks.back(), 4.0);
}

TEST_F(MovieViewTest, SlidersFollowThePosition) {
    Open();
    frame.marksSlider.clear();
    view.SeekTo(5.0);
    // 5 s of 10 s puts the position slider at half its range.
    EXPECT_EQ(frame.positionSlider.back(), CMovieView::kSliderMax / 2);
    EXPECT_TRUE(frame.marksSlider.empty());  // no marked range: left alone

    view.SetMarks(100, 200);  // 4 s to 8 s
    // The selection covers the marks' share of the position slider: 4 s to 8 s of 10 s.
    EXPECT_EQ(frame.selection, std::make_pair(13106, 26213));
    for (auto [seconds, expected] :
         {std::pair{5.0, 8191}, std::pair{2.0, 0}, std::pair{9.0, CMovieView::kSliderMax}}) {
        // On the marks slider, 5 s is a quarter of the way from 4 s to 8 s. Times before or after
        // the marks pin it to 0 or to kSliderMax.
        view.SeekTo(seconds);
        EXPECT_EQ(frame.marksSlider.back(), expected) << seconds;
    }
}

// --- Marks ---------------------------------------------------------------------------

TEST_F(MovieViewTest, MarksKeepTheirOrder) {
    Open();
    view.SetMarks(10, 20);
    view.SeekTo(view.FrameToTime(30));
    view.MarkInHere();  // beyond mark-out: mark-out follows
    EXPECT_EQ(view.GetMarkIn(), view.FrameToTime(30));
    EXPECT_EQ(view.GetMarkOut(), view.FrameToTime(30));
    view.SeekTo(view.FrameToTime(5));
    view.MarkOutHere();  // before mark-in: mark-in follows
    EXPECT_EQ(view.GetMarkIn(), view.FrameToTime(5));
    // The marks are reset to frames 10 and 20 so the two go-to commands have distinct targets.
    view.SetMarks(10, 20);
    view.GoMarkOut();
    EXPECT_EQ(view.GetCurrentFrame(), 20);
    view.GoMarkIn();
    EXPECT_EQ(view.GetCurrentFrame(), 10);
}

// Adds one keyframe per frame number, each with the rectangle 0, 0, 100, 100, and hands each over
// to the sequence.
void AddKeyframes(CSequence* sequence, std::initializer_list<int> frames) {
    for (int f : frames) {
        auto keyframe = std::make_unique<CKeyframe>(f);
        keyframe->SetRect(0, 0, 100, 100);
        sequence->AddKeyframe(std::move(keyframe));
    }
}

TEST_F(MovieViewTest, MarkInHereTrimsTheSequenceWhenConfirmed) {
    CSequence* sequence = doc.GetCurrentSequence();
    AddKeyframes(sequence, {0, 10, 20});
    Open();
    view.SetMarks(0, 20);  // on the keyframes: nothing to ask
    view.SeekTo(view.FrameToTime(15));
    frame.positionSlider.clear();
    // The queued Yes answers the trim question. Moving mark-in to 15 drops keyframes 0 and 10, the
    // two the question names.
    prompt.answers.push_back(Prompt::Answer::Yes);
    view.MarkInHere();
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{
                                "You are about to make the sequence begin at frame 15, hence "
                                "removing 2 keyframes. Confirm ?"}));
    EXPECT_EQ(sequence->GetCount(), 2);
    EXPECT_FALSE(frame.positionSlider.empty());  // the trim redraws the sliders
}

TEST_F(MovieViewTest, MarksWithoutAVideoAskNoTrimQuestion) {
    CSequence* sequence = doc.GetCurrentSequence();
    AddKeyframes(sequence, {10, 20});
    view.SetMarks(10, 20);  // a scripted prompt fails on any question
    EXPECT_EQ(sequence->GetCount(), 2);
    EXPECT_TRUE(prompt.shown.empty());
}

// --- Loop ----------------------------------------------------------------------------

TEST_F(MovieViewTest, EndOfStreamStopsOrLoopsFromTheStart) {
    Open();
    // Without looping, the end of the stream stops the graph.
    script.Queue(GraphEvent::kComplete);
    view.OnGraphNotify();
    EXPECT_EQ(view.GetPlayState(), PlayState::Stopped);

    view.Play();
    view.ToggleLoop();
    EXPECT_EQ(frame.loopButton.back(), true);
    view.SetMarks(50, 100);  // the end of the stream ignores the marks
    // Looping is on, and playback is near the end, past mark-out at 4 s.
    view.SeekTo(9.9);
    script.Queue(GraphEvent::kComplete);
    view.OnGraphNotify();
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    // Looping at the end of the stream seeks to 0, the stream's start, not to mark-in at 2 s.
    EXPECT_EQ(view.GetPosition(), 0.0);
    EXPECT_EQ(script.seeks.back(), 0.0);
}

TEST_F(MovieViewTest, LoopCyclesBetweenTheMarksWhileRunning) {
    Open();
    // Frames 50 to 100 are 2 s to 4 s.
    view.SetMarks(50, 100);
    view.ToggleLoop();
    for (auto [position, expectedSeek] : {std::pair{4.04, 2.0}, std::pair{1.0, 2.0}}) {
        script.seeks.clear();
        script.dPosition = position;  // playback has moved on
        script.QueueRepaint();
        view.OnGraphNotify();
        // Whether past mark-out at 4.04 s or before mark-in at 1.0 s, a repaint sends playback
        // back to mark-in at 2.0 s; at 3 s, inside the marks, nothing is sought.
        EXPECT_EQ(script.seeks, (std::vector<double>{expectedSeek})) << position;
    }
    script.seeks.clear();
    script.dPosition = 3.0;
    script.QueueRepaint();
    view.OnGraphNotify();
    EXPECT_TRUE(script.seeks.empty());
}

// --- Rate ----------------------------------------------------------------------------

TEST_F(MovieViewTest, RateChangesBelowATenthAreIgnored) {
    Open();
    script.ratesPut.clear();
    // Each request is compared with the last rate actually put, 1.0 from opening. 1.05 and 0.95
    // differ by less than a tenth, so 1.1 is put. 1.15 is then within a tenth of 1.1, so only 0.5
    // goes next. SetRate answers true either way.
    for (float rate : {1.05f, 0.95f, 1.1f, 1.15f, 0.5f}) EXPECT_TRUE(view.SetRate(rate));
    EXPECT_EQ(script.ratesPut.size(), 2u);
    EXPECT_FLOAT_EQ(script.ratesPut[0], 1.1f);
    EXPECT_FLOAT_EQ(script.ratesPut[1], 0.5f);
}

// --- Graph events and sound ----------------------------------------------------------

TEST_F(MovieViewTest, OneEventPerCall) {
    Open();
    script.QueueRepaint();
    script.QueueRepaint();
    script.Queue(GraphEvent::kUserAbort);
    // Each call handles only the head of the queue, so the user abort, third in line, stops the
    // graph on the third call.
    view.OnGraphNotify();
    EXPECT_EQ(script.events.size(), 2u);
    view.OnGraphNotify();
    view.OnGraphNotify();
    EXPECT_EQ(view.GetPlayState(), PlayState::Stopped);
    view.OnGraphNotify();  // an empty queue is no error
    // One frame number was shown per repaint event.
    EXPECT_EQ(frame.frameNumbers.size(), 2u);
}

TEST_F(MovieViewTest, RepaintShowsThePictureUnlessTheRendererIsWritingIt) {
    Open();
    // Before any repaint, the picture is black.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(Qt::black));
    script.surface.Fill(script.surface.PixelFromRgb(255, 0, 0));
    script.dPosition = view.FrameToTime(5);  // the first frame is always shown black
    script.QueueRepaint();
    view.OnGraphNotify();
    // The fake surface's red reaches the widget through the repaint, and the measured frame rate
    // is the clip's 25.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_FLOAT_EQ(frame.frameRates.back(), 25.0f);

    script.surface.Lock();  // the streaming thread is writing: skip this one
    script.surface.Fill(script.surface.PixelFromRgb(0, 0, 255));
    script.QueueRepaint();
    view.OnGraphNotify();
    script.surface.Unlock();
    // The locked frame was skipped, so the widget still shows red, not the blue written meanwhile.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(MovieViewTest, PlaybackErrorStopsAndIsToldOnce) {
    Open();
    script.Queue(GraphEvent::kErrorAbort, "Internal data stream error.");
    script.Queue(GraphEvent::kErrorAbort, "not-negotiated");
    view.OnGraphNotify();
    // The second error arrives when already stopped and adds no message; only the first error's
    // text is told.
    view.OnGraphNotify();
    EXPECT_EQ(view.GetPlayState(), PlayState::Stopped);
    EXPECT_EQ(prompt.shown,
              (std::vector<std::string>{
                  "Playback stopped because of an error: Internal data stream error."}));
}

TEST_F(MovieViewTest, SwitchingSoundKeepsPositionAndState) {
    Open();
    // Frame 100 is 4.0 s.
    PauseAt(100);
    // Switching sound builds a new graph and destroys the old one. The sound flags record the
    // first build with sound and this one without.
    view.OnVideoCommand(cmd::kSound);
    EXPECT_EQ(script.nGraphsBuilt, 2);
    EXPECT_EQ(script.nGraphsAlive, 1);
    EXPECT_EQ(script.soundFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 100);
    EXPECT_EQ(script.dPosition, 4.0);
    EXPECT_EQ(frame.soundButton.back(), true);
    CommandUpdate update;
    view.OnUpdateVideoCommand(cmd::kSound, &update);
    // The menu offers the opposite of the current state: sound is off, so it offers to enable it.
    EXPECT_EQ(update.text, "Enable Sound");

    view.Play();
    view.SeekTo(6.0);
    view.SwitchSound();
    // Switching back while running at 6 s keeps it running there, with sound on again.
    EXPECT_EQ(script.soundFlags.back(), true);
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(script.dPosition, 6.0);
    view.OnUpdateVideoCommand(cmd::kSound, &update);
    EXPECT_EQ(update.text, "Disable Sound");
}

TEST_F(MovieViewTest, ApplicationHearsOfEachGraphDescriptor) {
    std::vector<int> fds;
    // The listener sees every change of graph descriptor: 42 from the fake when a graph comes, and
    // -1 when the watch on it is dropped.
    view.SetGraphEventListener([&](int fd) {
        // The old graph still exists when the watch on it is dropped.
        if (fd == -1) {
            EXPECT_EQ(script.nGraphsAlive, 1);
        }
        fds.push_back(fd);
    });
    Open();
    EXPECT_EQ(view.GetGraphEventHandle(), 42);
    view.SwitchSound();
    // One open and one sound switch give the first graph's 42, then -1 for dropping it, then 42
    // for the rebuilt graph.
    EXPECT_EQ(fds, (std::vector<int>{42, -1, 42}));
}

// --- Opening -------------------------------------------------------------------------

TEST_F(MovieViewTest, MissingVideoIsToldThenTheDialogChooses) {
    const std::string missing = dir.filePath("moved.avi").toStdString();
    // nullopt makes the file dialog count as cancelled, so nothing opens and no graph is built.
    prompt.files.push_back(std::nullopt);
    view.OpenVideo(missing);
    EXPECT_FALSE(view.IsVideoLoaded());
    EXPECT_EQ(prompt.shown,
              (std::vector<std::string>{"Video file \"" + missing + "\" not found."}));
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    const Prompt::FileRequest& request = prompt.fileRequests[0];
    EXPECT_EQ(request.strTitle, "Video open dialog");
    // The dialog asks for an existing file to open, with a video filter first and an all-files
    // filter second.
    EXPECT_TRUE(request.bOpen && request.bMustExist);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].first, "Video (*.avi;*.mov;*.mpg;*.mpeg)");
    EXPECT_EQ(request.filters[0].second, "*.avi;*.mov;*.mpg;*.mpeg");
    EXPECT_EQ(request.filters[1].first, "All Files (*.*)");
    EXPECT_EQ(view.GetVideoFileName(), "");
    EXPECT_EQ(script.nGraphsBuilt, 0);

    prompt.files.push_back(clipPath);
    // Opening the same missing path asks again, and this time the dialog's choice is what gets
    // rendered.
    view.OpenVideo(missing);
    EXPECT_TRUE(view.IsVideoLoaded());
    EXPECT_EQ(script.renderedPaths, (std::vector<std::string>{clipPath}));
}

// A project file can name a path of any length; the message about it must stay a
// message a window can show (a whole broken line froze the program).
TEST_F(MovieViewTest, MissingVideoWithAHugePathIsToldShortened) {
    // Over 100000 characters lie between the root and the file name.
    const std::string head = "/nowhere/" + std::string(100000, 'a');
    const std::string missing = head + "/tail-of-the-path.avi";
    prompt.files.push_back(std::nullopt);
    view.OpenVideo(missing);
    EXPECT_FALSE(view.IsVideoLoaded());
    ASSERT_EQ(prompt.shown.size(), 1u);
    const std::string& message = prompt.shown[0];
    // The message keeps the path's beginning and its final part, joined by an ellipsis, and stays
    // under 300 characters.
    EXPECT_LT(message.size(), 300u);
    EXPECT_EQ(message.rfind("Video file \"/nowhere/aaa", 0), 0u);
    EXPECT_NE(message.find("..."), std::string::npos);
    EXPECT_NE(message.find("/tail-of-the-path.avi\" not found."), std::string::npos);
}

TEST_F(MovieViewTest, UnplayableFileIsToldAndLeavesNoVideo) {
    Open();
    script.buildResult = MediaGraph::BuildResult::CannotPlay;
    // Opening over a loaded video: the failed build leaves no graph alive, no descriptor, and the
    // video buttons disabled.
    view.OpenVideo(MakeFile("notes.txt"));
    EXPECT_EQ(prompt.shown,
              (std::vector<std::string>{"Sorry, I do not know how to play this file."}));
    EXPECT_FALSE(view.IsVideoLoaded());
    EXPECT_EQ(script.nGraphsAlive, 0);
    EXPECT_EQ(view.GetGraphEventHandle(), -1);
    EXPECT_EQ(frame.videoButtons.back(), false);
    prompt.shown.clear();
    // After the failure, the view behaves like one that never had a video.
    view.Play();
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Please load a movie file first."}));
}

TEST_F(MovieViewTest, GraphThatCannotStartIsTold) {
    // A factory that gives no graph is reported with the cannot-initialise message, not the
    // cannot-play one.
    view.SetGraphFactory([] { return nullptr; });
    view.OpenVideo(clipPath);
    EXPECT_FALSE(view.IsVideoLoaded());
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{CMovieView::kCannotInitialiseMessage}));
}

TEST_F(MovieViewTest, OpeningAnotherVideoDiscardsTheSequences) {
    FakeDocFrame docFrame;
    doc.AttachFrame(&docFrame);
    doc.AttachView(&view);
    doc.CreateSequence()->SetName("sequence 002");
    doc.SetModified(false);  // saved: nothing to ask about
    ASSERT_EQ(doc.GetSequences().GetCount(), 2);

    prompt.files.push_back(std::nullopt);  // cancelled: the sequences stay
    view.OnVideoCommand(cmd::kOpenVideo);
    EXPECT_EQ(doc.GetSequences().GetCount(), 2);

    prompt.files.push_back(clipPath);
    view.OnVideoCommand(cmd::kOpenVideo);
    // Choosing a file drops every sequence and starts over with a single one named sequence 001,
    // which is also the only entry in the frame's selector.
    ASSERT_TRUE(view.IsVideoLoaded());
    ASSERT_EQ(doc.GetSequences().GetCount(), 1);
    EXPECT_EQ(doc.GetCurrentSequence()->GetName(), "sequence 001");
    EXPECT_EQ(docFrame.selector.GetEntryCount(), 1);
    EXPECT_EQ(docFrame.selector.GetSelectedText(), "sequence 001");
    EXPECT_TRUE(prompt.shown.empty());  // no save question
}

}  // namespace

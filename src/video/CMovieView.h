#pragma once

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/DocInterfaces.h"
#include "effects/EffectLibrary.h"
#include "platform/DisplayAdapter.h"
#include "platform/MediaGraph.h"
#include "track/TrackerKind.h"

class CMovieDoc;
class CSequence;
class FrameCompositor;
class QScreen;
class QWindow;
class QKeyEvent;
class QMouseEvent;
class IViewFrame;
class Prompt;
class Surface;
class TrackingRun;

// State of the media graph as the view tracks it.
enum class PlayState { None = 0, Stopped = 1, Paused = 2, Running = 3 };

// The video view: plays the open video through a MediaGraph, keeps the frame clock
// (position, marks, play state, loop, rate) and shows every picture the renderer
// delivers. Everything runs on the user-interface thread; the graph reaches the view
// only through its event descriptor, which the application watches and answers by
// calling OnGraphNotify once per activation.
class CMovieView : public QWidget, public IDocView {
public:
    using GraphFactory = std::function<std::unique_ptr<MediaGraph>()>;

    static constexpr int kSliderMax = 32767;
    static constexpr const char* kNoVideoMessage = "Please load a movie file first.";
    static constexpr const char* kCannotPlayMessage = "Sorry, I do not know how to play this file.";
    static constexpr const char* kCannotInitialiseMessage =
        "Sorry, the media components (GStreamer) failed to initialise.";
    static constexpr const char* kPlaybackErrorMessage = "Playback stopped because of an error: ";
    static constexpr const char* kVideoDialogTitle = "Video open dialog";

    CMovieView(CMovieDoc& doc, Prompt& prompt, QWidget* parent = nullptr);
    ~CMovieView() override;

    // The frame and control bar the view reports to; null skips those calls.
    void AttachFrame(IViewFrame* frame) { m_pFrame = frame; }
    // Where graphs come from (default: the GStreamer graph).
    void SetGraphFactory(GraphFactory factory) { m_graphFactory = std::move(factory); }
    // Called with -1 right before the graph (and its descriptor) goes away and with
    // the new descriptor once a graph is built, so that the application can drop its
    // watch on the old descriptor before it is closed. Not called while the view is
    // destroyed: drop the watch before deleting the view.
    void SetGraphEventListener(std::function<void(int fd)> listener) {
        m_graphEventListener = std::move(listener);
    }

    // --- Media graph -----------------------------------------------------------------
    int GetGraphEventHandle() const { return m_pGraph ? m_hGraphEvent : -1; }
    // Handles one queued graph event (none: nothing).
    void OnGraphNotify();
    void SwitchSound();
    bool IsSoundOn() const { return m_bSound; }
    int GetVideoWidth() const { return m_bVideoLoaded ? m_nVideoWidth : 0; }
    int GetVideoHeight() const { return m_bVideoLoaded ? m_nVideoHeight : 0; }
    MediaGraph* GetGraph() const { return m_pGraph.get(); }

    // --- Frame clock -----------------------------------------------------------------
    double GetTimePerFrame() const;
    int TimeToFrame(double seconds) const;
    double FrameToTime(int frame) const override;
    double GetDuration() const;
    double FetchPosition();
    double GetPosition() const { return m_dPosition; }
    int GetCurrentFrame() const { return TimeToFrame(m_dPosition); }
    int GetFrameCount() const override;
    int GetFramesPerSecond() const;
    std::string GetDurationText() const;
    double GetMarkIn() const { return m_dMarkIn; }
    double GetMarkOut() const { return m_dMarkOut; }
    bool IsWithinMarks() const { return m_dMarkIn <= m_dPosition && m_dPosition <= m_dMarkOut; }
    PlayState GetPlayState() const { return m_nPlayState; }
    bool IsLooping() const { return m_bLoop; }

    bool SeekTo(double seconds) override;
    void RunGraph();
    void PauseGraph();
    void StopGraph();

    void Play();
    void PauseIfRunning();
    void StopAndRewind();
    void TogglePlayPause();
    void ToggleLoop();

    // Steps back by count frames (a negative count steps forward); with bWithinMarks
    // a step that would leave the marked range is dropped.
    void StepBy(int64_t count, bool bWithinMarks);
    // Step by the number in the control bar's step box.
    void StepBackward(bool bWithinMarks);
    void StepForward(bool bWithinMarks);

    // Slider values run from 0 to kSliderMax; bWithinMarks: the marks slider (the
    // marked range) rather than the position slider (the whole video).
    void TrackSlider(int value, bool bWithinMarks);
    void ReleaseSlider(int value, bool bWithinMarks);
    void UpdateSliders();

    void SetMarkIn(double seconds, bool bUpdateSelection);
    void SetMarkOut(double seconds, bool bUpdateSelection);
    void SetMarks(int first, int last) override;
    void MarkInHere();
    void MarkOutHere();
    void ResetMarkIn() { m_dMarkIn = 0.0; }
    void ResetMarkOut() { m_dMarkOut = 0.0; }
    void GoMarkIn();
    void GoMarkOut();

    // Changes the playback rate unless it differs from the current one by less than
    // 0.1; false when there is no graph.
    bool SetRate(float rate);
    bool ResetRate();

    // --- Opening a video -------------------------------------------------------------
    bool IsVideoLoaded() const override { return m_bVideoLoaded; }
    void OpenVideo(const std::optional<std::string>& path) override;
    // The video file dialog; false when cancelled (path unchanged).
    bool BrowseVideoFile(std::string* path);
    // "Open video file...": a new video starts a fresh set of sequences (the document
    // handles it and opens through its view).
    void ReopenVideo();
    void NoVideoMessage();
    std::string GetVideoFileName() const override { return m_bVideoLoaded ? m_strVideoPath : ""; }

    // --- Display ---------------------------------------------------------------------
    // Composes the renderer's newest picture with the hotspot, its effect, the
    // indicators and the frame counter, and shows it; skipped while the renderer is
    // writing the picture.
    void RenderFrame();
    void Redraw() { RenderFrame(); }
    void ToggleHotspot();
    void ToggleTimecode();
    bool IsTimecodeShown() const { return m_bShowTimecode; }
    bool IsHotspotShown() const { return m_bShowHotspot; }
    // The area the picture is composed at, in pixels: the whole view, or in fullscreen
    // the chosen mode's size (the picture is then shown scaled over the whole screen).
    QRect GetDisplayRect() const;
    // Rebuilds the graph and the composition for the open video (the screen under the
    // window changed), keeping the position and whether playback was held.
    void RecoverLostSurfaces();
    void ShowViewMessage(const std::string& text);

    // --- Fullscreen and display modes ------------------------------------------------
    // The screen's real mode never changes: a mode only sets the size the picture is
    // composed at, and the composed picture is shown scaled over the whole screen.
    static constexpr int kMaxDisplayModes = 50;
    static constexpr const char* kModesFailedMessage = "EnumDisplayModes failed.";
    static constexpr const char* kUnknownModeMessage =
        "Warning : about to switch to an unknown display mode.";
    // Where the modes are read (default: the adapter of the view's screen).
    void SetDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter);
    // Fills the table of modes and the "Fullscreen mode" popup; the application calls
    // it once at start-up, after AttachFrame.
    bool EnumerateDisplayModes();
    const std::vector<DisplayMode>& GetDisplayModes() const { return m_displayModes; }
    // Reads the screen's size and the desktop's mode (after each open while windowed).
    void ReadDesktopMode();
    // An index in the table; a negative one asks for the desktop's mode.
    void SelectDisplayMode(int index);
    int GetModeWidth() const;
    int GetModeHeight() const;
    // mode: -1 for the desktop's mode, i + 1 for entry i of the table. While fullscreen
    // any mode leaves it.
    void ToggleFullscreen(int mode);
    bool IsFullscreen() const { return m_bFullscreen; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    int GetDisplayDepth() const { return m_nDisplayDepth; }

    // --- Information dialogs ---------------------------------------------------------
    // "Video properties": the open video's basic properties and its graph's elements.
    void ShowVideoProperties();
    // "General video filters": the filters installed on this machine.
    void ShowInstalledFilters();

    // --- Visual effects --------------------------------------------------------------
    // Loads the effects library and lists its effects in the effects menu; the
    // application calls it once at start-up, after AttachFrame. A library that is
    // missing or broken is told once; the program then runs with fewer or no effects.
    void LoadEffectLibrary();
    bool IsEffectLibraryLoaded() const { return m_effects.IsLoaded(); }
    int GetSelectedEffect() const { return m_nSelectedEffect; }
    bool IsShotEngineSelected() const;
    // Runs the current sequence's effect, or the shot-change engine while it is
    // selected, on the surface around rect (surface pixels, right and bottom
    // exclusive). The engine does not run while exporting; a cut it finds becomes a
    // shot of the document.
    void ApplyEffect(Surface* surface, const EffectLibrary::Rect& rect, int frame, bool bExporting);
    // The effect names a sequence can carry, in index order.
    bool FirstEffectName(std::string* name) { return m_effects.FirstEffectName(*name); }
    bool NextEffectName(std::string* name, bool bRestart) {
        return m_effects.NextEffectName(*name, bRestart);
    }

    // --- Export ----------------------------------------------------------------------
    // Runs the AVI encoder dialog for the open video (the application installs it, as
    // the dialogs live above the view).
    void SetAviExportDialog(std::function<void(CMovieView&)> dialog) {
        m_aviExportDialog = std::move(dialog);
    }
    // File > Export > "AVI": the encoder dialog, or the no-video message.
    void ExportAvi();
    CMovieDoc& GetDocument() const { return m_doc; }
    Prompt& GetPrompt() const { return m_prompt; }

    // --- Hotspot recording -----------------------------------------------------------
    // The edited rectangle in thousandths of the display rectangle; width and height
    // turn negative when a corner is dragged past the opposite one.
    float GetHotspotX() const { return m_fHotspotX; }
    float GetHotspotY() const { return m_fHotspotY; }
    float GetHotspotW() const { return m_fHotspotW; }
    float GetHotspotH() const { return m_fHotspotH; }
    bool IsHatchHotspot() const { return m_bHatchHotspot; }
    bool IsRecording() const { return m_bRecording; }
    // Record mode on or off ("Start/Stop record"); without a video only the button is
    // unchecked.
    void ToggleRecording();
    // Whether the point lies inside the rectangle, its four edges included; a negative
    // width or height spans to the left of x or above y.
    static bool HitHotspot(float px, float py, float x, float y, float w, float h);

    // --- Bookmarks -------------------------------------------------------------------
    // Up to kMaxBookmarks frames, each an item of the "Bookmarks" menu; they last for
    // the run of the program, whatever video is open.
    static constexpr int kMaxBookmarks = 10;
    static constexpr const char* kBookmarkLimitMessage =
        "You can't set more than 10 bookmarks. Sorry.";
    void AddBookmark();
    void RemoveLastBookmark();
    void GoToBookmark(int commandId);
    bool IsAtBookmark(int commandId) const;
    int GetBookmarkCount() const { return m_nBookmarkCount; }

    // --- Tracking ----------------------------------------------------------------------
    // "Track": from the current frame and the edited rectangle, an object tracker
    // follows the object until mark-out, the end of the video, a lost object or a
    // stop, storing a keyframe at every frame as a recording run does. Given while a
    // run goes on, it stops the run.
    void ToggleTracking();
    // Ends a run under way, keeping what it tracked; false when none was running.
    bool StopTracking();
    bool IsTracking() const { return m_pTrackingRun != nullptr; }
    void SetTrackerKind(TrackerKind kind) { m_trackerKind = kind; }

    // --- Keyframes ---------------------------------------------------------------------
    // Goes to the current sequence's nearest keyframe after (direction 1) or before
    // (-1) the current frame; nothing happens past the last or before the first.
    void GoToKeyframe(int direction);
    // Deletes the current sequence's keyframe at the current frame, if it has one.
    void DeleteKeyframeHere();
    void EndKeyframeRuns() override;
    void RedrawHotspot() override;

    // --- Document side ---------------------------------------------------------------
    void SelectEffect(int commandId) override;
    bool GetDefaultSaveInterpolated() const override { return m_bDefaultSaveInterpolated; }
    void SetDefaultSaveInterpolated(bool bSave) override { m_bDefaultSaveInterpolated = bSave; }
    bool EffectIndexFromName(int* index, const std::string& name) const override;
    bool EffectNameFromIndex(int index, std::string* name) const override;
    void OnVideoCommand(int commandId) override;
    void OnUpdateVideoCommand(int commandId, CommandUpdate* update) override;
    // Whether OnVideoCommand does something with this id.
    static bool HandlesVideoCommand(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct VideoCommand {
        int nId;
        void (*run)(CMovieView& view);
    };
    // The entry for a video command other than an effect; null for any other id.
    static const VideoCommand* FindVideoCommand(int commandId);

    // Graph building.
    bool CreateGraph();
    void ReleaseGraph();
    bool BuildGraph(const std::string& path);
    // Drops the graph and the composition, back to the idle status text.
    void ReleaseSurfaces();
    // Opens the open video again (a rebuilt graph), then returns to the position and,
    // if playback was held, holds it again.
    void ReopenKeepingPosition();

    bool SliderToTime(int value, bool bWithinMarks, double* seconds) const;
    bool BeginTrack(double seconds);
    void EndTrack(double seconds);
    void UpdatePositionSelection();
    bool CanTrim() const { return m_bVideoLoaded && GetTimePerFrame() > 0.0; }

    // Runs the action once the events being handled are done; while it is pending
    // (bScheduled set), asking again changes nothing.
    void RunAfterEvents(bool& bScheduled, void (CMovieView::*action)());

    void LoopWhileComposing(int frame);
    void FeedFrameRate();

    // Recording steps of the composition of a frame.
    // While not recording, the rectangle follows the current sequence's hotspot.
    void UpdateEditedRectangle(int frame);
    // While recording within the marks, stores the rectangle as the frame's keyframe.
    void StoreRecordedFrame(int frame);
    // Ends record mode once playback has passed mark-out; true when it did (the
    // frame has then been composed again without recording).
    bool StopRecordingPastMarkOut(int frame);

    // Mouse and keys on the edited rectangle.
    // A point in view pixels as thousandths of the display rectangle; false when the
    // display has no area.
    bool PointToThousandths(QPointF point, float* x, float* y) const;
    void OnLButtonDown(float x, float y);
    void OnRButtonDown(float x, float y);
    void OnMouseMove(float x, float y, bool bLeft, bool bRight, bool bShift);
    void StartRecordingOrRedraw();

    // Screens: a move to another screen, or the loss of the window's screen, rebuilds
    // the composition once the signals of that change have all arrived.
    void WatchWindowScreen();
    void OnScreenRemoved(QScreen* screen);
    void ScheduleRecovery();

    // Tracking: takes the run's events on this thread; ends the run with the status text.
    void OnTrackingEvents();
    void EndTracking(const std::string& status, int frameToShow);

    // A cut found by the shot-change engine, as a shot of the document.
    void AddShot(const EffectLibrary::Shot& shot);

    // Fullscreen off whatever the state of the video, then the picture composed again.
    void LeaveFullscreen();
    void SetFullscreen(bool bFullscreen);

    CMovieDoc& m_doc;
    Prompt& m_prompt;
    IViewFrame* m_pFrame = nullptr;
    GraphFactory m_graphFactory;
    std::function<void(int)> m_graphEventListener;

    // Media graph.
    std::unique_ptr<MediaGraph> m_pGraph;
    int m_hGraphEvent = -1;
    Surface* m_pRendererSurface = nullptr;  // owned by the graph
    bool m_bSound = true;
    uint16_t m_nVideoWidth = 0;
    uint16_t m_nVideoHeight = 0;
    bool m_bErrorShown = false;  // one error message per graph

    // Frame clock.
    bool m_bVideoLoaded = false;
    PlayState m_nPlayState = PlayState::None;
    double m_dPosition = 0.0;
    double m_dMarkIn = 0.0;
    double m_dMarkOut = 0.0;
    bool m_bLoop = false;
    bool m_bFrameDelivered = true;
    bool m_bSeekPending = false;
    double m_dPendingSeek = 0.0;
    int m_nTrackCount = 0;
    bool m_bWasRunning = false;

    // Opening.
    std::string m_strVideoPath;
    bool m_bDefaultSaveInterpolated = false;

    // Display.
    bool m_bShowHotspot = true;
    bool m_bShowTimecode = true;
    std::unique_ptr<FrameCompositor> m_pCompositor;  // made by each open
    QPointer<QWindow> m_pWatchedWindow;
    bool m_bRecoveryScheduled = false;
    bool m_bRedrawScheduled = false;

    // Fullscreen and display modes.
    std::unique_ptr<DisplayAdapter> m_pDisplayAdapter;
    std::vector<DisplayMode> m_displayModes;  // at most kMaxDisplayModes, sorted
    bool m_bFullscreen = false;
    int m_nDisplayMode = -1;  // the table entry composed at in fullscreen; -1: none
    int m_nScreenWidth = 0;   // the view's screen, in device pixels
    int m_nScreenHeight = 0;
    int m_nDesktopWidth = 0;
    int m_nDesktopHeight = 0;
    int m_nDesktopBpp = 0;
    int m_nDisplayDepth = 0;

    // Bookmarks: slots 0 to m_nBookmarkCount - 1 are in use.
    int m_nBookmarkCount = 0;
    int m_nBookmarkFrames[kMaxBookmarks] = {};

    // Visual effects.
    EffectLibrary m_effects;
    int m_nSelectedEffect = -1;       // the checked item of the effects menu
    bool m_bShotEngineReset = false;  // the engine's next run starts a fresh analysis

    // Export.
    std::function<void(CMovieView&)> m_aviExportDialog;

    // Hotspot recording (thousandths of the display rectangle).
    float m_fHotspotX = 50;
    float m_fHotspotY = 50;
    float m_fHotspotW = 150;
    float m_fHotspotH = 200;
    float m_fAnchorX = 50;  // last point of a move (left button)
    float m_fAnchorY = 50;
    float m_fSizeAnchorX = 150;  // last point of a resize (right button)
    float m_fSizeAnchorY = 200;
    bool m_bDragging = false;  // the last left press was inside the rectangle
    bool m_bRecording = false;
    int m_nLastRecordedFrame = -1;  // -1: nothing stored yet in this recording run
    bool m_bHatchHotspot = false;

    // Tracking.
    TrackerKind m_trackerKind = TrackerKind::Csrt;
    std::unique_ptr<TrackingRun> m_pTrackingRun;  // the run under way, if any
    const CSequence* m_pTrackedSequence = nullptr;  // where the run stores its keyframes
    int m_nLastTrackedFrame = -1;  // -1: nothing stored yet in this run
};

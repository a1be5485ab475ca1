#include "video/CMovieView.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "platform/Prompt.h"
#include "platform/Surface.h"
#include "track/TrackingRun.h"
#include "video/Timecode.h"
#include "video/ViewInterfaces.h"
#include "video/compose/FrameCompositor.h"

CMovieView::CMovieView(CMovieDoc& doc, Prompt& prompt, QWidget* parent)
    : QWidget(parent),
      m_doc(doc),
      m_prompt(prompt),
      m_graphFactory(CreateMediaGraph),
      m_pDisplayAdapter(CreateDisplayAdapter([this] { return screen(); })) {
    // The picture covers the whole widget; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The key S toggles the hatch: the view takes the keyboard focus when clicked or
    // tabbed to. The main window's shortcuts (Enter, Esc, Space, Page Up and Down)
    // are matched before a key reaches the view, so they keep working.
    setFocusPolicy(Qt::StrongFocus);
    // Every move over the view updates the rectangle's pane, buttons down or not.
    setMouseTracking(true);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen* screen) { OnScreenRemoved(screen); });
}

CMovieView::~CMovieView() {
    // Whoever listens may be half destroyed by now (the view is usually deleted as a
    // child of the main window): it must drop its watch before deleting the view.
    m_graphEventListener = nullptr;
    // The tracker's thread must not hand anything to a view half destroyed.
    m_pTrackingRun.reset();
    ReleaseGraph();
}

void CMovieView::ShowViewMessage(const std::string& text) {
    // A message must not wait unseen behind a fullscreen picture.
    LeaveFullscreen();
    m_prompt.Message(text);
}

// --- Display -------------------------------------------------------------------------

void CMovieView::RenderFrame() {
    if (!m_bVideoLoaded || !m_pCompositor) return;
    // The streaming thread puts each picture in the renderer surface and moves the
    // position to its frame in one hold of the surface's lock. Read in the hold that
    // takes the picture, the position is the picture's: read before it, it could be the
    // frame before, and a hotspot would be recorded for the wrong picture.
    const bool bFetch = m_nPlayState == PlayState::Running && m_bFrameDelivered;
    const QRect display = GetDisplayRect();
    const auto fetchPosition = [this, bFetch] {
        if (bFetch && m_pGraph) m_dPosition = m_pGraph->GetCurrentPosition();
    };
    const FrameCompositor::Result taken =
        m_pCompositor->TakePicture(m_pRendererSurface, display.size(), fetchPosition);
    // A busy renderer's picture is skipped (its next one will do), but the clock moves.
    if (taken == FrameCompositor::Result::RendererBusy) fetchPosition();
    if (bFetch) UpdateSliders();
    const int frame = TimeToFrame(m_dPosition);
    if (m_pFrame) {
        m_pFrame->SetFrameNumber(frame);
        const double timePerFrame = GetTimePerFrame();
        const std::string time = FrameTimecode(frame, timePerFrame);
        m_pFrame->SetTimeText(
            time.empty() ? time : time + " / " + FrameTimecode(GetFrameCount(), timePerFrame));
    }
    if (taken != FrameCompositor::Result::Composed) return;

    const bool bStoredHotspot = m_bShowHotspot && UpdateEditedRectangle(frame);
    FrameOverlays overlays;
    overlays.nFrame = frame;
    overlays.fHotspotX = m_fHotspotX;
    overlays.fHotspotY = m_fHotspotY;
    overlays.fHotspotW = m_fHotspotW;
    overlays.fHotspotH = m_fHotspotH;
    overlays.bShowHotspot = m_bShowHotspot;
    overlays.bHatchHotspot = m_bHatchHotspot;
    // Where nothing is stored, nor about to be, the rectangle is only the tool.
    overlays.bDashedOutline = !bStoredHotspot && !(m_bRecording && IsWithinMarks());
    overlays.bShowTimecode = m_bShowTimecode;
    overlays.bRecording = m_bRecording;
    overlays.bWithinMarks = IsWithinMarks();
    overlays.bLoop = m_bLoop;
    overlays.nMarkInFrame = TimeToFrame(m_dMarkIn);
    overlays.nMarkOutFrame = TimeToFrame(m_dMarkOut);
    const auto effect = [this](Surface& picture, QRect r, int32_t n) {
        ApplyEffect(&picture, {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}, n, false);
    };
    const auto store = [this, frame] { StoreRecordedFrame(frame); };
    m_pCompositor->DrawOverlays(overlays, effect, store);
    repaint();

    // Stopping composes this frame again without recording, loop and rate included.
    if (StopRecordingPastMarkOut(frame)) return;
    LoopWhileComposing(frame);
    FeedFrameRate();
}

void CMovieView::LoopWhileComposing(int frame) {
    if (m_nPlayState != PlayState::Running || !m_bLoop) return;
    if (m_dMarkIn < m_dMarkOut &&
        (frame > TimeToFrame(m_dMarkOut) || frame < TimeToFrame(m_dMarkIn))) {
        SeekTo(m_dMarkIn);
    } else if (frame > TimeToFrame(GetDuration())) {
        SeekTo(0.0);
    }
}

void CMovieView::FeedFrameRate() {
    if (!m_pFrame) return;
    const double timePerFrame = GetTimePerFrame();
    m_pFrame->SetFrameRate(timePerFrame > 0.0 ? static_cast<float>(1.0 / timePerFrame) : 0.0f);
}

void CMovieView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Surface* composed =
        m_bVideoLoaded && m_pCompositor ? &m_pCompositor->ComposedSurface() : nullptr;
    if (!composed || composed->Width() <= 0 || composed->Height() <= 0) {
        PaintEmptyView(painter);
        return;
    }
    // Composed at the display's size, so normally copied pixel for pixel; between a
    // resize and the next composed frame the last one is shown stretched, and so is
    // a fullscreen picture composed at a mode's size other than the screen's.
    const QRect shown = PictureOnScreen();
    for (const QRect& bar : QRegion(event->rect()).subtracted(shown)) {
        painter.fillRect(bar, Qt::black);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(shown), composed->Image());
}

void CMovieView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A paused picture must be composed again at the new size, but not from here: the
    // window may be laying out all its bars, and presenting (like any synchronous
    // repaint) would paint the window with the bars not moved yet, over which Qt then
    // never paints again. So it is composed once the resize has been handled (once,
    // at the last size, after several resizes in a row).
    if (m_bVideoLoaded && isVisible()) RunAfterEvents(m_bRedrawScheduled, &CMovieView::Redraw);
}

void CMovieView::RunAfterEvents(bool& bScheduled, void (CMovieView::*action)()) {
    if (bScheduled) return;
    bScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this, &bScheduled, action] {
            bScheduled = false;
            (this->*action)();
        },
        Qt::QueuedConnection);
}

void CMovieView::ToggleHotspot() {
    if (!m_bVideoLoaded) {
        if (m_pFrame) m_pFrame->SetHotspotButton(false);
        return;
    }
    m_bShowHotspot = !m_bShowHotspot;
    if (m_pFrame) m_pFrame->SetHotspotButton(!m_bShowHotspot);
    Redraw();
}

void CMovieView::ToggleTimecode() {
    m_bShowTimecode = !m_bShowTimecode;
    Redraw();
}

// --- Screens -------------------------------------------------------------------------

void CMovieView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    WatchWindowScreen();
}

void CMovieView::WatchWindowScreen() {
    // The top-level window has its QWindow once shown; a new parent brings a new one.
    QWindow* window = this->window()->windowHandle();
    if (!window || window == m_pWatchedWindow) return;
    if (m_pWatchedWindow) disconnect(m_pWatchedWindow, nullptr, this, nullptr);
    m_pWatchedWindow = window;
    connect(window, &QWindow::screenChanged, this, [this] { ScheduleRecovery(); });
}

void CMovieView::OnScreenRemoved(QScreen* screen) {
    if (m_pWatchedWindow && m_pWatchedWindow->screen() == screen) ScheduleRecovery();
}

void CMovieView::ScheduleRecovery() {
    // Losing a screen also moves the window to another one: both signals arrive, and
    // the video is reopened once, after them.
    RunAfterEvents(m_bRecoveryScheduled, &CMovieView::RecoverLostSurfaces);
}

void CMovieView::RecoverLostSurfaces() {
    if (m_bVideoLoaded) ReopenKeepingPosition();
}

// --- Document side -------------------------------------------------------------------

namespace {

bool IsEffectCommand(int commandId) {
    return commandId >= cmd::kEffectFirst && commandId <= cmd::kEffectLast;
}

bool IsBookmarkCommand(int commandId) {
    return commandId >= cmd::kBookmarkFirst && commandId <= cmd::kBookmarkLast;
}

bool IsDisplayModeCommand(int commandId) {
    return commandId >= cmd::kDisplayModeFirst && commandId <= cmd::kDisplayModeLast;
}

}  // namespace

// The video commands the view carries out, besides the effects, each with its action.
const CMovieView::VideoCommand* CMovieView::FindVideoCommand(int commandId) {
    static const VideoCommand kCommands[] = {
        {cmd::kOpenVideo, [](CMovieView& view) { view.ReopenVideo(); }},
        {cmd::kStepBackward, [](CMovieView& view) { view.StepBackward(false); }},
        {cmd::kStepForward, [](CMovieView& view) { view.StepForward(false); }},
        {cmd::kPlay, [](CMovieView& view) { view.Play(); }},
        {cmd::kPause, [](CMovieView& view) { view.PauseIfRunning(); }},
        {cmd::kStop, [](CMovieView& view) { view.StopAndRewind(); }},
        {cmd::kPlayPause, [](CMovieView& view) { view.TogglePlayPause(); }},
        {cmd::kSetMarkIn, [](CMovieView& view) { view.MarkInHere(); }},
        {cmd::kSetMarkOut, [](CMovieView& view) { view.MarkOutHere(); }},
        {cmd::kResetMarkIn, [](CMovieView& view) { view.ResetMarkIn(); }},
        {cmd::kResetMarkOut, [](CMovieView& view) { view.ResetMarkOut(); }},
        {cmd::kGoMarkIn, [](CMovieView& view) { view.GoMarkIn(); }},
        {cmd::kGoMarkOut, [](CMovieView& view) { view.GoMarkOut(); }},
        // Escape leaves fullscreen, else ends a tracking run, and then does only that.
        {cmd::kLoop,
         [](CMovieView& view) {
             if (view.IsFullscreen()) {
                 view.ToggleFullscreen(-1);
             } else if (!view.StopTracking()) {
                 view.ToggleLoop();
             }
         }},
        {cmd::kRecord, [](CMovieView& view) { view.ToggleRecording(); }},
        {cmd::kTrack, [](CMovieView& view) { view.ToggleTracking(); }},
        {cmd::kPreviousKeyframe, [](CMovieView& view) { view.GoToKeyframe(-1); }},
        {cmd::kNextKeyframe, [](CMovieView& view) { view.GoToKeyframe(1); }},
        {cmd::kDeleteKeyframe, [](CMovieView& view) { view.DeleteKeyframeHere(); }},
        {cmd::kToggleHotspot, [](CMovieView& view) { view.ToggleHotspot(); }},
        {cmd::kViewTimecode, [](CMovieView& view) { view.ToggleTimecode(); }},
        {cmd::kSound, [](CMovieView& view) { view.SwitchSound(); }},
        {cmd::kAddBookmark, [](CMovieView& view) { view.AddBookmark(); }},
        {cmd::kRemoveBookmark, [](CMovieView& view) { view.RemoveLastBookmark(); }},
        {cmd::kExportRealG2, [](CMovieView& view) { view.ExportRealG2(); }},
        {cmd::kExportAvi, [](CMovieView& view) { view.ExportAvi(); }},
        {cmd::kFullscreen, [](CMovieView& view) { view.ToggleFullscreen(-1); }},
        {cmd::kVideoProperties, [](CMovieView& view) { view.ShowVideoProperties(); }},
        {cmd::kFilterList, [](CMovieView& view) { view.ShowInstalledFilters(); }},
    };
    for (const VideoCommand& command : kCommands) {
        if (command.nId == commandId) return &command;
    }
    return nullptr;
}

void CMovieView::OnVideoCommand(int commandId) {
    if (IsEffectCommand(commandId)) {
        SelectEffect(commandId);
    } else if (IsBookmarkCommand(commandId)) {
        GoToBookmark(commandId);
    } else if (IsDisplayModeCommand(commandId)) {
        ToggleFullscreen(commandId - cmd::kDisplayModeFirst + 1);
    } else if (const VideoCommand* command = FindVideoCommand(commandId)) {
        command->run(*this);
    }
}

void CMovieView::OnUpdateVideoCommand(int commandId, CommandUpdate* update) {
    switch (commandId) {
        case cmd::kPlay:
            update->bEnabled = m_bVideoLoaded;
            update->bChecked = m_nPlayState == PlayState::Running;
            break;
        case cmd::kPause:
            update->bEnabled = m_bVideoLoaded;
            update->bChecked =
                m_nPlayState == PlayState::Stopped || m_nPlayState == PlayState::Paused;
            break;
        case cmd::kStop:
            update->bEnabled = m_bVideoLoaded;
            update->bChecked = m_nPlayState == PlayState::Stopped;
            break;
        case cmd::kLoop:
            update->bEnabled = m_bVideoLoaded;
            update->bChecked = m_bLoop;
            break;
        case cmd::kViewTimecode:
            update->bEnabled = m_bVideoLoaded;
            update->bChecked = m_bShowTimecode;
            break;
        case cmd::kSound:
            update->text = m_bSound ? "Disable Sound" : "Enable Sound";
            break;
        case cmd::kPreviousKeyframe:
        case cmd::kNextKeyframe:
        case cmd::kDeleteKeyframe:
            update->bEnabled = m_bVideoLoaded;
            break;
        default:
            if (IsBookmarkCommand(commandId)) {
                // Without a video the check marks stay as they are.
                if (m_bVideoLoaded) update->bChecked = IsAtBookmark(commandId);
                break;
            }
            // An item the view has no handler for stays grey rather than silent.
            if (!HandlesVideoCommand(commandId)) update->bEnabled = false;
            break;
    }
}

bool CMovieView::HandlesVideoCommand(int commandId) {
    return IsEffectCommand(commandId) || IsBookmarkCommand(commandId) ||
           IsDisplayModeCommand(commandId) || FindVideoCommand(commandId) != nullptr;
}

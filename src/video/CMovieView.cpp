#include "video/CMovieView.h"

#include <QPaintEvent>
#include <QPainter>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "platform/Prompt.h"
#include "platform/Surface.h"
#include "video/ViewInterfaces.h"

CMovieView::CMovieView(CMovieDoc& doc, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_prompt(prompt), m_graphFactory(CreateMediaGraph) {
    // The picture covers the whole widget; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The key S toggles the hatch: the view takes the keyboard focus when clicked or
    // tabbed to. The main window's shortcuts (Enter, Esc, Space, Page Up and Down)
    // are matched before a key reaches the view, so they keep working.
    setFocusPolicy(Qt::StrongFocus);
    // Every move over the view updates the rectangle's pane, buttons down or not.
    setMouseTracking(true);
}

CMovieView::~CMovieView() {
    // Whoever listens may be half destroyed by now (the view is usually deleted as a
    // child of the main window): it must drop its watch before deleting the view.
    m_graphEventListener = nullptr;
    ReleaseGraph();
}

void CMovieView::ShowViewMessage(const std::string& text) { m_prompt.Message(text); }

// --- Display -------------------------------------------------------------------------

void CMovieView::RenderFrame() {
    if (!m_bVideoLoaded) return;
    if (m_nPlayState == PlayState::Running && m_bFrameDelivered) FetchPosition();
    const int frame = TimeToFrame(m_dPosition);
    if (m_pFrame) m_pFrame->SetFrameNumber(frame);
    if (width() <= 0 || height() <= 0) return;
    if (!TakeRendererPicture()) return;
    if (m_bShowHotspot) UpdateEditedRectangle(frame);
    StoreRecordedFrame(frame);
    repaint();
    // Stopping composes this frame again without recording, loop and rate included.
    if (StopRecordingPastMarkOut(frame)) return;
    LoopWhileComposing(frame);
    FeedFrameRate();
}

bool CMovieView::TakeRendererPicture() {
    if (!m_pRendererSurface) return true;
    // The streaming thread holds the lock while it writes; never wait for it here.
    if (!m_pRendererSurface->TryLock()) return false;
    m_picture = m_pRendererSurface->Image().copy();
    m_pRendererSurface->Unlock();
    return true;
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
    if (m_picture.isNull() || !m_bVideoLoaded) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // The picture fills the view in both directions, as it will be composed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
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

// --- Document side -------------------------------------------------------------------

// The effects library is not wired to the view yet: no effect is known by name or
// index, and the effects menu has nothing to check.
void CMovieView::SelectEffect(int) {}
bool CMovieView::EffectIndexFromName(int*, const std::string&) const { return false; }
bool CMovieView::EffectNameFromIndex(int, std::string*) const { return false; }

void CMovieView::OnVideoCommand(int commandId) {
    switch (commandId) {
        case cmd::kOpenVideo:
            ReopenVideo();
            break;
        case cmd::kStepBackward:
            StepBackward(false);
            break;
        case cmd::kStepForward:
            StepForward(false);
            break;
        case cmd::kPlay:
            Play();
            break;
        case cmd::kPause:
            PauseIfRunning();
            break;
        case cmd::kStop:
            StopAndRewind();
            break;
        case cmd::kPlayPause:
            TogglePlayPause();
            break;
        case cmd::kSetMarkIn:
            MarkInHere();
            break;
        case cmd::kSetMarkOut:
            MarkOutHere();
            break;
        case cmd::kResetMarkIn:
            ResetMarkIn();
            break;
        case cmd::kResetMarkOut:
            ResetMarkOut();
            break;
        case cmd::kGoMarkIn:
            GoMarkIn();
            break;
        case cmd::kGoMarkOut:
            GoMarkOut();
            break;
        case cmd::kLoop:
            ToggleLoop();
            break;
        case cmd::kRecord:
            ToggleRecording();
            break;
        case cmd::kToggleHotspot:
            ToggleHotspot();
            break;
        case cmd::kViewTimecode:
            ToggleTimecode();
            break;
        case cmd::kSound:
            SwitchSound();
            break;
        default:
            if (commandId >= cmd::kEffectFirst && commandId <= cmd::kEffectLast) {
                SelectEffect(commandId);
            }
            break;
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
        default:
            break;
    }
}

// Building and releasing the media graph, its events, and the sound switch.

#include "doc/CMovieDoc.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

bool CMovieView::CreateGraph() {
    m_pGraph = m_graphFactory ? m_graphFactory() : nullptr;
    return m_pGraph != nullptr;
}

void CMovieView::ReleaseGraph() {
    if (m_pGraph && m_hGraphEvent >= 0 && m_graphEventListener) m_graphEventListener(-1);
    // The renderer surface belongs to the graph.
    m_pRendererSurface = nullptr;
    m_pGraph.reset();
    m_hGraphEvent = -1;
    m_nPlayState = PlayState::None;
    // A drag on the old video must not seek the next one.
    m_bFrameDelivered = true;
    m_bSeekPending = false;
    m_nTrackCount = 0;
    m_bWasRunning = false;
}

bool CMovieView::BuildGraph(const std::string& path) {
    ReleaseGraph();
    if (!CreateGraph()) {
        ShowViewMessage(kCannotInitialiseMessage);
        return false;
    }
    switch (m_pGraph->RenderFile(path, m_bSound)) {
        case MediaGraph::BuildResult::CannotInitialise:
            ShowViewMessage(kCannotInitialiseMessage);
            return false;
        case MediaGraph::BuildResult::CannotPlay:
            ShowViewMessage(kCannotPlayMessage);
            return false;
        case MediaGraph::BuildResult::Built:
            break;
    }
    m_bErrorShown = false;
    m_hGraphEvent = m_pGraph->GetEventFd();
    if (m_hGraphEvent >= 0 && m_graphEventListener) m_graphEventListener(m_hGraphEvent);
    int width = 0;
    int height = 0;
    if (m_pGraph->GetVideoSize(&width, &height)) {
        m_nVideoWidth = static_cast<uint16_t>(width);
        m_nVideoHeight = static_cast<uint16_t>(height);
    }
    if (!m_pGraph->GetPixelAspectRatio(&m_nPixelAspectNum, &m_nPixelAspectDen)) {
        m_nPixelAspectNum = m_nPixelAspectDen = 1;
    }
    m_nPlayState = PlayState::Stopped;
    return true;
}

void CMovieView::OnGraphNotify() {
    if (!m_pGraph) return;
    GraphEvent event;
    if (!m_pGraph->GetEvent(&event)) return;
    switch (event.nCode) {
        case GraphEvent::kRepaint:
            m_bFrameDelivered = true;
            if (event.pSurface) m_pRendererSurface = event.pSurface;
            RenderFrame();
            // The drag's latest position waited for this frame.
            if (m_bSeekPending) {
                SeekTo(m_dPendingSeek);
                m_bFrameDelivered = false;
                m_bSeekPending = false;
            }
            break;
        case GraphEvent::kComplete:
            StopGraph();
            if (m_bLoop) Play();
            break;
        case GraphEvent::kUserAbort:
            StopGraph();
            break;
        case GraphEvent::kErrorAbort:
            StopGraph();
            // A failing pipeline often reports several errors; the user hears of the first.
            if (!m_bErrorShown) {
                m_bErrorShown = true;
                ShowViewMessage(kPlaybackErrorMessage + (event.strDetail.empty()
                                                             ? std::string("unknown error.")
                                                             : event.strDetail));
            }
            break;
        default:
            break;
    }
}

void CMovieView::SwitchSound() {
    if (!m_bVideoLoaded) {
        if (m_pFrame) m_pFrame->SetSoundButton(false);
        NoVideoMessage();
        return;
    }
    m_bSound = !m_bSound;
    // A fresh graph with or without the audio branch, then back to where we were.
    ReopenKeepingPosition();
    if (m_pFrame) m_pFrame->SetSoundButton(!m_bSound);
}

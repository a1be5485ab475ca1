// Opening a video: the path or the file dialog, the graph, and what is reset.

#include <filesystem>
#include <system_error>

#include "doc/CMovieDoc.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"
#include "video/compose/FrameCompositor.h"

namespace {

// A path as a message shows it: whole up to the length of any real path, otherwise
// its start and its end around an ellipsis. Project files can hold a line of any
// length, and a message box laying out megabytes of text would freeze the program.
std::string PathForMessage(const std::string& path) {
    constexpr std::size_t kWhole = 260;
    constexpr std::size_t kHead = 160;
    constexpr std::size_t kTail = 80;
    if (path.size() <= kWhole) return path;
    return path.substr(0, kHead) + "..." + path.substr(path.size() - kTail);
}

}  // namespace

void CMovieView::ReleaseSurfaces() {
    if (m_pFrame) m_pFrame->SetStatusReady();
    ReleaseGraph();
    m_pCompositor.reset();
    update();
}

void CMovieView::OpenVideo(const std::optional<std::string>& path) {
    // Recording belongs to the video it started on: the next video's sequence must not
    // fill up between the old marks.
    if (m_bRecording) ToggleRecording();
    if (m_bVideoLoaded) {
        StopGraph();
        ReleaseSurfaces();
    }
    // A new composition for each video; it reads the glyph files afresh, so replacing
    // them takes effect with the next open.
    if (!m_pCompositor) m_pCompositor = std::make_unique<FrameCompositor>(PixelFormatTable[2]);
    m_bVideoLoaded = false;

    bool bHaveFile = false;
    if (path) {
        m_strVideoPath = *path;
        std::error_code error;
        bHaveFile = std::filesystem::exists(m_strVideoPath, error);
        if (!bHaveFile) {
            m_prompt.Message("Video file \"" + PathForMessage(m_strVideoPath) + "\" not found.");
            bHaveFile = BrowseVideoFile(&m_strVideoPath);
        }
    } else {
        bHaveFile = BrowseVideoFile(&m_strVideoPath);
    }
    if (!bHaveFile) {
        if (m_pFrame) m_pFrame->EnableVideoButtons(false);
        return;
    }

    if (m_pFrame) m_pFrame->SetStatusInitializing();
    if (!BuildGraph(m_strVideoPath)) {
        ReleaseSurfaces();
        if (m_pFrame) m_pFrame->EnableVideoButtons(false);
        return;
    }

    m_bVideoLoaded = true;
    if (!m_bFullscreen) ReadDesktopMode();
    ResetRate();
    m_dPosition = 0.0;
    RunGraph();
    m_pRendererSurface = nullptr;
    m_bDefaultSaveInterpolated = false;
    // Cuts are looked for in each video afresh.
    m_bShotEngineReset = IsShotEngineSelected();
    if (m_pFrame) {
        m_pFrame->SetStatusReady();
        m_pFrame->EnableVideoButtons(true);
    }
}

bool CMovieView::BrowseVideoFile(std::string* path) {
    Prompt::FileRequest request;
    request.bOpen = true;
    request.strTitle = kVideoDialogTitle;
    request.filters = {{"Video (*.avi;*.mov;*.mpg;*.mpeg)", "*.avi;*.mov;*.mpg;*.mpeg"},
                       {"All Files (*.*)", "*.*"}};
    request.bMustExist = true;
    request.bOverwritePrompt = false;
    std::optional<std::string> chosen = m_prompt.ChooseFile(request);
    if (!chosen) return false;
    *path = *chosen;
    return true;
}

// The document owns the sequences that a new video discards: it opens through this
// view and starts again with its default sequence.
void CMovieView::ReopenVideo() { m_doc.OnReopenVideo(); }

void CMovieView::NoVideoMessage() { ShowViewMessage(kNoVideoMessage); }

void CMovieView::ReopenKeepingPosition() {
    const double position = m_dPosition;
    const bool bWasHeld = m_nPlayState == PlayState::Paused || m_nPlayState == PlayState::Stopped;
    const bool bWasRecording = m_bRecording;
    const std::string path = m_strVideoPath;
    OpenVideo(path);
    if (!m_bVideoLoaded) return;
    if (bWasHeld) PauseGraph();
    SeekTo(position);
    // The same video again: recording goes on.
    if (bWasRecording) ToggleRecording();
}

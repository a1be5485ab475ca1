// Export commands: the view checks for a video and hands over to the encoder dialog.

#include "video/CMovieView.h"

void CMovieView::RunExportDialog(const std::function<void(CMovieView&)>& dialog) {
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    // The export reads the file again on its own; playback waits meanwhile.
    PauseIfRunning();
    if (dialog) dialog(*this);
}

void CMovieView::ExportAvi() { RunExportDialog(m_aviExportDialog); }

void CMovieView::ExportRealG2() { RunExportDialog(m_realExportDialog); }

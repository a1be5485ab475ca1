// Export commands: the view checks for a video and hands over to the encoder dialog.

#include "video/CMovieView.h"

void CMovieView::ExportAvi() {
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    // The export reads the file again on its own; playback waits meanwhile.
    PauseIfRunning();
    if (m_aviExportDialog) m_aviExportDialog(*this);
}

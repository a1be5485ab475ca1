// Bookmarks: remembered frames of the video, each an item of the "Bookmarks" menu.

#include "doc/CommandIds.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

namespace {

// The bookmark in slot i always bears name i.
const char* const g_szBookmarkNames[CMovieView::kMaxBookmarks] = {
    "Bookmark #1", "Bookmark #2", "Bookmark #3", "Bookmark #4", "Bookmark #5",
    "Bookmark #6", "Bookmark #7", "Bookmark #8", "Bookmark #9", "Bookmark #10"};

// The popup's fixed items, "Add bookmark" and a separator, come before the bookmarks.
constexpr int kFirstBookmarkPosition = 2;

}  // namespace

void CMovieView::AddBookmark() {
    if (!m_pFrame || !m_pFrame->HasBookmarksMenu()) return;
    if (!m_bVideoLoaded) {
        NoVideoMessage();
        return;
    }
    if (m_nBookmarkCount == kMaxBookmarks) {
        ShowViewMessage(kBookmarkLimitMessage);
        return;
    }
    m_nBookmarkFrames[m_nBookmarkCount] = GetCurrentFrame();
    m_pFrame->AppendBookmarkItem(cmd::kBookmarkFirst + m_nBookmarkCount,
                                 g_szBookmarkNames[m_nBookmarkCount]);
    ++m_nBookmarkCount;
}

void CMovieView::RemoveLastBookmark() {
    if (!m_pFrame || !m_pFrame->HasBookmarksMenu() || !m_bVideoLoaded || m_nBookmarkCount < 1) {
        return;
    }
    m_pFrame->RemoveBookmarkItem(kFirstBookmarkPosition + m_nBookmarkCount - 1);
    --m_nBookmarkCount;
}

void CMovieView::GoToBookmark(int commandId) {
    const int slot = commandId - cmd::kBookmarkFirst;
    if (slot < 0 || slot >= m_nBookmarkCount) return;
    SeekTo(FrameToTime(m_nBookmarkFrames[slot]));
}

bool CMovieView::IsAtBookmark(int commandId) const {
    const int slot = commandId - cmd::kBookmarkFirst;
    return slot >= 0 && slot < m_nBookmarkCount && m_nBookmarkFrames[slot] == GetCurrentFrame();
}

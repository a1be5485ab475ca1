// The bookmark items of the "Bookmarks" menu, added and removed as the view says.
#include <algorithm>

#include "app/CMainFrame.h"

bool CMainFrame::HasBookmarksMenu() const {
    return TopLevelMenu(kBookmarksMenuPosition) != nullptr;
}

void CMainFrame::AppendBookmarkItem(int commandId, const std::string& name) {
    QMenu* bookmarks = TopLevelMenu(kBookmarksMenuPosition);
    if (!bookmarks) return;
    // The new item is owned by the menu and recorded under its id, so MenuAction finds it; a
    // repeated id replaces the earlier map entry.
    QAction* action = NewCommandAction(commandId, QString::fromStdString(name), bookmarks);
    action->setCheckable(true);
    bookmarks->addAction(action);
    m_menuActions[commandId] = action;
}

void CMainFrame::RemoveBookmarkItem(int position) {
    QMenu* bookmarks = TopLevelMenu(kBookmarksMenuPosition);
    if (!bookmarks) return;
    const QList<QAction*> items = bookmarks->actions();
    // Positions outside the menu's items, negative ones included, are ignored.
    if (position < 0 || position >= items.size()) return;
    QAction* action = items[position];
    const int commandId = action->data().toInt();
    // Every reference to the action is dropped before it is deleted, so no list keeps a dangling
    // pointer.
    std::erase_if(m_commandActions, [action](const auto& entry) { return entry.second == action; });
    // The id's entry is erased only when it still names this action, since another item may hold
    // that id.
    if (MenuAction(commandId) == action) m_menuActions.erase(commandId);
    bookmarks->removeAction(action);
    delete action;
}

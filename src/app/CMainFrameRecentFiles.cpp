// The recent files at the end of the "File" menu, numbered 1 to 4 for the keyboard.
#include <QDir>
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/FrameCommandIds.h"

namespace {

// The path as the menu shows it: the home folder as "~", "&" kept from becoming a
// mnemonic, and a long path shortened in its middle.
QString MenuPath(const std::string& path) {
    constexpr int kLongest = 60;
    QString text = QDir::toNativeSeparators(QString::fromStdString(path));
    const QString home = QDir::homePath();
    if (text.startsWith(home + "/")) text = "~" + text.mid(home.size());
    if (text.size() > kLongest)
        text = text.left(kLongest / 3) + "..." + text.right(kLongest * 2 / 3);
    return text.replace("&", "&&");
}

}  // namespace

void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    QMenu* file = TopLevelMenu(0);
    QAction* exit = MenuAction(cmd::kAppExit);
    if (!file || !exit) return;
    for (QAction* action : m_recentFileActions) {
        std::erase_if(m_commandActions,
                      [action](const auto& entry) { return entry.second == action; });
        m_menuActions.erase(action->data().toInt());
        file->removeAction(action);
        delete action;
    }
    m_recentFileActions.clear();
    const int count =
        std::min(static_cast<int>(paths.size()), cmd::kRecentFileLast - cmd::kRecentFileFirst + 1);
    for (int i = 0; i < count; ++i) {
        const std::string& path = paths[static_cast<std::size_t>(i)];
        const int commandId = cmd::kRecentFileFirst + i;
        QAction* action =
            NewCommandAction(commandId, QString("&%1 %2").arg(i + 1).arg(MenuPath(path)), file);
        action->setStatusTip(QString::fromStdString(path));
        file->insertAction(exit, action);
        m_menuActions[commandId] = action;
        m_recentFileActions.push_back(action);
    }
    // The list is set off from "Close and Exit" below it.
    if (count > 0) m_recentFileActions.push_back(file->insertSeparator(exit));
}

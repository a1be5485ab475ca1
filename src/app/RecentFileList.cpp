/*
 * Keeps up to kSize paths, newest first, and mirrors them into the keys File1, File2 and so on in
 * the settings group kGroup.
 */
#include "app/RecentFileList.h"

#include <algorithm>

namespace {
QString Key(int index) { return QString("File%1").arg(index + 1); }
}  // namespace

void RecentFileList::Load(QSettings& settings) {
    m_entries.clear();
    settings.beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        QString path = settings.value(Key(i)).toString();
        // Empty values are skipped, so gaps in the stored keys close up.
        if (!path.isEmpty()) m_entries.push_back(path.toStdString());
    }
    settings.endGroup();
}

void RecentFileList::Save(QSettings& settings) const {
    settings.beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        if (i < static_cast<int>(m_entries.size())) {
            settings.setValue(Key(i),
                              QString::fromStdString(m_entries[static_cast<std::size_t>(i)]));
        } else {
            // Removes keys past the end of the list, so a shorter list leaves no stale entries
            // behind.
            settings.remove(Key(i));
        }
    }
    settings.endGroup();
}

void RecentFileList::Remove(const std::string& path) { std::erase(m_entries, path); }

void RecentFileList::Add(const std::string& path) {
    // Removing first keeps each path only once. Re-adding the third entry moves it to the front
    // with the size unchanged, while a new path on a full list drops the oldest.
    Remove(path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > kSize) m_entries.resize(kSize);
}

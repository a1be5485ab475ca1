#pragma once

#include <QSettings>
#include <string>
#include <vector>

// The most recently opened files, newest first, kept in the program's settings.
class RecentFileList {
public:
    static constexpr int kSize = 4;
    static constexpr const char* kGroup = "Recent File List";

    void Load(QSettings& settings);
    void Save(QSettings& settings) const;
    // Puts path first; an entry already in the list moves up instead of repeating.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

/*
 * Checks the recent-file list. Adding a path puts it first, and a repeated path moves to the front
 * instead of appearing twice. The list keeps at most four entries. Save and Load round-trip the
 * list through an INI file, and saving a shorter list removes the keys of entries it no longer
 * has.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "app/RecentFileList.h"

namespace {

TEST(RecentFileListTest, NewestFirstWithoutRepeatsAndAtMostFour) {
    RecentFileList list;
    for (const char* path : {"/a.hpv", "/b.hpv", "/c.hpv", "/a.hpv", "/d.hpv", "/e.hpv"})
        list.Add(path);
    // After a, b, c the list is c, b, a. The second a moves to the front, then d and e are added,
    // which leaves e, d, a, c, b and cuts it to four, dropping b.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/e.hpv", "/d.hpv", "/a.hpv", "/c.hpv"}));
}

TEST(RecentFileListTest, SurvivesTheSettingsAndDropsStaleEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString file = dir.filePath("settings.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        RecentFileList list;
        for (const char* path : {"/1.hpv", "/2.hpv", "/3.hpv", "/4.hpv"}) list.Add(path);
        list.Save(settings);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        RecentFileList list;
        list.Load(settings);
        EXPECT_EQ(list.Entries(),
                  (std::vector<std::string>{"/4.hpv", "/3.hpv", "/2.hpv", "/1.hpv"}));
        RecentFileList shorter;
        shorter.Add("/only.hpv");
        shorter.Save(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    RecentFileList list;
    list.Load(settings);
    EXPECT_EQ(list.Entries(), std::vector<std::string>{"/only.hpv"});
    // The key of the old second entry is gone from the file, not merely unread.
    EXPECT_FALSE(settings.contains("Recent File List/File2"));
}

}  // namespace

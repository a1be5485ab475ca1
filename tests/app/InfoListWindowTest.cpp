// The information dialog's window: the video's properties listed last added first
// under their own title, the installed filters in the order added.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/AppTestSupport.h"
#include "app/CInfoListWindow.h"
#include "video/CInfoListDlg.h"

namespace {

// Gives the list's rows from top to bottom as plain text.
std::vector<std::string> Rows(const CInfoListWindow& window) {
    std::vector<std::string> rows;
    for (int i = 0; i < window.ListBox()->count(); ++i) {
        rows.push_back(window.ListBox()->item(i)->text().toStdString());
    }
    return rows;
}

TEST(InfoListWindowTest, EachModeListsItsLinesInItsOrderUnderItsTitle) {
    EnsureQtApp();
    struct Case {
        int nMode;
        const char* title;
        std::vector<std::string> rows;
    };
    // Both modes get the same three lines, added B, A, C. Video properties lists them last added
    // first (C, A, B), while installed filters keep the order added.
    const Case cases[] = {
        {CInfoListDlg::kVideoPropertiesMode, "Video properties", {"C third", "A second", "B first"}},
        {CInfoListDlg::kInstalledFiltersMode, "General GStreamer filters in your machine",
         {"B first", "A second", "C third"}},
    };
    for (const Case& c : cases) {
        // The mode also picks the window's title.
        CInfoListDlg dialog(c.nMode);
        for (const char* line : {"B first", "A second", "C third"}) dialog.AddLine(line);
        // The window is built from the dialog after every line is in it.
        CInfoListWindow window(dialog);
        EXPECT_EQ(window.windowTitle().toStdString(), c.title);
        EXPECT_EQ(Rows(window), c.rows) << c.title;
    }
}

}  // namespace

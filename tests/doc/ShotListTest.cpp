/*
 * Checks the shot list that CMovieDoc keeps beside an IShotView pane. Adding a shot numbers it
 * after the others and asks the pane for an entry; the entry's handle is stored on the shot in
 * m_hItem. Removing a shot by that handle renumbers its followers through UpdateShotItem. GoToShot
 * seeks the view only when a video is loaded. The pane here records each entry's label under its
 * handle, so the tests can compare the pane with the document.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "model/CShot.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

// A shot list pane that keeps each entry's label.
class FakeShotView : public IShotView {
public:
    // Handles count up from kNoShotItem + 1 and are never reused, not even after labels is
    // cleared.
    ShotItem AddShotItem(int32_t number, int32_t start, int32_t end) override {
        labels[++nLastItem] = ShotLabel(number, start, end);
        return nLastItem;
    }
    bool UpdateShotItem(ShotItem item, int32_t number, int32_t start, int32_t end) override {
        // An unknown handle is reported as false and leaves labels unchanged.
        if (!labels.count(item)) return false;
        labels[item] = ShotLabel(number, start, end);
        return true;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> all;
        // The map is ordered by handle, so the labels come out in the order their entries were
        // created. In these tests that is also shot order.
        for (const auto& [item, label] : labels) all.push_back(label);
        return all;
    }

    std::map<ShotItem, std::string> labels;
    ShotItem nLastItem = kNoShotItem;
};

class ShotListTest : public ::testing::Test {
protected:
    ShotListTest() {
        doc.AttachView(&view);
        doc.AttachShotView(&pane);
    }
    // Adds shots 0-9, 10-19, ... n of them.
    void AddShots(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(doc.AddShot(10 * i, 10 * i + 9));
    }
    // The pane's entry is deleted after the document has let the shot go.
    void Delete(int index) {
        // The handle is read before the removal, because the shot at this index is no longer there
        // afterwards.
        const ShotItem item = doc.ShotAt(index)->m_hItem;
        EXPECT_TRUE(doc.RemoveShot(item));
        pane.labels.erase(item);
    }

    ScriptedPrompt prompt;
    FakeDocView view;
    FakeShotView pane;
    CMovieDoc doc{prompt};
};

TEST_F(ShotListTest, LabelsPadNumbersToFourDigits) {
    // Numbers are zero-padded to four digits, and longer numbers are written in full. Frames are
    // written as given, including -1.
    EXPECT_EQ(ShotLabel(1, 0, 41), "shot 0001 ( 0 - 41 )");
    EXPECT_EQ(ShotLabel(10, 42, 99), "shot 0010 ( 42 - 99 )");
    EXPECT_EQ(ShotLabel(12345, 7, -1), "shot 12345 ( 7 - -1 )");
}

TEST_F(ShotListTest, AddedShotsAreNumberedInOrderWithTheirEntries) {
    AddShots(3);
    ASSERT_EQ(doc.GetShotCount(), 3);
    const CShot* third = doc.ShotAt(2);
    EXPECT_EQ(third->GetNumber(), 3);
    EXPECT_EQ(third->GetName(), "");
    EXPECT_EQ(third->m_nStartFrame, 20);
    EXPECT_EQ(third->m_nEndFrame, 29);
    EXPECT_EQ(pane.labels.at(third->m_hItem), "shot 0003 ( 20 - 29 )");
}

// Removing a shot renumbers its followers; the first of them takes over its frames.
TEST_F(ShotListTest, RemovingRenumbersTheFollowers) {
    struct Case {
        const char* szName;
        int nShots;
        int nRemoved;  // position
        std::vector<std::string> labels;
    };
    // With shots 0-9, 10-19, 20-29 and 30-39, removing the second gives its start to the old third
    // shot, which becomes 10-29 numbered 2. When the last shot is removed, no shot takes over its
    // frames.
    const Case cases[] = {
        {"second of four",
         4,
         1,
         {"shot 0001 ( 0 - 9 )", "shot 0002 ( 10 - 29 )", "shot 0003 ( 30 - 39 )"}},
        {"first of three", 3, 0, {"shot 0001 ( 0 - 19 )", "shot 0002 ( 20 - 29 )"}},
        {"last renumbers nothing", 3, 2, {"shot 0001 ( 0 - 9 )", "shot 0002 ( 10 - 19 )"}},
        {"only shot", 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The fixture is reused across cases, so both the document's shots and the pane's labels
        // are emptied before new shots are added.
        doc.RemoveAllShots();
        pane.labels.clear();
        AddShots(c.nShots);
        Delete(c.nRemoved);
        EXPECT_EQ(pane.Labels(), c.labels);
        ASSERT_EQ(doc.GetShotCount(), static_cast<int32_t>(c.labels.size()));
        for (int32_t i = 0; i < doc.GetShotCount(); ++i) {
            EXPECT_EQ(doc.ShotAt(i)->GetNumber(), i + 1);
            EXPECT_EQ(pane.labels.at(doc.ShotAt(i)->m_hItem), c.labels[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(ShotListTest, UnknownItemsChangeNothing) {
    AddShots(2);
    EXPECT_FALSE(doc.RemoveShot(kNoShotItem));
    EXPECT_FALSE(doc.RemoveShot(999));
    EXPECT_EQ(doc.GetShotCount(), 2);
    doc.RemoveAllShots();
    // A handle that once existed is unknown again after RemoveAllShots.
    EXPECT_FALSE(doc.RemoveShot(1));
    EXPECT_EQ(doc.GetShotCount(), 0);
}

TEST_F(ShotListTest, GoingToAShotSeeksToItsStartOnlyWithAVideo) {
    AddShots(3);
    const ShotItem second = doc.ShotAt(1)->m_hItem;
    doc.GoToShot(second);
    EXPECT_TRUE(view.seeks.empty());
    view.bVideoLoaded = true;
    // The root handle seeks nothing. The second shot starts at frame 10, so the one seek recorded
    // is 10 frame durations.
    doc.GoToShot(kNoShotItem);  // the root
    doc.GoToShot(second);
    EXPECT_EQ(view.seeks, std::vector<double>{10 * view.dTimePerFrame});
}

TEST_F(ShotListTest, ShotsOutliveOpeningAnotherVideo) {
    AddShots(2);
    view.bVideoLoaded = true;
    // Opening a video keeps the shots, even with a video already loaded.
    doc.OnCommand(cmd::kOpenVideo);
    EXPECT_EQ(doc.GetShotCount(), 2);
}

}  // namespace

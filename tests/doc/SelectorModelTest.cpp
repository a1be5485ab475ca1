#include <gtest/gtest.h>

#include "doc/SequenceSelectorModel.h"

namespace {

TEST(SequenceSelectorModelTest, KeepsEntriesSortedWithoutRegardToCase) {
    SequenceSelectorModel selector;
    for (const char* name : {"beta", "Alpha", "sequence 010", "gamma", "alpha", "Sequence 002"})
        selector.AddEntry(name);
    EXPECT_EQ(selector.Entries(), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma", "Sequence 002",
                                                            "sequence 010"}));
}

TEST(SequenceSelectorModelTest, SelectionFollowsItsEntry) {
    SequenceSelectorModel selector;
    selector.AddEntry("m");
    selector.SelectEntry("m");
    selector.AddEntry("a");
    EXPECT_EQ(selector.GetSelectedText(), "m");
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    selector.DeleteIndex(0);
    EXPECT_EQ(selector.GetSelectedIndex(), 0);
    selector.DeleteIndex(0);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    EXPECT_EQ(selector.GetSelectedText(), "");
    selector.SelectIndex(3);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
}

TEST(SequenceSelectorModelTest, SelectsAnExactMatchBeforeOneThatDiffersInCase) {
    SequenceSelectorModel selector;
    for (const char* name : {"intro", "Intro", "outro"}) selector.AddEntry(name);
    selector.SelectEntry("Intro");
    EXPECT_EQ(selector.GetSelectedText(), "Intro");
    selector.SelectEntry("OUTRO");
    EXPECT_EQ(selector.GetSelectedText(), "outro");
}

}  // namespace

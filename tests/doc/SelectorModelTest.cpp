/*
 * Checks SequenceSelectorModel, the sorted list of sequence names behind the frame's selector.
 * Entries are ordered without regard to case, and names that tie keep the order in which they were
 * added. The selection stays with its entry while other entries are added or deleted. Selection by
 * text matches only the exact name. AddEntries gives the same order and selection as adding the
 * names one at a time.
 */
#include <gtest/gtest.h>

#include "doc/SequenceSelectorModel.h"

namespace {

TEST(SequenceSelectorModelTest, KeepsEntriesSortedWithoutRegardToCase) {
    SequenceSelectorModel selector;
    // "Alpha" comes before "alpha" only because it was added first. "Sequence 002" comes before
    // "sequence 010" because the comparison ignores case.
    for (const char* name : {"beta", "Alpha", "sequence 010", "gamma", "alpha", "Sequence 002"})
        selector.AddEntry(name);
    EXPECT_EQ(selector.Entries(), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma", "Sequence 002",
                                                            "sequence 010"}));
}

TEST(SequenceSelectorModelTest, SelectionFollowsItsEntry) {
    SequenceSelectorModel selector;
    selector.AddEntry("m");
    selector.SelectEntry("m");
    // "a" sorts before "m", so the selected entry moves from index 0 to 1 and the selection
    // follows it.
    selector.AddEntry("a");
    EXPECT_EQ(selector.GetSelectedText(), "m");
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    selector.DeleteIndex(0);
    EXPECT_EQ(selector.GetSelectedIndex(), 0);
    // Deleting the selected entry clears the selection to -1 with empty text. An out-of-range
    // SelectIndex leaves it cleared.
    selector.DeleteIndex(0);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    EXPECT_EQ(selector.GetSelectedText(), "");
    selector.SelectIndex(3);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
}

// Names differing only in case are different sequences: the selection names exactly
// the one asked for.
TEST(SequenceSelectorModelTest, SelectsOnlyTheEntryOfExactlyThatName) {
    SequenceSelectorModel selector;
    // The two "equence 002" names tie when case is ignored and keep their insertion order, while
    // the "Caf" entry sorts first. So "sequence 002" is at index 2.
    for (const char* name : {"Sequence 002", "sequence 002", "Caf\xE9"}) selector.AddEntry(name);
    selector.SelectEntry("sequence 002");
    EXPECT_EQ(selector.GetSelectedIndex(), 2);
    EXPECT_EQ(selector.GetSelectedText(), "sequence 002");
    selector.SelectEntry("SEQUENCE 002");  // no such entry: the selection stays
    EXPECT_EQ(selector.GetSelectedText(), "sequence 002");
    selector.SelectEntry("Caf\xE9");
    EXPECT_EQ(selector.GetSelectedText(), "Caf\xE9");
}

// Many names at once take the places one at a time would give them, and the
// selection follows its entry.
TEST(SequenceSelectorModelTest, AddingManyAtOnceSortsAsAddingOneByOne) {
    const std::vector<std::string> first = {"m", "B", "x"};
    const std::vector<std::string> more = {"b", "a", "M", "z", "B", "c"};
    SequenceSelectorModel oneByOne;
    SequenceSelectorModel atOnce;
    for (const std::string& name : first) {
        oneByOne.AddEntry(name);
        atOnce.AddEntry(name);
    }
    oneByOne.SelectEntry("m");
    atOnce.SelectEntry("m");
    for (const std::string& name : more) oneByOne.AddEntry(name);
    // Traced one at a time: B m x, then b gives B b m x, a gives a B b m x, M gives a B b m M x,
    // and z goes last. The second B follows b because it is added later, and c follows it. That
    // leaves the selected "m" at index 5.
    atOnce.AddEntries(more);
    EXPECT_EQ(atOnce.Entries(), oneByOne.Entries());
    EXPECT_EQ(atOnce.Entries(),
              (std::vector<std::string>{"a", "B", "b", "B", "c", "m", "M", "x", "z"}));
    EXPECT_EQ(atOnce.GetSelectedIndex(), 5);
    EXPECT_EQ(atOnce.GetSelectedText(), "m");
}

}  // namespace

/*
 * Tests three model pieces: CNamedItem's byte limit on names, CItemList's owned records with their
 * cursor, and CKeyframe's rectangle line and centre. Each list test builds its list through
 * AddTail, InsertBeforeCursor or InsertAt, then checks which record the cursor sits on after each
 * call. The list takes ownership through unique_ptr and hands it back through TakeAt. A failed
 * find, a removal past the end or RemoveIf leaves the cursor on no record, and moves or removals
 * made from there follow fixed rules that these tests pin down.
 */
#include <gtest/gtest.h>

#include "model/CItemList.h"
#include "model/CKeyframe.h"

namespace {

// Builds an owned record for the list to take, with number 0 when none is given.
std::unique_ptr<CNamedItem> Item(const std::string& name, int32_t number = 0) {
    return std::make_unique<CNamedItem>(name, number);
}

// Reads every record by index from 0 to GetCount() - 1, so the list's order shows as plain names.
std::vector<std::string> Names(const CItemList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->GetName());
    return names;
}

// A 300-byte name keeps its first 254 bytes, and a name of exactly 254 bytes is stored whole.
TEST(NamedItemTest, NamesAreCutTo254Characters) {
    CNamedItem item;
    item.SetName(std::string(300, 'a'));
    EXPECT_EQ(item.GetName(), std::string(254, 'a'));
    item.SetName(std::string(254, 'b'));
    EXPECT_EQ(item.GetName().size(), 254u);
}

// The cut counts bytes but never leaves half a UTF-8 character behind; text in a
// single-byte code page keeps every byte up to the limit.
TEST(NamedItemTest, TheCutNeverSplitsAUtf8Character) {
    // The first three inputs would reach 255 or 256 bytes if their last character were kept, so
    // that character is dropped whole. The Windows-1252 case is 255 bytes: its lone 0xE9 makes the
    // text invalid UTF-8, so the cut is a plain byte cut and keeps a trailing 0xC3. The last case
    // behaves the same way, because 0xC3 followed by 'x' is not a character.
    const std::string a253(253, 'a');
    const std::string a252(252, 'a');
    struct Case {
        std::string name;
        std::string stored;
    } cases[] = {
        {a253 + "\xC3\xA9" + "tail", a253},                  // é across the limit
        {a252 + "\xE2\x82\xAC" + "tail", a252},             // € across it
        {a252 + "\xF0\x9F\x8E\xAC", a252},                 // a 4-byte character
        {a252 + "\xC3\xA9" + "tail", a252 + "\xC3\xA9"},   // ends right at the limit
        {"\xE9" + a252 + "\xC3\xA9", "\xE9" + a252 + "\xC3"},  // Windows-1252 text: bytes
        {a253 + "\xC3" + "x", a253 + "\xC3"},                // no character to keep whole
    };
    CNamedItem item;
    for (const Case& c : cases) {
        item.SetName(c.name);
        // The failure message prints the input's length, so a failure shows which case went wrong.
        EXPECT_EQ(item.GetName(), c.stored) << c.name.size();
    }
}

// A null record is refused. The first record added to an empty list takes the cursor, and later
// records leave the cursor where it is.
TEST(ItemListTest, AddTailKeepsCursorExceptOnEmptyList) {
    CItemList list;
    EXPECT_FALSE(list.AddTail(nullptr));
    EXPECT_TRUE(list.AddTail(Item("a")));
    EXPECT_EQ(list.GetCurrent()->GetName(), "a");
    list.AddTail(Item("b"));
    EXPECT_EQ(list.GetCurrent()->GetName(), "a");
    EXPECT_TRUE(list.IsAtFirst());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
}

// On an empty list the first insert takes the cursor. Each later insert goes just before the
// cursor's record, so inserting c, then a, then b yields a, b, c with the cursor still on c.
TEST(ItemListTest, InsertBeforeCursorKeepsCursorOnItsRecord) {
    CItemList list;
    list.InsertBeforeCursor(Item("c"));
    list.InsertBeforeCursor(Item("a"));
    EXPECT_EQ(list.GetCurrent()->GetName(), "c");
    list.InsertBeforeCursor(Item("b"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list.IsAtLast());
}

// FindByName stops at the first match, which is why it gives number 7 and not 9. A failed find
// clears the cursor. From no cursor, MoveNext yields 0. After MoveLast, MovePrev yields 7, the
// number on the record it reaches.
TEST(ItemListTest, FindFailureLeavesNoCursor) {
    CItemList list;
    EXPECT_FALSE(list.FindByName("x"));
    list.AddTail(Item("a", 5));
    list.AddTail(Item("b", 7));
    list.AddTail(Item("b", 9));
    EXPECT_TRUE(list.FindByName("b"));
    EXPECT_EQ(list.GetCurrent()->GetNumber(), 7);
    EXPECT_TRUE(list.FindByNumber(9));
    EXPECT_EQ(list.GetCursorIndex(), 2);
    EXPECT_FALSE(list.FindByName("B"));  // case-sensitive
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.MoveNext(), 0);
    EXPECT_TRUE(list.MoveLast());
    EXPECT_EQ(list.MovePrev(), 7);
}

// Removing the cursor's record moves the cursor to the following record, or to none after the
// last. With the list empty, both MoveFirst and RemoveCurrent fail.
TEST(ItemListTest, RemoveCurrentMovesToFollowingOrNone) {
    CItemList list;
    list.AddTail(Item("a"));
    list.AddTail(Item("b"));
    list.MoveFirst();
    EXPECT_TRUE(list.RemoveCurrent());
    EXPECT_EQ(list.GetCurrent()->GetName(), "b");
    EXPECT_TRUE(list.RemoveCurrent());
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.MoveFirst());
    EXPECT_FALSE(list.RemoveCurrent());
}

// The cursor follows its record and not its index: c moves from index 2 to 1 and back again. A
// taken record is no longer found by IndexOf. Out-of-range takes and null inserts fail without
// changing the list.
TEST(ItemListTest, TakeAtAndInsertAtPutARecordBackWhereItWasWithTheCursorOnItsRecord) {
    CItemList list;
    for (const char* name : {"a", "b", "c"}) list.AddTail(Item(name));
    list.MoveLast();
    std::unique_ptr<CNamedItem> b = list.TakeAt(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.GetCurrent()->GetName(), "c");
    EXPECT_EQ(list.IndexOf(b.get()), CItemList::kNone);
    const CNamedItem* taken = b.get();
    EXPECT_TRUE(list.InsertAt(1, std::move(b)));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.GetCurrent()->GetName(), "c");
    EXPECT_EQ(list.IndexOf(taken), 1);
    // Taking the cursor's record moves it on, to none after the last.
    EXPECT_NE(list.TakeAt(2), nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.TakeAt(5), nullptr);
    EXPECT_FALSE(list.InsertAt(0, nullptr));
}

// Numbers 1, 3 and 5 match, so the count is 3. The cursor ends on no record even though it was
// left on the surviving record 0.
TEST(ItemListTest, RemoveIfDestroysMatchingRecords) {
    CItemList list;
    for (int i = 0; i < 6; ++i) list.AddTail(Item(std::to_string(i), i));
    EXPECT_EQ(list.RemoveIf([](const CNamedItem& item) { return item.GetNumber() % 2 == 1; }), 3);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(list.GetCurrent(), nullptr);
}

// FormatLine swaps corners so the smaller value comes first on each axis. It also rewrites the
// stored rectangle, not just the line: here x -5 and -10 become -10 and -5, while y 0 and 7 stay
// as they are.
TEST(KeyframeTest, FormatLineNormalisesTheStoredRectangle) {
    CKeyframe keyframe(12);
    keyframe.SetRect(300, 400, 100, 200);
    keyframe.FormatLine();
    EXPECT_EQ(keyframe.GetName(), "12,,100,200,300,400\r\n");
    int32_t x1, y1, x2, y2;
    keyframe.GetRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{100, 200, 300, 400}));

    CKeyframe negative(-3);
    negative.SetRect(-5, 0, -10, 7);
    negative.FormatLine();
    EXPECT_EQ(negative.GetName(), "-3,,-10,0,-5,7\r\n");
}

// (-5 + 0) / 2 = -2.5 truncates to -2, not -3, and a null pointer skips its coordinate. Nearness
// is tested per axis with a strict limit: (1, 99) lies 49 from the centre on each axis and passes,
// even though its straight-line distance is about 69. An offset of exactly 50 on either axis
// fails.
TEST(KeyframeTest, CentreTruncatesTowardZeroAndNearnessIsStrict) {
    CKeyframe keyframe;
    keyframe.SetRect(-5, 0, 0, 3);
    int32_t x = 0, y = 0;
    keyframe.GetCentre(&x, nullptr);
    keyframe.GetCentre(nullptr, &y);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, 1);

    keyframe.SetRect(0, 0, 100, 100);  // centre (50, 50)
    EXPECT_TRUE(keyframe.IsCentreNear(1, 99, 50.0f));
    EXPECT_FALSE(keyframe.IsCentreNear(0, 50, 50.0f));
    EXPECT_FALSE(keyframe.IsCentreNear(50, 100, 50.0f));
}

}  // namespace

/*
 * Tests the document's data side without windows or commands. It covers a new document's initial
 * state, how recording at a frame replaces and prunes keyframes, how new sequence names are
 * chosen, walking the sequence list with MoveToFirstSequence and MoveToNextSequence, and hotspot
 * queries on an empty sequence.
 */
#include <gtest/gtest.h>

#include "doc/CMovieDoc.h"
#include "support/ScriptedPrompt.h"

namespace {

// Lists the frame numbers of a sequence in its stored order, for comparing whole keyframe lists in
// one assertion.
std::vector<int32_t> Frames(const CSequence& sequence) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < sequence.GetCount(); ++i) frames.push_back(sequence.GetAt(i)->GetNumber());
    return frames;
}

TEST(DocStoreTest, NewDocumentHoldsSequence001Unmodified) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    ASSERT_NE(doc.GetCurrentSequence(), nullptr);
    EXPECT_EQ(doc.GetCurrentSequence()->GetName(), "sequence 001");
    EXPECT_EQ(doc.GetSequences().GetCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "[sequences.hpv]");
    // A new document starts with two hyperlink presets.
    EXPECT_EQ(doc.GetHyperlinkPresets().GetCount(), 2);
}

TEST(DocStoreTest, RecordingJumpDropsKeyframesOfAnEarlierRunInTheGap) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    // Frames 10 to 20 are recorded as one run, each chained to the previous frame.
    for (int32_t f = 10; f <= 20; ++f) doc.RecordKeyframe(f, f == 10 ? -1 : f - 1, 0, 0, 10, 10);
    doc.SetModified(false);
    // A new run starting at frame 10 replaces that keyframe; chaining frame 14 to 10 then drops
    // 11, 12 and 13 in the gap and replaces 14, leaving 10, 14 to 20.
    doc.RecordKeyframe(10, -1, 1, 1, 11, 11);
    doc.RecordKeyframe(14, 10, 2, 2, 12, 12);
    EXPECT_EQ(Frames(*doc.GetCurrentSequence()), (std::vector<int32_t>{10, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "[sequences.hpv*]");
    int32_t x1, y1, x2, y2;
    // Frame 14 now holds the rectangle of the second recording, so x1 is 2.
    ASSERT_TRUE(doc.HotspotAt(14, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 2);
}

TEST(DocStoreTest, NewSequenceNameSkipsTakenNames) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    doc.CreateSequence()->SetName("sequence 003");
    // Two sequences: n starts at 2, "sequence 002" is free.
    EXPECT_EQ(doc.NextSequenceName(), "sequence 002");
    // CreateSequence makes the new sequence current. With three sequences the search starts at 3;
    // "sequence 003" is taken, so 004 is used.
    doc.CreateSequence()->SetName(doc.NextSequenceName());  // counts itself: 3 is taken -> 004
    EXPECT_EQ(doc.GetCurrentSequence()->GetName(), "sequence 004");
}

TEST(DocStoreTest, NewSequenceNamePadsToThreeDigits) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    doc.GetSequences().RemoveAll();
    for (int i = 0; i < 11; ++i) doc.CreateSequence()->SetName("x" + std::to_string(i));
    // The unnamed twelfth sequence is counted too: 12 sequences give "sequence 012", padded to
    // three digits.
    doc.CreateSequence();
    EXPECT_EQ(doc.NextSequenceName(), "sequence 012");
}

TEST(DocStoreTest, MovingThroughSequencesMakesEachCurrent) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    doc.CreateSequence()->SetName("b");
    doc.CreateSequence()->SetName("c");
    std::vector<std::string> visited;
    // Each move makes the reached sequence current, in creation order; both moves return false
    // once no sequence is left.
    for (bool more = doc.MoveToFirstSequence(); more; more = doc.MoveToNextSequence())
        visited.push_back(doc.GetCurrentSequence()->GetName());
    EXPECT_EQ(visited, (std::vector<std::string>{"sequence 001", "b", "c"}));
    doc.GetSequences().RemoveAll();
    EXPECT_FALSE(doc.MoveToFirstSequence());
    EXPECT_FALSE(doc.MoveToNextSequence());
}

// The new document's only sequence has no keyframes, so every query returns false.
TEST(DocStoreTest, HotspotOfACurrentSequenceWithoutKeyframes) {
    ScriptedPrompt prompt;
    CMovieDoc doc(prompt);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_FALSE(doc.HotspotAt(0, &x1, &y1, &x2, &y2));
    EXPECT_FALSE(doc.HotspotAtStep(0, 5, &x1, &y1, &x2, &y2));
    EXPECT_FALSE(doc.HasKeyframeAt(0));
}

}  // namespace

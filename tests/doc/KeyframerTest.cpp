/*
 * Tests the keyframer, trimming and tolerance thinning of CMovieDoc. The keyframer drops each
 * keyframe whose hotspot centre is near the last kept one. Trimming cuts the current sequence at a
 * start or end frame after asking for confirmation. Tolerance thinning removes keyframes that can
 * be recreated within a tolerance the user supplies. A DocFixture fills the current sequence and
 * clears the modified flag, so each test sees only the changes made by the operation under test.
 * Expected results are checked against hand-traced cases and against ThinOutOneByOne, a
 * cursor-based reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

struct Key {
    int32_t nFrame;
    int32_t nX1, nY1, nX2, nY2;
};

// Adds keyframes straight into the sequence, bypassing recording and its gap pruning, so the keys
// go in as given.
void Fill(CSequence* sequence, const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        auto keyframe = std::make_unique<CKeyframe>(key.nFrame);
        keyframe->SetRect(key.nX1, key.nY1, key.nX2, key.nY2);
        sequence->AddKeyframe(std::move(keyframe));
    }
}

std::vector<int32_t> Frames(const CSequence& sequence) {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < sequence.GetCount(); ++i)
        frames.push_back(sequence.GetAt(i)->GetNumber());
    return frames;
}

// A document whose current sequence holds keys, unmodified, with a frame for the title.
struct DocFixture {
    explicit DocFixture(const std::vector<Key>& keys) {
        doc.AttachFrame(&frame);
        Fill(doc.GetCurrentSequence(), keys);
        // Filling sets the modified flag; clearing it lets tests check that the operation alone
        // changes it.
        doc.SetModified(false);
    }
    ScriptedPrompt prompt;
    FakeDocFrame frame;
    CMovieDoc doc{prompt};
};

// Ten keyframes whose centres move 20 to the right at each frame.
std::vector<Key> SlowSlide() {
    std::vector<Key> keys;
    // Centres are 50 + 20 * i: kept when at least 50 from the last kept one, so 50, 110 and 170
    // (frames 0, 3, 6) stay, and frame 9 stays as the last.
    for (int32_t i = 0; i < 10; ++i) keys.push_back({i, 20 * i, 0, 20 * i + 100, 100});
    return keys;
}

TEST(KeyframerTest, DropsKeyframesNearTheLastKeptOneAndAlwaysKeepsTheLast) {
    // Centres 50, 60, 110, 112: 60 is 10 from 50 (dropped), 110 is 60 from 50 (kept),
    // 112 is only 2 from 110 but is the last keyframe.
    DocFixture f({{10, 0, 0, 100, 100},
                  {11, 10, 0, 110, 100},
                  {12, 60, 0, 160, 100},
                  {13, 62, 0, 162, 100}});
    // The reported gain is the share removed: 1 of 4 is 25.00 percent.
    f.doc.OnOptimiseCurrent();
    EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), (std::vector<int32_t>{10, 12, 13}));
    ASSERT_EQ(f.prompt.shown.size(), 1u);
    EXPECT_EQ(f.prompt.shown[0],
              "The sequence had 4 keyframes, and now it has 3. Thus a gain of 25.00 percent.");
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.frame.strTitle, "[sequences.hpv*]");
}

TEST(KeyframerTest, KeptSetsOfSmallSequences) {
    struct Case {
        const char* szName;
        std::vector<Key> keys;
        std::vector<int32_t> kept;
    };
    const std::vector<Case> cases = {
        {"one keyframe", {{5, 0, 0, 10, 10}}, {5}},
        {"two keyframes on the spot", {{5, 0, 0, 10, 10}, {6, 0, 0, 10, 10}}, {5, 6}},
        {"growing on the spot keeps first and last",
         {{1, 400, 400, 600, 600},
          {2, 390, 390, 610, 610},
          {3, 300, 300, 700, 700},
          {4, 0, 0, 1000, 1000}},
         {1, 4}},
        {"a move of exactly the threshold is kept",
         {{1, 0, 0, 100, 100}, {2, 50, 0, 150, 100}, {3, 50, 0, 150, 100}},
         {1, 2, 3}},
        {"vertical moves count as much as horizontal ones",
         {{1, 0, 0, 100, 100}, {2, 0, 49, 100, 149}, {3, 0, 120, 100, 220}, {4, 0, 0, 100, 100}},
         {1, 3, 4}},
        {"ten slow steps thin out to four", SlowSlide(), {0, 3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        DocFixture f(c.keys);
        // Passing false keeps the report from being shown: no message is expected for any case.
        f.doc.OptimiseSequence(false);
        EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), c.kept);
        // The document is marked modified only when something was removed.
        EXPECT_EQ(f.doc.IsModified(), c.kept.size() != c.keys.size());
        EXPECT_TRUE(f.prompt.shown.empty());
    }
}

// 6 of 10 removed gives 60.00 percent.
TEST(KeyframerTest, ReportsTheGainWithTwoDecimals) {
    DocFixture f(SlowSlide());
    f.doc.OnOptimiseCurrent();
    ASSERT_EQ(f.prompt.shown.size(), 1u);
    EXPECT_EQ(f.prompt.shown[0],
              "The sequence had 10 keyframes, and now it has 4. Thus a gain of 60.00 percent.");
}

TEST(KeyframerTest, EmptyCurrentSequenceIsReportedAndLeftAlone) {
    DocFixture f({});
    f.doc.OnOptimiseCurrent();
    EXPECT_EQ(f.prompt.shown,
              (std::vector<std::string>{"No optimisation inside an empty sequence."}));
    EXPECT_FALSE(f.doc.IsModified());
}

// The same keyframes thinned out one removal at a time, walking the cursor, as the
// keyframer was first described; the one-pass removal must agree with it.
std::vector<int32_t> ThinOutOneByOne(CSequence* sequence) {
    // The starting reference lies far from any centre the tests produce, so the first keyframe is
    // always kept.
    int32_t refX = -1000;
    int32_t refY = -1000;
    sequence->MoveFirst();
    // The loop stops on the last keyframe without testing it, so the last is always kept.
    while (!sequence->IsAtLast()) {
        CKeyframe* keyframe = sequence->GetCurrentKeyframe();
        if (keyframe->IsCentreNear(refX, refY, 50.0f)) {
            // Removing the current keyframe moves the cursor to the next one, so no MoveNext
            // follows a removal.
            sequence->RemoveCurrent();
        } else {
            keyframe->GetCentre(&refX, &refY);
            sequence->MoveNext();
        }
    }
    return Frames(*sequence);
}

TEST(KeyframerTest, OnePassRemovalKeepsWhatRemovingOneAtATimeKeeps) {
    // A wandering hotspot with jitter, negative corners and frames with gaps.
    std::vector<Key> keys;
    // A fixed-seed linear congruential generator makes the run repeatable; next(range) takes high
    // bits of the state modulo range, giving 0 to range - 1.
    uint32_t seed = 12345;
    auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % static_cast<uint32_t>(range));
    };
    int32_t x = 0;
    int32_t y = 0;
    int32_t frame = 0;
    for (int i = 0; i < 3000; ++i) {
        // Frames advance by 1 to 3, centres drift by -20 to 20 per step, and half-sizes run from
        // 20 to 49, so rectangles go negative and keyframes land on both sides of the threshold.
        frame += 1 + next(3);
        x += next(41) - 20;
        y += next(41) - 20;
        int32_t half = 20 + next(30);
        keys.push_back({frame, x - half, y - half, x + half, y + half});
    }
    DocFixture f(keys);
    // A separate sequence with the same keys is thinned by the reference method, independently of
    // the document.
    CSequence reference;
    Fill(&reference, keys);

    f.doc.OptimiseSequence(false);
    std::vector<int32_t> expected = ThinOutOneByOne(&reference);
    // The two bounds make sure some keyframes were removed and several kept, so a match is not
    // trivial.
    ASSERT_LT(expected.size(), keys.size());
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), expected);
}

TEST(KeyframerTest, AllSumsEverySequenceSkipsEmptyOnesAndKeepsTheCurrent) {
    DocFixture f(SlowSlide());
    CSequence* first = f.doc.GetCurrentSequence();
    f.doc.CreateSequence()->SetName("empty");
    CSequence* third = f.doc.CreateSequence();
    third->SetName("third");
    Fill(third, {{1, 0, 0, 10, 10}, {2, 0, 0, 10, 10}, {3, 0, 0, 10, 10}, {4, 0, 0, 10, 10}});
    // The current sequence is set back to the first, so the test can check that optimising all
    // sequences restores it.
    f.doc.SetCurrentSequence(first);

    f.doc.OnOptimiseAll();
    // The totals are 10 + 0 + 4 = 14 before and 4 + 0 + 2 = 6 after; 8 of 14 is 57.14 percent.
    EXPECT_EQ(f.prompt.shown, (std::vector<std::string>{
                                  "There were overall sequences 14 keyframes, and now there are "
                                  "6. Thus a gain of 57.14 percent."}));
    EXPECT_EQ(f.doc.GetCurrentSequence(), first);
    EXPECT_EQ(Frames(*first), (std::vector<int32_t>{0, 3, 6, 9}));
    // Four keyframes on the same spot keep only the first and last.
    EXPECT_EQ(Frames(*third), (std::vector<int32_t>{1, 4}));
}

TEST(KeyframerTest, AllWithoutAnyKeyframeReportsNoGain) {
    DocFixture f({});
    f.doc.CreateSequence();
    // Zero keyframes overall gives a gain of 0.00 percent, not a division by zero.
    f.doc.OnOptimiseAll();
    EXPECT_EQ(f.prompt.shown, (std::vector<std::string>{
                                  "There were overall sequences 0 keyframes, and now there are 0. "
                                  "Thus a gain of 0.00 percent."}));
}

TEST(KeyframerTest, AllWithoutAnySequenceSaysSo) {
    DocFixture f({});
    f.doc.GetSequences().RemoveAll();
    // The current pointer is cleared with the list, so the document has no sequence at all.
    f.doc.SetCurrentSequence(nullptr);
    f.doc.OnOptimiseAll();
    EXPECT_EQ(f.prompt.shown,
              (std::vector<std::string>{"No optimisation since there is no sequence."}));
}

// --- Trimming to the marks --------------------------------------------------------

const std::vector<Key> kThreeKeys = {
    {0, 0, 0, 100, 100}, {10, 100, 0, 200, 100}, {20, 300, 100, 400, 300}};

TEST(TrimTest, StartInsideAGapKeepsTheInterpolatedHotspot) {
    DocFixture f(kThreeKeys);
    f.prompt.answers = {Prompt::Answer::Yes};
    // Frame 15 lies halfway between 10 and 20, so frames 0 and 10 go and a keyframe at 15 is added
    // with the midpoint (200, 50, 300, 200).
    EXPECT_TRUE(f.doc.TrimStart(15));
    EXPECT_EQ(f.prompt.shown,
              (std::vector<std::string>{"You are about to make the sequence begin at frame 15, "
                                        "hence removing 2 keyframes. Confirm ?"}));
    CSequence& sequence = *f.doc.GetCurrentSequence();
    EXPECT_EQ(Frames(sequence), (std::vector<int32_t>{15, 20}));
    const CKeyframe& start = *sequence.KeyframeAt(0);
    EXPECT_EQ((HotspotRect{start.m_nX1, start.m_nY1, start.m_nX2, start.m_nY2}),
              (HotspotRect{200, 50, 300, 200}));
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(TrimTest, StartOnAKeyframeLeavesThatKeyframeAsItWas) {
    DocFixture f(kThreeKeys);
    f.prompt.answers = {Prompt::Answer::Yes};
    // Trimming on an existing keyframe removes only frame 0 and leaves frame 10's rectangle
    // untouched.
    EXPECT_TRUE(f.doc.TrimStart(10));
    EXPECT_EQ(f.prompt.shown[0],
              "You are about to make the sequence begin at frame 10, hence removing 1 keyframes. "
              "Confirm ?");
    CSequence& sequence = *f.doc.GetCurrentSequence();
    EXPECT_EQ(Frames(sequence), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(sequence.KeyframeAt(0)->m_nX1, 100);
}

TEST(TrimTest, EndInsideAGapKeepsTheInterpolatedHotspot) {
    DocFixture f(kThreeKeys);
    f.prompt.answers = {Prompt::Answer::Yes};
    // Frame 5 lies halfway between 0 and 10, so frames 10 and 20 go and the new end keyframe takes
    // the midpoint (50, 0, 150, 100).
    EXPECT_TRUE(f.doc.TrimEnd(5));
    EXPECT_EQ(f.prompt.shown,
              (std::vector<std::string>{"You are about to make the sequence end at frame 5, "
                                        "hence removing 2 keyframes. Confirm ?"}));
    CSequence& sequence = *f.doc.GetCurrentSequence();
    EXPECT_EQ(Frames(sequence), (std::vector<int32_t>{0, 5}));
    const CKeyframe& end = *sequence.KeyframeAt(1);
    EXPECT_EQ((HotspotRect{end.m_nX1, end.m_nY1, end.m_nX2, end.m_nY2}),
              (HotspotRect{50, 0, 150, 100}));
}

TEST(TrimTest, CuttingEverythingAwayShowsTheEmptyNotice) {
    struct Case {
        const char* szName;
        bool bStart;
        int32_t nFrame;
        const char* szQuestion;
    };
    const Case cases[] = {
        {"end before the first keyframe", false, 5,
         "You are about to make the sequence end at frame 5, hence removing 2 keyframes. "
         "Confirm ?"},
        {"start after the last keyframe", true, 25,
         "You are about to make the sequence begin at frame 25, hence removing 2 keyframes. "
         "Confirm ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Both cut points lie outside 10 to 20, so both keyframes go and no keyframe is
        // interpolated, leaving the sequence empty.
        DocFixture f({{10, 0, 0, 10, 10}, {20, 0, 0, 10, 10}});
        f.prompt.answers = {Prompt::Answer::Yes};
        EXPECT_TRUE(c.bStart ? f.doc.TrimStart(c.nFrame) : f.doc.TrimEnd(c.nFrame));
        EXPECT_EQ(f.prompt.shown,
                  (std::vector<std::string>{c.szQuestion,
                                            "Please note the current sequence is now empty."}));
        EXPECT_TRUE(f.doc.GetCurrentSequence()->IsEmpty());
        EXPECT_TRUE(f.doc.IsModified());
    }
}

TEST(TrimTest, AnsweringNoChangesNothing) {
    for (bool bStart : {true, false}) {
        SCOPED_TRACE(bStart ? "start" : "end");
        DocFixture f(kThreeKeys);
        f.prompt.answers = {Prompt::Answer::No};
        // The answer No makes each trim return false, with the question as the only message.
        EXPECT_FALSE(bStart ? f.doc.TrimStart(15) : f.doc.TrimEnd(15));
        EXPECT_EQ(f.prompt.shown.size(), 1u);
        EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), (std::vector<int32_t>{0, 10, 20}));
        EXPECT_FALSE(f.doc.IsModified());
    }
}

TEST(TrimTest, MarksOnTheEndsOrAnEmptySequenceAskNothing) {
    // ScriptedPrompt fails the test on any question.
    DocFixture f(kThreeKeys);
    // A start at or before the first keyframe, or an end at or after the last, removes nothing, so
    // no question is asked.
    EXPECT_FALSE(f.doc.TrimStart(0));
    EXPECT_FALSE(f.doc.TrimStart(-5));
    EXPECT_FALSE(f.doc.TrimEnd(20));
    EXPECT_FALSE(f.doc.TrimEnd(30));
    EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), (std::vector<int32_t>{0, 10, 20}));

    // An empty sequence has nothing to trim.
    DocFixture empty({});
    EXPECT_FALSE(empty.doc.TrimStart(10));
    EXPECT_FALSE(empty.doc.TrimEnd(10));
    EXPECT_TRUE(f.prompt.shown.empty());
    EXPECT_TRUE(empty.prompt.shown.empty());
}

TEST(OptimiseWithinTest, AsksTheToleranceThinsTheCurrentSequenceAndReports) {
    // A slide of 10 per frame that stops: at 5 thousandths only the ends and the turn stay.
    std::vector<Key> keys;
    // Frames 0 to 10 slide 10 per frame, then 11 to 20 stand still. Only the ends and the turn at
    // frame 10 cannot be recreated from their neighbours, so 18 of 21 are removed: 85.71 percent.
    for (int32_t i = 0; i <= 10; ++i) keys.push_back({i, 10 * i, 0, 10 * i + 100, 100});
    for (int32_t i = 11; i <= 20; ++i) keys.push_back({i, 100, 0, 200, 100});
    DocFixture f(keys);
    // The scripted prompt answers the tolerance request with 5.
    f.prompt.numbers = {5};
    f.doc.OnCommand(cmd::kOptimiseWithin);
    ASSERT_EQ(f.prompt.numberRequests.size(), 1u);
    EXPECT_EQ(f.prompt.numberRequests[0].nValue, 5);
    EXPECT_EQ(Frames(*f.doc.GetCurrentSequence()), (std::vector<int32_t>{0, 10, 20}));
    EXPECT_EQ(f.prompt.shown, (std::vector<std::string>{"18 keyframes removed, gain 85.71 percent."}));
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(OptimiseWithinTest, CancelOrNothingToDropLeavesTheDocumentUnmodified) {
    DocFixture cancelled(SlowSlide());
    // Cancelling the tolerance request leaves the sequence whole and shows nothing.
    cancelled.prompt.numbers = {std::nullopt};
    cancelled.doc.OnOptimiseWithin();
    EXPECT_EQ(cancelled.doc.GetCurrentSequence()->GetCount(), 10);
    EXPECT_TRUE(cancelled.prompt.shown.empty());
    EXPECT_FALSE(cancelled.doc.IsModified());

    // Corners 20 apart at each frame with a jog in the middle: nothing to drop at 0.
    DocFixture exact({{0, 0, 0, 10, 10}, {1, 20, 0, 30, 10}, {2, 25, 0, 35, 10}});
    // Frame 1 lies 20 from frame 0 but only 5 from frame 2, so it is off the straight path between
    // them; at tolerance 0 nothing goes, the report still shows, and the document stays
    // unmodified.
    exact.doc.ThinSequences(0, false);
    EXPECT_EQ(exact.prompt.shown, (std::vector<std::string>{"0 keyframes removed, gain 0.00 percent."}));
    EXPECT_FALSE(exact.doc.IsModified());

    DocFixture empty({});
    // Thinning an empty sequence shows the same message as the keyframer.
    empty.doc.ThinSequences(5, false);
    EXPECT_EQ(empty.prompt.shown, (std::vector<std::string>{"No optimisation inside an empty sequence."}));
}

}  // namespace

/*
 * Checks two helpers of the export frame loop. ApplySequenceEffects calls an effect callback for
 * each sequence that covers a frame. ExportProgressPosition maps a frame number onto a progress
 * position. The first test loads a project through ExportProject and records each callback
 * together with the sequence that is current while it runs.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "export/ExportFrameWork.h"
#include "export/ExportProject.h"
#include "export/ExportTestSupport.h"
#include "support/TempDir.h"

namespace {

struct Call {
    std::string strSequence;
    int nLeft, nTop, nRight, nBottom, nFrame;
    bool operator==(const Call&) const = default;
};

TEST(ExportFrameWorkTest, EverySequenceBurnsItsEffectInListOrderAtItsScaledHotspot) {
    TempDir dir;
    const std::string project = dir.File("p.hpv");
    // Frame 120 lies inside "first" (100 to 140), on the single keyframe of "second" and between
    // the keyframes of "third", but past "none here" (0 to 10), so three calls are expected.
    exporttest::WriteProject(project, dir.File("clip.avi"),
                             {{"first", "Outline", {{100, 250, 100, 750, 500}, {140, 250, 100, 750, 500}}},
                              {"none here", "Blur", {{0, 0, 0, 10, 10}, {10, 0, 0, 10, 10}}},
                              {"second", "Blur", {{120, 0, 0, 1000, 1000}}},
                              {"third", "Pixelate", {{110, 500, 500, 600, 600}, {130, 700, 700, 800, 800}}}});
    std::ostringstream messages;
    ExportProject loaded(messages);
    ASSERT_TRUE(loaded.Load(project)) << messages.str();
    CMovieDoc& doc = loaded.Doc();
    doc.MoveToFirstSequence();
    // Makes the second sequence current, so the test can check afterwards that it is current
    // again.
    doc.MoveToNextSequence();
    CSequence* before = doc.GetCurrentSequence();

    std::vector<Call> calls;
    Surface frame(320, 240, PixelFormatTable[1]);
    ApplySequenceEffects(
        doc,
        [&](Surface& surface, const EffectLibrary::Rect& r, int number) {
            EXPECT_EQ(&surface, &frame);
            calls.push_back({doc.GetCurrentSequence()->GetName(), r.nLeft, r.nTop, r.nRight,
                             r.nBottom, number});
        },
        frame, 120);

    // Hotspots scale from 1000 units to 320x240, so "first" at 250,100,750,500 becomes
    // 80,24,240,120. "third" is halfway between its keyframes at 600,600,700,700, which gives
    // 192,144,224,168.
    const std::vector<Call> expected = {{"first", 80, 24, 240, 120, 120},
                                        {"second", 0, 0, 320, 240, 120},
                                        {"third", 192, 144, 224, 168, 120}};
    EXPECT_EQ(calls, expected);
    // The callback reads the current sequence, so the helper moves it during the walk and must put
    // back the one it found.
    EXPECT_EQ(doc.GetCurrentSequence(), before);
    EXPECT_EQ(doc.GetSequences().GetCurrent(), before);
}

TEST(ExportFrameWorkTest, ProgressPositionFollowsTheFrameOverTheCount) {
    struct Case {
        int nFrame, nCount, nPosition;
    };
    // The position is frame*32767/count, truncated: 100000*32767/200000 = 16383.5 gives 16383, and
    // that product is too large for a 32-bit int. A zero count or a negative frame gives -1.
    for (const Case& c : {Case{100000, 200000, 16383}, Case{0, 150, 0}, Case{150, 150, 32767},
                          Case{10, 0, -1}, Case{-1, 150, -1}}) {
        EXPECT_EQ(ExportProgressPosition(c.nFrame, c.nCount), c.nPosition)
            << c.nFrame << " of " << c.nCount;
    }
}

}  // namespace

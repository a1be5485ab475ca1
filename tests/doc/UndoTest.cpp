// Undo and redo of every change of the sequences, and the modified state that follows
// the undo stack.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "doc/CAllControlsSheet.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "doc/KeyframeEdit.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

// Everything a change may touch: every sequence with its fields and keyframes in list
// order, the current sequence, the selector and the presets.
std::string Describe(CMovieDoc& doc, const FakeDocFrame& frame) {
    // Undo tests compare this text before and after a change, so every field a change can alter
    // must be written here, or a wrong undo would pass unseen.
    std::ostringstream out;
    CItemList& sequences = doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        const auto* s = static_cast<const CSequence*>(sequences.GetAt(i));
        out << s->Name() << '|' << s->m_strDescription << '|' << s->m_strURL << '|'
            << s->m_nLinkType << '|' << s->m_nSeekFrame << '|' << s->m_nEffect << '|'
            << s->m_bSaveInterpolated << ':';
        for (int32_t k = 0; k < s->GetCount(); ++k) {
            const CKeyframe* key = s->KeyframeAt(k);
            out << ' ' << key->GetNumber() << '=' << key->m_nX1 << ',' << key->m_nY1 << ','
                << key->m_nX2 << ',' << key->m_nY2;
        }
        out << '\n';
    }
    // A dash stands for no current sequence.
    out << "current " << (doc.GetCurrentSequence() ? doc.GetCurrentSequence()->Name() : "-")
        << "\nselector";
    for (const std::string& entry : frame.selector.Entries()) out << " [" << entry << ']';
    out << " selected " << frame.selector.GetSelectedText() << "\npresets";
    for (int32_t i = 0; i < doc.GetHyperlinkPresets().GetCount(); ++i) {
        out << ' ' << doc.GetHyperlinkPresets().GetAt(i)->Name();
    }
    return out.str();
}

void AddKeyframe(CSequence* sequence, int32_t frame, int32_t x1, int32_t y1, int32_t x2,
                 int32_t y2) {
    // Adds the keyframe straight to the sequence, not through the document, so the setup leaves
    // nothing on the undo stack.
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    sequence->AddKeyframe(std::move(keyframe));
}

// Two sequences over a loaded 300-frame video: "intro" with a keyframe at every frame
// from 10 to 20 (centres 10 apart), current and selected, and "sequence 001" with
// keyframes at 0, 50 and 100. Saved, with nothing to undo.
struct TwoSequences {
    TwoSequences() {
        doc.AttachView(&view);
        doc.AttachFrame(&frame);
        view.bVideoLoaded = true;
        view.nFrameCount = 300;
        view.effectNames = {"None", "Blur", "Frame"};
        frame.selector.AddEntry(CMovieDoc::kFirstSequenceName);
        for (int32_t f : {0, 50, 100}) {
            AddKeyframe(doc.GetCurrentSequence(), f, f, f, f + 100, f + 100);
        }
        CSequence* intro = doc.CreateSequence();
        intro->SetName("intro");
        frame.selector.AddEntry("intro");
        frame.selector.SelectEntry("intro");
        // Each rectangle is 100 wide and starts 10 further along per frame, so frames 10 to 20
        // span x from 100 to 300.
        for (int32_t f = 10; f <= 20; ++f) AddKeyframe(intro, f, 10 * f, 0, 10 * f + 100, 100);
        // Saved with an empty undo stack: this is the clean state the table test returns to.
        doc.SetModified(false);
    }

    void PressOk(std::function<void(CAllControlsSheet&)> edit) {
        prompt.dialogs.push_back([edit](ModalDialog& dialog) {
            edit(dynamic_cast<CAllControlsSheet&>(dialog));
            return Prompt::Answer::Ok;
        });
    }

    std::string State() { return Describe(doc, frame); }

    ScriptedPrompt prompt;
    FakeDocView view;
    FakeDocFrame frame;
    CMovieDoc doc{prompt};
};

// Lets the TEST_F tests use TwoSequences directly as their fixture.
class UndoTest : public ::testing::Test, public TwoSequences {};

TEST(UndoTableTest, EveryChangeIsUndoneAndRedoneExactlyAndTheModifiedStateFollows) {
    using Step = std::function<void(TwoSequences&)>;
    struct Case {
        const char* szName;
        const char* szUndoText;
        Step change;
        Step setUp = [](TwoSequences&) {};
    };
    // Queues Ok for the confirmation that deleting a sequence asks for.
    auto deleteSelected = [](TwoSequences& t) {
        t.prompt.answers.push_back(Prompt::Answer::Ok);
        t.doc.OnDeleteSequence();
    };
    // The setUp step runs before the modified flag is reset and the stack index is read, so its
    // effects are part of the starting state. The case that deletes the only sequence therefore
    // deletes one sequence in setUp and the other in change.
    const std::vector<Case> cases = {
        {"new sequence", "new sequence", [](TwoSequences& t) { t.doc.NewSequence(); }},
        {"delete sequence", "delete sequence", deleteSelected},
        {"delete the only sequence, which adds a new one", "delete sequence", deleteSelected,
         deleteSelected},
        {"properties: rename, description, link, effect, new preset", "sequence properties",
         [](TwoSequences& t) {
             t.PressOk([](CAllControlsSheet& s) {
                 s.m_renamePage.m_strName = "Intro";
                 s.m_renamePage.m_strDescription = "opening";
                 s.m_renamePage.m_bSaveInterpolated = true;
                 s.m_hypermediaPage.m_strURL = "https://new.example/";
                 s.m_effectPage.m_nEffectIndex = 2;
             });
             t.doc.OnSequenceProperties();
         }},
        {"properties: jump to a frame", "sequence properties",
         [](TwoSequences& t) {
             t.PressOk([](CAllControlsSheet& s) {
                 s.m_hypermediaPage.m_bSeekMode = true;
                 s.m_hypermediaPage.m_strFrameText = "120";
             });
             t.doc.OnSequenceProperties();
         }},
        {"effect from the menu", "effect", [](TwoSequences& t) { t.doc.SetSequenceEffect(2); }},
        {"recording run over and past keyframes", "recording",
         [](TwoSequences& t) {
             // The first call starts a run at 12. Each later call names the previous frame of the
             // run, so keyframes between that frame and the new one are dropped; the whole run is
             // one "recording" step.
             t.doc.RecordKeyframe(12, -1, 1, 1, 2, 2);
             t.doc.RecordKeyframe(16, 12, 3, 3, 4, 4);  // drops 13 to 15
             t.doc.RecordKeyframe(25, 16, 5, 5, 6, 6);  // drops 17 to 20
         }},
        {"tracking run", "tracking",
         [](TwoSequences& t) {
             for (int32_t f = 30; f < 40; ++f) {
                 t.doc.RecordKeyframe(f, f == 30 ? -1 : f - 1, f, f, f + 9, f + 9,
                                      CMovieDoc::kTrackingRun);
             }
         }},
        {"optimise current", "optimise", [](TwoSequences& t) { t.doc.OnOptimiseCurrent(); }},
        {"optimise all", "optimise all", [](TwoSequences& t) { t.doc.OnOptimiseAll(); }},
        {"optimise within", "optimise within",
         [](TwoSequences& t) { t.doc.ThinSequences(0, true); }},
        {"trim start", "trim",
         [](TwoSequences& t) {
             t.prompt.answers = {Prompt::Answer::Yes};
             EXPECT_TRUE(t.doc.TrimStart(15));
         }},
        {"trim end between keyframes", "trim",
         [](TwoSequences& t) {
             t.prompt.answers = {Prompt::Answer::Yes};
             EXPECT_TRUE(t.doc.TrimEnd(75));  // adds the interpolated keyframe at 75
         },
         [](TwoSequences& t) {
             // Makes "sequence 001", with keyframes 0, 50 and 100, current, so that trimming at 75
             // falls between two keyframes.
             t.frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
             t.doc.SelectSequenceFromSelector();
         }},
        {"delete keyframe", "delete keyframe",
         [](TwoSequences& t) { EXPECT_TRUE(t.doc.DeleteKeyframe(14)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // A fresh document is built for each case, so no case sees another's undo history.
        TwoSequences t;
        c.setUp(t);
        t.doc.SetModified(false);
        // The index is read after setUp, so undoing a change must return to exactly this point,
        // which shows the change was a single step.
        const std::size_t steps = t.doc.GetUndoStack().Index();
        const std::string before = t.State();
        c.change(t);
        const std::string after = t.State();
        // A change that altered nothing would make every later equality trivially true.
        ASSERT_NE(after, before);
        EXPECT_TRUE(t.doc.IsModified());
        EXPECT_EQ(t.doc.GetUndoStack().UndoText(), c.szUndoText);

        // One step takes the whole change back; the title follows.
        t.doc.OnUndo();
        EXPECT_EQ(t.State(), before);
        EXPECT_FALSE(t.doc.IsModified());
        // The title shows the file name, with a star added only while the document is modified.
        EXPECT_EQ(t.frame.strTitle, "[sequences.hpv]");
        EXPECT_EQ(t.doc.GetUndoStack().Index(), steps);

        t.doc.OnRedo();
        EXPECT_EQ(t.State(), after);
        EXPECT_TRUE(t.doc.IsModified());
        EXPECT_EQ(t.frame.strTitle, "[sequences.hpv*]");

        t.doc.OnUndo();
        EXPECT_EQ(t.State(), before);
        // Every queued answer and dialog was used up by the change.
        EXPECT_TRUE(t.prompt.answers.empty());
        EXPECT_TRUE(t.prompt.dialogs.empty());
    }
}

TEST_F(UndoTest, SavingMarksTheStateCleanAndUndoingPastItModifiesAgain) {
    doc.NewSequence();
    doc.RecordKeyframe(5, -1, 1, 1, 2, 2);
    // The save moves the clean point from the empty stack to after these two steps.
    doc.SetModified(false);  // as a successful save does
    EXPECT_FALSE(doc.IsModified());
    doc.OnUndo();
    EXPECT_TRUE(doc.IsModified());
    doc.OnRedo();
    EXPECT_FALSE(doc.IsModified());

    // A change made after undoing drops the redo branch, with the saved state in it.
    doc.OnUndo();
    doc.OnUndo();
    // After two undos, the index is 0. The save recorded a clean point at index 2, and this push
    // drops that point with the redo branch. Undoing to index 0 therefore reports a modification.
    doc.RecordKeyframe(7, -1, 1, 1, 2, 2);
    EXPECT_FALSE(doc.GetUndoStack().CanRedo());
    doc.OnUndo();
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(UndoTest, ARunIsOneStepUntilItEndsOrTheDocumentIsSaved) {
    // Each call after the first names the previous frame, so all ten frames form one step.
    for (int32_t f = 40; f < 50; ++f) doc.RecordKeyframe(f, f == 40 ? -1 : f - 1, 1, 1, 2, 2);
    EXPECT_EQ(doc.GetUndoStack().Count(), 1u);
    // A save in the middle of a run: what follows is a change of its own.
    doc.SetModified(false);
    doc.RecordKeyframe(50, 49, 1, 1, 2, 2);
    EXPECT_EQ(doc.GetUndoStack().Count(), 2u);
    EXPECT_TRUE(doc.IsModified());
    doc.OnUndo();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetCurrentSequence()->GetLastFrame(), 49);
    // A new run is a new step.
    doc.RecordKeyframe(60, -1, 1, 1, 2, 2);
    doc.RecordKeyframe(70, -1, 1, 1, 2, 2);
    EXPECT_EQ(doc.GetUndoStack().Count(), 3u);
}

TEST_F(UndoTest, UndoEndsARunUnderWayAndShowsTheSequenceItChanged) {
    // Recorded in "intro", the current sequence, before the switch to "sequence 001".
    doc.RecordKeyframe(40, -1, 1, 1, 2, 2);
    frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
    doc.SelectSequenceFromSelector();
    const int redraws = view.nRedraws;
    doc.OnUndo();
    EXPECT_EQ(view.nEndedRuns, 1);
    EXPECT_GT(view.nRedraws, redraws);
    EXPECT_EQ(doc.GetCurrentSequence()->Name(), "intro");
    EXPECT_EQ(frame.selector.GetSelectedText(), "intro");
    EXPECT_FALSE(doc.GetCurrentSequence()->HasKeyframeAt(40));
}

TEST_F(UndoTest, UndoAndRedoItemsNameTheChangeAndGreyWithoutOne) {
    CommandUpdate undo;
    CommandUpdate redo;
    // OnUpdateCommand returns true for the undo and redo commands, and fills in their state and
    // text.
    ASSERT_TRUE(doc.OnUpdateCommand(cmd::kUndo, &undo));
    ASSERT_TRUE(doc.OnUpdateCommand(cmd::kRedo, &redo));
    EXPECT_FALSE(undo.bEnabled);
    EXPECT_EQ(undo.text, "&Undo");
    EXPECT_FALSE(redo.bEnabled);

    doc.RecordKeyframe(40, -1, 1, 1, 2, 2);
    doc.OnUpdateCommand(cmd::kUndo, &undo);
    EXPECT_TRUE(undo.bEnabled);
    EXPECT_EQ(undo.text, "&Undo recording");
    EXPECT_EQ(undo.toolTip, "Undo recording");  // the toolbar button's tip, without the mnemonic
    ASSERT_TRUE(doc.OnCommand(cmd::kUndo));
    doc.OnUpdateCommand(cmd::kRedo, &redo);
    EXPECT_TRUE(redo.bEnabled);
    EXPECT_EQ(redo.text, "&Redo recording");
    ASSERT_TRUE(doc.OnCommand(cmd::kRedo));
    EXPECT_TRUE(doc.GetCurrentSequence()->HasKeyframeAt(40));
}

TEST_F(UndoTest, ClosingTheFileOrOpeningAVideoForgetsEveryChange) {
    doc.NewSequence();
    // No is the answer to the question the close asks.
    prompt.answers = {Prompt::Answer::No};
    doc.OnCloseSequenceFile();
    EXPECT_FALSE(doc.GetUndoStack().CanUndo());
    doc.NewSequence();
    prompt.answers = {Prompt::Answer::No};
    doc.OnReopenVideo(std::string("other.avi"));
    EXPECT_FALSE(doc.GetUndoStack().CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(UndoTest, AnEditOfAHugeSequenceKeepsOnlyTheFramesItTouched) {
    CSequence* sequence = doc.GetCurrentSequence();
    // 100000 chained calls make one run holding a keyframe at every frame.
    for (int32_t f = 0; f < 100000; ++f) doc.RecordKeyframe(f, f == 0 ? -1 : f - 1, 0, 0, 1, 1);
    doc.SetModified(false);

    EXPECT_TRUE(doc.DeleteKeyframe(5000));
    auto* deletion = dynamic_cast<const KeyframeEdit*>(doc.GetUndoStack().NextUndo());
    ASSERT_NE(deletion, nullptr);
    EXPECT_EQ(deletion->TouchedCount(), 1u);

    // A run of ten frames that jumps over ten keyframes touches twenty frames.
    for (int32_t f = 60000; f < 60020; f += 2)
        doc.RecordKeyframe(f, f == 60000 ? -1 : f - 2, 5, 5, 6, 6);
    auto* run = dynamic_cast<const KeyframeEdit*>(doc.GetUndoStack().NextUndo());
    ASSERT_NE(run, nullptr);
    // The command stays on the stack for redo after undo, so run can still be read.
    doc.OnUndo();
    EXPECT_EQ(run->TouchedCount(), 19u);
    doc.OnUndo();
    EXPECT_EQ(sequence->GetCount(), 100000);
    EXPECT_FALSE(doc.IsModified());
}

TEST(UndoStackTest, KeepsAtMostItsLimitOfCommands) {
    struct Counter : UndoCommand {
        // Undo and Redo step the shared counter. The test itself counts each push, and the value 2
        // after undoing all three shows that Push does not call Redo.
        explicit Counter(int* value) : UndoCommand("count"), m_pValue(value) {}
        void Undo() override { --*m_pValue; }
        void Redo() override { ++*m_pValue; }
        int* m_pValue;
    };
    int value = 0;
    // The stack holds at most 3 commands: pushing a 4th and a 5th drops the oldest, along with the
    // clean point at index 0.
    UndoStack stack(3);
    for (int i = 0; i < 5; ++i) {
        ++value;
        stack.Push(std::make_unique<Counter>(&value));
    }
    EXPECT_EQ(stack.Count(), 3u);
    EXPECT_FALSE(stack.IsClean());  // the saved state went with the oldest commands
    while (stack.CanUndo()) stack.Undo();
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(stack.IsClean());
    // Redo brings the index to 1 and marks it clean. Undo then goes back to 0, and the push drops
    // the 3 commands above that point, the clean point among them.
    stack.Redo();
    stack.SetClean();
    stack.Undo();
    stack.Push(std::make_unique<Counter>(&value));  // drops the undone command
    EXPECT_EQ(stack.Count(), 1u);
    EXPECT_FALSE(stack.IsClean());
}

}  // namespace

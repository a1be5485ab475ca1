/*
 * Tests CMovieDoc's command handling through fake view and frame windows and a scripted prompt.
 * The areas covered are saving, closing and reopening sequence files, the sequence commands that
 * follow the selector's sorted order, the frame-number box, opening videos, and which command ids
 * the document forwards to the view or answers itself. Each test drives the document through
 * OnCommand, OnUpdateCommand or a handler called directly. It then checks what the fakes recorded:
 * titles written to the frame, marks and effects sent to the view, and messages and file requests
 * made through the prompt. DocFilesTest adds a temporary directory for tests that write real
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so comparisons between two saves see exactly the bytes each
// save wrote.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document with a view and a frame, its first sequence in the selector as the main
// frame puts it there.
class DocCommandsTest : public ::testing::Test {
protected:
    // The selector entry is added by hand because CMovieDoc creates "sequence 001" itself but only
    // the frame's selector holds entries; selecting it keeps selector and current sequence in step
    // for the delete and navigation tests.
    DocCommandsTest() {
        doc.AttachView(&view);
        doc.AttachFrame(&frame);
        frame.selector.AddEntry(CMovieDoc::kFirstSequenceName);
        frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
    }

    // Adds a sequence under name to the list and the selector, as a rename would.
    CSequence* AddNamed(const std::string& name) {
        // CreateSequence makes the new sequence current, which later tests rely on: keyframes
        // recorded right after AddNamed go into that sequence. The selector entry is added but not
        // selected.
        CSequence* sequence = doc.CreateSequence();
        sequence->SetName(name);
        frame.selector.AddEntry(name);
        return sequence;
    }

    std::string CurrentName() const { return doc.GetCurrentSequence()->GetName(); }

    // The prompt is declared before doc because doc takes it by reference in its initialiser;
    // members are built in declaration order, so moving prompt below doc would hand the document
    // an unbuilt object.
    ScriptedPrompt prompt;
    FakeDocView view;
    FakeDocFrame frame;
    CMovieDoc doc{prompt};
};

class DocFilesTest : public DocCommandsTest {
protected:
    TempDir m_temp;
    // Initialised from m_temp, which is declared just above and so already built; swapping the two
    // declarations would read the path of an unconstructed TempDir.
    const fs::path m_dir = m_temp.Path();
};

// --- Title, modified state and saving --------------------------------------------

TEST_F(DocFilesTest, TitleFollowsRecordingSavingAndClosing) {
    // An unsaved document shows the default file name in brackets; a trailing "*" marks unsaved
    // changes.
    EXPECT_EQ(doc.GetTitle(), "[sequences.hpv]");
    doc.RecordKeyframe(1, -1, 0, 0, 10, 10);
    EXPECT_EQ(frame.strTitle, "[sequences.hpv*]");

    // The first Save has no name yet and asks for one.
    const fs::path target = m_dir / "b.hpv";
    prompt.files = {target.string()};
    // The prompt answers the save dialog with target, so the first Save both names the file and
    // writes it.
    ASSERT_TRUE(doc.OnCommand(cmd::kSaveSequences));
    EXPECT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(frame.strTitle, "[" + target.string() + "]");
    EXPECT_FALSE(doc.IsModified());
    const std::string firstSave = ReadFile(target);
    // The sequence name in the file shows the recorded sequence was written.
    EXPECT_NE(firstSave.find("sequence=sequence 001"), std::string::npos);

    // The second Save writes to the same file without a dialog.
    doc.RecordKeyframe(2, 1, 5, 5, 15, 15);
    EXPECT_EQ(frame.strTitle, "[" + target.string() + "*]");
    doc.OnCommand(cmd::kSaveSequences);
    // The request count stays at one: once a path is known, Save reuses it with no dialog.
    EXPECT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_NE(ReadFile(target), firstSave);
    EXPECT_EQ(frame.strTitle, "[" + target.string() + "]");

    // OnCommand routes kCloseSequenceFile to the close handler. With nothing unsaved it asks
    // nothing, drops the path and leaves the written file on disk.
    doc.OnCommand(cmd::kCloseSequenceFile);  // unmodified: no question
    EXPECT_EQ(frame.strTitle, "[sequences.hpv]");
    EXPECT_FALSE(doc.HasFilePath());
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(DocFilesTest, SaveOfAnEmptyListWritesNothing) {
    // The current sequence is cleared too, so the document holds no sequence at all rather than a
    // pointer into the emptied list.
    doc.GetSequences().RemoveAll();
    doc.SetCurrentSequence(nullptr);
    doc.OnCommand(cmd::kSaveSequences);
    doc.OnCommand(cmd::kSaveSequencesAs);
    // Save and Save As both stop with the same message before any file dialog, so two messages and
    // no file requests.
    EXPECT_EQ(prompt.shown, (std::vector<std::string>(2, CMovieDoc::kEmptyListMessage)));
    EXPECT_TRUE(prompt.fileRequests.empty());
}

// Closing with unsaved changes, for each answer to the save question.
TEST_F(DocFilesTest, CloseAsksBeforeLosingChanges) {
    struct Case {
        const char* szName;
        Prompt::Answer answer;
        bool bChooseFile;  // Yes: a name is chosen in the save dialog
        bool bClosed;      // the sequences were replaced by a fresh "sequence 001"
        bool bFileWritten;
    };
    const Case cases[] = {
        {"cancel keeps everything", Prompt::Answer::Cancel, false, false, false},
        {"no discards", Prompt::Answer::No, false, true, false},
        {"yes saves then closes", Prompt::Answer::Yes, true, true, true},
        // The user wanted the changes kept; without a file they must not be thrown away.
        {"yes with the save dialog cancelled keeps everything", Prompt::Answer::Yes, false, false,
         false},
    };
    // Each case builds its own prompt, frame and document so answers and files scripted for one
    // case cannot be consumed by another. No view is attached here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ScriptedPrompt script;
        FakeDocFrame windowFrame;
        CMovieDoc document(script);
        document.AttachFrame(&windowFrame);
        windowFrame.selector.AddEntry(CMovieDoc::kFirstSequenceName);
        document.GetCurrentSequence()->SetName("recorded");
        document.RecordKeyframe(3, -1, 0, 0, 10, 10);
        // The file name comes from the case name, so each case checks its own target for
        // existence.
        const fs::path target = m_dir / (std::string(c.szName) + ".hpv");
        script.answers = {c.answer};
        if (c.answer == Prompt::Answer::Yes) {
            // Only a Yes answer reaches the save dialog; nullopt plays a cancelled dialog, the
            // fourth case.
            script.files = {c.bChooseFile ? std::optional<std::string>(target.string())
                                          : std::nullopt};
        }

        document.OnCloseSequenceFile();

        EXPECT_EQ(script.shown.at(0), CMovieDoc::kSaveQuestion);
        EXPECT_EQ(fs::exists(target), c.bFileWritten);
        // Closing leaves exactly one sequence either way: the fresh "sequence 001" when closed,
        // the renamed one when kept.
        EXPECT_EQ(document.GetSequences().GetCount(), 1);
        EXPECT_EQ(document.GetCurrentSequence()->GetName(),
                  c.bClosed ? "sequence 001" : "recorded");
        EXPECT_EQ(document.IsModified(), !c.bClosed);
        if (c.bClosed) {
            EXPECT_EQ(windowFrame.selector.Entries(), (std::vector<std::string>{"sequence 001"}));
            EXPECT_EQ(windowFrame.selector.GetSelectedText(), "sequence 001");
            EXPECT_EQ(windowFrame.strTitle, "[sequences.hpv]");
        } else {
            // A kept document still holds the keyframe recorded before the close attempt.
            EXPECT_EQ(document.GetCurrentSequence()->GetCount(), 1);
        }
    }
}

TEST_F(DocFilesTest, QuittingIsRefusedOnCancelAndOnAFailedSave) {
    doc.RecordKeyframe(3, -1, 0, 0, 10, 10);
    // The three answers are used in order by the three SaveModified calls below.
    prompt.answers = {Prompt::Answer::Cancel, Prompt::Answer::Yes, Prompt::Answer::No};
    // The folder does not exist, so the file cannot be created and the Yes answer ends in a failed
    // save.
    prompt.files = {(m_dir / "missing-folder" / "x.hpv").string()};
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_FALSE(doc.SaveModified());  // Yes, but the file cannot be created
    EXPECT_EQ(prompt.shown.back(), "Sorry, can't open the output file.");
    // Answering No lets the caller go on, yet the document stays modified: discarding is left to
    // whatever follows.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());
}

// A Save As that cannot write leaves the document with the file it had: the title and
// the next Save go on naming it, not the target that failed.
TEST_F(DocFilesTest, FailedSaveAsKeepsTheFileTheDocumentHad) {
    const fs::path saved = m_dir / "kept.hpv";
    prompt.files = {saved.string()};
    doc.OnCommand(cmd::kSaveSequencesAs);
    ASSERT_TRUE(fs::exists(saved));
    doc.RecordKeyframe(3, -1, 0, 0, 10, 10);

    // Two targets that cannot be written: the temporary directory itself, and a file in a folder
    // that does not exist.
    for (const fs::path& target : {m_dir, m_dir / "missing-folder" / "x.hpv"}) {
        SCOPED_TRACE(target.string());
        prompt.files = {target.string()};
        doc.OnCommand(cmd::kSaveSequencesAs);
        EXPECT_EQ(prompt.shown.back(), "Sorry, can't open the output file.");
        EXPECT_EQ(doc.GetFilePath(), saved.string());
        EXPECT_EQ(frame.strTitle, "[" + saved.string() + "*]");
    }
    // The failed save to the directory path did not replace the directory.
    EXPECT_TRUE(fs::is_directory(m_dir));
    doc.OnCommand(cmd::kSaveSequences);  // no dialog: the file it had
    // The keyframe recorded at frame 3 after the first save is now in the kept file, showing Save
    // went to it.
    EXPECT_NE(ReadFile(saved).find("3,,0,0,10,10"), std::string::npos);
    EXPECT_FALSE(doc.IsModified());
}

// The sequences of a new video belong to no file yet: Save asks for a name instead of
// writing the new, empty document over the project file of the old video.
TEST_F(DocFilesTest, OpeningAnotherVideoDetachesTheDocumentFromItsFile) {
    const fs::path project = m_dir / "project.hpv";
    doc.RecordKeyframe(3, -1, 0, 0, 10, 10);
    prompt.files = {project.string()};
    doc.OnCommand(cmd::kSaveSequencesAs);
    const std::string saved = ReadFile(project);
    ASSERT_NE(saved.find("3,,0,0,10,10"), std::string::npos);

    // A fresh video resets the path to the default name, so HasFilePath turns false and the title
    // loses the project file.
    doc.OnCommand(cmd::kOpenVideo);  // unmodified: no question
    EXPECT_FALSE(doc.HasFilePath());
    EXPECT_EQ(doc.GetFilePath(), CMovieDoc::kDefaultFileName);
    EXPECT_EQ(doc.GetFileName(), CMovieDoc::kDefaultFileName);
    EXPECT_EQ(frame.strTitle, "[sequences.hpv]");

    doc.RecordKeyframe(7, -1, 0, 0, 20, 20);
    prompt.files = {std::nullopt};
    doc.OnCommand(cmd::kSaveSequences);
    // The second file request is the Save As dialog, cancelled here; the project file keeps its
    // first contents and no message is shown.
    ASSERT_EQ(prompt.fileRequests.size(), 2u);
    EXPECT_EQ(prompt.fileRequests[1].strTitle, "HPV SaveAs Dialog");
    EXPECT_EQ(ReadFile(project), saved);
    EXPECT_TRUE(prompt.shown.empty());
}

// --- Sequence commands in the selector's order -----------------------------------

TEST_F(DocCommandsTest, DeleteSelectsTheFirstEntryOfTheSortedSelector) {
    // The selector sorts without regard to case: after these additions and the deletion of Beta it
    // lists alpha, sequence 001, Zeta.
    AddNamed("Zeta");
    CSequence* alpha = AddNamed("alpha");
    // The effect of alpha is 3, so making it current later must select the effect item
    // kEffectFirst + 3.
    alpha->m_nEffect = 3;
    // Alpha is current here (AddNamed made it so), so frames 5 to 9 go into it, each chained to
    // the one before; its marks become (5, 9).
    for (int32_t f = 5; f <= 9; ++f) doc.RecordKeyframe(f, f == 5 ? -1 : f - 1, 0, 0, 10, 10);
    AddNamed("Beta");
    // Cleared so the assertion below shows the deletion itself sets the modified flag.
    doc.SetModified(false);
    frame.selector.SelectEntry("Beta");

    prompt.answers = {Prompt::Answer::Ok};
    // Deletion acts on the selector's selected entry, Beta, not on the current sequence, alpha;
    // afterwards the first entry of the sorted selector, alpha, becomes current.
    doc.OnCommand(cmd::kDeleteSequence);

    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Confirm deletion of sequence \"Beta\" ?"}));
    EXPECT_FALSE(doc.GetSequences().FindByName("Beta"));
    EXPECT_EQ(frame.selector.Entries(),
              (std::vector<std::string>{"alpha", "sequence 001", "Zeta"}));
    EXPECT_EQ(CurrentName(), "alpha");
    // The marks sent to the view span alpha's first and last keyframe frames.
    EXPECT_EQ(view.marks.back(), std::make_pair(5, 9));
    EXPECT_EQ(view.selectedEffects.back(), cmd::kEffectFirst + 3);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocCommandsTest, DeleteCancelledOrWithoutSelectionChangesNothing) {
    AddNamed("other");
    doc.SetModified(false);
    frame.selector.SelectEntry("other");
    prompt.answers = {Prompt::Answer::Cancel};
    doc.OnDeleteSequence();
    EXPECT_EQ(doc.GetSequences().GetCount(), 2);

    // An index of -1 leaves no entry selected. Delete then returns before asking, so the scripted
    // prompt, which has no answer left, is never used.
    frame.selector.SelectIndex(-1);
    doc.OnDeleteSequence();  // no question: the test prompt would fail on one
    EXPECT_EQ(doc.GetSequences().GetCount(), 2);
    EXPECT_EQ(frame.selector.GetEntryCount(), 2);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocCommandsTest, DeletingTheOnlySequenceAddsAFreshOne) {
    // The recorded keyframe makes the old sequence non-empty, so the empty replacement can be told
    // apart from it.
    doc.RecordKeyframe(1, -1, 0, 0, 10, 10);
    prompt.answers = {Prompt::Answer::Ok};
    // After the only sequence is deleted, a message is shown and a fresh "sequence 001" is added
    // to the list and the selector and selected.
    doc.OnDeleteSequence();
    EXPECT_EQ(prompt.shown.back(),
              "No more sequence available. A new empty sequence will now be added for your "
              "convenience.");
    ASSERT_EQ(doc.GetSequences().GetCount(), 1);
    EXPECT_EQ(CurrentName(), "sequence 001");
    EXPECT_TRUE(doc.GetCurrentSequence()->IsEmpty());
    EXPECT_EQ(frame.selector.Entries(), (std::vector<std::string>{"sequence 001"}));
    EXPECT_EQ(frame.selector.GetSelectedText(), "sequence 001");
}

TEST_F(DocCommandsTest, DeletingTheCurrentSequenceNeverLeavesItDangling) {
    // A selector out of step with the list: its first entry names no sequence, so it
    // cannot say which sequence becomes current after the delete.
    CSequence* doomed = AddNamed("doomed");
    // The sorted selector now reads "a ghost", "doomed", "sequence 001", so its first entry after
    // the delete matches no sequence.
    frame.selector.AddEntry("a ghost");
    ASSERT_EQ(doc.GetCurrentSequence(), doomed);
    frame.selector.SelectEntry("doomed");
    prompt.answers = {Prompt::Answer::Ok};
    doc.OnDeleteSequence();
    EXPECT_EQ(doc.GetSequences().GetCount(), 1);
    // The document falls back to the remaining sequence instead of keeping a pointer to the
    // deleted one.
    EXPECT_EQ(CurrentName(), "sequence 001");
}

TEST_F(DocCommandsTest, PreviousAndNextWalkTheSortedSelectorAndStopAtTheEnds) {
    AddNamed("b");
    AddNamed("A");
    AddNamed("C");  // selector: A, b, C, sequence 001
    frame.selector.SelectEntry("A");

    // A at index 0 has no previous entry, so no marks are sent.
    doc.OnCommand(cmd::kPreviousSequence);
    EXPECT_TRUE(view.marks.empty());  // nothing happens at the first entry

    std::vector<std::string> visited;
    for (int i = 0; i < 4; ++i) {
        doc.OnCommand(cmd::kNextSequence);
        visited.push_back(CurrentName());
    }
    // Three Next commands reach the last entry; the fourth has no entry after it and leaves
    // "sequence 001" current.
    EXPECT_EQ(visited, (std::vector<std::string>{"b", "C", "sequence 001", "sequence 001"}));
    // Marks are sent only when the current sequence changes: three moves, three marks.
    EXPECT_EQ(view.marks.size(), 3u);  // the last Next did nothing

    doc.OnCommand(cmd::kPreviousSequence);
    EXPECT_EQ(CurrentName(), "C");
    // C has no keyframes, so its marks are (0, 0).
    EXPECT_EQ(view.marks.back(), std::make_pair(0, 0));  // no keyframes
}

TEST_F(DocCommandsTest, NewSequenceTakesTheNextFreeNameAndTheViewsDefaults) {
    // The two calls take "sequence 002" and "sequence 003", so the command below names its
    // sequence "sequence 004".
    doc.NewSequence();
    doc.NewSequence();
    // Set before the command so the new sequence copies it: m_bSaveInterpolated becomes 1.
    view.bDefaultSaveInterpolated = true;
    doc.OnCommand(cmd::kNewSequence);
    EXPECT_EQ(CurrentName(), "sequence 004");
    EXPECT_EQ(frame.selector.GetSelectedText(), "sequence 004");
    EXPECT_EQ(doc.GetCurrentSequence()->m_bSaveInterpolated, 1);
    EXPECT_EQ(view.marks.back(), std::make_pair(0, 0));
    // A new sequence selects the effect item kEffectFirst + 1.
    EXPECT_EQ(view.selectedEffects.back(), cmd::kEffectFirst + 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocCommandsTest, SelectorChangeMakesTheSequenceCurrentAndSetsTheMarks) {
    CSequence* named = AddNamed("named");
    // Both keyframes go into "named", the current sequence after AddNamed, giving it marks from 12
    // to 40.
    doc.RecordKeyframe(12, -1, 0, 0, 10, 10);
    doc.RecordKeyframe(40, -1, 0, 0, 10, 10);
    frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
    // The command reads the selector's selection and makes that sequence current; the empty
    // "sequence 001" sends marks (0, 0).
    doc.OnCommand(cmd::kSequenceSelector);
    EXPECT_EQ(CurrentName(), "sequence 001");
    frame.selector.SelectEntry("named");
    doc.OnCommand(cmd::kSequenceSelector);
    EXPECT_EQ(doc.GetCurrentSequence(), named);
    EXPECT_EQ(view.marks, (std::vector<std::pair<int, int>>{{0, 0}, {12, 40}}));
}

// A loaded "Sequence 003" and a new "sequence 003" are two sequences: the one the
// selector shows is the one that records and the one that is deleted.
TEST_F(DocCommandsTest, NamesDifferingOnlyInCaseAreDifferentSequences) {
    // The capital S keeps this name from blocking "sequence 003": the name check is
    // case-sensitive, so the new sequence below takes it.
    CSequence* loaded = AddNamed("Sequence 003");
    doc.OnCommand(cmd::kNewSequence);
    EXPECT_EQ(CurrentName(), "sequence 003");
    EXPECT_EQ(frame.selector.GetSelectedText(), "sequence 003");
    // The selector still shows "sequence 003", so this keeps the new sequence current and the
    // keyframe below lands in it, not in the loaded one.
    doc.OnCommand(cmd::kSequenceSelector);
    doc.RecordKeyframe(7, -1, 0, 0, 10, 10);
    EXPECT_TRUE(loaded->IsEmpty());

    frame.selector.SelectEntry("Sequence 003");
    doc.OnCommand(cmd::kSequenceSelector);
    EXPECT_EQ(doc.GetCurrentSequence(), loaded);
    prompt.answers = {Prompt::Answer::Ok};
    doc.OnCommand(cmd::kDeleteSequence);
    EXPECT_FALSE(doc.GetSequences().FindByName("Sequence 003"));
    // The lower-case sequence survives the deletion of its upper-case twin.
    ASSERT_TRUE(doc.GetSequences().FindByName("sequence 003"));
    EXPECT_EQ(doc.GetSequences().GetCurrentAs<CSequence>()->GetCount(), 1);
}

// --- Frame box and opening a video -------------------------------------------------

TEST_F(DocCommandsTest, FrameBoxSeeksOnlyToFramesOfTheVideo) {
    struct Case {
        const char* szText;
        int nExpectedFrame;  // -1: no seek
    };
    const Case cases[] = {
        {"42", 42},
        {"  +7x", 7},
        {"\t99", 99},
        {"abc", 0},
        {"", 0},
        {"-1", -1},
        {"100", -1},
        {"99999", -1},
        {"- 5", 0},
        {"4294967338", -1},
        {"99999999999999999999999", -1},
    };
    // With 100 frames the valid numbers are 0 to 99, so "100" is out of range.
    view.bVideoLoaded = true;
    view.nFrameCount = 100;
    // A rejected value reverts the box once and seeks nothing. An accepted one seeks once to frame
    // times the view's time per frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        view.seeks.clear();
        frame.nFrameBoxReverts = 0;
        // Parsing skips leading blanks and a plus sign and stops at the first non-digit, so "
        // +7x" seeks to 7. Text with no digits, such as "abc", "" or "- 5", gives frame 0. A minus
        // sign directly before digits gives a negative frame and is rejected.
        frame.strFrameBox = c.szText;
        // 4294967338 is 2^32 + 42; a 32-bit wrap would turn it into the valid 42, so rejecting it
        // shows the number is range-checked before any narrowing.
        doc.OnCommand(cmd::kFrameNumberBox);
        EXPECT_EQ(frame.nFrameBoxReverts, c.nExpectedFrame < 0 ? 1 : 0);
        if (c.nExpectedFrame < 0) {
            EXPECT_TRUE(view.seeks.empty());
        } else {
            EXPECT_EQ(view.seeks, (std::vector<double>{c.nExpectedFrame * view.dTimePerFrame}));
        }
    }
}

TEST_F(DocCommandsTest, FrameBoxDoesNothingWithoutAVideo) {
    frame.strFrameBox = "3";
    doc.OnFrameNumberEdited();
    EXPECT_TRUE(view.seeks.empty());
    // Without a loaded video even a plain number is rejected, and the box is reverted.
    EXPECT_EQ(frame.nFrameBoxReverts, 1);
}

TEST_F(DocCommandsTest, OpeningAnotherVideoReplacesTheSequencesAfterAskingToSave) {
    AddNamed("old");
    doc.RecordKeyframe(1, -1, 0, 0, 10, 10);
    // The first answer cancels the first open; the second discards the changes for the second
    // open.
    prompt.answers = {Prompt::Answer::Cancel, Prompt::Answer::No};
    doc.OnCommand(cmd::kOpenVideo);  // cancelled: nothing happens
    EXPECT_TRUE(view.openedPaths.empty());
    EXPECT_EQ(doc.GetSequences().GetCount(), 2);
    EXPECT_TRUE(doc.IsModified());

    doc.OnCommand(cmd::kOpenVideo);  // the changes are not wanted
    EXPECT_EQ(prompt.shown, (std::vector<std::string>(2, CMovieDoc::kSaveQuestion)));
    // The view is asked to open a video with no path given; the fake records nullopt.
    EXPECT_EQ(view.openedPaths, (std::vector<std::optional<std::string>>{std::nullopt}));
    ASSERT_EQ(doc.GetSequences().GetCount(), 1);
    EXPECT_EQ(CurrentName(), "sequence 001");
    EXPECT_EQ(frame.selector.Entries(), (std::vector<std::string>{"sequence 001"}));
    EXPECT_EQ(frame.selector.GetSelectedText(), "sequence 001");
    // The replacement sequence is fresh, so the document is unmodified after the open.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocCommandsTest, AVideoThatDoesNotOpenKeepsTheSequences) {
    AddNamed("kept");
    doc.SetModified(false);
    // The fake view reports a failed open, and the document keeps its two sequences and both
    // selector entries.
    view.bOpenFails = true;
    doc.OnCommand(cmd::kOpenVideo);
    EXPECT_EQ(doc.GetSequences().GetCount(), 2);
    EXPECT_EQ(frame.selector.GetEntryCount(), 2);
}

// --- Routing and item states --------------------------------------------------------

TEST_F(DocCommandsTest, VideoCommandsGoToTheViewAndOthersAreNotTheDocuments) {
    // The named playback, mark, export and window commands are forwarded, along with ids at both
    // ends of numeric ranges that go to the view. The view records them in the order received.
    const int forwarded[] = {cmd::kStepBackward,
                             cmd::kStepForward,
                             cmd::kPlay,
                             cmd::kPause,
                             cmd::kStop,
                             cmd::kPlayPause,
                             cmd::kSetMarkIn,
                             cmd::kSetMarkOut,
                             cmd::kResetMarkIn,
                             cmd::kResetMarkOut,
                             cmd::kGoMarkIn,
                             cmd::kGoMarkOut,
                             cmd::kLoop,
                             cmd::kRecord,
                             cmd::kToggleHotspot,
                             cmd::kViewTimecode,
                             cmd::kVideoProperties,
                             cmd::kFilterList,
                             cmd::kSound,
                             cmd::kFullscreen,
                             cmd::kAddBookmark,
                             cmd::kRemoveBookmark,
                             cmd::kExportRealG2,
                             cmd::kExportAvi,
                             35000,
                             35009,
                             35050,
                             35099,
                             35100,
                             35149};
    for (int id : forwarded) EXPECT_TRUE(doc.OnCommand(id)) << id;
    EXPECT_EQ(view.commands, std::vector<int>(std::begin(forwarded), std::end(forwarded)));

    view.commands.clear();
    // Neighbours of the ranges, and the sliders and step box, which the control bar
    // hands to the view itself.
    for (int id :
         {34999, 35010, 35049, 35150, cmd::kStepBox, cmd::kPositionSlider, cmd::kMarksSlider, 0}) {
        EXPECT_FALSE(doc.OnCommand(id)) << id;
        CommandUpdate update;
        EXPECT_FALSE(doc.OnUpdateCommand(id, &update)) << id;
    }
    // The document's own commands stay with it.
    for (int id : {cmd::kOptimiseCurrent, cmd::kOptimiseAll}) {
        EXPECT_TRUE(doc.OnCommand(id)) << id;
    }
    EXPECT_TRUE(view.commands.empty());
    EXPECT_EQ(prompt.shown.size(), 2u);  // the two optimisation reports

    // Uses the fixture's prompt but no attached view.
    CMovieDoc viewless(prompt);
    // Without a view, a video command is still claimed, so it goes to no other handler, and it is
    // dropped.
    EXPECT_TRUE(viewless.OnCommand(cmd::kPlay));  // still the document's, dropped quietly
}

TEST_F(DocCommandsTest, OpenSequenceFileShowsTheHpvOpenDialog) {
    // A nullopt file plays a cancelled open dialog.
    prompt.files.push_back(std::nullopt);  // cancelled: nothing changes
    EXPECT_TRUE(doc.OnCommand(cmd::kOpenSequenceFile));
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(prompt.fileRequests[0].strTitle, "HPV Open Dialog");
    EXPECT_TRUE(prompt.fileRequests[0].bOpen);
    // The cancelled dialog leaves the original sequence current.
    EXPECT_EQ(CurrentName(), CMovieDoc::kFirstSequenceName);
}

TEST_F(DocCommandsTest, SaveItemIsEnabledOnlyWhileModified) {
    CommandUpdate update;
    doc.OnUpdateCommand(cmd::kSaveSequences, &update);
    EXPECT_FALSE(update.bEnabled);
    // Recording sets the modified flag, which is all the Save item's enabled state follows.
    doc.RecordKeyframe(0, -1, 0, 0, 1, 1);
    doc.OnUpdateCommand(cmd::kSaveSequences, &update);
    EXPECT_TRUE(update.bEnabled);
}

TEST_F(DocCommandsTest, PlaybackItemsNeedALoadedVideoAndTakeTheirStateFromTheView) {
    const int needingVideo[] = {cmd::kPlay, cmd::kPause, cmd::kStop, cmd::kLoop,
                                cmd::kViewTimecode};
    // The view reports these items enabled and checked; the document then replaces the enabled
    // state with whether a video is loaded and keeps the checked state.
    for (int id : needingVideo)
        view.updateStates[id] = CommandUpdate{true, true, std::nullopt, std::nullopt};
    for (bool bLoaded : {false, true}) {
        view.bVideoLoaded = bLoaded;
        for (int id : needingVideo) {
            CommandUpdate update;
            EXPECT_TRUE(doc.OnUpdateCommand(id, &update));
            EXPECT_EQ(update.bEnabled, bLoaded) << id;
            EXPECT_TRUE(update.bChecked) << id;
        }
    }

    // Other video items keep what the view says, loaded or not.
    view.bVideoLoaded = false;
    // Sound is not in the list above, so it stays enabled with the view's text even with no video
    // loaded.
    view.updateStates[cmd::kSound] =
        CommandUpdate{true, false, std::string("Enable Sound"), std::nullopt};
    CommandUpdate sound;
    doc.OnUpdateCommand(cmd::kSound, &sound);
    EXPECT_TRUE(sound.bEnabled);
    EXPECT_EQ(sound.text, "Enable Sound");

    // Without a view the item is left as it was.
    CMovieDoc viewless(prompt);
    // Without a view the item is claimed but its fields are left as they came in: disabled stays
    // disabled, checked stays checked.
    CommandUpdate untouched{false, true, std::nullopt, std::nullopt};
    EXPECT_TRUE(viewless.OnUpdateCommand(cmd::kPlay, &untouched));
    EXPECT_FALSE(untouched.bEnabled);
    EXPECT_TRUE(untouched.bChecked);
    CommandUpdate stillEnabled;
    // A default CommandUpdate starts enabled, and with no view it stays so.
    viewless.OnUpdateCommand(cmd::kPlay, &stillEnabled);
    EXPECT_TRUE(stillEnabled.bEnabled);

    CommandUpdate notOurs;
    // The step box is handled outside the document, so its update is not claimed.
    EXPECT_FALSE(doc.OnUpdateCommand(cmd::kStepBox, &notOurs));
}

}  // namespace

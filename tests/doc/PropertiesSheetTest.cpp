/*
 * Drives the sequence properties sheet through CMovieDoc with a scripted prompt. Each test queues
 * handlers in prompt.dialogs that edit the CAllControlsSheet and then answer Ok or Cancel, and
 * afterwards calls OnSequenceProperties or the rename command. The fixture attaches a view and a
 * frame, so the document reads the video length and effect names from the view and keeps the
 * frame's selector in step with the sequence names. The checks cover what the pages start from,
 * which entries OK stores or ignores, how a refused name or overlong entry reopens the sheet, and
 * what carries over to the next new sequence.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doc/CAllControlsSheet.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

using Edit = std::function<void(CAllControlsSheet&)>;

// A dynamic_cast to a reference throws std::bad_cast when the shown dialog is not the sheet, so a
// handler run against some other dialog fails the test instead of editing the wrong object.
CAllControlsSheet& AsSheet(ModalDialog& dialog) { return dynamic_cast<CAllControlsSheet&>(dialog); }

// The current sequence "sequence 001" with three keyframes, a URL link that is not
// among the presets, effect 1, over a loaded 200-frame video with three effects.
class PropertiesSheetTest : public ::testing::Test {
protected:
    // Each keyframe is recorded with -1 as the previous frame, the value the other tests pass to
    // start a run. The statistics page therefore starts at 10, ends at 35 and counts 3.
    // SetModified(false) comes last so that none of this setup counts as an unsaved change.
    PropertiesSheetTest() {
        doc.AttachView(&view);
        doc.AttachFrame(&frame);
        frame.selector.AddEntry(CMovieDoc::kFirstSequenceName);
        frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
        view.bVideoLoaded = true;
        view.nFrameCount = 200;
        view.effectNames = {"None", "Blur", "Frame"};
        for (int f : {10, 20, 35}) doc.RecordKeyframe(f, -1, 0, 0, 100, 100);
        Sequence()->m_strDescription = "old description";
        Sequence()->SetUrlLink("https://old.example/");
        Sequence()->m_nEffect = 1;
        doc.SetModified(false);
    }

    CSequence* Sequence() const { return doc.GetCurrentSequence(); }

    // The user makes these edits in the sheet, then presses OK.
    void PressOk(Edit edit) {
        // The edit is captured by value because the queued handler runs later, when the document
        // shows its sheet. Handlers are used in the order they were queued, one for each dialog
        // shown.
        prompt.dialogs.push_back([edit](ModalDialog& dialog) {
            edit(AsSheet(dialog));
            return Prompt::Answer::Ok;
        });
    }
    int32_t PresetCount() const { return doc.GetHyperlinkPresets().GetCount(); }

    ScriptedPrompt prompt;
    FakeDocView view;
    FakeDocFrame frame;
    // Declared after prompt, view and frame, so it is built after them and destroyed before them;
    // the document is given the prompt at construction.
    CMovieDoc doc{prompt};
};

TEST_F(PropertiesSheetTest, PagesStartFromTheSequence) {
    CAllControlsSheet seen;
    // The sheet exists only while it is shown, so its pages are copied into seen for checking
    // after the call. Answering Cancel lets the test also prove that nothing is applied.
    prompt.dialogs.push_back([&seen](ModalDialog& dialog) {
        const CAllControlsSheet& sheet = AsSheet(dialog);
        seen.m_renamePage = sheet.m_renamePage;
        seen.m_statisticsPage = sheet.m_statisticsPage;
        seen.m_hypermediaPage = sheet.m_hypermediaPage;
        seen.m_effectPage.m_nEffectIndex = sheet.m_effectPage.m_nEffectIndex;
        EXPECT_EQ(sheet.m_effectPage.m_pNames->GetCount(), 3);
        EXPECT_EQ(sheet.m_effectPage.m_pNames->GetAt(2)->GetName(), "Frame");
        return Prompt::Answer::Cancel;
    });
    // A seek link set before the sheet opens makes the hypermedia page start in seek mode, with
    // the frame written as text.
    Sequence()->SetSeekLink(42);
    // The rename command opens the same sheet that OnSequenceProperties opens, as the single
    // recorded title shows.
    ASSERT_TRUE(doc.OnCommand(cmd::kRenameSequence));

    EXPECT_EQ(prompt.shownDialogs, std::vector<std::string>{"Sequence properties"});
    EXPECT_EQ(seen.m_renamePage.GetName(), "sequence 001");
    EXPECT_EQ(seen.m_renamePage.GetDescription(), "old description");
    EXPECT_EQ(seen.m_statisticsPage.m_nStartFrame, 10);
    EXPECT_EQ(seen.m_statisticsPage.m_nEndFrame, 35);
    EXPECT_EQ(seen.m_statisticsPage.m_nKeyframeCount, 3);
    EXPECT_TRUE(seen.m_hypermediaPage.IsSeekMode());
    EXPECT_EQ(seen.m_hypermediaPage.m_strFrameText, "42");
    // The page points at the document's own preset list rather than holding a copy.
    EXPECT_EQ(seen.m_hypermediaPage.m_pPresets, &doc.GetHyperlinkPresets());
    EXPECT_EQ(seen.m_effectPage.GetIndex(), 1);
    // Cancel changes nothing.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Sequence()->m_nSeekFrame, 42);
}

// What OK does with each page's entries.
TEST_F(PropertiesSheetTest, OkAppliesThePagesByTheirRules) {
    // The defaults are the starting state, so a case lists only the fields its edit should change.
    // nNewPresets defaults to 1 because OK with the starting URL, which is not a preset, appends
    // it.
    struct Case {
        const char* szName;
        Edit edit;
        bool bModified;
        std::string strName = "sequence 001";
        std::string strDescription = "old description";
        int32_t nLinkType = CSequence::kUrlLink;
        std::string strURL = "https://old.example/";
        int32_t nSeekFrame = 0;
        int32_t nEffect = 1;
        int32_t nNewPresets = 1;  // the URL, not yet among the presets, is added
    };
    // Builds an edit that switches the hypermedia page to seek mode with the given frame text.
    auto seek = [](const char* text) {
        return [text](CAllControlsSheet& s) {
            s.m_hypermediaPage.m_bSeekMode = true;
            s.m_hypermediaPage.m_strFrameText = text;
        };
    };
    // For the 200-frame video, jumps are accepted only from 0 to 199. When a jump is refused, the
    // case expects no preset to be added and no modification, so nothing from that OK is applied.
    const Case cases[] = {
        {.szName = "unchanged sheet adds the unknown URL to the presets",
         .edit = [](CAllControlsSheet&) {},
         .bModified = true},
        {.szName = "blank name is ignored, the description is still stored",
         .edit =
             [](CAllControlsSheet& s) {
                 // A name made only of blanks counts as no name, while the description entered
                 // beside it is still stored.
                 s.m_renamePage.m_strName = "   ";
                 s.m_renamePage.m_strDescription = "new";
             },
         .bModified = true,
         .strDescription = "new"},
        {.szName = "new name",
         .edit = [](CAllControlsSheet& s) { s.m_renamePage.m_strName = "intro"; },
         .bModified = true,
         .strName = "intro"},
        {.szName = "emptied description keeps the stored one",
         .edit = [](CAllControlsSheet& s) { s.m_renamePage.m_strDescription.clear(); },
         .bModified = true},
        {.szName = "jump past the last frame is ignored",
         .edit = seek("250"),
         .bModified = false,
         .nNewPresets = 0},
        {.szName = "jump to the frame count is ignored",
         .edit = seek("200"),
         .bModified = false,
         .nNewPresets = 0},
        {.szName = "negative jump is ignored",
         .edit = seek("-3"),
         .bModified = false,
         .nNewPresets = 0},
        {.szName = "jump inside the video",
         .edit = seek("150"),
         .bModified = true,
         .nLinkType = CSequence::kSeekLink,
         .nSeekFrame = 150,
         .nNewPresets = 0},
        {.szName = "typed number with blanks, sign and trailing text",
         .edit = seek("  +12 frames"),
         .bModified = true,
         .nLinkType = CSequence::kSeekLink,
         .nSeekFrame = 12,
         .nNewPresets = 0},
        // A URL link keeps seek frame 0: switching to a jump there is still a change.
        {.szName = "jump to frame 0 from a URL link",
         .edit = seek("0"),
         .bModified = true,
         .nLinkType = CSequence::kSeekLink,
         .nNewPresets = 0},
        {.szName = "empty URL keeps the link",
         .edit = [](CAllControlsSheet& s) { s.m_hypermediaPage.m_strURL.clear(); },
         .bModified = true,
         .nNewPresets = 0},
        {.szName = "preset URL is not added again",
         .edit =
             [](CAllControlsSheet& s) { s.m_hypermediaPage.m_strURL = "https://www.example.org/"; },
         .bModified = true,
         .strURL = "https://www.example.org/",
         .nNewPresets = 0},
        {.szName = "new effect",
         .edit = [](CAllControlsSheet& s) { s.m_effectPage.m_nEffectIndex = 2; },
         .bModified = true,
         .nEffect = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Each case builds its own document, frame and view copy instead of using the fixture's,
        // so no case sees the changes of an earlier one. The copied view keeps the 200 frames, the
        // loaded video and the three effects.
        ScriptedPrompt script;
        FakeDocView fakeView = view;
        FakeDocFrame fakeFrame;
        CMovieDoc document(script);
        document.AttachView(&fakeView);
        document.AttachFrame(&fakeFrame);
        fakeFrame.selector.AddEntry(CMovieDoc::kFirstSequenceName);
        fakeFrame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
        CSequence* sequence = document.GetCurrentSequence();
        sequence->m_strDescription = "old description";
        sequence->SetUrlLink("https://old.example/");
        sequence->m_nEffect = 1;
        document.SetModified(false);
        // The preset count is read before the sheet opens, so the check below measures only what
        // OK added.
        const int32_t presets = document.GetHyperlinkPresets().GetCount();
        // Capturing c by reference is enough here because the handler runs inside
        // OnSequenceProperties, within this loop pass.
        script.dialogs.push_back([&c](ModalDialog& dialog) {
            c.edit(AsSheet(dialog));
            return Prompt::Answer::Ok;
        });

        document.OnSequenceProperties();

        EXPECT_EQ(document.IsModified(), c.bModified);
        EXPECT_EQ(sequence->GetName(), c.strName);
        // After a rename the selector shows the new name in place of the old one; its count of 1
        // shows that no entry was added beside it.
        EXPECT_EQ(fakeFrame.selector.GetSelectedText(), c.strName);
        EXPECT_EQ(fakeFrame.selector.GetEntryCount(), 1);
        EXPECT_EQ(sequence->m_strDescription, c.strDescription);
        EXPECT_EQ(sequence->m_nLinkType, c.nLinkType);
        EXPECT_EQ(sequence->m_strURL, c.strURL);
        EXPECT_EQ(sequence->m_nSeekFrame, c.nSeekFrame);
        EXPECT_EQ(sequence->m_nEffect, c.nEffect);
        // Every case, including those that change nothing, expects the view to have been given an
        // effect. That effect arrives as a command id counted from cmd::kEffectFirst, so effect 2
        // arrives as kEffectFirst + 2.
        EXPECT_EQ(fakeView.selectedEffects.back(), cmd::kEffectFirst + c.nEffect);
        EXPECT_EQ(document.GetHyperlinkPresets().GetCount(), presets + c.nNewPresets);
        // Every refused entry in the table is dropped without any message.
        EXPECT_TRUE(script.shown.empty());
    }
}

TEST_F(PropertiesSheetTest, UnchangedSheetWithAPresetUrlLeavesTheDocumentUnmodified) {
    // This URL is already among the presets, so an unchanged OK neither adds it nor marks the
    // document modified. Compare the first table case, where an unknown URL is added.
    Sequence()->SetUrlLink("https://www.example.com/");
    const int32_t presets = PresetCount();
    PressOk([](CAllControlsSheet&) {});
    doc.OnSequenceProperties();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(PresetCount(), presets);
}

TEST_F(PropertiesSheetTest, JumpWithoutAVideoIsIgnored) {
    // With no video loaded, even frame 5 is refused and the URL link stays.
    view.bVideoLoaded = false;
    PressOk([](CAllControlsSheet& s) {
        s.m_hypermediaPage.m_bSeekMode = true;
        s.m_hypermediaPage.m_strFrameText = "5";
    });
    doc.OnSequenceProperties();
    EXPECT_EQ(Sequence()->m_nLinkType, CSequence::kUrlLink);
}

TEST_F(PropertiesSheetTest, DuplicateNameReopensTheSheetAsLeftWithoutAMessage) {
    CSequence* other = doc.CreateSequence();
    other->SetName("intro");
    frame.selector.AddEntry("intro");
    // Takes whichever of the two sequences is not other, so the test does not depend on the
    // position CreateSequence gives the new one.
    doc.SetCurrentSequence(doc.GetSequences().GetAt(0) == other
                               ? static_cast<CSequence*>(doc.GetSequences().GetAt(1))
                               : static_cast<CSequence*>(doc.GetSequences().GetAt(0)));
    frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
    // The first OK asks for a name another sequence already has. The document reopens the sheet
    // with the entries as the user left them, and this is shown by the second handler, which reads
    // them back.
    PressOk([](CAllControlsSheet& s) {
        s.m_renamePage.m_strName = "intro";
        s.m_renamePage.m_strDescription = "kept while reopening";
    });
    std::string descriptionOnReopen;
    PressOk([&descriptionOnReopen](CAllControlsSheet& s) {
        descriptionOnReopen = s.m_renamePage.GetDescription();
        EXPECT_EQ(s.m_renamePage.GetName(), "intro");
        // Only an exact match is a duplicate, so "Intro" is accepted while "intro" exists.
        s.m_renamePage.m_strName = "Intro";  // names are told apart by case
    });

    doc.OnSequenceProperties();

    EXPECT_EQ(prompt.shownDialogs.size(), 2u);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(descriptionOnReopen, "kept while reopening");
    EXPECT_EQ(Sequence()->GetName(), "Intro");
    EXPECT_EQ(other->GetName(), "intro");
    // The renamed entry sorts after "intro", which equals it when case is ignored, because "intro"
    // was added earlier.
    EXPECT_EQ(frame.selector.Entries(), (std::vector<std::string>{"intro", "Intro"}));
    EXPECT_EQ(frame.selector.GetSelectedText(), "Intro");
}

TEST_F(PropertiesSheetTest, DuplicateNameThenCancelChangesNothing) {
    doc.CreateSequence()->SetName("intro");
    frame.selector.AddEntry("intro");
    doc.SetCurrentSequence(static_cast<CSequence*>(doc.GetSequences().GetAt(0)));
    frame.selector.SelectEntry(CMovieDoc::kFirstSequenceName);
    doc.SetModified(false);
    PressOk([](CAllControlsSheet& s) { s.m_renamePage.m_strName = "intro"; });
    // Cancel on the reopened sheet drops the whole edit, so the name and the modified flag stay as
    // they were.
    prompt.dialogs.push_back([](ModalDialog&) { return Prompt::Answer::Cancel; });
    doc.OnSequenceProperties();
    EXPECT_EQ(Sequence()->GetName(), "sequence 001");
    EXPECT_FALSE(doc.IsModified());
}

// Entries longer than the pages take are refused with a message and the sheet comes
// back; limits count characters, not bytes.
TEST_F(PropertiesSheetTest, OverlongEntriesAreRefusedUntilShortened) {
    struct Case {
        const char* szName;
        Edit edit;
        const char* szMessage;
    };
    // Each entry is one character over its limit: 128 against 127 for the name and description,
    // and 256 against 255 for the URL.
    const Case cases[] = {
        {"name", [](CAllControlsSheet& s) { s.m_renamePage.m_strName = std::string(128, 'n'); },
         "Please enter no more than 127 characters."},
        {"description",
         [](CAllControlsSheet& s) { s.m_renamePage.m_strDescription = std::string(128, 'd'); },
         "Please enter no more than 127 characters."},
        {"URL", [](CAllControlsSheet& s) { s.m_hypermediaPage.m_strURL = std::string(256, 'u'); },
         "Please enter no more than 255 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The fixture is shared by all cases, so messages from the previous case are cleared
        // first.
        prompt.shown.clear();
        PressOk(c.edit);
        std::string nameOnReopen;
        // The second sheet sets every entry to fit, so OK is accepted and the name becomes "fits".
        PressOk([&nameOnReopen](CAllControlsSheet& s) {
            nameOnReopen = s.m_renamePage.GetName();
            s.m_renamePage.m_strName = "fits";
            s.m_renamePage.m_strDescription = "fits";
            s.m_hypermediaPage.m_strURL = "https://fits.example/";
        });
        doc.OnSequenceProperties();
        EXPECT_EQ(prompt.shown, std::vector<std::string>{c.szMessage});
        EXPECT_EQ(Sequence()->GetName(), "fits");
    }
    // 127 two-byte characters fit.
    std::string accented;
    // 127 repetitions of a two-byte sequence make 254 bytes. The name is accepted because the
    // limit counts the 127 characters.
    for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
    prompt.shown.clear();
    PressOk([&accented](CAllControlsSheet& s) { s.m_renamePage.m_strName = accented; });
    doc.OnSequenceProperties();
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(Sequence()->GetName(), accented);
}

TEST_F(PropertiesSheetTest, NewAddressesAndTheSaveInterpolatedTickCarryOver) {
    // One OK both adds a new preset URL and sets the save-interpolated tick. The tick is stored on
    // the sequence and also as the view's default.
    PressOk([](CAllControlsSheet& s) {
        s.m_hypermediaPage.m_strURL = "https://new.example/";
        s.m_renamePage.m_bSaveInterpolated = true;
    });
    doc.OnSequenceProperties();
    EXPECT_TRUE(Sequence()->m_bSaveInterpolated);
    EXPECT_TRUE(view.bDefaultSaveInterpolated);

    // The new sequence takes the view's default tick. Its sheet then offers the preset list, with
    // the URL added above as the last entry.
    doc.OnCommand(cmd::kNewSequence);
    EXPECT_TRUE(Sequence()->m_bSaveInterpolated);
    const CItemList* offered = nullptr;
    prompt.dialogs.push_back([&offered](ModalDialog& dialog) {
        offered = AsSheet(dialog).m_hypermediaPage.m_pPresets;
        EXPECT_TRUE(AsSheet(dialog).m_renamePage.GetSaveInterpolated());
        return Prompt::Answer::Cancel;
    });
    doc.OnSequenceProperties();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->GetAt(offered->GetCount() - 1)->GetName(), "https://new.example/");
}

TEST_F(PropertiesSheetTest, WithoutEffectsTheEffectStaysAsItWas) {
    view.effectNames.clear();
    Sequence()->m_nEffect = 4;
    // With no effects loaded, the page is given an empty list of names. OK then keeps effect 4,
    // even though no such effect exists.
    PressOk([](CAllControlsSheet& s) { EXPECT_EQ(s.m_effectPage.m_pNames->GetCount(), 0); });
    doc.OnSequenceProperties();
    EXPECT_EQ(Sequence()->m_nEffect, 4);
}

}  // namespace

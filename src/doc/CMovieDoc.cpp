/*
 * Holds the open sequence file: the list of sequences with a current one, the undo stack, and
 * links to the frame window, the view and the sequence selector. OnCommand routes menu commands to
 * the document's own handlers or, for video commands, to the view, and OnUpdateCommand sets their
 * enabled state and texts. Edits are pushed as undo commands, and each SetModified or sequence
 * change bumps the revision and retitles the frame. Closing the file or opening another video
 * first asks, through AskToSaveBeforeLosing, whether to save.
 */
#include "doc/CMovieDoc.h"

#include <algorithm>

#include "doc/CommandIds.h"
#include "doc/KeyframeEdit.h"
#include "doc/SequenceCommands.h"
#include "doc/TypedNumber.h"
#include "platform/Prompt.h"

namespace {
const char* const kInitialHyperlinkPresets[] = {"https://www.example.com/",
                                                "https://www.example.org/"};
}

CMovieDoc::CMovieDoc(Prompt& prompt)
    : m_prompt(prompt),
      m_pSequences(std::make_unique<CItemList>()),
      m_pShots(std::make_unique<CItemList>()),
      m_pHyperlinkPresets(std::make_unique<CItemList>()) {
    // The first sequence is created before the state is marked clean, so a fresh document starts
    // unmodified.
    if (CSequence* first = CreateSequence()) first->SetName(kFirstSequenceName);
    SetModified(false);
    for (const char* address : kInitialHyperlinkPresets) {
        m_pHyperlinkPresets->AddTail(std::make_unique<CNamedItem>(address));
    }
}

CMovieDoc::~CMovieDoc() = default;

std::string CMovieDoc::GetTitle() const {
    // With the path "clip" and unsaved changes the title reads "[clip*]".
    return "[" + m_strFilePath + (IsModified() ? "*" : "") + "]";
}

void CMovieDoc::SetModified(bool bModified) {
    // SetModified works only through the undo stack's clean mark; it stores no flag of its own.
    if (bModified) {
        m_undo.ResetClean();
    } else {
        m_undo.SetClean();
    }
    SequencesChanged();
}

void CMovieDoc::SequencesChanged() {
    ++m_nRevision;
    if (m_pFrame) m_pFrame->SetTitle(GetTitle());
}

bool CMovieDoc::AskToSaveBeforeLosing() {
    // True means the caller may go on and drop the changes; false means it must stop.
    if (!IsModified()) return true;
    switch (m_prompt.MessageBox(kSaveQuestion, Prompt::Buttons::YesNoCancel)) {
        case Prompt::Answer::Cancel:
            return false;
        case Prompt::Answer::Yes:
            // A save that was cancelled or failed leaves the changes unsaved: going on
            // would throw them away after the user asked to keep them.
            OnSaveSequences();
            return !IsModified();
        // Any other answer, such as No, lets the changes go without saving.
        default:
            return true;
    }
}

bool CMovieDoc::SaveModified() { return AskToSaveBeforeLosing(); }

void CMovieDoc::AddDefaultSequence() {
    CSequence* sequence = CreateSequence();
    if (!sequence) return;
    sequence->SetName(kFirstSequenceName);
    sequence->SetNumber(0);
    // New sequences take the view's default save-interpolated setting; without a view it is false.
    sequence->m_bSaveInterpolated = m_pView && m_pView->GetDefaultSaveInterpolated();
    if (ISequenceSelector* selector = Selector()) {
        selector->AddEntry(sequence->GetName());
        selector->SelectEntry(sequence->GetName());
    }
    // Effect command ids run consecutively from kEffectFirst, so effect 3 selects command
    // kEffectFirst + 3.
    if (m_pView) m_pView->SelectEffect(cmd::kEffectFirst + sequence->m_nEffect);
}

void CMovieDoc::OnSaveSequences() {
    if (m_pSequences->IsEmpty()) {
        m_prompt.Message(kEmptyListMessage);
        return;
    }
    if (!m_bHasFilePath) {
        // A document with no file yet goes through Save As instead.
        OnSaveSequencesAs();
        return;
    }
    WriteSequenceFile(false);
}

void CMovieDoc::OnSaveSequencesAs() {
    if (m_pSequences->IsEmpty()) {
        m_prompt.Message(kEmptyListMessage);
        return;
    }
    // The path counts as known only after a successful write; a cancelled or failed Save As leaves
    // the next Save going through Save As again.
    if (WriteSequenceFile(true)) m_bHasFilePath = true;
}

void CMovieDoc::SelectSequenceFromSelector() {
    ISequenceSelector* selector = Selector();
    if (!selector) return;
    const std::string name = selector->GetSelectedText();
    // FindByName leaves the list's cursor on the match, which GetCurrentAs reads next; an empty or
    // unknown name changes nothing.
    if (name.empty() || !m_pSequences->FindByName(name)) return;
    m_pCurrentSequence = m_pSequences->GetCurrentAs<CSequence>();
    if (!m_pView) return;
    if (m_pCurrentSequence->IsEmpty()) {
        // An empty sequence has no frames to mark, so the marks go to 0 and 0.
        m_pView->SetMarks(0, 0);
    } else {
        m_pView->SetMarks(m_pCurrentSequence->GetFirstFrame(), m_pCurrentSequence->GetLastFrame());
    }
    m_pView->SelectEffect(cmd::kEffectFirst + m_pCurrentSequence->m_nEffect);
}

void CMovieDoc::NewSequence() {
    if (std::unique_ptr<UndoCommand> added = AddNewSequence()) PushChange(std::move(added));
}

std::unique_ptr<UndoCommand> CMovieDoc::AddNewSequence() {
    // Taken before AppendSequence, so the undo command receives the sequence that was current
    // before this one.
    CSequence* previous = m_pCurrentSequence;
    CSequence* sequence = AppendSequence();
    if (!sequence) return nullptr;
    sequence->SetName(NextSequenceName());
    sequence->SetNumber(0);
    sequence->m_bSaveInterpolated = m_pView && m_pView->GetDefaultSaveInterpolated();
    if (m_pView) m_pView->SetMarks(0, 0);
    if (ISequenceSelector* selector = Selector()) {
        selector->AddEntry(sequence->GetName());
        selector->SelectEntry(sequence->GetName());
    }
    if (m_pView) m_pView->SelectEffect(cmd::kEffectFirst + sequence->m_nEffect);
    // Returns the undo command instead of pushing it, so OnDeleteSequence can group it with the
    // deletion.
    return SequencePresence::Added(*this, sequence, previous);
}

void CMovieDoc::OnDeleteSequence() {
    ISequenceSelector* selector = Selector();
    if (!selector) return;
    const std::string name = selector->GetSelectedText();
    if (name.empty() || !m_pSequences->FindByName(name)) return;
    const std::string question = "Confirm deletion of sequence \"" + name + "\" ?";
    // Any answer but OK keeps the sequence.
    if (m_prompt.MessageBox(question, Prompt::Buttons::OkCancel) != Prompt::Answer::Ok) return;

    // Searched again to put the cursor on this sequence before its position is read.
    m_pSequences->FindByName(name);
    const int32_t index = m_pSequences->GetCursorIndex();
    // TakeAt takes the sequence out of the list; ownership then moves into the undo command below,
    // together with its former index.
    auto removed =
        std::unique_ptr<CSequence>(static_cast<CSequence*>(m_pSequences->TakeAt(index).release()));
    // Never leave the current sequence pointing at the one taken out, even for the
    // moment until the selector names the next one.
    if (removed.get() == m_pCurrentSequence) {
        m_pCurrentSequence =
            m_pSequences->IsEmpty() ? nullptr : static_cast<CSequence*>(m_pSequences->GetAt(0));
    }
    // Deleting the last sequence adds a new one: both are undone together.
    auto change = std::make_unique<UndoGroup>("delete sequence");
    change->Add(SequencePresence::Removed(*this, std::move(removed), index));

    selector->DeleteIndex(selector->GetSelectedIndex());
    // The first entry is selected and, while any sequence remains, made current; an empty list
    // gets a fresh sequence instead.
    selector->SelectIndex(0);
    if (!m_pSequences->IsEmpty()) {
        SelectSequenceFromSelector();
    } else {
        m_prompt.Message(
            "No more sequence available. A new empty sequence will now be added for your "
            "convenience.");
        if (std::unique_ptr<UndoCommand> added = AddNewSequence()) change->Add(std::move(added));
    }
    PushChange(std::move(change));
}

void CMovieDoc::OnPreviousSequence() {
    ISequenceSelector* selector = Selector();
    if (!selector) return;
    const int index = selector->GetSelectedIndex();
    if (index <= 0) return;
    selector->SelectIndex(index - 1);
    SelectSequenceFromSelector();
}

void CMovieDoc::OnNextSequence() {
    ISequenceSelector* selector = Selector();
    if (!selector) return;
    const int index = selector->GetSelectedIndex();
    // At the last entry nothing happens; with no entries the bound is -1, which also stops here.
    if (index >= selector->GetEntryCount() - 1) return;
    selector->SelectIndex(index + 1);
    SelectSequenceFromSelector();
}

void CMovieDoc::StartFreshDocument() {
    // The entries go first so the selector names none of the sequences about to be dropped.
    if (ISequenceSelector* selector = Selector()) selector->RemoveAllEntries();
    // Nothing of the sequences going now can be undone any more.
    m_undo.Clear();
    // Cleared before the old list is replaced, so it never points into the destroyed list.
    m_pCurrentSequence = nullptr;
    m_pSequences = std::make_unique<CItemList>();
    // The fresh document holds one default sequence and is then marked unmodified under the
    // default file name.
    AddDefaultSequence();
    m_strFilePath = kDefaultFileName;
    m_strFileName = kDefaultFileName;
    m_bHasFilePath = false;
    SetModified(false);
}

void CMovieDoc::OnCloseSequenceFile() {
    if (!AskToSaveBeforeLosing()) return;
    StartFreshDocument();
    if (m_pView) m_pView->SetMarks(0, 0);
}

void CMovieDoc::OnFrameNumberEdited() {
    if (!m_pFrame) return;
    // Parsed as a 64-bit number so negative or oversized text fails the range check: with 250
    // frames, "249" seeks and "250" reverts the box.
    const int64_t frame = ParseTypedNumber(m_pFrame->GetFrameBoxText());
    if (!m_pView || !m_pView->IsVideoLoaded() || frame < 0 || frame >= m_pView->GetFrameCount()) {
        // Nothing is sought: the box must not go on showing a frame that is not there.
        m_pFrame->RevertFrameBox();
        return;
    }
    // The cast stays within int because frame is below the frame count.
    m_pView->SeekTo(m_pView->FrameToTime(static_cast<int>(frame)));
}

void CMovieDoc::OnReopenVideo(const std::optional<std::string>& path) {
    if (!m_pView || !AskToSaveBeforeLosing()) return;
    // Asked before opening; when no video is loaded after the attempt, the sequences and undo
    // history are kept.
    m_pView->OpenVideo(path);
    if (!m_pView->IsVideoLoaded()) return;
    // The sequences and the file belonged to the previous video.
    StartFreshDocument();
}

void CMovieDoc::ForwardToView(int commandId) {
    if (m_pView) m_pView->OnVideoCommand(commandId);
}

namespace {

// Inclusive at both ends.
bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// Video commands that the document hands to the view as they are.
bool IsForwardedVideoCommand(int id) {
    switch (id) {
        case cmd::kStepBackward:
        case cmd::kStepForward:
        case cmd::kPlay:
        case cmd::kPause:
        case cmd::kStop:
        case cmd::kPlayPause:
        case cmd::kSetMarkIn:
        case cmd::kSetMarkOut:
        case cmd::kResetMarkIn:
        case cmd::kResetMarkOut:
        case cmd::kGoMarkIn:
        case cmd::kGoMarkOut:
        case cmd::kLoop:
        case cmd::kRecord:
        case cmd::kTrack:
        case cmd::kToggleHotspot:
        case cmd::kViewTimecode:
        case cmd::kVideoProperties:
        case cmd::kFilterList:
        case cmd::kSound:
        case cmd::kFullscreen:
        case cmd::kAddBookmark:
        case cmd::kRemoveBookmark:
        case cmd::kExportRealG2:
        case cmd::kExportAvi:
        case cmd::kPreviousKeyframe:
        case cmd::kNextKeyframe:
        case cmd::kDeleteKeyframe:
            return true;
        default:
            // Whole id blocks: every bookmark, display mode and effect command goes to the view.
            return InRange(id, cmd::kBookmarkFirst, cmd::kBookmarkLast) ||
                   InRange(id, cmd::kDisplayModeFirst, cmd::kDisplayModeLast) ||
                   InRange(id, cmd::kEffectFirst, cmd::kEffectLast);
    }
}

// Commands the document handles itself.
bool IsDocumentCommand(int id) {
    switch (id) {
        case cmd::kOpenSequenceFile:
        case cmd::kSaveSequences:
        case cmd::kSaveSequencesAs:
        case cmd::kCloseSequenceFile:
        case cmd::kSequenceSelector:
        case cmd::kNewSequence:
        case cmd::kRenameSequence:
        case cmd::kDeleteSequence:
        case cmd::kPreviousSequence:
        case cmd::kNextSequence:
        case cmd::kOptimiseAll:
        case cmd::kOptimiseCurrent:
        case cmd::kOptimiseWithin:
        case cmd::kFrameNumberBox:
        case cmd::kOpenVideo:
            return true;
        default:
            return false;
    }
}

// Items that make no sense without a video: greyed while the view has none.
bool NeedsLoadedVideo(int id) {
    switch (id) {
        case cmd::kPlay:
        case cmd::kPause:
        case cmd::kStop:
        case cmd::kLoop:
        case cmd::kViewTimecode:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool CMovieDoc::OnCommand(int commandId) {
    switch (commandId) {
        case cmd::kOpenSequenceFile:
            OnOpenSequenceFile();
            return true;
        case cmd::kSaveSequences:
            OnSaveSequences();
            return true;
        case cmd::kSaveSequencesAs:
            OnSaveSequencesAs();
            return true;
        case cmd::kCloseSequenceFile:
            OnCloseSequenceFile();
            return true;
        case cmd::kSequenceSelector:
            SelectSequenceFromSelector();
            return true;
        case cmd::kNewSequence:
            NewSequence();
            return true;
        case cmd::kRenameSequence:
            OnSequenceProperties();
            return true;
        case cmd::kDeleteSequence:
            OnDeleteSequence();
            return true;
        case cmd::kPreviousSequence:
            OnPreviousSequence();
            return true;
        case cmd::kNextSequence:
            OnNextSequence();
            return true;
        case cmd::kOptimiseAll:
            OnOptimiseAll();
            return true;
        case cmd::kOptimiseCurrent:
            OnOptimiseCurrent();
            return true;
        case cmd::kOptimiseWithin:
            OnOptimiseWithin();
            return true;
        case cmd::kFrameNumberBox:
            OnFrameNumberEdited();
            return true;
        case cmd::kOpenVideo:
            OnReopenVideo();
            return true;
        // Undo and redo are handled here but are not in IsDocumentCommand; OnUpdateCommand sets
        // their state on its own.
        case cmd::kUndo:
            OnUndo();
            return true;
        case cmd::kRedo:
            OnRedo();
            return true;
        default:
            break;
    }
    // False for any id neither handled above nor forwarded to the view.
    if (!IsForwardedVideoCommand(commandId)) return false;
    ForwardToView(commandId);
    return true;
}

bool CMovieDoc::OnUpdateCommand(int commandId, CommandUpdate* update) {
    if (commandId == cmd::kSaveSequences) {
        // Save is enabled only while there are unsaved changes.
        update->bEnabled = IsModified();
        return true;
    }
    if (commandId == cmd::kUndo || commandId == cmd::kRedo) {
        const bool bUndo = commandId == cmd::kUndo;
        update->bEnabled = bUndo ? m_undo.CanUndo() : m_undo.CanRedo();
        const std::string what = bUndo ? m_undo.UndoText() : m_undo.RedoText();
        // The label names the action when there is one: the undo text "delete sequence" gives
        // "&Undo delete sequence", and none gives "&Undo".
        const std::string named = what.empty() ? "" : " " + what;
        update->text = (bUndo ? "&Undo" : "&Redo") + named;
        update->toolTip = (bUndo ? "Undo" : "Redo") + named;
        return true;
    }
    if (IsDocumentCommand(commandId)) return true;  // always available
    if (!IsForwardedVideoCommand(commandId)) return false;
    // Without a view the update is left as the caller filled it.
    if (!m_pView) return true;
    // Checks and texts follow the view's state, which only the view knows.
    m_pView->OnUpdateVideoCommand(commandId, update);
    // Applied after the view's own update, so a missing video greys these items whatever the view
    // set.
    if (NeedsLoadedVideo(commandId) && !m_pView->IsVideoLoaded()) update->bEnabled = false;
    return true;
}

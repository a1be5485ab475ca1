// Undo and redo, and what the commands of the undo stack do to the document.
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "doc/KeyframeEdit.h"
#include "doc/SequenceCommands.h"

// A null command is ignored, which covers RemoveKeyframes with no frames. Pushing closes any open
// recording run and drops the commands that were undone.
void CMovieDoc::PushChange(std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    m_undo.Push(std::move(command));
    SequencesChanged();
    if (m_pView) m_pView->RedrawHotspot();
}

void CMovieDoc::OnUndo() { StepUndoStack(true); }

void CMovieDoc::OnRedo() { StepUndoStack(false); }

void CMovieDoc::StepUndoStack(bool bUndo) {
    // A run under way would go on storing keyframes over what is taken back.
    if (m_pView) m_pView->EndKeyframeRuns();
    // The command is fetched before the stack moves, so it can be examined once it has been
    // applied.
    UndoCommand* command = bUndo ? m_undo.NextUndo() : m_undo.NextRedo();
    if (!command) return;
    if (bUndo) {
        m_undo.Undo();
    } else {
        m_undo.Redo();
    }
    // The change shows on the sequence it was made to.
    if (auto* edit = dynamic_cast<KeyframeEdit*>(command)) ShowSequence(edit->Sequence());
    SequencesChanged();
    if (m_pView) m_pView->RedrawHotspot();
}

// Takes the sequence out of the list and the selector, and hands ownership to the caller. Returns
// nullptr when the sequence is not in the list. When the taken sequence was current, no sequence
// is current afterwards.
std::unique_ptr<CSequence> CMovieDoc::TakeSequence(CSequence* sequence) {
    const int32_t index = m_pSequences->IndexOf(sequence);
    if (index == CItemList::kNone) return nullptr;
    if (ISequenceSelector* selector = Selector()) {
        // Worked out before SelectEntry, which moves the selection. When another entry was
        // selected, the current sequence's entry is selected again after the deletion.
        const bool bSelected = selector->GetSelectedText() == sequence->Name();
        selector->SelectEntry(sequence->Name());
        selector->DeleteIndex(selector->GetSelectedIndex());
        if (!bSelected && m_pCurrentSequence) selector->SelectEntry(m_pCurrentSequence->Name());
    }
    if (m_pCurrentSequence == sequence) m_pCurrentSequence = nullptr;
    return std::unique_ptr<CSequence>(
        static_cast<CSequence*>(m_pSequences->TakeAt(index).release()));
}

// Puts a sequence back at the list position it had. The name is copied first because the sequence
// is moved into the list. Afterwards the selector shows the current sequence's entry again, not
// the one just added.
void CMovieDoc::PutSequence(int32_t index, std::unique_ptr<CSequence> sequence) {
    const std::string name = sequence->Name();
    m_pSequences->InsertAt(index, std::move(sequence));
    if (ISequenceSelector* selector = Selector()) {
        selector->AddEntry(name);
        if (m_pCurrentSequence) selector->SelectEntry(m_pCurrentSequence->Name());
    }
}

void CMovieDoc::ShowSequence(CSequence* sequence) {
    // A sequence that is not in the list counts as none, and then the selector's first entry is
    // chosen.
    if (m_pSequences->IndexOf(sequence) == CItemList::kNone) sequence = nullptr;
    ISequenceSelector* selector = Selector();
    if (!selector) {
        // With no selector only a listed sequence becomes current; none leaves the current
        // sequence as it is.
        if (sequence) m_pCurrentSequence = sequence;
        return;
    }
    if (sequence) {
        // The current sequence keeps the view's marks.
        if (sequence == m_pCurrentSequence && selector->GetSelectedText() == sequence->Name())
            return;
        selector->SelectEntry(sequence->Name());
    } else {
        selector->SelectIndex(0);
    }
    // The document then acts on whatever the selector now selects. If the list is empty, no
    // sequence is current.
    SelectSequenceFromSelector();
    if (m_pSequences->IsEmpty()) m_pCurrentSequence = nullptr;
}

void CMovieDoc::ApplySequenceFields(CSequence* sequence, const SequenceFields& fields) {
    // The old name is kept because the selector entry has to be found by it. On a rename the entry
    // is deleted and the new name is added in its sorted place.
    const std::string oldName = sequence->Name();
    fields.ApplyTo(*sequence);
    if (ISequenceSelector* selector = Selector(); selector && oldName != sequence->Name()) {
        selector->SelectEntry(oldName);
        selector->DeleteIndex(selector->GetSelectedIndex());
        selector->AddEntry(sequence->Name());
        if (m_pCurrentSequence) selector->SelectEntry(m_pCurrentSequence->Name());
    }
    ShowSequence(sequence);
    // The effects menu shows the current sequence's effect.
    if (m_pView && sequence == m_pCurrentSequence) {
        m_pView->SelectEffect(cmd::kEffectFirst + sequence->m_nEffect);
    }
}

void CMovieDoc::SetSequenceEffect(int32_t effect) {
    CSequence* sequence = m_pCurrentSequence;
    // No command is made when there is no current sequence or the effect is unchanged. The before
    // fields are read ahead of the change.
    if (!sequence || sequence->m_nEffect == effect) return;
    SequenceFields before = SequenceFields::Of(*sequence);
    sequence->m_nEffect = effect;
    PushChange(std::make_unique<SequenceEdit>(*this, "effect", sequence, std::move(before),
                                              SequenceFields::Of(*sequence), std::nullopt));
}

// Appends without checking for duplicates, so one address can appear more than once.
void CMovieDoc::AddHyperlinkPreset(const std::string& address) {
    m_pHyperlinkPresets->AddTail(std::make_unique<CNamedItem>(address));
}

void CMovieDoc::RemoveHyperlinkPreset(const std::string& address) {
    // The address added last is the one a change added.
    for (int32_t index = m_pHyperlinkPresets->GetCount() - 1; index >= 0; --index) {
        if (m_pHyperlinkPresets->GetAt(index)->Name() == address) {
            m_pHyperlinkPresets->TakeAt(index);
            return;
        }
    }
}

/*
 * Implements the undo commands for changes to whole sequences. SequenceFields copies a sequence's
 * editable fields out and writes them back. SequencePresence moves a sequence between the
 * document's list and its own ownership. Each Toggle either puts the sequence back at the index it
 * recorded or takes it out and shows another sequence. SequenceEdit reapplies before or after
 * fields through the document, and removes or re-adds the hyperlink preset it recorded.
 */
#include "doc/SequenceCommands.h"

#include "doc/CMovieDoc.h"

SequenceFields SequenceFields::Of(const CSequence& sequence) {
    return {sequence.Name(),
            sequence.m_strDescription,
            sequence.m_strURL,
            sequence.m_nLinkType,
            sequence.m_nSeekFrame,
            sequence.m_nEffect,
            sequence.m_bSaveInterpolated};
}

void SequenceFields::ApplyTo(CSequence& sequence) const {
    // The name goes through SetName; the other fields are assigned directly.
    sequence.SetName(strName);
    sequence.m_strDescription = strDescription;
    sequence.m_strURL = strURL;
    sequence.m_nLinkType = nLinkType;
    sequence.m_nSeekFrame = nSeekFrame;
    sequence.m_nEffect = nEffect;
    sequence.m_bSaveInterpolated = bSaveInterpolated;
}

SequencePresence::SequencePresence(CMovieDoc& doc, std::string text, CSequence* sequence,
                                   std::unique_ptr<CSequence> owned, int32_t index,
                                   CSequence* shownWhenOut)
    : UndoCommand(std::move(text)),
      m_doc(doc),
      m_pSequence(sequence),
      m_pOwned(std::move(owned)),
      m_nIndex(index),
      m_pShownWhenOut(shownWhenOut) {}

std::unique_ptr<SequencePresence> SequencePresence::Added(CMovieDoc& doc, CSequence* sequence,
                                                          CSequence* shownWhenOut) {
    // The index is read when the command is made, so the sequence must already be in the list.
    // Undo takes it out from there and redo puts it back at the same index.
    const int32_t index = doc.GetSequences().IndexOf(sequence);
    return std::unique_ptr<SequencePresence>(
        new SequencePresence(doc, "new sequence", sequence, nullptr, index, shownWhenOut));
}

std::unique_ptr<SequencePresence> SequencePresence::Removed(CMovieDoc& doc,
                                                            std::unique_ptr<CSequence> sequence,
                                                            int32_t index) {
    CSequence* removed = sequence.get();
    // The command owns the sequence from the start, so its first Undo puts the sequence back at
    // index.
    return std::unique_ptr<SequencePresence>(
        new SequencePresence(doc, "delete sequence", removed, std::move(sequence), index, nullptr));
}

void SequencePresence::Toggle() {
    // An owned sequence is out of the list; Toggle puts it back and shows it. Otherwise it is
    // taken out, and a null m_pShownWhenOut makes ShowSequence select the selector's first entry.
    if (m_pOwned) {
        m_doc.PutSequence(m_nIndex, std::move(m_pOwned));
        m_doc.ShowSequence(m_pSequence);
    } else {
        m_pOwned = m_doc.TakeSequence(m_pSequence);
        m_doc.ShowSequence(m_pShownWhenOut);
    }
}

SequenceEdit::SequenceEdit(CMovieDoc& doc, std::string text, CSequence* sequence,
                           SequenceFields before, SequenceFields after,
                           std::optional<std::string> addedPreset)
    : UndoCommand(std::move(text)),
      m_doc(doc),
      m_pSequence(sequence),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_addedPreset(std::move(addedPreset)) {}

void SequenceEdit::Undo() {
    // Undo removes the preset before restoring the fields, and Redo adds it before applying them.
    if (m_addedPreset) m_doc.RemoveHyperlinkPreset(*m_addedPreset);
    m_doc.ApplySequenceFields(m_pSequence, m_before);
}

void SequenceEdit::Redo() {
    if (m_addedPreset) m_doc.AddHyperlinkPreset(*m_addedPreset);
    m_doc.ApplySequenceFields(m_pSequence, m_after);
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "doc/UndoStack.h"
#include "model/CSequence.h"

class CMovieDoc;

// Everything of a sequence that its properties sheet and the effects menu edit.
struct SequenceFields {
    std::string strName;
    std::string strDescription;
    std::string strURL;
    int32_t nLinkType = CSequence::kUrlLink;
    int32_t nSeekFrame = 0;
    int32_t nEffect = 1;
    int32_t bSaveInterpolated = 0;

    static SequenceFields Of(const CSequence& sequence);
    void ApplyTo(CSequence& sequence) const;
    bool operator==(const SequenceFields&) const = default;
};

// A sequence put into the list (a new one) or taken out of it (a deletion). While
// it is out of the list the command owns it, so that it comes back as it was.
class SequencePresence : public UndoCommand {
public:
    // A sequence now in the list; taking it out shows shownWhenOut (or the first).
    static std::unique_ptr<SequencePresence> Added(CMovieDoc& doc, CSequence* sequence,
                                                   CSequence* shownWhenOut);
    // A sequence taken out of the list at index.
    static std::unique_ptr<SequencePresence> Removed(CMovieDoc& doc,
                                                     std::unique_ptr<CSequence> sequence,
                                                     int32_t index);

    void Undo() override { Toggle(); }
    void Redo() override { Toggle(); }

private:
    SequencePresence(CMovieDoc& doc, std::string text, CSequence* sequence,
                     std::unique_ptr<CSequence> owned, int32_t index, CSequence* shownWhenOut);
    void Toggle();

    CMovieDoc& m_doc;
    CSequence* m_pSequence;
    std::unique_ptr<CSequence> m_pOwned;  // set while the sequence is out of the list
    int32_t m_nIndex;
    CSequence* m_pShownWhenOut;
};

// A change of a sequence's fields, and the address it added to the hyperlink presets.
class SequenceEdit : public UndoCommand {
public:
    SequenceEdit(CMovieDoc& doc, std::string text, CSequence* sequence, SequenceFields before,
                 SequenceFields after, std::optional<std::string> addedPreset);

    void Undo() override;
    void Redo() override;

private:
    CMovieDoc& m_doc;
    CSequence* m_pSequence;
    SequenceFields m_before;
    SequenceFields m_after;
    std::optional<std::string> m_addedPreset;
};

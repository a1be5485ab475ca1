#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/UndoStack.h"
#include "model/CSequence.h"

// A change of one sequence's keyframes: what the frames it touched held before and
// after it, nothing of the rest of the sequence. The change is made by its author
// between the first Touch and Close; Touch is called before each frame changes.
class KeyframeEdit : public UndoCommand {
public:
    KeyframeEdit(std::string text, CSequence* sequence)
        : UndoCommand(std::move(text)), m_pSequence(sequence) {}

    // Remembers what the frame holds now, unless it was touched before.
    void Touch(int32_t frame);
    // Touch for the keyframes at positions [first, last).
    void TouchPositions(int32_t first, int32_t last);
    // Reads what the touched frames hold now; nothing joins the edit afterwards.
    void Close() override;
    // Whether the edit left every touched frame as it was (only once closed).
    bool ChangesNothing() const { return m_before == m_after; }

    void Undo() override { m_pSequence->SetKeyframesAt(m_before); }
    void Redo() override { m_pSequence->SetKeyframesAt(m_after); }

    CSequence* Sequence() const { return m_pSequence; }
    // Frames the edit touched, for the tests' measure of its size.
    std::size_t TouchedCount() const { return m_before.size(); }

private:
    CSequence* m_pSequence;
    bool m_bClosed = false;
    std::vector<KeyframeSlot> m_before;  // in touch order until closed, then by frame
    std::vector<KeyframeSlot> m_after;
    std::unordered_set<int32_t> m_touched;  // only while open
};

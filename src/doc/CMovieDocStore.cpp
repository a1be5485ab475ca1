// The sequence store and the hotspot of the current sequence.
#include <algorithm>
#include <cstdio>

#include "doc/CMovieDoc.h"
#include "doc/KeyframeEdit.h"

// Appends a new sequence and makes it current. When AddTail refuses it, nullptr comes back and the
// current sequence stays as it was. The document is not marked modified here.
CSequence* CMovieDoc::AppendSequence() {
    auto sequence = std::make_unique<CSequence>();
    CSequence* created = sequence.get();
    if (!m_pSequences->AddTail(std::move(sequence))) return nullptr;
    m_pCurrentSequence = created;
    return created;
}

// The document is marked modified only when the append succeeded.
CSequence* CMovieDoc::CreateSequence() {
    CSequence* created = AppendSequence();
    if (created) SetModified(true);
    return created;
}

void CMovieDoc::RecordKeyframe(int32_t frame, int32_t previous, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, const char* runName) {
    CSequence* sequence = m_pCurrentSequence;
    if (!sequence) return;
    // The frames of one run join one edit, which stays open until the run ends or
    // anything else happens to the document.
    auto* run = dynamic_cast<KeyframeEdit*>(m_undo.OpenCommand());
    // A new edit starts for the first frame of a run (previous is -1), when no command is open, or
    // when the open one belongs to another sequence. Pushing it open lets the run's later frames
    // join it, and the push closes whatever command was open before.
    if (previous == -1 || !run || run->Sequence() != sequence) {
        auto edit = std::make_unique<KeyframeEdit>(runName, sequence);
        run = edit.get();
        m_undo.Push(std::move(edit), true);
    }
    // The keyframes between previous and frame are touched before RemoveBetween deletes them, so
    // undo can restore them. Frame itself is touched because it is either overwritten or created
    // below.
    const auto [first, last] = sequence->RangeBetween(previous, frame);
    run->TouchPositions(first, last);
    run->Touch(frame);

    sequence->RemoveBetween(previous, frame);
    // An existing keyframe at frame takes the new rectangle through SetCurrentRect; otherwise a
    // new keyframe carrying the rectangle is added.
    if (sequence->FindByNumber(frame)) {
        sequence->SetCurrentRect(x1, y1, x2, y2);
    } else {
        auto keyframe = std::make_unique<CKeyframe>(frame);
        keyframe->SetRect(x1, y1, x2, y2);
        sequence->AddKeyframe(std::move(keyframe));
    }
    SequencesChanged();
}

// Returns false without making a command when there is no current sequence or it has no rectangle
// at frame.
bool CMovieDoc::DeleteKeyframe(int32_t frame) {
    if (!m_pCurrentSequence || !m_pCurrentSequence->RectAt(frame)) return false;
    PushChange(RemoveKeyframes(m_pCurrentSequence, {frame}, "delete keyframe"));
    return true;
}

std::unique_ptr<KeyframeEdit> CMovieDoc::RemoveKeyframes(CSequence* sequence,
                                                         const std::vector<int32_t>& frames,
                                                         const char* text) {
    // Callers get nullptr for an empty list, and PushChange ignores that. Frames must be sorted
    // ascending, because the removal below uses binary_search.
    if (frames.empty()) return nullptr;
    auto edit = std::make_unique<KeyframeEdit>(text, sequence);
    // Each frame's rectangle is recorded before removal; Close then records the after state, in
    // which those frames are gone.
    for (int32_t frame : frames) edit->Touch(frame);
    // One pass over the keyframes, however many go.
    sequence->RemoveIf([&frames](const CNamedItem& keyframe) {
        return std::binary_search(frames.begin(), frames.end(), keyframe.GetNumber());
    });
    edit->Close();
    return edit;
}

bool CMovieDoc::MoveToFirstSequence() {
    // On failure the current sequence is left unchanged.
    if (!m_pSequences->MoveFirst()) return false;
    m_pCurrentSequence = m_pSequences->GetCurrentAs<CSequence>();
    return true;
}

bool CMovieDoc::MoveToNextSequence() {
    // Returns false, leaving the current sequence alone, when the list is empty, the cursor is on
    // the last entry, or the cursor is on no entry.
    if (m_pSequences->IsEmpty() || m_pSequences->IsAtLast()) return false;
    if (m_pSequences->GetCursorIndex() == CItemList::kNone) return false;
    m_pSequences->MoveNext();
    m_pCurrentSequence = m_pSequences->GetCurrentAs<CSequence>();
    return true;
}

// Starts from the sequence count and counts up past names already used. With three sequences it
// tries "sequence 003", then "sequence 004" if that exists. The format pads to three digits, so
// 1000 gives "sequence 1000".
std::string CMovieDoc::NextSequenceName() {
    long n = m_pSequences->GetCount();
    auto format = [](long number) {
        char name[32];
        std::snprintf(name, sizeof name, "sequence %03ld", number);
        return std::string(name);
    };
    std::string name = format(n);
    while (m_pSequences->FindByName(name)) name = format(++n);
    return name;
}

bool CMovieDoc::HasKeyframeAt(int32_t frame) {
    return m_pCurrentSequence && m_pCurrentSequence->HasKeyframeAt(frame);
}

// The four outputs are written only when true is returned.
bool CMovieDoc::HotspotAt(int32_t frame, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    HotspotRect rect;
    if (!m_pCurrentSequence || !m_pCurrentSequence->HotspotAt(frame, &rect)) return false;
    *x1 = rect.nX1;
    *y1 = rect.nY1;
    *x2 = rect.nX2;
    *y2 = rect.nY2;
    return true;
}

// As HotspotAt, but for the given step; the outputs are left untouched on false.
bool CMovieDoc::HotspotAtStep(int32_t frame, int32_t step, int32_t* x1, int32_t* y1, int32_t* x2,
                              int32_t* y2) {
    HotspotRect rect;
    if (!m_pCurrentSequence || !m_pCurrentSequence->HotspotAtStep(frame, step, &rect)) return false;
    *x1 = rect.nX1;
    *y1 = rect.nY1;
    *x2 = rect.nX2;
    *y2 = rect.nY2;
    return true;
}

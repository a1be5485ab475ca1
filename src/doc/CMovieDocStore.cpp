// The sequence store and the hotspot of the current sequence.
#include <cstdio>

#include "doc/CMovieDoc.h"

CSequence* CMovieDoc::CreateSequence() {
    auto sequence = std::make_unique<CSequence>();
    CSequence* created = sequence.get();
    if (!m_pSequences->AddTail(std::move(sequence))) return nullptr;
    m_pCurrentSequence = created;
    SetModified(true);
    return created;
}

void CMovieDoc::RecordKeyframe(int32_t frame, int32_t previous, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2) {
    CSequence* sequence = m_pCurrentSequence;
    if (!sequence) return;
    sequence->RemoveBetween(previous, frame);
    SetModified(true);
    if (sequence->FindByNumber(frame)) {
        sequence->SetCurrentRect(x1, y1, x2, y2);
        return;
    }
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    sequence->AddKeyframe(std::move(keyframe));
}

bool CMovieDoc::MoveToFirstSequence() {
    if (!m_pSequences->MoveFirst()) return false;
    m_pCurrentSequence = m_pSequences->GetCurrentAs<CSequence>();
    return true;
}

bool CMovieDoc::MoveToNextSequence() {
    if (m_pSequences->IsEmpty() || m_pSequences->IsAtLast()) return false;
    if (m_pSequences->GetCursorIndex() == CItemList::kNone) return false;
    m_pSequences->MoveNext();
    m_pCurrentSequence = m_pSequences->GetCurrentAs<CSequence>();
    return true;
}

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

bool CMovieDoc::HotspotAt(int32_t frame, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    HotspotRect rect;
    if (!m_pCurrentSequence || !m_pCurrentSequence->HotspotAt(frame, &rect)) return false;
    *x1 = rect.nX1;
    *y1 = rect.nY1;
    *x2 = rect.nX2;
    *y2 = rect.nY2;
    return true;
}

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

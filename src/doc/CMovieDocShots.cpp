// The shot list: shots found by the shot-change engine, numbered in list order.
#include <cstdio>

#include "doc/CMovieDoc.h"
#include "model/CShot.h"

// Number 7 with frames 120 to 180 gives "shot 0007 ( 120 - 180 )"; the casts match %ld on
// platforms where int32_t is not long.
std::string ShotLabel(int32_t number, int32_t start, int32_t end) {
    char label[64];
    std::snprintf(label, sizeof label, "shot %04ld ( %ld - %ld )", static_cast<long>(number),
                  static_cast<long>(start), static_cast<long>(end));
    return label;
}

bool CMovieDoc::AddShot(int32_t start, int32_t end) {
    if (!m_pShots) return false;
    auto created = std::make_unique<CShot>();
    CShot* shot = created.get();
    m_pShots->AddTail(std::move(created));
    // The count after the append is the new shot's number, so numbers start at 1 and follow list
    // order.
    const int32_t number = m_pShots->GetCount();
    shot->SetNumber(number);
    shot->m_nStartFrame = start;
    shot->m_nEndFrame = end;
    // Without a shot view the shot has no pane entry, and FindShot can never find it.
    if (m_pShotView) shot->m_hItem = m_pShotView->AddShotItem(number, start, end);
    return true;
}

int32_t CMovieDoc::FindShot(ShotItem item) const {
    if (!m_pShots || item == kNoShotItem) return CItemList::kNone;
    for (int32_t i = 0; i < m_pShots->GetCount(); ++i) {
        // A linear search by pane entry; kNoShotItem was already turned away above.
        if (ShotAt(i)->m_hItem == item) return i;
    }
    return CItemList::kNone;
}

bool CMovieDoc::RemoveShot(ShotItem item) {
    const int32_t index = FindShot(item);
    if (index == CItemList::kNone) return false;
    // Read before the removal. With shots 1 (0-99), 2 (100-199) and 3 (200-299), removing 2 leaves
    // shot 2 covering 100-299.
    const int32_t number = ShotAt(index)->GetNumber();
    const int32_t start = ShotAt(index)->m_nStartFrame;
    // RemoveCurrent removes the item at the cursor, so the cursor is moved to the shot first.
    m_pShots->SetCursorIndex(index);
    m_pShots->RemoveCurrent();
    // The followers move up one place; the first of them also covers the removed
    // shot's frames.
    for (int32_t i = index; i < m_pShots->GetCount(); ++i) {
        CShot* shot = ShotAt(i);
        shot->SetNumber(number + (i - index));
        if (i == index) shot->m_nStartFrame = start;
        if (m_pShotView) {
            m_pShotView->UpdateShotItem(shot->m_hItem, shot->GetNumber(), shot->m_nStartFrame,
                                        shot->m_nEndFrame);
        }
    }
    return true;
}

void CMovieDoc::RemoveAllShots() {
    if (m_pShots) m_pShots->RemoveAll();
}

void CMovieDoc::GoToShot(ShotItem item) {
    const int32_t index = FindShot(item);
    if (index == CItemList::kNone || !m_pView || !m_pView->IsVideoLoaded()) return;
    // Only with a loaded video; the view turns the start frame into a time to seek to.
    m_pView->SeekTo(m_pView->FrameToTime(ShotAt(index)->m_nStartFrame));
}

int32_t CMovieDoc::GetShotCount() const { return m_pShots ? m_pShots->GetCount() : 0; }

CShot* CMovieDoc::ShotAt(int32_t index) const {
    // The index must lie within 0 to GetShotCount() - 1, and the shot list must exist.
    return static_cast<CShot*>(m_pShots->GetAt(index));
}

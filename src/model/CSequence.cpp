/*
 * Keeps a sequence's keyframes sorted by frame in the inherited item list and answers frame
 * queries with one binary search, LowerBound. The list's cursor is shared state: FindByNumber,
 * HasKeyframeAt and exact hits in HotspotAt move it; RemoveBetween and SetKeyframesAt reset it to
 * kNone because they shift positions. In-between rectangles come from Interpolation.h, so they
 * match what export and thinning compute.
 */
#include "model/CSequence.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "model/Interpolation.h"

// Only the pointer changes, so the loop runs about log2(n) times whatever the data. Example:
// frames {10, 20, 30}, frame 25 leaves base on 20, then adds 1 because 20 < 25, giving 2.
int32_t CSequence::LowerBound(int32_t frame) const {
    // Halving without a branch on the comparison: at random frames a branch would be
    // mispredicted at every other step.
    if (m_items.empty()) return 0;
    const std::unique_ptr<CNamedItem>* first = m_items.data();
    const std::unique_ptr<CNamedItem>* base = first;
    std::size_t length = m_items.size();
    while (length > 1) {
        std::size_t half = length / 2;
        base = base[half]->GetNumber() < frame ? base + half : base;
        length -= half;
    }
    return static_cast<int32_t>(base - first) + ((*base)->GetNumber() < frame ? 1 : 0);
}

bool CSequence::FindByNumber(int32_t frame) {
    if (m_items.empty()) return false;
    int32_t index = LowerBound(frame);
    bool found = index < GetCount() && GetAt(index)->GetNumber() == frame;
    m_nCursor = found ? index : kNone;
    return found;
}

bool CSequence::AddKeyframe(std::unique_ptr<CKeyframe> keyframe) {
    if (!keyframe) return false;
    int32_t frame = keyframe->GetNumber();
    // On a duplicate frame only the rectangle is copied, and the passed keyframe is destroyed on
    // return.
    if (FindByNumber(frame)) {
        GetCurrentKeyframe()->SetRect(keyframe->m_nX1, keyframe->m_nY1, keyframe->m_nX2,
                                      keyframe->m_nY2);
        return true;
    }
    // Appending is the common case when keyframes arrive in frame order, and it skips the second
    // search.
    if (IsEmpty() || frame > GetAt(GetCount() - 1)->GetNumber()) {
        return AddTail(std::move(keyframe));
    }
    m_nCursor = LowerBound(frame);
    return InsertBeforeCursor(std::move(keyframe));
}

void CSequence::SetCurrentRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CKeyframe* keyframe = GetCurrentKeyframe()) keyframe->SetRect(x1, y1, x2, y2);
}

int32_t CSequence::GetFirstFrame() {
    if (!MoveFirst()) return 0;
    return GetCurrent()->GetNumber();
}

int32_t CSequence::GetLastFrame() {
    if (!MoveLast()) return 0;
    return GetCurrent()->GetNumber();
}

int32_t CSequence::CountUpTo(int32_t frame) const {
    // Without this case, frame + 1 would overflow.
    if (frame == std::numeric_limits<int32_t>::max()) return GetCount();
    // Example: frames {10, 20, 30}, CountUpTo(20) is LowerBound(21), which is 2.
    return LowerBound(frame + 1);
}

namespace {

// Whether frames lie strictly between a and b; a == -1 stands for no previous frame.
bool HasFramesBetween(int32_t a, int32_t b) {
    // The 64-bit difference cannot overflow for extreme frames.
    return a != -1 && std::abs(int64_t{a} - b) > 1;
}

}  // namespace

std::pair<int32_t, int32_t> CSequence::RangeBetween(int32_t a, int32_t b) const {
    if (!HasFramesBetween(a, b)) return {0, 0};
    // Example: frames {10, 20, 30}, a = 10, b = 30 gives first = 1 and last = 2, so only 20 is in
    // the range.
    int32_t first = CountUpTo(std::min(a, b));
    int32_t last = LowerBound(std::max(a, b));
    return {first, std::max(first, last)};
}

void CSequence::RemoveBetween(int32_t a, int32_t b) {
    if (!HasFramesBetween(a, b)) return;
    auto [first, last] = RangeBetween(a, b);
    m_items.erase(m_items.begin() + first, m_items.begin() + last);
    m_nCursor = kNone;
}

std::optional<HotspotRect> CSequence::RectAt(int32_t frame) const {
    const int32_t index = LowerBound(frame);
    if (index >= GetCount() || GetAt(index)->GetNumber() != frame) return std::nullopt;
    HotspotRect rect;
    KeyframeAt(index)->GetRect(&rect.nX1, &rect.nY1, &rect.nX2, &rect.nY2);
    return rect;
}

// Slots must be strictly increasing, or the forward-only iterator skips keyframes.
void CSequence::SetKeyframesAt(const std::vector<KeyframeSlot>& slots) {
    // A new vector of the same records: one pass whatever the number of slots, where
    // inserting and erasing one by one would move the tail each time.
    std::vector<std::unique_ptr<CNamedItem>> merged;
    merged.reserve(m_items.size() + slots.size());
    auto next = m_items.begin();
    for (const KeyframeSlot& slot : slots) {
        while (next != m_items.end() && (*next)->GetNumber() < slot.nFrame) {
            merged.push_back(std::move(*next++));
        }
        std::unique_ptr<CNamedItem> keyframe;
        if (next != m_items.end() && (*next)->GetNumber() == slot.nFrame) keyframe = std::move(*next++);
        // Leaving this iteration destroys any keyframe taken at the slot's frame, so an empty slot
        // deletes it.
        if (!slot.rect) continue;  // the keyframe there, if any, goes
        if (!keyframe) keyframe = std::make_unique<CKeyframe>(slot.nFrame);
        const HotspotRect& rect = *slot.rect;
        static_cast<CKeyframe*>(keyframe.get())->SetRect(rect.nX1, rect.nY1, rect.nX2, rect.nY2);
        merged.push_back(std::move(keyframe));
    }
    std::move(next, m_items.end(), std::back_inserter(merged));
    m_items = std::move(merged);
    m_nCursor = kNone;
}

bool CSequence::HasKeyframeAt(int32_t frame) {
    if (IsEmpty()) return false;
    if (frame > GetAt(GetCount() - 1)->GetNumber() || frame < GetAt(0)->GetNumber()) return false;
    return FindByNumber(frame);
}

bool CSequence::HotspotAt(int32_t frame, HotspotRect* rect) {
    if (IsEmpty()) return false;
    // Past these checks LowerBound is below GetCount(), and a miss means frame is above the first
    // keyframe, so index - 1 is valid.
    if (frame > GetAt(GetCount() - 1)->GetNumber() || frame < GetAt(0)->GetNumber()) return false;
    int32_t index = LowerBound(frame);
    const CKeyframe* after = KeyframeAt(index);
    if (after->GetNumber() == frame) {
        m_nCursor = index;
        after->GetRect(&rect->nX1, &rect->nY1, &rect->nX2, &rect->nY2);
        return true;
    }
    const CKeyframe* before = KeyframeAt(index - 1);
    // Example: x1 = 100 at frame 10 and 200 at frame 20 give t = 0.5 and x1 = 150 at frame 15. The
    // cursor stays where it was.
    double t = InterpolationFactor(frame, before->GetNumber(), after->GetNumber());
    rect->nX1 = InterpolateCoordinate(before->m_nX1, after->m_nX1, t);
    rect->nY1 = InterpolateCoordinate(before->m_nY1, after->m_nY1, t);
    rect->nX2 = InterpolateCoordinate(before->m_nX2, after->m_nX2, t);
    rect->nY2 = InterpolateCoordinate(before->m_nY2, after->m_nY2, t);
    return true;
}

bool CSequence::HotspotAtStep(int32_t frame, int32_t step, HotspotRect* rect) {
    if (step == 0 || step == 1) return HotspotAt(frame, rect);
    if (IsEmpty() || step < 0) return false;
    int32_t first = GetAt(0)->GetNumber();
    if (frame < first || frame > GetAt(GetCount() - 1)->GetNumber()) return false;
    // frame >= first, so the division rounds down. Example: first 10, step 4, frame 17 gives 14.
    // The result never exceeds frame, so it stays in range.
    int64_t held = first + ((static_cast<int64_t>(frame) - first) / step) * step;
    return HotspotAt(static_cast<int32_t>(held), rect);
}

// The seek frame is kept, so switching back to a seek link restores it.
void CSequence::SetUrlLink(const std::string& url) {
    m_strURL = url;
    m_nLinkType = kUrlLink;
}

void CSequence::SetSeekLink(int32_t frame) {
    m_nLinkType = kSeekLink;
    m_nSeekFrame = frame;
}

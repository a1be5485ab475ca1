/*
 * Records, for a KeyframeEdit, the rectangle each touched frame held before the change and, on
 * Close, what it holds after. Touch does nothing after Close or for a frame already touched, so
 * the earliest state is kept. Close sorts the before slots by frame and reads the after slots in
 * that same order, so the two lists can be compared slot by slot.
 */
#include "doc/KeyframeEdit.h"

#include <algorithm>

void KeyframeEdit::Touch(int32_t frame) {
    if (m_bClosed || !m_touched.insert(frame).second) return;
    m_before.push_back({frame, m_pSequence->RectAt(frame)});
}

void KeyframeEdit::TouchPositions(int32_t first, int32_t last) {
    for (int32_t index = first; index < last; ++index) {
        Touch(m_pSequence->KeyframeAt(index)->GetNumber());
    }
}

void KeyframeEdit::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    m_touched = {};
    std::sort(m_before.begin(), m_before.end(),
              [](const KeyframeSlot& a, const KeyframeSlot& b) { return a.nFrame < b.nFrame; });
    m_before.shrink_to_fit();
    m_after.reserve(m_before.size());
    for (const KeyframeSlot& slot : m_before) {
        m_after.push_back({slot.nFrame, m_pSequence->RectAt(slot.nFrame)});
    }
}

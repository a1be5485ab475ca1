#include "model/KeyframePool.h"

#include <sanitizer/asan_interface.h>

// Under AddressSanitizer a slot is out of bounds until it is handed out and again once
// it is given back, so that a keyframe used after its deletion is still caught.

KeyframePool::KeyframePool(std::size_t slotSize)
    : m_nSlotSize((slotSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                  alignof(std::max_align_t)) {}

KeyframePool::~KeyframePool() { Release(); }

void* KeyframePool::Allocate() {
    std::byte* slot;
    if (m_pFree) {
        slot = static_cast<std::byte*>(m_pFree);
        ASAN_UNPOISON_MEMORY_REGION(slot, m_nSlotSize);
        m_pFree = *reinterpret_cast<void**>(slot);
    } else {
        if (m_nUsedInLastBlock == kSlotsPerBlock) {
            const std::size_t blockSize = m_nSlotSize * kSlotsPerBlock;
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
            m_nUsedInLastBlock = 0;
            ASAN_POISON_MEMORY_REGION(m_blocks.back().get(), blockSize);
        }
        slot = m_blocks.back().get() + m_nSlotSize * m_nUsedInLastBlock++;
        ASAN_UNPOISON_MEMORY_REGION(slot, m_nSlotSize);
    }
    ++m_nLive;
    return slot;
}

void KeyframePool::Free(void* slot) {
    if (!slot) return;
    if (--m_nLive == 0) {
        Release();
        return;
    }
    *static_cast<void**>(slot) = m_pFree;
    m_pFree = slot;
    ASAN_POISON_MEMORY_REGION(slot, m_nSlotSize);
}

void KeyframePool::Release() {
    for (auto& block : m_blocks) {
        ASAN_UNPOISON_MEMORY_REGION(block.get(), m_nSlotSize * kSlotsPerBlock);
    }
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_pFree = nullptr;
    m_nUsedInLastBlock = kSlotsPerBlock;
}

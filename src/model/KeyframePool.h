#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Fixed-size slots for keyframes, carved from large blocks.
//
// A project holds a keyframe per recorded frame, hundreds of thousands of them, and
// reading or closing one would otherwise make as many heap calls. Keyframes belong to
// the document and are made and destroyed on its thread only, so the pool takes no
// lock. The blocks go back to the heap as soon as no keyframe is alive.
class KeyframePool {
public:
    // Slots of at least slotSize bytes, aligned for any object.
    explicit KeyframePool(std::size_t slotSize);
    ~KeyframePool();
    KeyframePool(const KeyframePool&) = delete;
    KeyframePool& operator=(const KeyframePool&) = delete;

    void* Allocate();
    void Free(void* slot);

private:
    static constexpr std::size_t kSlotsPerBlock = 4096;

    void Release();

    std::size_t m_nSlotSize;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::size_t m_nUsedInLastBlock = kSlotsPerBlock;  // no block yet: as if full
    // Slots given back, reused first; each holds the address of the next one.
    void* m_pFree = nullptr;
    std::size_t m_nLive = 0;
};

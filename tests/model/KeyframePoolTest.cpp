#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/KeyframePool.h"

namespace {

// Each live slot holds its own stamp; a slot handed out twice, or overlapping
// another, breaks a stamp.
struct Stamped {
    void* pSlot;
    uint64_t nStamp;
};

void Stamp(Stamped& s, std::size_t bytes) {
    std::memset(s.pSlot, static_cast<int>(s.nStamp & 0xff), bytes);
}

bool StampHolds(const Stamped& s, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(s.pSlot);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (p[i] != (s.nStamp & 0xff)) return false;
    }
    return true;
}

TEST(KeyframePoolTest, SlotsStayApartAcrossBlocksAndReuse) {
    constexpr std::size_t kBytes = 40;
    KeyframePool pool(kBytes);
    std::vector<Stamped> live;
    uint64_t stamp = 1;
    // More than a block's worth, then every other slot back, then as many again.
    for (int i = 0; i < 10000; ++i) {
        live.push_back({pool.Allocate(), stamp++});
        Stamp(live.back(), kBytes);
    }
    std::vector<Stamped> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2) {
            pool.Free(live[i].pSlot);
        } else {
            kept.push_back(live[i]);
        }
    }
    for (int i = 0; i < 6000; ++i) {
        kept.push_back({pool.Allocate(), stamp++});
        Stamp(kept.back(), kBytes);
    }
    for (const Stamped& s : kept) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(s.pSlot) % alignof(std::max_align_t), 0u);
        ASSERT_TRUE(StampHolds(s, kBytes)) << "slot stamped " << s.nStamp;
    }
    // All given back: the blocks are released, and the pool serves again afterwards.
    for (const Stamped& s : kept) pool.Free(s.pSlot);
    Stamped again{pool.Allocate(), 7};
    Stamp(again, kBytes);
    EXPECT_TRUE(StampHolds(again, kBytes));
    pool.Free(again.pSlot);
}

}  // namespace

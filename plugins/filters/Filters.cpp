// The exported entry points of libfilters.so: the table of effects and one procedure per
// entry that checks its arguments before handing the frame to the effect.

#include <cstddef>

#include "Effects.h"
#include "FilterContract.h"
#include "ShotEngine.h"

namespace {

using filters::Frame;
using filters::Hotspot;

// The one engine of the process; the program runs it from one thread.
filters::ShotEngine g_shotEngine;

template <void (*Effect)(const Frame&, const Hotspot&)>
int32_t PictureEffect(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                      int32_t bitsPerPixel, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t /*frame*/, uint32_t redMask, uint32_t greenMask,
                      uint32_t blueMask, ShotChangeParams* /*shot*/) {
    auto f = filters::DescribeFrame(pixels, pitch, width, height, bitsPerPixel, redMask, greenMask,
                                    blueMask);
    if (!f) return -1;
    Hotspot h{left, top, right, bottom};
    if (h.left > h.right) std::swap(h.left, h.right);
    if (h.top > h.bottom) std::swap(h.top, h.bottom);
    Effect(*f, h);
    return 0;
}

int32_t ShotChange(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                   int32_t bitsPerPixel, int32_t, int32_t, int32_t, int32_t, int32_t frame,
                   uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                   ShotChangeParams* shot) {
    auto f = filters::DescribeFrame(pixels, pitch, width, height, bitsPerPixel, redMask, greenMask,
                                    blueMask);
    if (!f || shot == nullptr) return -1;
    g_shotEngine.Process(*f, frame, *shot);
    return 0;
}

struct Entry {
    const char* name;
    FilterProc proc;
};

// The order is part of the interface: projects name effects, and new sequences take
// entry 1.
constexpr Entry kEntries[] = {
    {"No effect", nullptr},
    {"Outline", PictureEffect<filters::Outline>},
    {"Spotlight", PictureEffect<filters::Spotlight>},
    {"Pixelate", PictureEffect<filters::Pixelate>},
    {"Blur", PictureEffect<filters::Blur>},
    {"Greyscale outside", PictureEffect<filters::GreyscaleOutside>},
    {"Brighten", PictureEffect<filters::Brighten>},
    {REELMARK_SHOT_ENGINE_NAME, ShotChange},
};
constexpr int32_t kCount = static_cast<int32_t>(std::size(kEntries));

const Entry* EntryAt(int32_t index) {
    return index >= 0 && index < kCount ? &kEntries[index] : nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t getNBFilters(void) { return kCount; }

__attribute__((visibility("default"))) const char* getFilterDescription(int32_t index) {
    const Entry* e = EntryAt(index);
    return e ? e->name : nullptr;
}

__attribute__((visibility("default"))) FilterProc getFilterProc(int32_t index) {
    const Entry* e = EntryAt(index);
    return e ? e->proc : nullptr;
}

}  // extern "C"

// Small effect libraries for the loader's tests. FAKE_LIBRARY picks which one this
// source builds; each exports only what that library is meant to have. Every procedure
// records its last call in `fakeLastCall` so that tests can see the arguments.

#include <cstdint>
#include <cstdio>

#include "filters/FilterContract.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

struct FakeCall {
    int32_t nCalls;
    int32_t nIndex;
    int32_t args[9];  // pitch, width, height, bits, left, top, right, bottom, frame
    uint32_t masks[3];
    ShotChangeParams params;  // as received
};
extern "C" {
__attribute__((visibility("default"))) FakeCall fakeLastCall;
}

namespace {

template <int Index>
int32_t Record(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t bits,
               int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frame,
               uint32_t red, uint32_t green, uint32_t blue, ShotChangeParams* shot) {
    fakeLastCall.nCalls++;
    fakeLastCall.nIndex = Index;
    const int32_t args[9] = {pitch, width, height, bits, left, top, right, bottom, frame};
    for (int i = 0; i < 9; ++i) fakeLastCall.args[i] = args[i];
    fakeLastCall.masks[0] = red;
    fakeLastCall.masks[1] = green;
    fakeLastCall.masks[2] = blue;
    fakeLastCall.params = *shot;
    pixels[0] = static_cast<uint8_t>(0xE0 + Index);  // marks the frame as seen
    return 0;
}

// Reports a shot ending before every frame that is a multiple of 10.
[[maybe_unused]] int32_t Engine(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                int32_t bits, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t frame, uint32_t red, uint32_t green,
                                uint32_t blue, ShotChangeParams* shot) {
    Record<99>(pixels, pitch, width, height, bits, left, top, right, bottom, frame, red, green,
               blue, shot);
    pixels[0] = 0;  // the engine leaves the picture alone
    shot->nResult = frame % 10 == 0 ? 1 : 0;
    if (shot->nResult) {
        shot->nShotStart = frame - 10;
        shot->nShotEnd = frame - 1;
    }
    return 0;
}

const char* const kRecording[] = {"A", "B", "C", "Shot-change engine"};
const FilterProc kRecordingProcs[] = {Record<0>, Record<1>, Record<2>, Engine};
const char* const kEngineSecond[] = {"First", "Shot-change engine", "Third", "Fourth"};
const char* const kUnnamedSecond[] = {"Named", nullptr, "After"};
const char* const kLineBreaks[] = {"Plain", "Two\nlines", "Carriage\rreturn", "After",
                                   "Shot-change engine"};

[[maybe_unused]] char g_manyNames[60][12];

}  // namespace

#if FAKE_LIBRARY == 1  // recording: A, B, C and an engine
EXPORT int32_t getNBFilters() { return 4; }
EXPORT const char* getFilterDescription(int32_t i) {
    return i >= 0 && i < 4 ? kRecording[i] : nullptr;
}
EXPORT FilterProc getFilterProc(int32_t i) {
    return i >= 0 && i < 4 ? kRecordingProcs[i] : nullptr;
}
#elif FAKE_LIBRARY == 2  // the engine second of four
EXPORT int32_t getNBFilters() { return 4; }
EXPORT const char* getFilterDescription(int32_t i) {
    return i >= 0 && i < 4 ? kEngineSecond[i] : nullptr;
}
EXPORT FilterProc getFilterProc(int32_t) { return Record<7>; }
#elif FAKE_LIBRARY == 3  // no effects
EXPORT int32_t getNBFilters() { return 0; }
EXPORT const char* getFilterDescription(int32_t) { return "never asked"; }
EXPORT FilterProc getFilterProc(int32_t) { return Record<0>; }
#elif FAKE_LIBRARY == 4  // one effect
EXPORT int32_t getNBFilters() { return 1; }
EXPORT const char* getFilterDescription(int32_t i) { return i == 0 ? "Only" : nullptr; }
EXPORT FilterProc getFilterProc(int32_t i) { return i == 0 ? Record<0> : nullptr; }
#elif FAKE_LIBRARY == 5  // sixty effects
EXPORT int32_t getNBFilters() { return 60; }
EXPORT const char* getFilterDescription(int32_t i) {
    if (i < 0 || i >= 60) return nullptr;
    std::snprintf(g_manyNames[i], sizeof g_manyNames[i], "Effect %02d", static_cast<int>(i));
    return g_manyNames[i];
}
EXPORT FilterProc getFilterProc(int32_t) { return Record<5>; }
#elif FAKE_LIBRARY == 6  // names and count, but no procedures
EXPORT int32_t getNBFilters() { return 4; }
EXPORT const char* getFilterDescription(int32_t i) {
    return i >= 0 && i < 4 ? kRecording[i] : nullptr;
}
#elif FAKE_LIBRARY == 7  // none of the exports
EXPORT int32_t somethingElse() { return 3; }
#elif FAKE_LIBRARY == 8  // the second entry has no name
EXPORT int32_t getNBFilters() { return 3; }
EXPORT const char* getFilterDescription(int32_t i) {
    return i >= 0 && i < 3 ? kUnnamedSecond[i] : nullptr;
}
EXPORT FilterProc getFilterProc(int32_t) { return Record<8>; }
#elif FAKE_LIBRARY == 10  // line breaks in names: an HPV file cannot hold them
EXPORT int32_t getNBFilters() { return 5; }
EXPORT const char* getFilterDescription(int32_t i) {
    return i >= 0 && i < 5 ? kLineBreaks[i] : nullptr;
}
EXPORT FilterProc getFilterProc(int32_t) { return Record<10>; }
#elif FAKE_LIBRARY == 9  // an absurd count
EXPORT int32_t getNBFilters() { return INT32_MAX; }
EXPORT const char* getFilterDescription(int32_t) { return "Same"; }
EXPORT FilterProc getFilterProc(int32_t) { return nullptr; }
#endif

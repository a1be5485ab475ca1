#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/AviExport.h"
#include "export/ExportFrameWork.h"

class CMovieDoc;
class Prompt;

namespace realmsg {
constexpr const char* kEngineFailure = "G2 encoder failure.";
constexpr const char* kCompleted = "Encoding completed. The G2 file \"%s\" is ready.";
using avimsg::kFailed;
using avimsg::kInitialiseFirst;
using avimsg::kCannotOpenSource;
using avimsg::kStopped;
}  // namespace realmsg

// The RealG2 choices kept for the whole program run; the settings dialog edits them.
struct RealEncoderState {
    // "28k Modem", "56k Modem", "xDSL / Cable", "Single ISDN", "Dual ISDN", "Corporate LAN".
    std::array<bool, 6> bAudience{true, false, false, false, false, false};
    int nKeyframeStep = 1;   // k: frames between hotspot and image-map updates, 1 to 25
    int nVideoQuality = 1;   // 0 normal, 1 smooth, 2 sharp, 3 slide show
    int nAudioContent = 1;   // 0 voice, 1 voice and background, 2 music, 3 stereo music
    int nWidth = 0;
    int nHeight = 0;
    std::string strTarget;
};

// The largest frame the RealG2 export takes.
constexpr int kRealMaxWidth = 1024;
constexpr int kRealMaxHeight = 768;
// A video's size made smaller, keeping its shape, to fit the largest the export takes.
std::pair<int, int> FitRealFrameSize(int width, int height);

// One hand-over of a piece of an audio block: its place in the block, its length and
// its time. Pieces are at most blockSize bytes; times advance by msPerFrame over the
// whole block (unsigned arithmetic, truncated).
struct AudioPiece {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t timeMs = 0;
    bool operator==(const AudioPiece&) const = default;
};
std::vector<AudioPiece> SplitAudioBlock(uint32_t size, uint32_t blockSize, uint32_t msPerFrame,
                                        uint32_t startMs);

// Everything one RealG2 export needs besides the settings.
struct RealExportContext {
    CMovieDoc& doc;
    ExportEffectRunner runEffect;
    Prompt& prompt;
    IExportMonitor* pMonitor = nullptr;
    std::atomic<int>* pCancelRequests = nullptr;
    // The build engine library; empty: librmbuild.so found as the program's plug-ins are
    // (REELMARK_RMBUILD names another file).
    std::string strEngineLibrary;
};

struct RealExportResult {
    bool bWritten = false;  // the file and its image map are complete
    bool bEngineFailure = false;  // the engine could not start: "G2 encoder failure." was told
    int nFrames = 0;        // pictures handed to the engine
    int nShapes = 0;        // shapes in the image map
    std::string strDetail;  // why it failed
};

// Encodes the video at sourcePath with the effects of all the document's sequences
// burnt in (hotspots held over runs of k frames) into a RealMedia file through the
// build engine, and the sequences' hotspots into its image map. "G2 encoder failure.",
// the source's failure and why the file could not be completed are told through the
// prompt; the caller tells the outcome.
RealExportResult EncodeRealG2(const RealEncoderState& state, const std::string& sourcePath,
                              RealExportContext& context);

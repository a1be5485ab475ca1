#pragma once

#include <atomic>
#include <string>

#include "export/ExportFrameWork.h"
#include "export/ExportSettings.h"

class CMovieDoc;
class Prompt;
class Surface;

// What an export shows while it runs: the encoder dialog, or the terminal.
class IExportMonitor {
public:
    virtual ~IExportMonitor() = default;
    // The video's length in frames, once the source is open (0 when unknown).
    virtual void SetFrameCount(int frameCount) = 0;
    // Called for every frame, after its effects have been burnt in; frame is -1 when
    // the source gives no frame rate.
    virtual void ShowFrame(const Surface& frame, int frameNumber) = 0;
};

namespace avimsg {
constexpr const char* kCannotOpenSource = "Unable to open source file.";
constexpr const char* kNoCompressor = "Unable to locate or create appropriate compressor.";
constexpr const char* kInternalError = "Internal error.";
constexpr const char* kCannotInitialiseCompressor = "Error attempting to initialize compressor.";
constexpr const char* kCannotConnect = "Unable to connect stream to writer.";
constexpr const char* kCannotInitialiseOutput =
    "Internal Error:  Unable to initialize output multi media stream.";
constexpr const char* kCannotSetFormat = "Internal error:  Unable to set output format.";
constexpr const char* kCannotCreateTarget =
    "Error:  Unable to create desired target filename.  Check target file name under File / "
    "Settings dialog.";
constexpr const char* kCannotInitialiseReader =
    "Internal Error:  Unable to initialize readable DirectShow multi media stream.";
constexpr const char* kInitialiseFirst = "Please, initialize encoder before.";
constexpr const char* kCompleted = "Encoding completed. The AVI file \"%s\" is ready.";
constexpr const char* kFailed = "Encoding failed. Please check settings and filepath";
// Ours: failures the messages above do not cover.
constexpr const char* kBadSize =
    "The frame size must be between 1 and 8192 pixels in width and height.";
constexpr const char* kStopped = "The export stopped: ";
constexpr const char* kInterrupted = "interrupted";
}  // namespace avimsg

// Everything one AVI export needs besides the settings.
struct AviExportContext {
    CMovieDoc& doc;              // the sequences to burn in
    ExportEffectRunner runEffect;
    Prompt& prompt;              // where failures are told
    IExportMonitor* pMonitor = nullptr;
    std::atomic<int>* pCancelRequests = nullptr;  // Escape presses
    // Set (with enough cancel requests to end the run) when the export is to be
    // dropped: nothing is written under the target's name.
    std::atomic<bool>* pAbandon = nullptr;
};

// How an export ended, for the caller's own message.
struct AviExportResult {
    bool bWritten = false;   // the file is complete under the target's name
    int nFrames = 0;         // pictures written
    std::string strDetail;   // why it failed, in GStreamer's or the system's words
};

// Writes the source of settings to its target as an AVI file with the effects of all
// the document's sequences burnt in, at settings' size, through its encoders. A
// failure is told through the prompt (the step's message; the caller then says that
// encoding failed) and leaves no file under the target's name.
AviExportResult EncodeAvi(const ExportSettings& settings, AviExportContext& context);

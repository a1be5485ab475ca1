#pragma once

#include <cstdint>
#include <string>

// The export settings kept for the whole program run: the export commands set the
// size and the source each time, the settings dialogs edit the rest. Stream times are
// in nanoseconds.
struct ExportSettings {
    int nWidth = 0;
    int nHeight = 0;
    int nPixelFormat = 0;  // index into PixelFormatTable
    std::string strSourcePath;
    int64_t llStartTime = 0;
    int64_t llEndTime = -1;  // -1: no limit

    // AVI only. An encoder is named by its GStreamer element name; empty for none.
    std::string strTargetPath;
    std::string strVideoCompressor;
    std::string strAudioCompressor;
};

// The PCM format of the audio an export reads and writes.
struct AudioFormat {
    int nRate = 22050;
    int nChannels = 2;  // 16-bit signed little-endian samples, interleaved
    int BytesPerFrame() const { return 2 * nChannels; }
};

enum class StreamPurpose { Video, Audio };

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/ExportSettings.h"

class Surface;

// Where an export's samples go: a file writer fed one video frame and one block of
// PCM audio at a time, with output times that start at 0 (nanoseconds). Writes return
// false once the output has failed; Error() then says why.
class IStreamWriter {
public:
    virtual ~IStreamWriter() = default;

    virtual bool HasStream(StreamPurpose purpose) const = 0;
    virtual bool WriteVideo(const Surface& frame, int64_t start, int64_t end) = 0;
    virtual bool WriteAudio(const uint8_t* data, std::size_t size, int64_t start, int64_t end) = 0;
    // No more samples of that stream.
    virtual void EndStream(StreamPurpose purpose) = 0;
    virtual const std::string& Error() const = 0;
};

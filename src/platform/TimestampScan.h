#pragma once

#include <cstdint>
#include <string>

// What the timestamps of a file's video stream say, read without decoding it: for
// files that state neither a usable frame rate nor a duration.
struct TimestampScan {
    uint64_t nMedianGap = 0;  // nanoseconds between neighbouring pictures, 0 when unknown
    uint64_t nSpan = 0;       // from the first picture's start to the last one's end
    uint64_t nPictures = 0;   // pictures seen, with or without a timestamp
    // The most pictures from one keyframe to the next, 0 when fewer than two were seen.
    uint64_t nLongestKeyframeDistance = 0;
    bool bComplete = false;   // the scan reached the end of the stream
};

// Reads the whole video stream of the file (demuxing and parsing only), giving up
// after timeoutMs with what it has seen so far. False when no picture could be read.
bool ScanVideoTimestamps(const std::string& path, int timeoutMs, TimestampScan* scan);

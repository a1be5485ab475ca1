#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/GstRef.h"

// Pictures as the decoder made them, numbered by frame and kept around the frame being
// shown, so that going back over frames decoded once costs a colour conversion instead
// of a decode from the previous keyframe.
//
// Bounded in bytes: a new picture pushes out those farthest from the frame shown, and
// is not kept when it would be the farthest itself. A frame after the one shown counts
// as three times as far as one before it: going forward the pipeline decodes the next
// frame cheaply, going back it cannot. Pictures are copied in, so that the decoder's
// own buffers (from a pool of a few) go back to it at once.
//
// Thread-safe: the streaming threads insert while the user-interface thread looks up.
class DecodedFrameCache {
public:
    explicit DecodedFrameCache(size_t nByteLimit) : m_nByteLimit(nByteLimit) {}

    // Keeps a copy of the picture (its buffer, described by caps) as frame `frame`,
    // with `centre` the frame being shown. A frame already held is left as it is.
    void Insert(int64_t frame, GstBuffer* buffer, GstCaps* caps, int64_t centre);
    // The picture of the frame, or null.
    GstMiniPtr<GstSample> Find(int64_t frame) const;
    bool Contains(int64_t frame) const;
    void Clear();

    size_t ByteLimit() const { return m_nByteLimit; }
    size_t Bytes() const;
    // The frames held, in order.
    std::vector<int64_t> Frames() const;

private:
    static constexpr int64_t kAheadWeight = 3;

    struct Entry {
        GstMiniPtr<GstSample> pSample;
        size_t nBytes = 0;
    };

    const size_t m_nByteLimit;
    mutable std::mutex m_lock;
    std::map<int64_t, Entry> m_entries;
    size_t m_nBytes = 0;
};

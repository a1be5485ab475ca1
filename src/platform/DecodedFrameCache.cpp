/*
 * Keeps deep copies of decoded pictures in a map keyed by frame number, with one mutex guarding
 * the map and its byte total. Insert rejects pictures too far from the centre, then evicts from
 * the map's ends until the new picture fits. Find hands out its own reference to a held sample.
 */
#include "platform/DecodedFrameCache.h"

#include <iterator>

void DecodedFrameCache::Insert(int64_t frame, GstBuffer* buffer, GstCaps* caps, int64_t centre) {
    if (buffer == nullptr || caps == nullptr) return;
    const size_t nBytes = gst_buffer_get_size(buffer);
    if (nBytes == 0 || nBytes > m_nByteLimit) return;
    const auto distance = [centre](int64_t f) {
        return f >= centre ? (f - centre) * kAheadWeight : centre - f;
    };
    // However the frames held lie, a picture farther from the centre than pictures of
    // its size fit in the bound is never among the nearest: not worth a copy.
    if (static_cast<size_t>(distance(frame)) >= m_nByteLimit / nBytes) return;

    std::lock_guard<std::mutex> lock(m_lock);
    if (m_entries.count(frame) != 0) return;
    // Never runs on an empty map, because with nothing held m_nBytes is 0 and nBytes is at most
    // the limit.
    while (m_nBytes + nBytes > m_nByteLimit) {
        auto first = m_entries.begin();
        auto last = std::prev(m_entries.end());
        // Over sorted keys the distance falls and then rises around the centre, so the farthest
        // frame is either the first or the last. For example, with centre 10, frames 4 and 13
        // score 6 and 9, so 13 goes.
        auto farthest = distance(first->first) >= distance(last->first) ? first : last;
        if (distance(farthest->first) <= distance(frame)) return;
        m_nBytes -= farthest->second.nBytes;
        m_entries.erase(farthest);
    }
    GstBuffer* copy = gst_buffer_copy_deep(buffer);
    if (copy == nullptr) return;
    GstMiniPtr<GstSample> kept(gst_sample_new(copy, caps, nullptr, nullptr));
    // The sample holds its own reference to the copy, so this one is dropped.
    gst_buffer_unref(copy);
    m_entries.emplace(frame, Entry{std::move(kept), nBytes});
    m_nBytes += nBytes;
}

GstMiniPtr<GstSample> DecodedFrameCache::Find(int64_t frame) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_entries.find(frame);
    if (it == m_entries.end()) return nullptr;
    // This is a new reference, so the picture outlives its eviction while the caller holds it.
    return GstMiniPtr<GstSample>(gst_sample_ref(it->second.pSample.get()));
}

bool DecodedFrameCache::Contains(int64_t frame) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.count(frame) != 0;
}

void DecodedFrameCache::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
    m_nBytes = 0;
}

size_t DecodedFrameCache::Bytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nBytes;
}

std::vector<int64_t> DecodedFrameCache::Frames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<int64_t> frames;
    frames.reserve(m_entries.size());
    for (const auto& entry : m_entries) frames.push_back(entry.first);
    return frames;
}

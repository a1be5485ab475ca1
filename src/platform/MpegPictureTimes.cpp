/*
 * Fills in missing MPEG video picture times from the temporal reference in each picture header.
 * Stamp scans the buffer for start codes and learns where the current group began from its stamped
 * pictures. When a group header appears, it moves that start on by the count of pictures in the
 * group just ended. Reset forgets both, so after it times come back only once a stamped picture is
 * seen.
 */
#include "platform/MpegPictureTimes.h"

#include <algorithm>

namespace {

constexpr uint8_t kPictureStartCode = 0x00;
constexpr uint8_t kGroupStartCode = 0xB8;

}  // namespace

GstClockTime MpegPictureTimes::Stamp(const uint8_t* data, size_t size, GstClockTime pts,
                                     GstClockTime frameDuration) {
    bool bNewGroup = false;
    int64_t order = -1;  // the picture's place in display order within its group
    // i + 5 < size keeps the two bytes after the start code readable.
    for (size_t i = 0; i + 5 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (data[i + 3] == kGroupStartCode) bNewGroup = true;
        if (data[i + 3] == kPictureStartCode) {
            // The temporal reference is ten bits: all of byte 4 and the top two of byte 5. Bytes
            // 0x01, 0x40 give 4 | 1 = 5.
            order = (data[i + 4] << 2) | (data[i + 5] >> 6);
            break;
        }
    }
    if (order < 0 || !GST_CLOCK_TIME_IS_VALID(frameDuration)) return pts;
    if (bNewGroup) {
        if (GST_CLOCK_TIME_IS_VALID(m_groupStart))
            m_groupStart += static_cast<GstClockTime>(m_nGroupPictures) * frameDuration;
        m_nGroupPictures = 0;
    }
    // Pictures arrive out of display order, so the highest reference plus one counts the group's
    // pictures so far.
    m_nGroupPictures = std::max(m_nGroupPictures, order + 1);
    const GstClockTime offset = static_cast<GstClockTime>(order) * frameDuration;
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        // A stamp smaller than the offset would give a negative group start, so the start is left
        // as it was.
        if (pts >= offset) m_groupStart = pts - offset;
        return pts;
    }
    if (!GST_CLOCK_TIME_IS_VALID(m_groupStart)) return GST_CLOCK_TIME_NONE;
    return m_groupStart + offset;
}

void MpegPictureTimes::Reset() {
    m_groupStart = GST_CLOCK_TIME_NONE;
    m_nGroupPictures = 0;
}

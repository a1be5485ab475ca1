#pragma once

#include <gst/gst.h>

#include <algorithm>
#include <cstdint>

// The number of a decoded picture, counting the file's first picture as frame 0: the
// end of the picture (stream time plus duration) in frames, minus one. Taking the end
// is robust against timestamps truncated to a little before the frame's start. Every
// reader of a video numbers frames this way, so that numbers agree between them.
inline int64_t FrameNumberOfPicture(guint64 first, guint64 streamTime, GstClockTime duration,
                                    guint64 fpsN, guint64 fpsD) {
    if (!GST_CLOCK_TIME_IS_VALID(duration)) duration = gst_util_uint64_scale(GST_SECOND, fpsD, fpsN);
    const guint64 end = streamTime + duration;
    if (end <= first) return 0;
    const int64_t frames =
        static_cast<int64_t>(gst_util_uint64_scale_round(end - first, fpsN, fpsD * GST_SECOND));
    return std::max<int64_t>(frames - 1, 0);
}

// Where to seek to show frame n: its middle, which lands on it whatever the rounding
// of the file's timestamps.
inline GstClockTime MiddleOfFrameTime(guint64 first, int64_t frame, guint64 fpsN, guint64 fpsD) {
    return first + gst_util_uint64_scale(static_cast<guint64>(2 * frame + 1), GST_SECOND * fpsD,
                                         2 * fpsN);
}

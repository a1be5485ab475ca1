#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <cstdint>

// Presentation times for MPEG-1/2 video pictures that come without one. Streams need
// stamp a picture only every 0.7 seconds, and the decoder guesses the others from the
// order it receives them in, which is not the order they are shown in: one unstamped
// picture leaves every later one a frame off. Each picture header tells the place of
// the picture within its group of pictures, so the time of any picture follows from
// that of a stamped one in its group, or from the group before.
class MpegPictureTimes {
public:
    // The picture's time: its own when stamped, else reckoned from its group; NONE
    // when the buffer holds no picture header or nothing is known yet. One picture per
    // buffer, in the order of the stream.
    GstClockTime Stamp(const uint8_t* data, size_t size, GstClockTime pts,
                       GstClockTime frameDuration);
    // After a seek: nothing is known of the groups to come.
    void Reset();

private:
    GstClockTime m_groupStart = GST_CLOCK_TIME_NONE;  // time of the group's first picture
    int64_t m_nGroupPictures = 0;                     // pictures in the group so far
};

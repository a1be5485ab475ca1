// MPEG streams: the times of pictures that their streams leave out, and seeks that read
// from before the wanted time.

#include "platform/GstMediaGraph.h"
#include "platform/TimestampScan.h"

// Matches by the start of each element's name, the way GStreamer names elements by default (the
// factory name followed by a number); an element given any other name is not found.
bool GstMediaGraph::HasElement(const std::string& factory) {
    for (const std::string& name : GetElementNames())
        if (name.rfind(factory, 0) == 0) return true;
    return false;
}

bool GstMediaGraph::SeekFromEarlier(GstClockTime from, GstClockTime target, double rate) {
    GstEvent* seek = gst_event_new_seek(
        rate, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
        static_cast<gint64>(from), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    // Both are stored before the event is sent, because the segment it produces can reach
    // OnDecodedStream on a streaming thread before the send returns.
    m_restartTarget = target;
    m_nRestartSeqnum = gst_event_get_seqnum(seek);
    return gst_element_send_event(m_pPipeline.get(), seek);
}

void GstMediaGraph::UseProgramStreamScan(const TimestampScan& scan) {
    // Without a frame rate, a keyframe distance counted in pictures cannot become a time. For
    // example, 15 pictures at 25/1 give 0.6 s, plus the 2 s slack, so a 2.6 s lead-in.
    if (!HasFrameRate()) return;
    // Only a complete scan's count is used; a partial one leaves the count at 0, which means not
    // counted.
    if (scan.bComplete) m_nCountedFrames = static_cast<int64_t>(scan.nPictures);
    // A long file is scanned only in part: its groups of pictures further on are
    // taken to be as long as those at its start.
    if (scan.nLongestKeyframeDistance > 0)
        m_programStreamLeadIn =
            gst_util_uint64_scale(scan.nLongestKeyframeDistance * GST_SECOND, m_nFpsD, m_nFpsN) +
            kProgramStreamSeekSlack;
}

GstPadProbeReturn GstMediaGraph::OnDecodedStream(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    // Only the segment carrying the number of the last SeekFromEarlier event is moved; every other
    // event passes untouched.
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT ||
        gst_event_get_seqnum(event) != graph->m_nRestartSeqnum)
        return GST_PAD_PROBE_OK;
    // The stream read from earlier begins at the wanted time, as after an accurate
    // seek: what comes before it is left out by the sinks, and playing starts at once.
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    const GstClockTime target = graph->m_restartTarget;
    // A segment that already starts at or after the target needs no move.
    if (segment->format != GST_FORMAT_TIME || target <= segment->start) return GST_PAD_PROBE_OK;
    GstSegment moved;
    gst_segment_copy_into(segment, &moved);
    // For example, a segment with start and time at 8 s and a target of 10 s becomes start,
    // position and time at 10 s, so the pictures between 8 s and 10 s fall before the segment.
    moved.time += target - moved.start;
    moved.start = moved.position = target;
    GstEvent* replacement = gst_event_new_segment(&moved);
    // The replacement keeps the seek's number, so elements further down still tie it to that seek.
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
    return GST_PAD_PROBE_OK;
}

void GstMediaGraph::OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self) {
    GstElementFactory* factory = gst_element_get_factory(element);
    // Element-added runs for elements added anywhere in the nested bins; only an mpegvideoparse
    // element gets the probe.
    if (factory == nullptr ||
        std::string(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) != "mpegvideoparse")
        return;
    GstPtr<GstPad> pad(gst_element_get_static_pad(element, "src"));
    if (pad)
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          OnParsedPicture, self, nullptr);
}

GstPadProbeReturn GstMediaGraph::OnParsedPicture(GstPad* pad, GstPadProbeInfo* info,
                                                 gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        // After a flush, the parser's pictures start afresh, so the stamping state from before the
        // seek is dropped.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            graph->m_mpegTimes.Reset();
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstClockTime frameDuration = GST_CLOCK_TIME_NONE;
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    int fpsN = 0, fpsD = 0;
    // The duration comes from the caps frame rate, for example 30000/1001 gives 33366666 ns.
    // Without a rate it stays unknown.
    if (caps &&
        gst_structure_get_fraction(gst_caps_get_structure(caps.get(), 0), "framerate", &fpsN,
                                   &fpsD) &&
        fpsN > 0 && fpsD > 0)
        frameDuration = gst_util_uint64_scale_int(GST_SECOND, fpsD, fpsN);
    GstMapInfo map;
    // A buffer that cannot be mapped passes on with its time unchanged.
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    const GstClockTime pts =
        graph->m_mpegTimes.Stamp(map.data, map.size, GST_BUFFER_PTS(buffer), frameDuration);
    gst_buffer_unmap(buffer, &map);
    if (pts != GST_BUFFER_PTS(buffer)) {
        // Making the buffer writable may hand back a copy, so the probe's data is pointed at the
        // buffer returned.
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = pts;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

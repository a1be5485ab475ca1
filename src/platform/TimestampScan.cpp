/*
 * Runs a throwaway filesrc, parsebin and fakesink pipeline as fast as it parses, and counts the
 * pictures reaching the fakesink's pad. The pad-added handler links the first video or image pad
 * to the sink. The buffer probe records each picture's start, the latest end and the keyframe
 * spacing into a shared Collector under its mutex. After the pipeline stops, ScanVideoTimestamps
 * sorts the starts and derives the median gap and the span.
 */
#include "platform/TimestampScan.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/GstRef.h"

namespace {

// Shared by the calling thread and the streaming threads. It lives on the caller's stack for the
// whole run.
struct Collector {
    std::mutex mutex;
    std::vector<GstClockTime> starts;  // guarded by mutex
    GstClockTime end = 0;              // guarded by mutex
    uint64_t nPictures = 0;            // guarded by mutex
    uint64_t nLastKeyframe = 0;        // guarded by mutex; the picture's number plus 1
    uint64_t nLongestKeyframeDistance = 0;  // guarded by mutex
    GstElement* pSink = nullptr;
    bool bLinked = false;  // parsebin's streaming thread only
};

GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* collector = static_cast<Collector*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    std::lock_guard<std::mutex> lock(collector->mutex);
    ++collector->nPictures;
    // Buffers without the delta flag are keyframes. Keyframes as the 1st and 13th pictures give a
    // distance of 12.
    if (!GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
        if (collector->nLastKeyframe > 0)
            collector->nLongestKeyframeDistance =
                std::max(collector->nLongestKeyframeDistance,
                         collector->nPictures - collector->nLastKeyframe);
        collector->nLastKeyframe = collector->nPictures;
    }
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        GstClockTime duration = GST_BUFFER_DURATION(buffer);
        collector->starts.push_back(pts);
        collector->end =
            std::max(collector->end, pts + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0));
    }
    return GST_PAD_PROBE_OK;
}

void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* collector = static_cast<Collector*>(data);
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    // Only one pad is ever linked; later pads and audio pads stay unlinked. Caps are queried when
    // none are fixed yet.
    if (collector->bLinked || !caps || gst_caps_get_size(caps.get()) == 0) return;
    // Motion JPEG comes as image/jpeg.
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    if (!g_str_has_prefix(name, "video/") && !g_str_has_prefix(name, "image/")) return;
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(collector->pSink, "sink"));
    // A failed link leaves bLinked false, so a later pad may still be tried.
    collector->bLinked = gst_pad_link(pad, sinkPad.get()) == GST_PAD_LINK_OK;
}

}  // namespace

bool ScanVideoTimestamps(const std::string& path, int timeoutMs, TimestampScan* scan) {
    *scan = TimestampScan();
    EnsureGstInitialised();
    // ref_sink takes the floating reference, so the GstPtr owns the pipeline.
    GstPtr<GstElement> pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* parser = gst_element_factory_make("parsebin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!source || !parser || !sink) {
        for (GstElement* element : {source, parser, sink})
            if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    Collector collector;
    collector.pSink = sink;
    g_object_set(source, "location", path.c_str(), nullptr);
    // Without sync the sink does not wait for the clock.
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, parser, sink, nullptr);
    gst_element_link(source, parser);
    g_signal_connect(parser, "pad-added", G_CALLBACK(OnPadAdded), &collector);
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(sinkPad.get(), GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, &collector, nullptr);

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    // Waits up to timeoutMs for end of stream or an error. A timeout gives no message, and an
    // error gives bComplete false.
    GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
        bus.get(), static_cast<GstClockTime>(timeoutMs) * GST_MSECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    bool bComplete = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);

    // The streaming threads are gone: the collector is ours alone.
    scan->nPictures = collector.nPictures;
    scan->nLongestKeyframeDistance = collector.nLongestKeyframeDistance;
    scan->bComplete = bComplete;
    // No pictures: the counts are still filled in, but the result is false.
    if (collector.nPictures == 0) return false;
    std::vector<GstClockTime>& starts = collector.starts;
    // Pictures without a single timestamp leave the gap and the span at 0.
    if (starts.empty()) return true;
    std::sort(starts.begin(), starts.end());
    std::vector<GstClockTime> gaps;
    // Only rising neighbours count, so duplicate stamps add no zero gaps.
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] > starts[i - 1]) gaps.push_back(starts[i] - starts[i - 1]);
    if (!gaps.empty()) {
        // Picks the upper middle: gaps of 40, 40 and 80 ms give 40, and gaps of 40 and 80 give 80.
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        scan->nMedianGap = gaps[gaps.size() / 2];
    }
    // The last picture lasts as long as its neighbours when its duration is unknown.
    GstClockTime end = std::max(collector.end, starts.back() + scan->nMedianGap);
    // A scan cut off by the timeout or an error leaves nSpan at 0.
    if (bComplete) scan->nSpan = end - starts.front();
    return true;
}

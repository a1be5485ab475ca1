/*
 * Decodes a video file into BGR pictures for the tracker through a GStreamer pipeline of
 * uridecodebin, videoconvert and appsink. Open builds the pipeline, prerolls it while paused to
 * learn the size and frame rate, takes the first picture's stream time as the origin of frame 0,
 * seeks to the requested frame and starts playing. Next must only follow a successful Open. It
 * pulls samples, numbers each from that origin and the rate, skips those before the first frame or
 * already handed out, and copies the rest into an OpenCV matrix. Pull does every wait in short
 * steps, checking the cancel flag, end of stream and bus errors between them.
 */
#include "track/VideoFrameReader.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <numeric>

#include "platform/FrameNumbering.h"
#include "platform/TimestampScan.h"

namespace {

// Short waits, so that a cancel or an error is seen at once.
constexpr GstClockTime kPullWait = 100 * GST_MSECOND;
// How long opening may take before the file counts as unplayable.
constexpr int kOpenWaits = 200;

// Rejects zero or negative parts and rates above 1000 per second: 30000/1001 passes, 0/1 does not.
bool IsUsableFrameRate(int num, int den) { return num > 0 && den > 0 && num <= 1000 * den; }

// Returning false for audio caps keeps uridecodebin from plugging a decoder on that pad. The pad
// is exposed undecoded, and LinkVideo then ignores it.
gboolean RefuseAudio(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    // The tracker needs pictures only: no audio decoder is made.
    return !(caps && gst_caps_get_size(caps) > 0 &&
             g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/"));
}

// Called for each pad the decoder adds. Only a raw video pad is linked, and only while the
// converter's input is free, so the first such pad wins.
void LinkVideo(GstElement*, GstPad* pad, gpointer convert) {
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    // A freshly added pad may not have negotiated caps yet, so the caps it could produce are
    // queried instead.
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    if (!caps || gst_caps_get_size(caps.get()) == 0 ||
        !g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)),
                          "video/x-raw"))
        return;
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(static_cast<GstElement*>(convert), "sink"));
    if (!gst_pad_is_linked(sinkPad.get())) gst_pad_link(pad, sinkPad.get());
}

}  // namespace

VideoFrameReader::VideoFrameReader() { EnsureGstInitialised(); }

VideoFrameReader::~VideoFrameReader() {
    if (m_pPipeline) gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
}

bool VideoFrameReader::Open(const std::string& path, int first, const std::atomic<bool>& cancel,
                            std::string* problem) {
    *problem = "Sorry, I do not know how to play this file.";
    GError* rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(path.c_str(), &rawError));
    // Only whether a URI came back decides; the error text is discarded.
    if (rawError) g_error_free(rawError);
    if (!uri) return false;

    // Sinking the floating reference lets m_pPipeline own the pipeline.
    m_pPipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    m_pSink = gst_element_factory_make("appsink", nullptr);
    // Elements not yet in a bin are floating: sinking and then unreffing frees them. m_pSink is
    // cleared so that it does not point at a freed element.
    if (!decoder || !convert || !m_pSink) {
        for (GstElement* element : {decoder, convert, m_pSink})
            if (element) gst_object_unref(gst_object_ref_sink(element));
        m_pSink = nullptr;
        *problem = "Sorry, the media components (GStreamer) failed to initialise.";
        return false;
    }
    // From here the pipeline owns the three elements, and m_pSink only borrows the sink.
    gst_bin_add_many(GST_BIN(m_pPipeline.get()), decoder, convert, m_pSink, nullptr);
    GstMiniPtr<GstCaps> caps(
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr));
    // As fast as decoding goes; a short queue holds the decoder back while the tracker
    // works.
    g_object_set(m_pSink, "caps", caps.get(), "sync", FALSE, "max-buffers", 4, "drop", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    // The decoder's side is linked later, in LinkVideo, once its pads exist.
    if (!gst_element_link(convert, m_pSink)) return false;
    g_object_set(decoder, "uri", uri.get(), nullptr);
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(RefuseAudio), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(LinkVideo), convert);
    m_pBus.reset(gst_pipeline_get_bus(GST_PIPELINE(m_pPipeline.get())));

    // Paused, the pipeline prerolls: the first decoded picture reaches the sink without playback
    // starting.
    gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED);
    GstMiniPtr<GstSample> preroll;
    // The preroll wait is bounded at kOpenWaits times kPullWait, 200 × 100 ms = 20 s. A failure
    // here keeps the generic message.
    if (Pull(true, &preroll, cancel, problem) != Result::Frame) return false;
    if (!ReadFormat(preroll.get(), path)) return false;
    // The first picture of the file is frame 0.
    m_firstTime = StreamTime(preroll.get());
    // A negative first frame counts as 0, and m_nLast is reset so that the first picture wanted is
    // not skipped.
    m_nFirst = std::max(first, 0);
    m_nLast = -1;
    if (m_nFirst > 0) {
        const GstClockTime target = MiddleOfFrameTime(m_firstTime, m_nFirst,
                                                      static_cast<guint64>(m_nFpsN),
                                                      static_cast<guint64>(m_nFpsD));
        // A flushing, accurate seek made while paused. Pictures decoded from the key picture
        // before the target are dropped in Next by their numbers.
        if (!gst_element_seek_simple(
                m_pPipeline.get(), GST_FORMAT_TIME,
                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                static_cast<gint64>(target)))
            return false;
    }
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    problem->clear();
    return true;
}

bool VideoFrameReader::ReadFormat(GstSample* sample, const std::string& path) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return false;
    m_nWidth = GST_VIDEO_INFO_WIDTH(&info);
    m_nHeight = GST_VIDEO_INFO_HEIGHT(&info);
    m_nFpsN = GST_VIDEO_INFO_FPS_N(&info);
    m_nFpsD = GST_VIDEO_INFO_FPS_D(&info);
    // With no usable rate in the caps, the rate comes from the median gap between timestamps,
    // reduced by the gcd. A gap of 40,000,000 ns has a gcd of 40,000,000 with one second, giving
    // 25/1.
    if (!IsUsableFrameRate(m_nFpsN, m_nFpsD)) {
        // The same fallback as the video view: the median gap between timestamps.
        TimestampScan scan;
        m_nFpsN = m_nFpsD = 0;
        if (ScanVideoTimestamps(path, 10000, &scan) && scan.nMedianGap > 0 &&
            scan.nMedianGap <= GST_SECOND * 10) {
            const guint64 divisor = std::gcd(static_cast<guint64>(GST_SECOND), scan.nMedianGap);
            m_nFpsD = static_cast<int>(scan.nMedianGap / divisor);
            m_nFpsN = static_cast<int>(GST_SECOND / divisor);
        }
    }
    // A missing size or rate makes Open fail with the generic message.
    return m_nWidth > 0 && m_nHeight > 0 && m_nFpsN > 0;
}

guint64 VideoFrameReader::StreamTime(GstSample* sample) const {
    const GstClockTime pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
    // A picture without a timestamp takes the time of frame 0.
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return m_firstTime;
    // Mapping through the sample's segment keeps times on the file's timeline after a seek; if
    // that fails, the raw timestamp is used.
    const guint64 streamTime =
        gst_segment_to_stream_time(gst_sample_get_segment(sample), GST_FORMAT_TIME, pts);
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? streamTime : pts;
}

VideoFrameReader::Result VideoFrameReader::Pull(bool bPreroll, GstMiniPtr<GstSample>* sample,
                                                const std::atomic<bool>& cancel,
                                                std::string* problem) {
    // The preroll wait is bounded. Playing waits without limit, ending only on a sample, end of
    // stream, an error or a cancel.
    for (int wait = 0; bPreroll ? wait < kOpenWaits : true; ++wait) {
        if (cancel) return Result::Cancelled;
        GstAppSink* sink = GST_APP_SINK(m_pSink);
        sample->reset(bPreroll ? gst_app_sink_try_pull_preroll(sink, kPullWait)
                               : gst_app_sink_try_pull_sample(sink, kPullWait));
        if (*sample) return Result::Frame;
        // End of stream is checked only after a pull found nothing, so pictures still queued are
        // delivered first.
        if (gst_app_sink_is_eos(sink)) return Result::End;
        GstMiniPtr<GstMessage> message(gst_bus_pop_filtered(m_pBus.get(), GST_MESSAGE_ERROR));
        if (message) {
            GError* rawError = nullptr;
            gst_message_parse_error(message.get(), &rawError, nullptr);
            GErrorPtr error(rawError);
            // Preroll errors keep the caller's message, so Open reports the generic one.
            if (!bPreroll && error) *problem = error->message;
            return Result::Error;
        }
    }
    // Reached only when the preroll waits run out.
    return Result::Error;
}

VideoFrameReader::Result VideoFrameReader::Next(cv::Mat* picture, int* frame,
                                                const std::atomic<bool>& cancel,
                                                std::string* problem) {
    for (;;) {
        GstMiniPtr<GstSample> sample;
        const Result result = Pull(false, &sample, cancel, problem);
        if (result != Result::Frame) return result;
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        // Numbers follow from m_firstTime and the rate found by ReadFormat, so they count from the
        // file's first picture and not from the seek.
        const int64_t number = FrameNumberOfPicture(
            m_firstTime, StreamTime(sample.get()), GST_BUFFER_DURATION(buffer),
            static_cast<guint64>(m_nFpsN), static_cast<guint64>(m_nFpsD));
        // Pictures before the one asked for (a seek lands on a key picture before
        // decoding on) and the preroll picture given again on playing are skipped.
        if (number < m_nFirst || number <= m_nLast) continue;
        GstVideoInfo info;
        GstMapInfo map;
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) ||
            !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            *problem = "Sorry, a picture of the video could not be read.";
            return Result::Error;
        }
        // Rows are padded: the stride comes from the frame's own layout.
        cv::Mat view(GST_VIDEO_INFO_HEIGHT(&info), GST_VIDEO_INFO_WIDTH(&info), CV_8UC3, map.data,
                     static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0)));
        // Copied before unmapping, because the view only points into the buffer's mapped memory.
        view.copyTo(*picture);
        gst_buffer_unmap(buffer, &map);
        // Remembering the last number handed out makes a picture given again carry a number at or
        // below it, and it is skipped.
        m_nLast = static_cast<int>(number);
        *frame = m_nLast;
        return Result::Frame;
    }
}

/*
 * Decodes a file for export through a GStreamer pipeline built on uridecodebin. Each raw video and
 * raw audio pad that appears gets a converter branch ending in an appsink, whose caps force the
 * export pixel format or interleaved S16LE PCM at the export rate and channel count. Open prerolls
 * the pipeline to PAUSED, then reads size, frame rate and duration. Start seeks and sets PLAYING,
 * and Pull merges the two appsinks: each stream has a one-sample pending slot, and the slot that
 * starts earliest is handed out. Errors posted on the bus are checked at open and on each Pull
 * round; Open must come before Start and Pull.
 */
#include "export/ExportSource.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>

#include "platform/TimestampScan.h"

namespace {

// How long a stream may stay silent while another one has a sample waiting.
constexpr GstClockTime kStarvedWait = 20 * GST_MSECOND;
// A stream counts as starved after this many failed waits of kStarvedWait, 50 × 20 ms, about one
// second. After that it no longer holds back a sample another stream has ready.
constexpr int kStarvedRounds = 50;
// How long opening may take before the file counts as unreadable.
constexpr GstClockTime kOpenTimeout = 30 * GST_SECOND;
// Frame rates above this are taken as a file that states none.
constexpr int kMaxFramesPerSecond = 1000;

// Both out-parameters go into owning wrappers, so they are freed on return. A missing GError still
// yields a message.
std::string ErrorText(GstMessage* message) {
    GError* rawError = nullptr;
    gchar* rawDebug = nullptr;
    gst_message_parse_error(message, &rawError, &rawDebug);
    GErrorPtr error(rawError);
    GCharPtr debug(rawDebug);
    return error ? error->message : "unknown error";
}

}  // namespace

// Chooses by bit count only: 16 gives RGB15, 24 gives BGR, and every other count, 32 included,
// gives BGRx.
const char* GstFormatOf(const PixelFormat& format) {
    switch (format.nBitCount) {
        case 16:
            return "RGB15";
        case 24:
            return "BGR";
        default:
            return "BGRx";
    }
}

ExportSource::ExportSource(const PixelFormat& videoFormat, const AudioFormat& audioFormat)
    : m_videoFormat(videoFormat), m_audioFormat(audioFormat) {}

ExportSource::~ExportSource() { Stop(); }

bool ExportSource::Open(const std::string& path, std::string* error) {
    EnsureGstInitialised();
    GError* rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(path.c_str(), &rawError));
    GErrorPtr uriError(rawError);
    if (!uri) {
        *error = uriError ? uriError->message : "bad file name";
        return false;
    }
    // gst_object_ref_sink turns the pipeline's floating reference into the one reference the
    // GstPtr owns.
    m_pPipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("export-source"))));
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    if (!decoder) {
        *error = "GStreamer lacks uridecodebin";
        return false;
    }
    g_object_set(decoder, "uri", uri.get(), nullptr);
    // Both signals are connected before the state change, because pads and inner elements appear
    // during preroll on streaming threads.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(OnElementAdded), this);
    // The bin takes the decoder's floating reference, so the decoder is released with the
    // pipeline.
    gst_bin_add(GST_BIN(m_pPipeline.get()), decoder);
    // The bus is kept so that TakeBusError can pop errors later, both here and in every Pull
    // round.
    m_pBus.reset(gst_element_get_bus(m_pPipeline.get()));

    // Going to PAUSED prerolls the file: uridecodebin finds the streams, OnPadAdded builds the
    // branches, and each appsink receives its first buffer.
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        if (!TakeBusError(error)) *error = "the file cannot be read";
        return false;
    }
    GstState state = GST_STATE_NULL;
    // Waits up to kOpenTimeout for the asynchronous change to finish. Any result other than
    // SUCCESS, including a change still pending after 30 s, counts as unreadable.
    if (gst_element_get_state(m_pPipeline.get(), &state, nullptr, kOpenTimeout) !=
        GST_STATE_CHANGE_SUCCESS) {
        if (!TakeBusError(error)) *error = "the file cannot be read";
        return false;
    }
    // A preroll that succeeds can still leave an error on the bus. It is taken here, so the open
    // fails rather than the first Pull.
    if (TakeBusError(error)) return false;
    // Audio is optional, but a file with no linked video branch is refused.
    if (!HasStream(StreamPurpose::Video)) {
        *error = "the file holds no video";
        return false;
    }
    // Must run after preroll, because the video sink's negotiated caps exist only then.
    ReadVideoFacts(path);
    return true;
}

// deep-element-added fires for every element added anywhere inside the decoder. Only multiqueue
// instances are changed: 256 MiB, no buffer-count limit, and 30 s of data.
void ExportSource::OnElementAdded(GstBin*, GstBin*, GstElement* element, ExportSource*) {
    // Files whose audio and video lie far apart in the file would stall the demuxer
    // on the default queue sizes.
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "multiqueue") == 0) {
        g_object_set(element, "max-size-bytes", guint(256u << 20), "max-size-buffers", guint(0),
                     "max-size-time", guint64(30 * GST_SECOND), nullptr);
    }
}

// Current caps are preferred, and queried caps are the fallback when none are set yet. Only the
// first structure's name is checked, so pads that are not raw audio or raw video stay unlinked.
void ExportSource::OnPadAdded(GstElement*, GstPad* pad, ExportSource* self) {
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    if (!caps || gst_caps_is_empty(caps.get())) return;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    if (g_str_has_prefix(name, "video/x-raw")) self->AddBranch(pad, StreamPurpose::Video);
    if (g_str_has_prefix(name, "audio/x-raw")) self->AddBranch(pad, StreamPurpose::Audio);
}

// Runs on a streaming thread before the pipeline has prerolled; the main thread looks
// at the streams only once it has.
bool ExportSource::AddBranch(GstPad* pad, StreamPurpose purpose) {
    // Index maps video to slot 0 and audio to slot 1, which is the order Pull and ReadVideoFacts
    // rely on.
    Stream& stream = m_streams[Index(purpose)];
    if (stream.pSink) return false;  // only the first stream of each kind
    GstElement* convert;
    GstElement* resample = nullptr;
    GstMiniPtr<GstCaps> caps;
    if (purpose == StreamPurpose::Video) {
        convert = gst_element_factory_make("videoconvert", nullptr);
        // With n-threads 0, videoconvert chooses its own thread count.
        if (convert) g_object_set(convert, "n-threads", 0u, nullptr);
        // Only the format is fixed, so the video keeps its own width, height and rate. For audio,
        // the rate and channels are fixed as well, so audioresample and audioconvert turn any
        // source into AudioFormat.
        caps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                                       GstFormatOf(m_videoFormat), nullptr));
    } else {
        convert = gst_element_factory_make("audioconvert", nullptr);
        resample = gst_element_factory_make("audioresample", nullptr);
        caps.reset(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                       G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                                       m_audioFormat.nRate, "channels", G_TYPE_INT,
                                       m_audioFormat.nChannels, nullptr));
    }
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    // If an element is missing, pSink stays null, so HasStream reports that kind of stream as
    // absent.
    if (!convert || !sink || (purpose == StreamPurpose::Audio && !resample)) return false;
    // sync FALSE removes clock pacing. Once 8 buffers wait unpulled, the appsink blocks its
    // streaming thread, so decoding goes only as fast as Pull takes samples.
    g_object_set(sink, "caps", caps.get(), "sync", FALSE, "max-buffers", guint(8), nullptr);
    GstBin* bin = GST_BIN(m_pPipeline.get());
    gst_bin_add_many(bin, convert, sink, nullptr);
    if (resample) gst_bin_add(bin, resample);
    const bool bLinked = resample ? gst_element_link_many(convert, resample, sink, nullptr)
                                  : gst_element_link(convert, sink);
    // Elements added to a bin that is already changing state start in NULL. They are raised to the
    // pipeline's state before data can reach them.
    for (GstElement* element : {convert, resample, sink}) {
        if (element) gst_element_sync_state_with_parent(element);
    }
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(convert, "sink"));
    // The decoder pad is linked last, once the branch is complete and running.
    if (!bLinked || gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK) return false;
    // pSink is set only on full success, and it is the mark that HasStream and Pull test.
    stream.pSink = sink;
    return true;
}

void ExportSource::ReadVideoFacts(const std::string& path) {
    // Slot 0 is the video stream, which Open has already confirmed exists.
    GstPtr<GstPad> pad(gst_element_get_static_pad(m_streams[0].pSink, "sink"));
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad.get()));
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps.get())) {
        m_nWidth = info.width;
        m_nHeight = info.height;
        // A stated rate is used only if it is positive and at most 1000 fps. For example,
        // 30000/1001 gives 1,000,000,000 × 1001 / 30000 = 33,366,666 ns per frame. A rate of 0/1
        // falls through to the timestamp scan.
        if (info.fps_n > 0 && info.fps_d > 0 && info.fps_n / info.fps_d <= kMaxFramesPerSecond) {
            m_nFpsN = info.fps_n;
            m_nFpsD = info.fps_d;
            m_llTimePerFrame = gst_util_uint64_scale(GST_SECOND, info.fps_d, info.fps_n);
        }
    }
    // Fallback for files that state no usable rate: the median gap between video timestamps. For
    // example, a gap of 40,000,000 ns gives 1e9 / 4e7 = 25.0, which becomes 25/1.
    if (m_llTimePerFrame == 0) {
        TimestampScan scan;
        if (ScanVideoTimestamps(path, 10000, &scan) && scan.nMedianGap > 0) {
            m_llTimePerFrame = scan.nMedianGap;
            gst_util_double_to_fraction(double(GST_SECOND) / double(scan.nMedianGap), &m_nFpsN,
                                        &m_nFpsD);
        }
    }
    // If the duration query fails, m_llDuration stays 0 and FrameCount reports 0.
    gint64 duration = 0;
    if (gst_element_query_duration(m_pPipeline.get(), GST_FORMAT_TIME, &duration))
        m_llDuration = duration;
}

int ExportSource::FrameCount() const {
    if (m_llTimePerFrame <= 0 || m_llDuration <= 0) return 0;
    // Rounds to the nearest frame. For example, (10,010,000,000 + 16,683,333) / 33,366,666 = 300.
    return int((m_llDuration + m_llTimePerFrame / 2) / m_llTimePerFrame);
}

bool ExportSource::Start(int64_t start) {
    if (!m_pPipeline) return false;
    if (start > 0) {
        // The seek runs while the pipeline is still PAUSED, and its result is not checked.
        // ACCURATE makes decoding start at the requested time rather than at an earlier keyframe.
        gst_element_seek_simple(m_pPipeline.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), start);
    }
    return gst_element_set_state(m_pPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// The pending samples are dropped here, so no decoded buffers are still held once the pipeline is
// back in NULL.
void ExportSource::Stop() {
    if (m_pPipeline) gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    for (Stream& stream : m_streams) {
        stream.pending.sample.reset();
        stream.bPending = false;
    }
}

bool ExportSource::TakeBusError(std::string* error) {
    if (!m_pBus) return false;
    // Does not block, and returns at most one error per call.
    GstMiniPtr<GstMessage> message(gst_bus_pop_filtered(m_pBus.get(), GST_MESSAGE_ERROR));
    if (!message) return false;
    *error = ErrorText(message.get());
    return true;
}

// Takes the stream's next sample into its pending slot, waiting at most timeout.
bool ExportSource::Fetch(Stream& stream, StreamPurpose purpose, GstClockTime timeout) {
    // A timeout of 0 only polls what the appsink already holds.
    GstSample* raw = gst_app_sink_try_pull_sample(GST_APP_SINK(stream.pSink), timeout);
    if (!raw) return false;
    Sample& pending = stream.pending;
    pending.sample.reset(raw);
    pending.purpose = purpose;
    GstBuffer* buffer = gst_sample_get_buffer(raw);
    const GstSegment* segment = gst_sample_get_segment(raw);
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    // The PTS is turned into running time through the sample's segment, so video and audio are
    // compared on one time scale. An invalid PTS becomes 0.
    GstClockTime start = (segment && GST_CLOCK_TIME_IS_VALID(pts))
                             ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts)
                             : pts;
    pending.llStart = GST_CLOCK_TIME_IS_VALID(start) ? int64_t(start) : 0;
    int64_t duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? int64_t(GST_BUFFER_DURATION(buffer)) : 0;
    if (duration <= 0) {
        // When a buffer states no duration, video uses the frame time and audio uses its byte
        // count. For example, 4410 bytes of mono audio at 2 bytes per frame is 2205 frames; at
        // 11025 Hz that is 200,000,000 ns.
        duration = purpose == StreamPurpose::Video
                       ? m_llTimePerFrame
                       : int64_t(gst_util_uint64_scale(
                             gst_buffer_get_size(buffer) / m_audioFormat.BytesPerFrame(),
                             GST_SECOND, m_audioFormat.nRate));
    }
    pending.llEnd = pending.llStart + duration;
    // Set last. A full slot is skipped by Pull's fetch loop until its sample is handed out.
    stream.bPending = true;
    return true;
}

// Each round first checks the bus, then polls every running stream whose slot is empty. A stream
// found at end-of-stream is reported at once, one end per call.
ExportSource::Next ExportSource::Pull(Sample* sample, StreamPurpose* ended, std::string* error) {
    int starvedRounds = 0;
    for (;;) {
        if (TakeBusError(error)) return Next::Failed;
        Stream* waitingFor = nullptr;
        for (int i = 0; i < 2; ++i) {
            Stream& stream = m_streams[i];
            if (!stream.pSink || stream.bEnded || stream.bPending) continue;
            const StreamPurpose purpose = i == 0 ? StreamPurpose::Video : StreamPurpose::Audio;
            if (Fetch(stream, purpose, 0)) continue;
            if (gst_app_sink_is_eos(GST_APP_SINK(stream.pSink))) {
                // A sample may have arrived between the pull and the question.
                if (Fetch(stream, purpose, 0)) continue;
                stream.bEnded = true;
                *ended = purpose;
                return Next::StreamEnded;
            }
            // If both streams are empty, the later one, audio, is the one waited on below.
            waitingFor = &stream;
        }
        // A strict less-than means that on equal start times the video sample, in slot 0, goes
        // first.
        Stream* earliest = nullptr;
        for (Stream& stream : m_streams) {
            if (stream.bPending && (!earliest || stream.pending.llStart < earliest->pending.llStart))
                earliest = &stream;
        }
        // A sample is handed out only when every running stream has one pending, so it is the
        // earliest overall, or after kStarvedRounds failed waits. The count restarts with each
        // call.
        if (earliest && (!waitingFor || starvedRounds >= kStarvedRounds)) {
            *sample = std::move(earliest->pending);
            earliest->bPending = false;
            return Next::Sample;
        }
        if (!waitingFor) {
            // Nothing running any more: should not happen, as each end is reported.
            *error = "no stream left to read";
            return Next::Failed;
        }
        const StreamPurpose purpose =
            waitingFor == &m_streams[0] ? StreamPurpose::Video : StreamPurpose::Audio;
        // Waits up to 20 ms on the empty stream. Only waits that get nothing count towards
        // starvation.
        if (!Fetch(*waitingFor, purpose, kStarvedWait)) ++starvedRounds;
    }
}

#include "platform/GstMediaGraph.h"

#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <utility>

#include "platform/FrameNumbering.h"
#include "platform/TimestampScan.h"

void EnsureGstInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

std::unique_ptr<MediaGraph> CreateMediaGraph() { return std::make_unique<GstMediaGraph>(); }

namespace {

bool CapsNameStartsWith(const GstCaps* caps, const char* prefix) {
    if (caps == nullptr || gst_caps_get_size(caps) == 0) return false;
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return g_str_has_prefix(name, prefix);
}

bool CapsOfPadStartWith(GstPad* pad, const char* prefix) {
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    return CapsNameStartsWith(caps.get(), prefix);
}

// Containers without a frame rate report 0/1, and some report nonsense such as
// 1000000000/1.
bool IsUsableFrameRate(int num, int den) { return num > 0 && den > 0 && num <= 1000 * den; }

}  // namespace

GstMediaGraph::GstMediaGraph(size_t nFrameCacheBytes)
    : m_frameCache(nFrameCacheBytes),
      m_pSurface(std::make_unique<Surface>(0, 0, PixelFormatTable[2])) {
    EnsureGstInitialised();
}

GstMediaGraph::~GstMediaGraph() { Teardown(); }

void GstMediaGraph::Teardown() {
    // The run decoder writes into the surface and posts on the bus: it goes first.
    m_pRunDecoder.reset();
    m_bRunDecoderFailed = false;
    m_run = BackStepRun();
    m_keyframeSpans.clear();
    m_nPictureBytes = 1;
    m_nKeyframesInARow = 0;
    m_bEveryFrameKey = false;
    m_frameCache.Clear();
    m_strUri.clear();
    if (m_pPipeline) {
        // Joins the streaming threads; nothing runs our callbacks afterwards.
        gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    }
    if (m_pBus) gst_bus_set_sync_handler(m_pBus.get(), nullptr, nullptr, nullptr);
    m_pBus.reset();
    m_pPipeline.reset();
    m_pDecoder = m_pConvert = m_pSink = nullptr;
    if (m_pPrerollBuffer != nullptr) gst_buffer_unref(m_pPrerollBuffer);
    m_pPrerollBuffer = nullptr;
    m_nPrerollFrame = -1;
    m_state = State::Stopped;
    m_dRate = 1.0;
    m_nWidth = m_nHeight = 0;
    m_nParN = m_nParD = 1;
    m_dDuration = 0.0;
    m_nFpsN = m_nFpsD = 0;
    m_bVideoLinked = m_bAudioLinked = m_bNoMorePads = m_bErrorSeen = false;
    m_bRepaintQueued = false;
    m_nShownFrame = -1;
    m_nPipelineFrame = -1;
    m_bPipelineShows = true;
    m_bKeepPictures = false;
    m_bPlaying = false;
    m_nSurfaceFrame = -1;
    m_nSurfacePicture = m_nAnnouncedPicture = 0;
    m_endSerials.clear();
    m_firstFrameTime = GST_CLOCK_TIME_NONE;
    m_bProgramStream = false;
    m_programStreamLeadIn = GST_CLOCK_TIME_NONE;
    m_bSeeksEarlier = false;
    m_nCountedFrames = 0;
    m_mpegTimes.Reset();
    m_restartTarget = GST_CLOCK_TIME_NONE;
    m_nRestartSeqnum = GST_SEQNUM_INVALID;
}

MediaGraph::BuildResult GstMediaGraph::RenderFile(const std::string& path, bool bSound) {
    Teardown();
    m_bSound = bSound;
    // Opening a FIFO waits for a writer, and a device may never end: both would hold
    // the caller for good. Only regular files are videos (asked without opening them).
    std::error_code statError;
    if (!std::filesystem::is_regular_file(path, statError)) return BuildResult::CannotPlay;

    GstPtr<GstElement> pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", kRendererName);
    if (!pipeline || !decoder || !convert || !sink) {
        for (GstElement* element : {decoder, convert, sink})
            if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
        return BuildResult::CannotInitialise;
    }
    gst_bin_add_many(GST_BIN(pipeline.get()), decoder, convert, sink, nullptr);
    if (!gst_element_link(convert, sink)) return BuildResult::CannotInitialise;

    GErrorPtr error;
    GError* rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(path.c_str(), &rawError));
    error.reset(rawError);
    if (!uri) return BuildResult::CannotPlay;
    m_strUri = uri.get();
    g_object_set(decoder, "uri", uri.get(), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(OnNoMorePads), this);
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(OnAutoplugContinue), this);

    GstMiniPtr<GstCaps> caps(
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
    // Late pictures are still shown (max-lateness -1): playback must not lose frames.
    g_object_set(sink, "caps", caps.get(), "sync", TRUE, "max-lateness", G_GINT64_CONSTANT(-1),
                 "qos", FALSE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_preroll = OnNewPreroll;
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    GstPtr<GstPad> decodedPad(gst_element_get_static_pad(convert, "sink"));
    gst_pad_add_probe(decodedPad.get(), GST_PAD_PROBE_TYPE_BUFFER, OnDecodedPicture, this, nullptr);

    g_signal_connect(pipeline.get(), "deep-element-added", G_CALLBACK(OnElementAdded), this);
    m_pBus.reset(gst_pipeline_get_bus(GST_PIPELINE(pipeline.get())));
    gst_bus_set_sync_handler(m_pBus.get(), OnBusMessage, this, nullptr);
    m_pPipeline = std::move(pipeline);
    m_pDecoder = decoder;
    m_pConvert = convert;
    m_pSink = sink;

    if (!WaitForPreroll() || !ReadVideoFormat()) {
        Teardown();
        return BuildResult::CannotPlay;
    }
    m_bProgramStream = HasElement("mpegpsdemux");
    m_bSeeksEarlier = HasElement("tsdemux");
    // A file that states no frame rate or duration, and a program stream, is read
    // through once for what its timestamps say.
    const bool bFillIn = !HasFrameRate() || m_dDuration <= 0.0;
    TimestampScan scan;
    const bool bScanned =
        (bFillIn || m_bProgramStream) && ScanVideoTimestamps(path, kScanTimeoutMs, &scan);
    if (bFillIn && !FillInFromTimestamps(scan, bScanned)) {
        Teardown();
        return BuildResult::CannotPlay;
    }
    if (m_bProgramStream && bScanned) UseProgramStreamScan(scan);
    // MPEG program and transport streams time only some pictures, and near their start
    // the pictures in between may come numbered one frame off after a seek: a picture
    // kept under such a number would stand for the wrong frame later.
    m_bKeepPictures = m_frameCache.ByteLimit() > 0 && HasFrameRate() && !m_bProgramStream &&
                      !m_bSeeksEarlier;
    m_state = State::Stopped;
    return BuildResult::Built;
}

bool GstMediaGraph::WaitForPreroll() {
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBuildTimeoutMs);
    constexpr auto kNotStalled = Clock::time_point::max();
    auto stalledSince = kNotStalled;
    while (Clock::now() < deadline) {
        GstStateChangeReturn ret =
            gst_element_get_state(m_pPipeline.get(), nullptr, nullptr, 20 * GST_MSECOND);
        if (m_bErrorSeen || ret == GST_STATE_CHANGE_FAILURE) return false;
        if (ret == GST_STATE_CHANGE_SUCCESS) return m_bVideoLinked;
        // Every stream is known and none is a picture: an audio file, for instance.
        if (m_bNoMorePads && !m_bVideoLinked) return false;
        // A demuxer that fails at once, while the decoder is still trying it out, stops
        // without a word: the decoder drops errors from elements on trial. Its threads
        // may also all look paused for a moment while the stream is handed on, so only
        // a stall that lasts counts.
        if (m_bVideoLinked || !DecoderStalled()) {
            stalledSince = kNotStalled;
        } else if (stalledSince == kNotStalled) {
            stalledSince = Clock::now();
        } else if (Clock::now() - stalledSince >= std::chrono::milliseconds(kStallMs)) {
            return false;
        }
    }
    return false;
}

bool GstMediaGraph::DecoderStalled() {
    struct Tasks {
        bool bPaused = false;
        bool bStarted = false;
    } tasks;
    auto visitElement = [](const GValue* item, gpointer data) {
        GstIterator* pads = gst_element_iterate_pads(GST_ELEMENT(g_value_get_object(item)));
        auto visitPad = [](const GValue* pad, gpointer data) {
            auto* tasks = static_cast<Tasks*>(data);
            // A stopped task is gone from its pad: only paused and started ones show.
            switch (gst_pad_get_task_state(GST_PAD(g_value_get_object(pad)))) {
                case GST_TASK_STARTED:
                    tasks->bStarted = true;
                    break;
                case GST_TASK_PAUSED:
                    tasks->bPaused = true;
                    break;
                default:
                    break;
            }
        };
        // Visiting a pad twice after a resync changes nothing.
        while (gst_iterator_foreach(pads, visitPad, data) == GST_ITERATOR_RESYNC)
            gst_iterator_resync(pads);
        gst_iterator_free(pads);
    };
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(m_pDecoder));
    while (gst_iterator_foreach(elements, visitElement, &tasks) == GST_ITERATOR_RESYNC)
        gst_iterator_resync(elements);
    gst_iterator_free(elements);
    return tasks.bPaused && !tasks.bStarted;
}

bool GstMediaGraph::ReadVideoFormat() {
    GstPtr<GstPad> pad(gst_element_get_static_pad(m_pSink, "sink"));
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad.get()));
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps.get())) return false;
    m_nWidth = GST_VIDEO_INFO_WIDTH(&info);
    m_nHeight = GST_VIDEO_INFO_HEIGHT(&info);
    // Caps without a pixel aspect ratio give 1/1; a broken one is taken as square.
    if (GST_VIDEO_INFO_PAR_N(&info) > 0 && GST_VIDEO_INFO_PAR_D(&info) > 0) {
        m_nParN = GST_VIDEO_INFO_PAR_N(&info);
        m_nParD = GST_VIDEO_INFO_PAR_D(&info);
    }
    if (IsUsableFrameRate(GST_VIDEO_INFO_FPS_N(&info), GST_VIDEO_INFO_FPS_D(&info))) {
        m_nFpsD = GST_VIDEO_INFO_FPS_D(&info);
        m_nFpsN = GST_VIDEO_INFO_FPS_N(&info);
    }
    gint64 duration = 0;
    if (gst_element_query_duration(m_pPipeline.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        m_dDuration = static_cast<double>(duration) / GST_SECOND;
    return m_nWidth > 0 && m_nHeight > 0;
}

bool GstMediaGraph::FillInFromTimestamps(const TimestampScan& scan, bool bScanned) {
    // A picture file decodes to one picture with no rate: there is nothing to play.
    if (!HasFrameRate() && scan.bComplete && scan.nPictures == 1) return false;
    if (!bScanned) return true;
    if (!HasFrameRate() && scan.nMedianGap > 0 && scan.nMedianGap <= GST_SECOND * 10) {
        auto divisor = std::gcd(static_cast<uint64_t>(GST_SECOND), scan.nMedianGap);
        m_nFpsD = static_cast<int>(scan.nMedianGap / divisor);
        m_nFpsN = static_cast<int>(GST_SECOND / divisor);
    }
    if (m_dDuration <= 0.0) m_dDuration = static_cast<double>(scan.nSpan) / GST_SECOND;
    return true;
}

int GstMediaGraph::GetEventFd() const {
    if (!m_pBus) return -1;
    GPollFD pollFd;
    gst_bus_get_pollfd(m_pBus.get(), &pollFd);
    return pollFd.fd;
}

bool GstMediaGraph::GetEvent(GraphEvent* event) {
    *event = GraphEvent();
    if (!m_pBus) return false;
    GstMiniPtr<GstMessage> message(gst_bus_pop(m_pBus.get()));
    if (!message) return false;
    switch (GST_MESSAGE_TYPE(message.get())) {
        case GST_MESSAGE_EOS: {
            uint64_t serial = m_nSeekSerial;
            {
                std::lock_guard<std::mutex> lock(m_endSerialsLock);
                if (!m_endSerials.empty()) {
                    serial = m_endSerials.front();
                    m_endSerials.pop_front();
                }
            }
            // The video was sent elsewhere since it reached this end.
            if (serial != m_nSeekSerial) return GetEvent(event);
            event->nCode = GraphEvent::kComplete;
            break;
        }
        case GST_MESSAGE_ERROR: {
            GError* rawError = nullptr;
            gchar* rawDebug = nullptr;
            gst_message_parse_error(message.get(), &rawError, &rawDebug);
            GErrorPtr error(rawError);
            GCharPtr debug(rawDebug);
            event->nCode = GraphEvent::kErrorAbort;
            event->strDetail = error ? error->message : "unknown error";
            break;
        }
        case GST_MESSAGE_APPLICATION: {
            const GstStructure* s = gst_message_get_structure(message.get());
            if (gst_structure_has_name(s, kRepaintMessage)) {
                if (!TakeNewPicture()) return GetEvent(event);
                event->nCode = GraphEvent::kRepaint;
                event->pSurface = m_pSurface.get();
            } else if (gst_structure_has_name(s, kUserAbortMessage)) {
                event->nCode = GraphEvent::kUserAbort;
            } else if (gst_structure_has_name(s, kRunFailedMessage)) {
                // Unless the user has moved on since, the pipeline decodes the frame.
                guint64 serial = 0;
                if (gst_structure_get_uint64(s, "serial", &serial) && serial == m_nSeekSerial)
                    SeekToFrame(m_nShownFrame, m_dRate);
                return GetEvent(event);
            }
            break;
        }
        default:
            break;  // the bus handler lets no other kind through
    }
    return true;
}

GstBusSyncReply GstMediaGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            graph->m_bErrorSeen = true;
            return GST_BUS_PASS;
        case GST_MESSAGE_EOS: {
            std::lock_guard<std::mutex> lock(graph->m_endSerialsLock);
            graph->m_endSerials.push_back(graph->m_nSeekSerial);
            return GST_BUS_PASS;
        }
        case GST_MESSAGE_APPLICATION:
            return GST_BUS_PASS;
        default:
            // State changes, tags, stream status and the like would only wake the
            // user-interface thread for nothing.
            return GST_BUS_DROP;
    }
}

bool GstMediaGraph::Run() {
    if (!m_pPipeline) return false;
    // After pictures from the cache, the pipeline is still where it was: playing goes
    // on from the frame after the one shown, as it does from a paused picture.
    if (m_nShownFrame >= 0 && m_nPipelineFrame != m_nShownFrame)
        SeekToFrame(std::min<int64_t>(m_nShownFrame + 1, std::max<int64_t>(LastFrame(), 0)),
                    m_dRate);
    HandOverToPipeline();
    m_state = State::Running;
    m_bPlaying = true;
    return gst_element_set_state(m_pPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool GstMediaGraph::Pause() {
    if (!m_pPipeline) return false;
    m_state = State::Paused;
    m_bPlaying = false;
    return gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool GstMediaGraph::Stop() {
    if (!m_pPipeline) return false;
    m_state = State::Stopped;
    m_bPlaying = false;
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Stopped keeps the picture and the position, but a pipeline that reached the end
    // would announce the end again as soon as it runs: the flushing seek clears that.
    int64_t frame = std::clamp<int64_t>(m_nShownFrame, 0, std::max<int64_t>(LastFrame(), 0));
    return SeekToFrame(frame, m_dRate);
}

bool GstMediaGraph::GetState(int timeoutMs, State* state) {
    *state = m_state;
    if (!m_pPipeline) return false;
    GstStateChangeReturn ret = gst_element_get_state(
        m_pPipeline.get(), nullptr, nullptr, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND);
    return ret == GST_STATE_CHANGE_SUCCESS || ret == GST_STATE_CHANGE_NO_PREROLL;
}

bool GstMediaGraph::IsSettled() {
    return gst_element_get_state(m_pPipeline.get(), nullptr, nullptr, 0) ==
           GST_STATE_CHANGE_SUCCESS;
}

double GstMediaGraph::GetDuration() {
    if (!m_pPipeline) return 0.0;
    const double tpf = GetAvgTimePerFrame();
    if (m_nCountedFrames > 0 && tpf > 0.0) return WholeFramesDuration(m_nCountedFrames, tpf);
    gint64 duration = 0;
    if (gst_element_query_duration(m_pPipeline.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        m_dDuration = static_cast<double>(duration) / GST_SECOND;
    // Container clocks round the end (MPEG's 90 kHz to a hair before the last frame's
    // end); on the frame-exact timeline the video lasts its whole frames, so that
    // duration over time per frame counts them all.
    if (tpf <= 0.0) return m_dDuration;
    const double frames = std::round(m_dDuration / tpf);
    if (!(std::fabs(m_dDuration / tpf - frames) < 1e-3)) return m_dDuration;
    return WholeFramesDuration(static_cast<int64_t>(frames), tpf);
}

double GstMediaGraph::WholeFramesDuration(int64_t frames, double tpf) {
    double whole = static_cast<double>(frames) * tpf;
    while (whole / tpf < static_cast<double>(frames)) whole = std::nextafter(whole, HUGE_VAL);
    return whole;
}

double GstMediaGraph::GetCurrentPosition() {
    if (!m_pPipeline) return 0.0;
    return static_cast<double>(std::max<int64_t>(m_nShownFrame, 0)) * GetAvgTimePerFrame();
}

GstClockTime GstMediaGraph::MiddleOfFrame(int64_t frame) const {
    GstClockTime first = m_firstFrameTime;
    if (!GST_CLOCK_TIME_IS_VALID(first)) first = 0;
    return MiddleOfFrameTime(first, frame, static_cast<guint64>(m_nFpsN.load()),
                             static_cast<guint64>(m_nFpsD.load()));
}

int64_t GstMediaGraph::LastFrame() {
    double tpf = GetAvgTimePerFrame();
    if (tpf <= 0.0) return -1;
    // The duration may end a hair before the last frame's end after rounding.
    return static_cast<int64_t>(std::ceil(GetDuration() / tpf - 1e-3)) - 1;
}

void GstMediaGraph::HandOverToPipeline() {
    EndRun();
    m_bPipelineShows = true;
}

bool GstMediaGraph::SeekToFrame(int64_t frame, double rate) {
    GstClockTime target = HasFrameRate() ? MiddleOfFrame(frame) : 0;
    ++m_nSeekSerial;
    HandOverToPipeline();
    m_nShownFrame = frame;
    m_nPipelineFrame = frame;
    if (m_bProgramStream) {
        const bool bFromStart =
            !GST_CLOCK_TIME_IS_VALID(m_programStreamLeadIn) || target <= m_programStreamLeadIn;
        return SeekFromEarlier(bFromStart ? 0 : target - m_programStreamLeadIn, target, rate);
    }
    // The transport stream demuxer starts from the keyframe decoded before the time,
    // which in open groups of pictures is shown after the pictures just before it: it
    // starts early enough to reach them from an earlier keyframe. (Near the start it
    // reads from the first keyframe anyway.)
    if (m_bSeeksEarlier && target > MiddleOfFrame(0) + kReorderMargin)
        return SeekFromEarlier(target - kReorderMargin, target, rate);
    return gst_element_seek(m_pPipeline.get(), rate, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, static_cast<gint64>(target), GST_SEEK_TYPE_NONE,
                            GST_CLOCK_TIME_NONE);
}

bool GstMediaGraph::PutCurrentPosition(double seconds) {
    if (!m_pPipeline || !(seconds >= 0.0)) return false;
    double duration = GetDuration();
    if (duration > 0.0 && seconds > duration + 1e-9) return false;
    double tpf = GetAvgTimePerFrame();
    if (tpf <= 0.0) {
        ++m_nSeekSerial;
        HandOverToPipeline();
        return gst_element_seek_simple(
            m_pPipeline.get(), GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            static_cast<gint64>(seconds * GST_SECOND));
    }
    int64_t frame = std::llround(seconds / tpf);
    // The end of the video is a valid position: it shows the last frame.
    int64_t last = LastFrame();
    if (last >= 0) frame = std::min(frame, last);

    if (m_state != State::Running && m_nShownFrame >= 0) {
        if (ShowKeptFrame(frame)) return true;
        // The frame after the pipeline's while paused: a step is much cheaper than a
        // flushing seek.
        if (frame == m_nPipelineFrame + 1 && IsSettled()) {
            ++m_nSeekSerial;
            HandOverToPipeline();
            m_nShownFrame = frame;
            m_nPipelineFrame = frame;
            if (gst_element_send_event(m_pSink,
                                       gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE)))
                return true;
        }
        if (frame < m_nShownFrame && DecodeBackTo(frame)) return true;
    }
    return SeekToFrame(frame, m_dRate);
}

double GstMediaGraph::GetRate() { return m_dRate; }

bool GstMediaGraph::PutRate(double rate) {
    if (!m_pPipeline || !(rate > 0.0)) return false;
    int64_t frame = std::max<int64_t>(m_nShownFrame, 0);
    if (!SeekToFrame(frame, rate)) return false;
    m_dRate = rate;
    return true;
}

double GstMediaGraph::GetAvgTimePerFrame() {
    if (!HasFrameRate()) return 0.0;
    return static_cast<double>(m_nFpsD) / static_cast<double>(m_nFpsN);
}

bool GstMediaGraph::GetVideoSize(int* width, int* height) {
    if (!m_pPipeline) return false;
    *width = m_nWidth;
    *height = m_nHeight;
    return true;
}

bool GstMediaGraph::GetPixelAspectRatio(int* num, int* den) {
    if (!m_pPipeline) return false;
    *num = m_nParN;
    *den = m_nParD;
    return true;
}

std::vector<std::string> GstMediaGraph::GetElementNames() {
    std::vector<std::string> names;
    if (!m_pPipeline) return names;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(m_pPipeline.get()));
    GValue item = G_VALUE_INIT;
    bool bDone = false;
    while (!bDone) {
        switch (gst_iterator_next(it, &item)) {
            case GST_ITERATOR_OK: {
                GCharPtr name(gst_object_get_name(GST_OBJECT(g_value_get_object(&item))));
                names.emplace_back(name.get());
                g_value_reset(&item);
                break;
            }
            case GST_ITERATOR_RESYNC:
                names.clear();
                gst_iterator_resync(it);
                break;
            default:
                bDone = true;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return names;
}

bool GstMediaGraph::TakeNewPicture() {
    // Under the surface's lock, as the renderer copies and announces its pictures: a
    // picture copied in before this point is the one the view takes now, and one
    // copied in after it announces itself again.
    m_pSurface->Lock();
    m_bRepaintQueued = false;
    const bool bNew = m_nSurfacePicture != m_nAnnouncedPicture;
    m_nAnnouncedPicture = m_nSurfacePicture;
    // A seek or step made since the repaint was posted already counts its frame as
    // shown: the picture in the surface is the old one, and would show under the new
    // frame number. The new picture announces itself.
    const bool bShown = m_nSurfaceFrame == m_nShownFrame;
    m_pSurface->Unlock();
    return bNew && bShown;
}

// ---- streaming threads ----

gboolean GstMediaGraph::OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    // Without sound the audio stream is left as it comes from the demuxer: no parser,
    // decoder or sink is made for it.
    return graph->m_bSound || !CapsNameStartsWith(caps, "audio/");
}

void GstMediaGraph::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDecodedStream, graph, nullptr);
    if (CapsOfPadStartWith(pad, "video/x-raw")) {
        if (graph->m_bVideoLinked) return;  // only the first picture stream is shown
        GstPtr<GstPad> sinkPad(gst_element_get_static_pad(graph->m_pConvert, "sink"));
        if (gst_pad_link(pad, sinkPad.get()) == GST_PAD_LINK_OK) graph->m_bVideoLinked = true;
    } else if (graph->m_bSound && CapsOfPadStartWith(pad, "audio/x-raw")) {
        graph->LinkAudio(pad);
    }
}

void GstMediaGraph::LinkAudio(GstPad* pad) {
    if (m_bAudioLinked) return;
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!convert || !resample || !sink) {
        // Playing without sound beats not playing at all.
        for (GstElement* element : {convert, resample, sink})
            if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
        return;
    }
    gst_bin_add_many(GST_BIN(m_pPipeline.get()), convert, resample, sink, nullptr);
    gst_element_link_many(convert, resample, sink, nullptr);
    for (GstElement* element : {sink, resample, convert})
        gst_element_sync_state_with_parent(element);
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(convert, "sink"));
    if (gst_pad_link(pad, sinkPad.get()) == GST_PAD_LINK_OK) m_bAudioLinked = true;
}

void GstMediaGraph::OnNoMorePads(GstElement*, gpointer self) {
    static_cast<GstMediaGraph*>(self)->m_bNoMorePads = true;
}

GstFlowReturn GstMediaGraph::OnNewPreroll(GstAppSink* sink, gpointer self) {
    GstMiniPtr<GstSample> sample(gst_app_sink_pull_preroll(sink));
    if (sample) static_cast<GstMediaGraph*>(self)->Deliver(sample.get(), true);
    return GST_FLOW_OK;
}

GstFlowReturn GstMediaGraph::OnNewSample(GstAppSink* sink, gpointer self) {
    GstMiniPtr<GstSample> sample(gst_app_sink_pull_sample(sink));
    if (sample) static_cast<GstMediaGraph*>(self)->Deliver(sample.get(), false);
    return GST_FLOW_OK;
}

int64_t GstMediaGraph::FrameOfSample(GstSample* sample) {
    const int64_t frame =
        FrameOfPicture(gst_sample_get_buffer(sample), gst_sample_get_segment(sample));
    return frame >= 0 ? frame : m_nShownFrame + 1;
}

int64_t GstMediaGraph::FrameOfPicture(GstBuffer* buffer, const GstSegment* segment) {
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || segment == nullptr) return -1;
    guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
    if (!GST_CLOCK_TIME_IS_VALID(streamTime)) streamTime = pts;
    uint64_t first = m_firstFrameTime;
    if (!GST_CLOCK_TIME_IS_VALID(first)) {
        m_firstFrameTime = first = streamTime;  // the first picture defines frame 0
    }
    if (!HasFrameRate()) return 0;
    return FrameNumberOfPicture(first, streamTime, GST_BUFFER_DURATION(buffer),
                                static_cast<guint64>(m_nFpsN.load()),
                                static_cast<guint64>(m_nFpsD.load()));
}

void GstMediaGraph::Deliver(GstSample* sample, bool bPreroll) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer == nullptr) return;
    const uint64_t serial = m_nSeekSerial;
    const int64_t shown = FrameOfSample(sample);
    m_nPipelineFrame = shown;
    // Going from paused to playing renders the preroll picture once more, as the same
    // buffer or, after a seek while playing on a loaded machine, as a copy of it.
    bool bRepeat = !bPreroll && (buffer == m_pPrerollBuffer || shown == m_nPrerollFrame);
    if (m_pPrerollBuffer != nullptr) gst_buffer_unref(m_pPrerollBuffer);
    m_pPrerollBuffer = bPreroll ? gst_buffer_ref(buffer) : nullptr;
    m_nPrerollFrame = bPreroll ? shown : -1;
    if (bRepeat) return;

    // The surface shows the mapped picture itself; the mapping (and with it the buffer)
    // is let go when the next picture takes its place.
    struct Mapping {
        GstVideoFrame frame{};
        bool bMapped = false;
        ~Mapping() {
            if (bMapped) gst_video_frame_unmap(&frame);
        }
    };
    auto mapping = std::make_shared<Mapping>();
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return;
    mapping->bMapped = gst_video_frame_map(&mapping->frame, &info, buffer, GST_MAP_READ);
    if (!mapping->bMapped) return;
    GstVideoFrame* frame = &mapping->frame;
    m_pSurface->Lock();
    // A seek or step went out since this picture set off: it is from before it, and the
    // picture of the new position announces itself. While the frame shown comes from
    // the cache, the picture in the surface is that one.
    if (m_nSeekSerial == serial && m_bPipelineShows) {
        m_pSurface->Borrow(GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                           GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0), PixelFormatTable[2],
                           static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0)),
                           std::move(mapping));
        m_nSurfaceFrame = shown;
        ++m_nSurfacePicture;
        m_nShownFrame = shown;
        AnnouncePicture();
    }
    m_pSurface->Unlock();
}

void GstMediaGraph::AnnouncePicture() {
    if (!m_bRepaintQueued.exchange(true)) {
        gst_element_post_message(
            m_pSink, gst_message_new_application(GST_OBJECT(m_pSink),
                                                 gst_structure_new_empty(kRepaintMessage)));
    }
}

GstPadProbeReturn GstMediaGraph::OnDecodedPicture(GstPad* pad, GstPadProbeInfo* info,
                                                  gpointer self) {
    auto* graph = static_cast<GstMediaGraph*>(self);
    // Playing, a copy of every picture would cost frames on a loaded machine.
    if (!graph->m_bKeepPictures || graph->m_bPlaying) return GST_PAD_PROBE_OK;
    GstMiniPtr<GstEvent> segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!segmentEvent || !caps) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent.get(), &segment);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const int64_t frame = graph->FrameOfPicture(buffer, segment);
    if (frame >= 0) graph->m_frameCache.Insert(frame, buffer, caps.get(), graph->m_nShownFrame);
    return GST_PAD_PROBE_OK;
}

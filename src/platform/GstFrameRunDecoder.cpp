/*
 * Runs a second GStreamer pipeline, uridecodebin into an appsink, which decodes video only and
 * hands each raw picture to the picture handler on the streaming thread. Open must succeed before
 * anything else, since every later call needs the pipeline it builds. FindKeyframe and StartRun
 * both start with SeekPaused's flushing seek; FindKeyframe then reads the held preroll picture,
 * while StartRun sets the pipeline playing. The bus sync handler reports end of stream and errors
 * through the end handler.
 */
#include "platform/GstFrameRunDecoder.h"

GstFrameRunDecoder::GstFrameRunDecoder(PictureHandler onPicture, EndHandler onEnd)
    : m_onPicture(std::move(onPicture)), m_onEnd(std::move(onEnd)) {}

GstFrameRunDecoder::~GstFrameRunDecoder() {
    // With no pipeline, because Open never ran or failed, there is nothing to stop.
    if (!m_pPipeline) return;
    gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    GstPtr<GstBus> bus(gst_pipeline_get_bus(GST_PIPELINE(m_pPipeline.get())));
    // The bus keeps a raw pointer to this object; clearing the handler after the pipeline stops
    // leaves nothing that can call back into the destroyed decoder.
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
}

bool GstFrameRunDecoder::Open(const std::string& uri, int timeoutMs) {
    EnsureGstInitialised();
    // ref_sink takes the floating reference, so GstPtr owns the pipeline.
    GstPtr<GstElement> pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline || !decoder || !sink) {
        for (GstElement* element : {decoder, sink})
            if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    // From here the pipeline owns both elements, which is why m_pSink is only a borrowed pointer.
    gst_bin_add_many(GST_BIN(pipeline.get()), decoder, sink, nullptr);
    g_object_set(decoder, "uri", uri.c_str(), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(OnAutoplugContinue), this);
    // Pictures in system memory, in whatever format the decoder makes.
    GstMiniPtr<GstCaps> caps(gst_caps_new_empty_simple("video/x-raw"));
    // With sync off, pictures go out as fast as they decode rather than at clock time.
    g_object_set(sink, "caps", caps.get(), "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    GstPtr<GstBus> bus(gst_pipeline_get_bus(GST_PIPELINE(pipeline.get())));
    gst_bus_set_sync_handler(bus.get(), OnBusMessage, this, nullptr);
    m_pPipeline = std::move(pipeline);
    m_pSink = sink;

    // Paused on the first picture, a pipeline can seek.
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(m_pPipeline.get(), nullptr, nullptr,
                              static_cast<GstClockTime>(timeoutMs) * GST_MSECOND) ==
            GST_STATE_CHANGE_SUCCESS)
        return true;
    // Undoes the setup so the object stays unopened and SeekPaused refuses later calls.
    gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    m_pPipeline.reset();
    m_pSink = nullptr;
    return false;
}

bool GstFrameRunDecoder::SeekPaused(GstClockTime time, GstSeekFlags flags) {
    if (!m_pPipeline) return false;
    // Paused, the pipeline stops at the first picture after the seek, which the sink
    // holds back until playing; the flush waits until the old run's streaming has
    // stopped.
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Rate 1.0 with no stop position lets a run go on to the end of the file.
    return gst_element_seek(m_pPipeline.get(), 1.0, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | flags),
                            GST_SEEK_TYPE_SET, static_cast<gint64>(time), GST_SEEK_TYPE_NONE,
                            GST_CLOCK_TIME_NONE);
}

GstMiniPtr<GstSample> GstFrameRunDecoder::FindKeyframe(GstClockTime time, int timeoutMs) {
    if (!SeekPaused(
            time, static_cast<GstSeekFlags>(GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE)) ||
        gst_element_get_state(m_pPipeline.get(), nullptr, nullptr,
                              static_cast<GstClockTime>(timeoutMs) * GST_MSECOND) !=
            GST_STATE_CHANGE_SUCCESS)
        return nullptr;
    // A zero wait is enough, because reaching PAUSED means the preroll picture is already held.
    return GstMiniPtr<GstSample>(gst_app_sink_try_pull_preroll(GST_APP_SINK(m_pSink), 0));
}

bool GstFrameRunDecoder::StartRun(GstClockTime from, const std::function<void()>& beforeStart) {
    if (!SeekPaused(from, GST_SEEK_FLAG_ACCURATE)) return false;
    // Runs after the flush, while still paused, so the handler sees no picture from the old run.
    beforeStart();
    return gst_element_set_state(m_pPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

gboolean GstFrameRunDecoder::OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    // The sound is left as it comes from the demuxer: nothing decodes it.
    if (caps == nullptr || gst_caps_get_size(caps) == 0) return TRUE;
    // FALSE for audio caps stops uridecodebin from plugging anything further for that stream.
    return !g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
}

void GstFrameRunDecoder::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* decoder = static_cast<GstFrameRunDecoder*>(self);
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(decoder->m_pSink, "sink"));
    // Only the first picture stream links; the others are left unlinked.
    if (!gst_pad_is_linked(sinkPad.get())) gst_pad_link(pad, sinkPad.get());
}

GstFlowReturn GstFrameRunDecoder::OnNewSample(GstAppSink* sink, gpointer self) {
    GstMiniPtr<GstSample> sample(gst_app_sink_pull_sample(sink));
    // A failed pull, as when flushing, is not treated as an error.
    if (!sample) return GST_FLOW_OK;
    // A false return gives EOS, which stops this run's streaming without calling the end handler.
    return static_cast<GstFrameRunDecoder*>(self)->m_onPicture(sample.get()) ? GST_FLOW_OK
                                                                             : GST_FLOW_EOS;
}

GstBusSyncReply GstFrameRunDecoder::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    // This runs on the posting thread, so the end handler does too.
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR)
        static_cast<GstFrameRunDecoder*>(self)->m_onEnd();
    // Nobody pops this bus.
    return GST_BUS_DROP;
}

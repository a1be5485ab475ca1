/*
 * Finds the GStreamer encoders that can write into avimux, for the export settings' lists and
 * checks. A factory must first be classed as a video (or image) or audio encoder and be able to
 * produce caps that avimux's matching pad template accepts. TryEncoder then runs it in a small
 * test pipeline, and it is kept only if the pipeline reaches end of stream. AviEncoders does this
 * search once per purpose and keeps the sorted list, while IsAviEncoder checks one name afresh on
 * every call.
 */
#include "export/AviEncoders.h"

#include <algorithm>
#include <mutex>

#include "export/AviWriter.h"
#include "platform/GstRef.h"

namespace {

// Each trial waits at most this long for end of stream or an error, so a stuck candidate can hold
// up listing by this much.
constexpr GstClockTime kTrialTimeout = 10 * GST_SECOND;

// The caps a pad template of avimux takes ("video_%u" or "audio_%u").
GstMiniPtr<GstCaps> MuxCaps(const char* templateName) {
    GstPtr<GstElementFactory> mux(gst_element_factory_find("avimux"));
    // Null when avimux is not installed or has no template of that exact name; callers then find
    // no encoder at all.
    if (!mux) return nullptr;
    for (const GList* item = gst_element_factory_get_static_pad_templates(mux.get()); item;
         item = item->next) {
        auto* templ = static_cast<GstStaticPadTemplate*>(item->data);
        if (std::string(templ->name_template) == templateName)
            return GstMiniPtr<GstCaps>(gst_static_caps_get(&templ->static_caps));
    }
    return nullptr;
}

// Encodes a few frames (or a tenth of a second of sound) into an AVI muxer.
bool TryEncoder(StreamPurpose purpose, const std::string& name) {
    // The pipeline is owned through GstPtr, so every return releases it together with the elements
    // added to it. The chain is built by AddAviEncoderChain, as in AviWriter, so an encoder that
    // passes here also links in a real export.
    GstPtr<GstElement> pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* source = gst_element_factory_make(
        purpose == StreamPurpose::Video ? "videotestsrc" : "audiotestsrc", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!source || !mux || !sink) return false;
    // The test source ends its stream after three buffers; a working chain carries that end
    // through the muxer to the sink.
    g_object_set(source, "num-buffers", 3, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, mux, sink, nullptr);
    std::string error;
    if (!gst_element_link(mux, sink) ||
        !AddAviEncoderChain(GST_BIN(pipeline.get()), purpose, name,
                            purpose == StreamPurpose::Video ? 320 : 0,
                            purpose == StreamPurpose::Video ? 240 : 0, source, mux, &error))
        return false;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    // An error, or no message within the timeout, fails the trial.
    GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
        bus.get(), kTrialTimeout, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    // Back to NULL before the pipeline is released, as GStreamer expects of elements that are
    // freed.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
}

// Whether the factory's class and output fit the AVI muxer, before any trial.
bool IsCandidate(GstElementFactory* factory, StreamPurpose purpose, GstCaps* muxCaps) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!klass) return false;
    const std::string kind(klass);
    // Picture encoders (JPEG, PNG) count as video encoders too.
    const bool bKind = purpose == StreamPurpose::Video
                           ? kind.starts_with("Codec/Encoder/Video") ||
                                 kind.starts_with("Codec/Encoder/Image")
                           : kind.starts_with("Codec/Encoder/Audio");
    // The factory's source templates must intersect the muxer pad's caps, or its output could
    // never link to avimux.
    return bKind && gst_element_factory_can_src_any_caps(factory, muxCaps);
}

GstMiniPtr<GstCaps> MuxCapsFor(StreamPurpose purpose) {
    return MuxCaps(purpose == StreamPurpose::Video ? "video_%u" : "audio_%u");
}

std::vector<AviEncoder> FindEncoders(StreamPurpose purpose) {
    EnsureGstInitialised();
    GstMiniPtr<GstCaps> muxCaps = MuxCapsFor(purpose);
    if (!muxCaps) return {};
    // GST_RANK_NONE as the minimum keeps encoders of every rank, including those GStreamer would
    // not choose by itself.
    GList* all = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ENCODER,
                                                       GST_RANK_NONE);
    std::vector<AviEncoder> encoders;
    for (GList* item = all; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        const std::string name = GST_OBJECT_NAME(factory);
        if (!IsCandidate(factory, purpose, muxCaps.get()) || !TryEncoder(purpose, name)) continue;
        const char* longName =
            gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        // An element without a long name is listed under its element name.
        encoders.push_back({name, longName ? longName : name});
    }
    gst_plugin_feature_list_free(all);
    std::sort(encoders.begin(), encoders.end(), [](const AviEncoder& a, const AviEncoder& b) {
        return a.strDisplayName < b.strDisplayName;
    });
    return encoders;
}

}  // namespace

const std::vector<AviEncoder>& AviEncoders(StreamPurpose purpose) {
    // Each purpose has its own once-flag: the first caller for video or audio runs the slow
    // search, and any caller arriving meanwhile waits for it. Later calls return the same vector.
    static std::once_flag videoOnce, audioOnce;
    static std::vector<AviEncoder> video, audio;
    if (purpose == StreamPurpose::Video) {
        std::call_once(videoOnce, [] { video = FindEncoders(StreamPurpose::Video); });
        return video;
    }
    std::call_once(audioOnce, [] { audio = FindEncoders(StreamPurpose::Audio); });
    return audio;
}

bool IsAviEncoder(StreamPurpose purpose, const std::string& name) {
    EnsureGstInitialised();
    // Uses no cache and runs a full trial on every call.
    GstPtr<GstElementFactory> factory(gst_element_factory_find(name.c_str()));
    GstMiniPtr<GstCaps> muxCaps = MuxCapsFor(purpose);
    return factory && muxCaps && IsCandidate(factory.get(), purpose, muxCaps.get()) &&
           TryEncoder(purpose, name);
}

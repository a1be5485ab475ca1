/*
 * Writes an AVI file through a GStreamer pipeline. Two appsrc elements, one for pictures and one
 * for sound, each feed a conversion chain and an optional encoder into avimux, and a filesink
 * writes a hidden temporary file next to the target. Create builds and starts the pipeline;
 * WriteVideo and WriteAudio push timestamped buffers and hold the caller back while too much is
 * queued; EndStream ends each input; Finish waits for the muxer to end and renames the temporary
 * file to the target. Fail keeps only the first error, and Abandon, also run by the destructor,
 * stops the pipeline and deletes the temporary file.
 */
#include "export/AviWriter.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "export/ExportSource.h"
#include "platform/Surface.h"

namespace {

// How much may wait in the writer before the pump is held back: a few pictures, and
// about a second of sound.
constexpr guint64 kVideoFramesQueued = 8;
constexpr guint64 kAudioBytesQueued = 88200;
// Push polls the bus this often while it waits for a queue to drain.
constexpr GstClockTime kBusPoll = 10 * GST_MSECOND;
// Finishing writes out a few queued pictures; a writer silent for this long is stuck.
constexpr GstClockTime kFinishTimeout = 120 * GST_SECOND;

GstElement* Make(const char* factory) { return gst_element_factory_make(factory, nullptr); }

// True when any sink template of the factory intersects raw I420 video.
bool AcceptsI420(GstElementFactory* factory) {
    for (const GList* item = gst_element_factory_get_static_pad_templates(factory); item;
         item = item->next) {
        auto* templ = static_cast<GstStaticPadTemplate*>(item->data);
        if (templ->direction != GST_PAD_SINK) continue;
        GstMiniPtr<GstCaps> caps(gst_static_caps_get(&templ->static_caps));
        GstMiniPtr<GstCaps> i420(gst_caps_from_string("video/x-raw,format=I420"));
        if (gst_caps_can_intersect(caps.get(), i420.get())) return true;
    }
    return false;
}

std::string ErrorOf(GstMessage* message) {
    GError* rawError = nullptr;
    gst_message_parse_error(message, &rawError, nullptr);
    GErrorPtr error(rawError);
    // GErrorPtr frees the GError once its text has been copied into the returned string.
    return error ? error->message : "unknown error";
}

}  // namespace

bool AddAviEncoderChain(GstBin* bin, StreamPurpose purpose, const std::string& strEncoder,
                        int width, int height, GstElement* from, GstElement* mux,
                        std::string* error) {
    const bool bVideo = purpose == StreamPurpose::Video;
    GstElement* encoder = nullptr;
    // An empty encoder name sends raw data to the muxer: BGR pictures or S16LE sound.
    if (!strEncoder.empty()) {
        encoder = Make(strEncoder.c_str());
        if (!encoder) {
            *error = "no encoder named " + strEncoder;
            return false;
        }
    }
    GstMiniPtr<GstCaps> caps(gst_caps_new_empty_simple(bVideo ? "video/x-raw" : "audio/x-raw"));
    if (bVideo) {
        // A size of 0 leaves the picture size free; Create passes the options' size, so videoscale
        // scales every picture to it.
        if (width > 0 && height > 0) {
            gst_caps_set_simple(caps.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT,
                                height, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        }
        GstElementFactory* factory = encoder ? gst_element_get_factory(encoder) : nullptr;
        if (!encoder) {
            gst_caps_set_simple(caps.get(), "format", G_TYPE_STRING, "BGR", nullptr);
        } else if (AcceptsI420(factory)) {
            // Left free, some encoders take RGB and write pictures few players show right;
            // JPEG's own YUV is full range.
            gst_caps_set_simple(caps.get(), "format", G_TYPE_STRING, "I420", nullptr);
            if (strEncoder == "jpegenc")
                gst_caps_set_simple(caps.get(), "colorimetry", G_TYPE_STRING, "1:4:0:0", nullptr);
        }
        // The AVI index has no reordering: pictures must come in decoding order.
        if (encoder && g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "bframes"))
            g_object_set(encoder, "bframes", 0u, nullptr);
    } else if (!encoder) {
        gst_caps_set_simple(caps.get(), "format", G_TYPE_STRING, "S16LE", nullptr);
    }
    GstElement* filter = Make("capsfilter");
    g_object_set(filter, "caps", caps.get(), nullptr);
    GstElement* queue = Make("queue");
    // Video runs videorate, videoconvert, videoscale, capsfilter, encoder if any, then queue;
    // audio does the same with audioconvert and audioresample. Any element may be missing from the
    // installation, hence the null check below.
    std::vector<GstElement*> chain;
    if (bVideo) {
        chain = {Make("videorate"), Make("videoconvert"), Make("videoscale")};
        if (chain[1]) g_object_set(chain[1], "n-threads", 0u, nullptr);
    } else {
        chain = {Make("audioconvert"), Make("audioresample")};
    }
    chain.push_back(filter);
    if (encoder) chain.push_back(encoder);
    chain.push_back(queue);
    // Every element is checked before any goes into the bin, so a missing one leaves the bin
    // untouched and the elements already made are released here.
    for (GstElement* element : chain) {
        if (!element) {
            *error = "GStreamer lacks a conversion element";
            for (GstElement* other : chain)
                if (other) gst_object_unref(other);
            return false;
        }
    }
    for (GstElement* element : chain) gst_bin_add(bin, element);
    // Links go source, chain, muxer in order and stop at the first failure, whose message names
    // the encoder when there is one.
    bool bLinked = gst_element_link(from, chain.front());
    for (std::size_t i = 1; bLinked && i < chain.size(); ++i)
        bLinked = gst_element_link(chain[i - 1], chain[i]);
    if (bLinked) bLinked = gst_element_link(chain.back(), mux);
    if (!bLinked) *error = strEncoder.empty() ? "the stream does not fit the AVI file"
                                              : strEncoder + " does not fit the AVI file";
    return bLinked;
}

// Only I420 encoders need even sides, since I420 halves colour detail in both directions: 641
// becomes 640, and 1 becomes 0 and then the minimum 2.
void AviWriter::FitSize(const std::string& strVideoEncoder, int* width, int* height) {
    if (strVideoEncoder.empty()) return;
    GstPtr<GstElementFactory> factory(gst_element_factory_find(strVideoEncoder.c_str()));
    if (!factory || !AcceptsI420(factory.get())) return;
    *width = std::max(2, *width & ~1);
    *height = std::max(2, *height & ~1);
}

AviWriter::~AviWriter() { Abandon(); }

// Only the first error is kept, so later consequences don't hide the cause; returning false lets
// callers write return Fail(...).
bool AviWriter::Fail(const std::string& text) {
    if (!m_bFailed) m_strError = text;
    m_bFailed = true;
    return false;
}

AviWriter::Failure AviWriter::Create(const Options& options) {
    EnsureGstInitialised();
    m_options = options;
    // The temporary file sits next to the target, so that taking the target's name is
    // a rename within one file system.
    const std::filesystem::path target(options.strTarget);
    // A target with no folder, such as "out.avi", gets its temporary file in the current folder as
    // ".out.avi.XXXXXX", with mkstemp putting unique characters in place of the Xs.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // A target ending in a separator has no file name; it is reported as a folder (EISDIR) without
    // calling mkstemp.
    const int fd = target.filename().empty() ? -1 : ::mkstemp(pattern.data());
    if (fd < 0) {
        Fail(options.strTarget + ": " + std::strerror(target.filename().empty() ? EISDIR : errno));
        return Failure::CannotCreateTarget;
    }
    ::close(fd);
    // From here the path is kept, so any later failure lets Abandon, or the destructor, delete the
    // file mkstemp created.
    m_strTempPath = pattern;

    m_pPipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("avi-writer"))));
    m_pBus.reset(gst_element_get_bus(m_pPipeline.get()));
    GstBin* bin = GST_BIN(m_pPipeline.get());
    m_pVideoSource = Make("appsrc");
    m_pAudioSource = Make("appsrc");
    GstElement* mux = Make("avimux");
    GstElement* sink = Make("filesink");
    if (!m_pVideoSource || !m_pAudioSource || !mux || !sink) {
        Fail("GStreamer lacks appsrc, avimux or filesink");
        return Failure::CannotConnect;
    }
    for (GstElement* source : {m_pVideoSource, m_pAudioSource}) {
        // block FALSE keeps a push from waiting, and max-bytes 0 leaves the appsrc's own queue
        // unbounded; Push bounds the queue instead, so it can watch the bus while it waits.
        g_object_set(source, "format", GST_FORMAT_TIME, "block", FALSE, "max-bytes", guint64(0),
                     nullptr);
    }
    // Sound caps are fixed here from the options; picture caps wait for the first frame in
    // WriteVideo, whose format and size they take.
    GstMiniPtr<GstCaps> audioCaps(gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved",
        "rate", G_TYPE_INT, options.audioFormat.nRate, "channels", G_TYPE_INT,
        options.audioFormat.nChannels, nullptr));
    g_object_set(m_pAudioSource, "caps", audioCaps.get(), nullptr);
    g_object_set(sink, "location", m_strTempPath.c_str(), nullptr);
    gst_bin_add_many(bin, m_pVideoSource, m_pAudioSource, mux, sink, nullptr);
    gst_element_link(mux, sink);

    std::string error;
    // A named encoder that is not installed is reported as NoEncoder before its chain is built; a
    // chain that can't be built or linked becomes CannotConnect.
    for (StreamPurpose purpose : {StreamPurpose::Video, StreamPurpose::Audio}) {
        const bool bVideo = purpose == StreamPurpose::Video;
        const std::string& encoder = bVideo ? options.strVideoEncoder : options.strAudioEncoder;
        if (!encoder.empty()) {
            GstPtr<GstElementFactory> factory(gst_element_factory_find(encoder.c_str()));
            if (!factory) {
                Fail("no encoder named " + encoder);
                return Failure::NoEncoder;
            }
        }
        if (!AddAviEncoderChain(bin, purpose, encoder, bVideo ? options.nWidth : 0,
                                bVideo ? options.nHeight : 0,
                                bVideo ? m_pVideoSource : m_pAudioSource, mux, &error)) {
            Fail(error);
            return Failure::CannotConnect;
        }
    }
    // The first error on the bus, if any, explains a failed start.
    if (gst_element_set_state(m_pPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        GstMiniPtr<GstMessage> message(gst_bus_pop_filtered(m_pBus.get(), GST_MESSAGE_ERROR));
        Fail(message ? ErrorOf(message.get()) : "the AVI writer does not start");
        return Failure::CannotStart;
    }
    // From here on WriteVideo, WriteAudio, EndStream and Finish do their work.
    m_bStarted = true;
    return Failure::None;
}

// Non-blocking: takes one pending error if there is one, and returns false once any failure has
// been recorded.
bool AviWriter::CheckBus() {
    GstMiniPtr<GstMessage> message(gst_bus_pop_filtered(m_pBus.get(), GST_MESSAGE_ERROR));
    if (message) return Fail(ErrorOf(message.get()));
    return !m_bFailed;
}

// Hands a buffer to an appsrc, then holds the caller while too much waits in it, so
// that a stuck or failed writer shows as an error instead of growing without bound.
bool AviWriter::Push(GstElement* source, GstBuffer* buffer, int64_t start, int64_t end,
                     guint64 maxLevel) {
    // The appsrc runs in GST_FORMAT_TIME, so start and end are clock times in nanoseconds; when
    // end is not after start the duration is left unknown.
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DURATION(buffer) = end > start ? end - start : GST_CLOCK_TIME_NONE;
    // The appsrc takes the buffer whether or not the push succeeds.
    if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK)
        return Fail("the AVI writer refused data");
    // Returns once downstream has taken enough out, or fails at the first error posted meanwhile.
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(source)) > maxLevel) {
        GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
            m_pBus.get(), kBusPoll, GstMessageType(GST_MESSAGE_ERROR)));
        if (message) return Fail(ErrorOf(message.get()));
    }
    return CheckBus();
}

bool AviWriter::WriteVideo(const Surface& frame, int64_t start, int64_t end) {
    if (!m_bStarted || m_bFailed) return false;
    // Caps are set once from the first frame, so later frames are described by that frame's format
    // and size.
    if (!m_bVideoCapsSet) {
        GstMiniPtr<GstCaps> caps(gst_caps_new_simple(
            "video/x-raw", "format", G_TYPE_STRING, GstFormatOf(frame.Format()), "width",
            G_TYPE_INT, frame.Width(), "height", G_TYPE_INT, frame.Height(), "framerate",
            GST_TYPE_FRACTION, m_options.nFpsN, m_options.nFpsD, "pixel-aspect-ratio",
            GST_TYPE_FRACTION, 1, 1, nullptr));
        g_object_set(m_pVideoSource, "caps", caps.get(), nullptr);
        m_bVideoCapsSet = true;
    }
    // The whole surface is copied, padding included: a pitch of 2560 bytes and 480 rows give
    // 1,228,800 bytes, and the queue bound becomes eight such pictures.
    const gsize size = gsize(frame.Pitch()) * frame.Height();
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(buffer, 0, frame.Bits(), size);
    return Push(m_pVideoSource, buffer, start, end, kVideoFramesQueued * size);
}

bool AviWriter::WriteAudio(const uint8_t* data, std::size_t size, int64_t start, int64_t end) {
    if (!m_bStarted || m_bFailed) return false;
    // Empty sound is accepted without pushing a buffer.
    if (size == 0) return true;
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    return Push(m_pAudioSource, buffer, start, end, kAudioBytesQueued);
}

void AviWriter::EndStream(StreamPurpose purpose) {
    // Before Create succeeds, or after Finish or Abandon, there is no stream to end.
    if (!m_bStarted) return;
    gst_app_src_end_of_stream(
        GST_APP_SRC(purpose == StreamPurpose::Video ? m_pVideoSource : m_pAudioSource));
}

bool AviWriter::Finish() {
    // Not started means Create failed or the writer has already finished; the first error is kept
    // when there is one.
    if (!m_bStarted) return Fail(m_strError.empty() ? "the AVI writer was not started" : m_strError);
    if (!m_bFailed) {
        // The index is written at the end of the stream: the file is whole only once the
        // end has gone through the muxer into the file.
        GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
            m_pBus.get(), kFinishTimeout,
            GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        // The muxer ends only once both appsrc inputs have ended, so EndStream must be called for
        // video and for audio before Finish, or Finish waits out the timeout.
        if (!message) Fail("the AVI writer did not finish");
        else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) Fail(ErrorOf(message.get()));
    }
    // The NULL state stops the pipeline and lets the filesink close the file before it is renamed.
    gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    m_bStarted = false;
    if (m_bFailed) {
        Abandon();
        return false;
    }
    // The file gets the mode a newly created file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_strTempPath.c_str(), 0666 & ~mask);
    // The temporary file sits in the target's folder, so rename replaces any existing target in
    // one step; on failure the temporary file is removed.
    if (std::rename(m_strTempPath.c_str(), m_options.strTarget.c_str()) != 0) {
        Fail(m_options.strTarget + ": " + std::strerror(errno));
        Abandon();
        return false;
    }
    // Cleared so the destructor's Abandon does not delete the file that now has the target's name.
    m_strTempPath.clear();
    return true;
}

void AviWriter::Abandon() {
    // Can run any number of times: a later call finds no temporary path and only sets the stopped
    // pipeline to NULL again.
    if (m_pPipeline) gst_element_set_state(m_pPipeline.get(), GST_STATE_NULL);
    m_bStarted = false;
    if (!m_strTempPath.empty()) {
        std::remove(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
}

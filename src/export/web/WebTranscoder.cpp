/*
 * Transcodes a project's video for browsers with GStreamer. Probe must come first: it reads the
 * picture size, frame rate, duration and whether there is sound, with a timestamp scan as the
 * fallback when the container's frame rate is unusable, and Transcode relies on those facts and
 * the stored path. Transcode builds a pipeline from the file through decodebin into the encoder
 * branches of EncoderDescription and links decoded streams as they appear. FrameNumbering
 * renumbers each picture on the vsink pad so its time matches the program's frame numbers, and
 * PictureWork optionally runs the frame work on each picture. The bus is polled for the end, for
 * errors and for progress.
 */
#include "export/web/WebTranscoder.h"

#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/GstRef.h"
#include "platform/Surface.h"
#include "platform/TimestampScan.h"

namespace {

// Longest time the fallback frame-rate scan may take.
constexpr int kScanTimeoutMs = 10000;
// Longest time the discoverer may spend on the file.
constexpr GstClockTime kProbeTimeout = 20 * GST_SECOND;
// Bus poll timeout: while no message arrives, the progress callback runs about this often.
constexpr GstClockTime kPollInterval = 100 * GST_MSECOND;

// The same test the player applies: containers without a frame rate report 0/1, and
// some report nonsense such as 1000000000/1.
bool IsUsableFrameRate(int num, int den) { return num > 0 && den > 0 && num <= 1000 * den; }

std::string ErrorText(GstMessage* message) {
    GError* raw = nullptr;
    // The GError is owned by GErrorPtr and freed with it; a message without one gives "unknown
    // error".
    gst_message_parse_error(message, &raw, nullptr);
    GErrorPtr error(raw);
    return error ? error->message : "unknown error";
}

// Bits per second for a picture size: about a tenth of a bit per pixel and frame at
// 30 frames a second (2.8 Mbit/s at 1280x720), never less than 300 kbit/s.
int VideoBitrate(const WebTranscoder::VideoInfo& info) {
    const double fps = static_cast<double>(info.nFpsN) / info.nFpsD;
    // Example: 1280 × 720 at 30 fps gives 0.1 × 921600 × 30 = 2,764,800 bit/s; 320 × 240 at 25
    // gives 192,000, which is raised to 300,000. Rates above 60 fps count as 60, and the result is
    // capped at 20 Mbit/s.
    const double bits = 0.1 * info.nWidth * info.nHeight * std::min(fps, 60.0);
    return static_cast<int>(std::clamp(bits, 300e3, 20e6));
}

// The encoding part of the pipeline, from raw video in "vsink" and raw audio in
// "asink" to the file sink "out". Settings measured in bench/web: VP9 in real-time mode
// at cpu-used 8 with row threading runs 720p at several times real time on two cores;
// x264's "veryfast" preset does the same for H.264.
std::string EncoderDescription(WebTranscoder::Format format, const WebTranscoder::VideoInfo& info,
                               bool bFrameWork) {
    // Integer division: 30000/1001 gives 60000 / 1001 = 59 frames; a rate below half a frame per
    // second gives 0, which is raised to 1.
    const int keyframeDistance = std::max(1, 2 * info.nFpsN / info.nFpsD);  // two seconds
    // One bit rate serves both encoders: vp9enc takes it in bit/s, x264enc in kbit/s, hence the
    // division there; the H.264 branch also grows odd sizes by one, so 1279 × 719 becomes 1280 ×
    // 720.
    const std::string bitrate = std::to_string(VideoBitrate(info));
    std::string video, audio, mux;
    if (format == WebTranscoder::Format::WebM) {
        video = "videoconvert ! video/x-raw,format=I420 ! vp9enc deadline=1 cpu-used=8 threads=2 "
                "row-mt=true end-usage=vbr target-bitrate=" + bitrate +
                " keyframe-max-dist=" + std::to_string(keyframeDistance);
        // Vorbis, not Opus: Chromium cannot seek in the Opus tracks this muxer writes
        // (their first block lies before zero; "demuxer seek failed").
        audio = "vorbisenc quality=0.4";
        mux = "webmmux name=mux";
    } else {
        // H.264 in 4:2:0 needs even sizes; the page scales the picture to its box anyway.
        video = "videoconvert ! videoscale ! video/x-raw,format=I420,width=" +
                std::to_string(info.nWidth + info.nWidth % 2) +
                ",height=" + std::to_string(info.nHeight + info.nHeight % 2) +
                " ! x264enc speed-preset=veryfast threads=2 bitrate=" +
                std::to_string(VideoBitrate(info) / 1000) +
                " key-int-max=" + std::to_string(keyframeDistance) +
                " ! video/x-h264,profile=high ! h264parse";
        audio = "avenc_aac bitrate=128000 ! aacparse";
        mux = "mp4mux name=mux faststart=true";
    }
    // Pictures to work on pass "burn" as 32-bit RGB, the layout of the program's surfaces.
    const std::string work = bFrameWork ? "videoconvert ! video/x-raw,format=BGRx ! identity name=burn ! " : "";
    // Video runs from vsink through the optional burn step, the encoder and a queue into the muxer
    // and the file sink; each queue puts the muxer on a thread apart from its encoder.
    std::string description = "identity name=vsink ! " + work + video + " ! queue ! " + mux +
                              " ! filesink name=out";
    // The audio branch exists only when Probe found sound; "mux." joins it to the same named
    // muxer. Without the branch, OnPadAdded finds no asink and leaves decoded sound unlinked.
    if (info.bAudio) {
        description += " identity name=asink ! audioconvert ! audioresample ! " + audio +
                       " ! queue ! mux.";
    }
    return description;
}

// Gives each decoded picture the program's frame number and puts it at exactly that
// many frame durations from the start; a picture that would repeat a frame number is
// dropped, as the player would show it in the place of the one before.
struct FrameNumbering {
    int nFpsN = 0;
    int nFpsD = 1;
    GstSegment segment{};
    GstClockTime firstStreamTime = GST_CLOCK_TIME_NONE;
    int64_t nLastFrame = -1;  // streaming thread only until the pipeline has stopped

    GstPadProbeReturn OnData(GstPadProbeInfo* info) {
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            // Segment events are kept so that later timestamps can be turned into stream time.
            if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) gst_event_copy_segment(event, &segment);
            return GST_PAD_PROBE_OK;
        }
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // One frame's length, for example 40 ms at 25/1.
        const GstClockTime frameDuration =
            gst_util_uint64_scale(GST_SECOND, static_cast<guint64>(nFpsD), static_cast<guint64>(nFpsN));
        // A picture without a timestamp takes the next number.
        int64_t frame = nLastFrame + 1;
        if (GST_CLOCK_TIME_IS_VALID(pts)) {
            GstClockTime streamTime = gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, pts);
            if (!GST_CLOCK_TIME_IS_VALID(streamTime)) streamTime = pts;
            // The first picture's time counts as the start of frame 0, so numbering starts at 0
            // even when the first picture is not at time zero.
            if (!GST_CLOCK_TIME_IS_VALID(firstStreamTime)) firstStreamTime = streamTime;
            GstClockTime duration = GST_BUFFER_DURATION(buffer);
            if (!GST_CLOCK_TIME_IS_VALID(duration)) duration = frameDuration;
            const GstClockTime end = streamTime + duration;
            // The number comes from where the picture ends, rounded, minus one. At 25/1, a picture
            // at 0 ms lasting 40 ms ends at 40 ms, 1 frame, so it gets number 0; one at 40 ms ends
            // at 80 ms and gets number 1. A picture ending at or before the first start gets 0.
            frame = end <= firstStreamTime
                        ? 0
                        : std::max<int64_t>(
                              static_cast<int64_t>(gst_util_uint64_scale_round(
                                  end - firstStreamTime, static_cast<guint64>(nFpsN),
                                  static_cast<guint64>(nFpsD) * GST_SECOND)) - 1,
                              0);
        }
        // A picture that repeats a number or falls behind the last one is dropped, so numbers only
        // rise; they can skip when pictures are missing.
        if (frame <= nLastFrame) return GST_PAD_PROBE_DROP;
        nLastFrame = frame;
        buffer = gst_buffer_make_writable(buffer);
        // The new time is the segment start plus frame × fpsD / fpsN seconds: frame 3 at
        // 30000/1001 lands 100.1 ms after the start.
        GST_BUFFER_PTS(buffer) =
            segment.start + gst_util_uint64_scale(static_cast<guint64>(frame),
                                                  GST_SECOND * static_cast<guint64>(nFpsD),
                                                  static_cast<guint64>(nFpsN));
        GST_BUFFER_DURATION(buffer) = frameDuration;
        // The decode time is cleared, leaving only the rewritten presentation time.
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        // gst_buffer_make_writable may return a different buffer, which must be put back into info
        // for the pipeline to pass it on.
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
};

GstPadProbeReturn OnVideoData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    return static_cast<FrameNumbering*>(data)->OnData(info);
}

// Runs the frame work on each picture through a surface of the program's own, as the
// effects library works on those.
struct PictureWork {
    const WebTranscoder::FrameWork* pWork = nullptr;
    const FrameNumbering* pNumbering = nullptr;  // the picture's number, set just before
    std::unique_ptr<Surface> pSurface;

    GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info) {
        GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
        GstVideoInfo layout;
        // Without caps or a readable layout, the picture passes on unchanged.
        if (!caps || !gst_video_info_from_caps(&layout, caps.get())) return GST_PAD_PROBE_OK;
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        GstVideoFrame frame;
        if (!gst_video_frame_map(&frame, &layout, buffer, GST_MAP_READWRITE)) return GST_PAD_PROBE_OK;
        const int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
        // The surface is kept across pictures and made again only when the picture size changes.
        if (!pSurface || pSurface->Width() != width || pSurface->Height() != height)
            pSurface = std::make_unique<Surface>(width, height, PixelFormatTable[2]);
        auto* pixels = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // Four bytes per pixel, as the burn branch forces BGRx; rows are copied one at a time
        // because the GStreamer stride and the surface's pitch may differ.
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(pSurface->Bits() + y * pSurface->Pitch(), pixels + y * stride, row);
        (*pWork)(*pSurface, static_cast<int>(pNumbering->nLastFrame));
        // The changed pixels go back into the writable buffer.
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + y * stride, pSurface->Bits() + y * pSurface->Pitch(), row);
        gst_video_frame_unmap(&frame);
        return GST_PAD_PROBE_OK;
    }
};

GstPadProbeReturn OnPicture(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    return static_cast<PictureWork*>(data)->OnBuffer(pad, info);
}

// Links each decoded stream to the branch of its kind; a second stream of a kind
// (another sound track) is left out.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto* pipeline = static_cast<GstElement*>(data);
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    // A new pad may not have current caps yet, so the caps it could take are asked for instead.
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    if (!caps || gst_caps_get_size(caps.get()) == 0) return;
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    const char* branch = g_str_has_prefix(name, "video/")   ? "vsink"
                         : g_str_has_prefix(name, "audio/") ? "asink"
                                                            : nullptr;
    if (!branch) return;
    GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(pipeline), branch));
    if (!sink) return;
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(sink.get(), "sink"));
    // Only the first pad of each kind gets linked; later pads find the sink pad already linked.
    if (!gst_pad_is_linked(sinkPad.get())) gst_pad_link(pad, sinkPad.get());
}

// A sound track that no installed decoder reads gives no pad: its branch is ended at
// once, or the muxer would wait for it forever.
void OnNoMorePads(GstElement*, gpointer data) {
    GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(data), "asink"));
    if (!sink) return;
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(sink.get(), "sink"));
    // EOS is sent only when no audio pad was linked; when there is no asink, because Probe found
    // no sound, nothing is done.
    if (!gst_pad_is_linked(sinkPad.get())) gst_element_send_event(sink.get(), gst_event_new_eos());
}

}  // namespace

const char* WebTranscoder::FileName(Format format) {
    return format == Format::WebM ? "video.webm" : "video.mp4";
}

const char* WebTranscoder::MimeType(Format format) {
    return format == Format::WebM ? "video/webm" : "video/mp4";
}

bool WebTranscoder::Probe(const std::string& videoPath, std::string* error) {
    // GStreamer is set up before any of its calls; the path and the facts are reset, so a failed
    // probe leaves zeros behind.
    EnsureGstInitialised();
    m_strVideoPath = videoPath;
    m_info = {};
    const std::string cannotRead = "Can't read the video " + videoPath;
    GError* rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(videoPath.c_str(), &rawError));
    GErrorPtr uriError(rawError);
    if (!uri) {
        *error = cannotRead + ".";
        return false;
    }
    GstPtr<GstDiscoverer> discoverer(gst_discoverer_new(kProbeTimeout, &rawError));
    uriError.reset(rawError);
    if (!discoverer) {
        *error = cannotRead + ".";
        return false;
    }
    rawError = nullptr;
    GstPtr<GstDiscovererInfo> info(gst_discoverer_discover_uri(discoverer.get(), uri.get(), &rawError));
    GErrorPtr discoverError(rawError);
    GList* videos = info ? gst_discoverer_info_get_video_streams(info.get()) : nullptr;
    // Fails when discovery gave no info, a result other than OK, or no video stream. The
    // discoverer's own message is added when it gave one, and "it holds no pictures" is added only
    // when the file was read without an error but has no video stream.
    if (!info || gst_discoverer_info_get_result(info.get()) != GST_DISCOVERER_OK || !videos) {
        gst_discoverer_stream_info_list_free(videos);
        *error = cannotRead + (discoverError ? std::string(": ") + discoverError->message : "") +
                 (info && !videos && !discoverError ? ": it holds no pictures." : ".");
        return false;
    }
    // Only the first video stream is used.
    auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
    m_info.nWidth = static_cast<int>(gst_discoverer_video_info_get_width(video));
    m_info.nHeight = static_cast<int>(gst_discoverer_video_info_get_height(video));
    const int fpsN = static_cast<int>(gst_discoverer_video_info_get_framerate_num(video));
    const int fpsD = static_cast<int>(gst_discoverer_video_info_get_framerate_denom(video));
    gst_discoverer_stream_info_list_free(videos);
    GList* audios = gst_discoverer_info_get_audio_streams(info.get());
    m_info.bAudio = audios != nullptr;
    gst_discoverer_stream_info_list_free(audios);
    m_info.nDuration = gst_discoverer_info_get_duration(info.get());
    // An unknown duration becomes 0, which keeps Transcode's progress at 0.
    if (!GST_CLOCK_TIME_IS_VALID(m_info.nDuration)) m_info.nDuration = 0;

    if (IsUsableFrameRate(fpsN, fpsD)) {
        m_info.nFpsN = fpsN;
        m_info.nFpsD = fpsD;
    } else {
        TimestampScan scan;
        // The median gap between timestamps, in nanoseconds, must lie within 10 s; it is turned
        // into a reduced fraction. Example: a 40,000,000 ns gap has a gcd of 40,000,000 with
        // GST_SECOND, which gives 25/1.
        if (ScanVideoTimestamps(videoPath, kScanTimeoutMs, &scan) && scan.nMedianGap > 0 &&
            scan.nMedianGap <= GST_SECOND * 10) {
            const uint64_t divisor = std::gcd(static_cast<uint64_t>(GST_SECOND), scan.nMedianGap);
            m_info.nFpsD = static_cast<int>(scan.nMedianGap / divisor);
            m_info.nFpsN = static_cast<int>(GST_SECOND / divisor);
            // The scan's span also fills in a missing duration.
            if (m_info.nDuration == 0) m_info.nDuration = scan.nSpan;
        }
    }
    // The rate stays 0 when neither the container nor the scan gave a usable one.
    if (m_info.nWidth <= 0 || m_info.nHeight <= 0 || m_info.nFpsN <= 0) {
        *error = cannotRead + ": its picture size or frame rate is unknown.";
        return false;
    }
    return true;
}

bool WebTranscoder::Transcode(const std::string& target, Format format,
                              const std::function<bool(double)>& progress, std::string* error) {
    // Reset first, so the early failures below leave a count of 0.
    m_nFrameCount = 0;
    GError* rawError = nullptr;
    // FATAL_ERRORS makes a missing element fail the whole description instead of leaving a
    // half-linked pipeline.
    GstPtr<GstElement> pipeline(gst_parse_launch_full(
        ("filesrc name=in ! decodebin name=decode " +
         EncoderDescription(format, m_info, static_cast<bool>(m_frameWork)))
            .c_str(),
        nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &rawError));
    GErrorPtr parseError(rawError);
    if (!pipeline || parseError) {
        *error = "The video encoder could not be set up" +
                 (parseError ? std::string(": ") + parseError->message : std::string(".")) +
                 " Please check the installation of the GStreamer plug-ins.";
        return false;
    }
    GstBin* bin = GST_BIN(pipeline.get());
    GstPtr<GstElement> in(gst_bin_get_by_name(bin, "in"));
    GstPtr<GstElement> out(gst_bin_get_by_name(bin, "out"));
    GstPtr<GstElement> decode(gst_bin_get_by_name(bin, "decode"));
    GstPtr<GstElement> videoIn(gst_bin_get_by_name(bin, "vsink"));
    // The paths are set on the named elements rather than written into the description, so they
    // need no quoting.
    g_object_set(in.get(), "location", m_strVideoPath.c_str(), nullptr);
    g_object_set(out.get(), "location", target.c_str(), nullptr);
    // decodebin creates its pads only once it runs, so linking happens in these callbacks; the
    // pipeline pointer they get stays valid until the pipeline is stopped below.
    g_signal_connect(decode.get(), "pad-added", G_CALLBACK(OnPadAdded), pipeline.get());
    g_signal_connect(decode.get(), "no-more-pads", G_CALLBACK(OnNoMorePads), pipeline.get());

    FrameNumbering numbering;
    numbering.nFpsN = m_info.nFpsN;
    numbering.nFpsD = m_info.nFpsD;
    // The time format is set from the start, so the stream-time conversion works even before the
    // first segment event.
    gst_segment_init(&numbering.segment, GST_FORMAT_TIME);
    GstPtr<GstPad> videoPad(gst_element_get_static_pad(videoIn.get(), "src"));
    // The probe sees buffers and downstream events; the events bring the segment.
    gst_pad_add_probe(videoPad.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      OnVideoData, &numbering, nullptr);
    // numbering and pictureWork live in this call; the probes use them until the pipeline is set
    // to NULL at the end.
    PictureWork pictureWork{&m_frameWork, &numbering, nullptr};
    if (m_frameWork) {
        GstPtr<GstElement> burn(gst_bin_get_by_name(bin, "burn"));
        GstPtr<GstPad> burnPad(gst_element_get_static_pad(burn.get(), "src"));
        gst_pad_add_probe(burnPad.get(), GST_PAD_PROBE_TYPE_BUFFER, OnPicture, &pictureWork, nullptr);
    }

    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    // The message is cleared below, so a stop requested by the caller returns false with an empty
    // message.
    bool bDone = false, bOk = false;
    *error = {};
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        bDone = true;
        *error = "Sorry, can't write the video " + target + ".";
    }
    while (!bDone) {
        GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
            bus.get(), kPollInterval,
            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            bDone = bOk = true;
        } else if (message) {
            bDone = true;
            // An error posted by the file sink is reported as a write failure, any other as a
            // transcode failure.
            const bool bWriting = GST_MESSAGE_SRC(message.get()) == GST_OBJECT(out.get());
            *error = (bWriting ? "Sorry, can't write the video " + target
                               : "The video could not be transcoded") +
                     ": " + ErrorText(message.get());
        } else {
            gint64 position = 0;
            double done = 0.0;
            // Example: a position of 30 s in a 120 s duration reports 0.25.
            if (m_info.nDuration > 0 &&
                gst_element_query_position(pipeline.get(), GST_FORMAT_TIME, &position))
                done = std::clamp(static_cast<double>(position) / m_info.nDuration, 0.0, 1.0);
            // Returning false from progress ends the loop with bOk still false.
            if (progress && !progress(done)) bDone = true;
        }
    }
    // Stops all streaming threads before the probes' data is read or goes out of scope.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    // An end of stream with no picture passed counts as a failure.
    if (bOk && numbering.nLastFrame < 0) {
        *error = "The video could not be transcoded: it gave no pictures.";
        bOk = false;
    }
    // The count is the last number plus one, so skipped numbers count too: pictures numbered 0, 1
    // and 3 give 4.
    m_nFrameCount = static_cast<int32_t>(numbering.nLastFrame + 1);
    return bOk;
}

/*
 * Makes media files for tests, mostly with GStreamer pipelines written as text; MPEG clips are
 * made by running the ffmpeg program on a Motion JPEG AVI. Each video frame carries its own number
 * as a grid of black and white cells, drawn by DrawFrameIndex and read back from a decoded Surface
 * by FrameIndexOf, so a test can tell which frame it sees. MakeClip pushes drawn, timed frames
 * through an appsrc and then lets RunToEnd wait for end of stream or an error. Launch parses the
 * text and turns parse errors into the error string.
 */
#include "support/TestClips.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GstRef.h"
#include "platform/Surface.h"

namespace testclips {

namespace {

// Eight columns in each of two halves give 16 bits of index. Each half is a band with the bits and
// a band with their complement, hence four bands.
constexpr int kColumns = 8;
constexpr int kBands = 4;

// The index bands take the whole picture, or its upper half in busy pictures.
int BandsHeight(int height, bool bBusy) { return bBusy ? height / 2 : height; }

// Even bands show the bit and odd bands its inverse. For index 6, band 0 column 1 reads bit 1 and
// is set (white), band 1 column 1 is black, and band 2 column 1 reads bit 9, which is clear. Only
// the low 16 bits are ever drawn.
bool CellIsSet(int index, int band, int column) {
    int bit = (band / 2) * kColumns + column;
    bool value = (index >> bit) & 1;
    return (band % 2 == 0) ? value : !value;
}

std::string VideoEncoder(const ClipRecipe& recipe) {
    switch (recipe.container) {
        case Container::Mov:
            // scenecut=0 keeps x264 from adding keyframes at scene changes, so keyframes come only
            // at the recipe's interval, with up to two B frames between.
            return "video/x-raw,format=I420 ! x264enc speed-preset=ultrafast key-int-max=" +
                   std::to_string(recipe.nKeyframeInterval) +
                   " option-string=\"scenecut=0\" bframes=2 "
                   "! h264parse ! qtmux name=mux";
        case Container::Mkv:
            return "video/x-raw,format=I420 ! jpegenc quality=90 ! matroskamux name=mux";
        case Container::Avi:
        default:
            return "video/x-raw,format=I420 ! jpegenc quality=90 ! avimux name=mux";
    }
}

std::string AudioBranch(const ClipRecipe& recipe) {
    constexpr int kRate = 48000;
    // One audio buffer per video frame, so num-buffers equal to the frame count gives the same
    // length as the video. At 30000/1001 this is 48000 * 1001 / 30000 = 1601 samples after integer
    // division.
    int samplesPerFrame = kRate * recipe.nFpsD / recipe.nFpsN;
    std::string source =
        "audiotestsrc num-buffers=" + std::to_string(recipe.nFrames) +
        " samplesperbuffer=" + std::to_string(samplesPerFrame) +
        " volume=0.2 ! audio/x-raw,format=S16LE,channels=2,rate=" + std::to_string(kRate);
    return source + " ! mux.";
}

// Runs a pipeline that ends by itself; false with the error text otherwise.
bool RunToEnd(GstElement* pipeline, std::string* error) {
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline));
    // Waits up to 120 seconds for end of stream or an error. A null message means the wait ran
    // out.
    GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
        bus.get(), 120 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    bool bOk = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
    if (!bOk) {
        *error = "timed out";
        if (message) {
            // The filter admits only EOS and ERROR, so a message that is not EOS is an error to
            // parse.
            GError* rawError = nullptr;
            gst_message_parse_error(message.get(), &rawError, nullptr);
            GErrorPtr e(rawError);
            *error = e ? e->message : "error";
        }
    }
    // Stopped in every case, whether it finished, failed or timed out.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return bOk;
}

GstElement* Launch(const std::string& description, std::string* error) {
    // GStreamer must be initialised before a description can be parsed.
    EnsureGstInitialised();
    GError* rawError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &rawError);
    GErrorPtr e(rawError);
    if (e) {
        *error = e->message;
        // The parser can return a pipeline together with an error. That pipeline is released and
        // only the error is reported.
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

const char* ExtensionOf(Container container) {
    switch (container) {
        case Container::Mov:
            return ".mov";
        case Container::Mpeg:
            return ".mpg";
        case Container::Mkv:
            return ".mkv";
        case Container::MpegProgram:
            return ".vob";
        case Container::Avi:
        default:
            return ".avi";
    }
}

// Fills a picture of four bytes per pixel, stride in bytes, with the index grid in gray cells and
// alpha 255. The bands split bandsHeight into four, so at height 240 row 100 falls in band 100 * 4
// / 240 = 1. Below the bands in busy pictures, the colour pattern shifts with the index, so each
// frame differs there.
void DrawFrameIndex(uint8_t* pixels, int width, int height, int stride, int index, bool bBusy) {
    int bandsHeight = BandsHeight(height, bBusy);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + 4 * x;
            if (y < bandsHeight) {
                int band = std::min(y * kBands / bandsHeight, kBands - 1);
                int column = std::min(x * kColumns / width, kColumns - 1);
                uint8_t value = CellIsSet(index, band, column) ? 255 : 0;
                p[0] = p[1] = p[2] = value;
            } else {
                p[0] = static_cast<uint8_t>(2 * x + 5 * index);
                p[1] = static_cast<uint8_t>(3 * y + 7 * index);
                p[2] = static_cast<uint8_t>(x + y + 3 * index);
            }
            p[3] = 255;
        }
    }
}

int FrameIndexOf(const Surface& surface, bool bBusy) {
    const int width = surface.Width();
    const int bandsHeight = BandsHeight(surface.Height(), bBusy);
    // A picture smaller than the grid cannot hold a readable index.
    if (width < kColumns || bandsHeight < kBands) return -1;
    auto cellLevel = [&](int band, int column) {
        // The middle half of the cell, away from compression ringing at its edges.
        int x0 = column * width / kColumns, x1 = (column + 1) * width / kColumns;
        int y0 = band * bandsHeight / kBands, y1 = (band + 1) * bandsHeight / kBands;
        int sum = 0, count = 0;
        for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y)
            for (int x = x0 + (x1 - x0) / 4; x < x1 - (x1 - x0) / 4; ++x) {
                uint8_t r, g, b;
                surface.RgbFromPixel(surface.PixelAt(x, y), &r, &g, &b);
                // A luma estimate weighting green twice.
                sum += (r + 2 * g + b) / 4;
                ++count;
            }
        // An empty cell yields 128, which is neither bright nor dark enough, so the reading fails.
        return count ? sum / count : 128;
    };
    int index = 0;
    for (int half = 0; half < 2; ++half)
        for (int column = 0; column < kColumns; ++column) {
            int value = cellLevel(2 * half, column), complement = cellLevel(2 * half + 1, column);
            // A bit counts only when its band and the complement band clearly disagree. Any cell
            // whose levels fall between the two thresholds rejects the whole reading with -1.
            bool bSet = value > 160 && complement < 96;
            bool bClear = value < 96 && complement > 160;
            if (!bSet && !bClear) return -1;
            if (bSet) index |= 1 << (half * kColumns + column);
        }
    return index;
}

namespace {

// GStreamer's MPEG-2 encoder stamps its pictures in coding order, so that a B picture
// carries the time of the picture before it, and that of libav refuses every frame
// rate: MPEG clips are written in Motion JPEG first, then made MPEG-2 (with B pictures)
// by the ffmpeg program, which times them right.
bool MakeMpegClip(const std::string& path, const ClipRecipe& recipe, std::string* error) {
    ClipRecipe source = recipe;
    // The copy asks for a Motion JPEG AVI. Keeping the MPEG container would send MakeClip straight
    // back here.
    source.container = Container::Avi;
    const std::string intermediate = path + ".mjpeg.avi";
    if (!MakeClip(intermediate, source, error)) return false;
    const std::string command =
        "ffmpeg -v error -nostdin -y -i \"" + intermediate + "\" -c:v mpeg2video -bf 2 -g " +
        std::to_string(recipe.nKeyframeInterval) + " -q:v 2 " +
        (recipe.bAudio ? "-c:a mp2 " : "-an ") + "-f " +
        (recipe.container == Container::Mpeg ? "mpegts" : "vob") + " \"" + path + "\" 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
    }
    // Success needs both a started process and a zero exit status. The collected output becomes
    // the error text otherwise.
    const bool bOk = pipe != nullptr && ::pclose(pipe) == 0;
    // The intermediate file is removed whether ffmpeg succeeded or not.
    std::remove(intermediate.c_str());
    if (!bOk) *error = "ffmpeg failed: " + output;
    return bOk;
}

}  // namespace

bool MakeClip(const std::string& path, const ClipRecipe& recipe, std::string* error) {
    // MPEG containers take the ffmpeg route. The rest are encoded here.
    if (recipe.container == Container::Mpeg || recipe.container == Container::MpegProgram)
        return MakeMpegClip(path, recipe, error);
    std::string caps =
        "video/x-raw,format=BGRx,width=" + std::to_string(recipe.nWidth) +
        ",height=" + std::to_string(recipe.nHeight) + ",framerate=" +
        (recipe.bNoFrameRate ? std::string("0/1")
                             : std::to_string(recipe.nFpsN) + "/" + std::to_string(recipe.nFpsD)) +
        ",pixel-aspect-ratio=" + std::to_string(recipe.nPixelAspectNum) + "/" +
        std::to_string(recipe.nPixelAspectDen);
    // BGRx takes four bytes per pixel, so 320x240 gives 307200 bytes a frame.
    const size_t frameBytes = static_cast<size_t>(recipe.nWidth) * 4 * recipe.nHeight;
    std::string description = "appsrc name=src format=time caps=\"" + caps +
                              "\" ! videoconvert ! " + VideoEncoder(recipe) +
                              " ! filesink location=\"" + path + "\"";
    if (recipe.bAudio) description += " " + AudioBranch(recipe);
    GstPtr<GstElement> pipeline(Launch(description, error));
    if (!pipeline) return false;
    GstPtr<GstElement> src(gst_bin_get_by_name(GST_BIN(pipeline.get()), "src"));
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = "cannot start the encoder";
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    for (int i = 0; i < recipe.nFrames; ++i) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frameBytes, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        DrawFrameIndex(map.data, recipe.nWidth, recipe.nHeight, recipe.nWidth * 4, i, recipe.bBusy);
        gst_buffer_unmap(buffer, &map);
        // Frame i starts at i * nFpsD / nFpsN seconds. At 25/1, frame 3 is stamped 120 ms and each
        // frame lasts 40 ms.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(
            static_cast<guint64>(i), GST_SECOND * recipe.nFpsD, static_cast<guint64>(recipe.nFpsN));
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(
            GST_SECOND, static_cast<guint64>(recipe.nFpsD), static_cast<guint64>(recipe.nFpsN));
        // On a refused push the loop stops feeding. End of stream is still sent, and RunToEnd
        // reports the bus error.
        if (gst_app_src_push_buffer(GST_APP_SRC(src.get()), buffer) != GST_FLOW_OK) break;
        // A few pictures queued at most (large clips would not fit in memory), and an
        // encoder that failed must not leave us waiting for room.
        while (gst_app_src_get_current_level_bytes(GST_APP_SRC(src.get())) > 4 * frameBytes) {
            GstMiniPtr<GstMessage> failure(
                gst_bus_timed_pop_filtered(bus.get(), 0, GST_MESSAGE_ERROR));
            if (failure) {
                *error = "the encoder failed";
                gst_element_set_state(pipeline.get(), GST_STATE_NULL);
                return false;
            }
            g_usleep(2000);
        }
    }
    gst_app_src_end_of_stream(GST_APP_SRC(src.get()));
    return RunToEnd(pipeline.get(), error);
}

bool ContainerClips::Make(int nFrames, std::string* error) {
    // Mkv is not among these clips. Making stops at the first failure, leaving its error.
    for (Container container :
         {Container::Avi, Container::Mov, Container::Mpeg, Container::MpegProgram}) {
        ClipRecipe recipe;
        recipe.container = container;
        recipe.nFrames = nFrames;
        recipe.bAudio = true;
        if (!MakeClip(Clip(container), recipe, error)) return false;
    }
    return true;
}

std::string ContainerClips::Clip(Container container) const {
    // Each container gets a fixed name in the clips' folder, differing only by extension.
    return m_dir.File(std::string("clip") + ExtensionOf(container));
}

bool MakeAudioOnlyFile(const std::string& path, std::string* error) {
    // 20 buffers of 2400 samples at 48 kHz give one second of mono WAV.
    GstPtr<GstElement> pipeline(
        Launch("audiotestsrc num-buffers=20 samplesperbuffer=2400 ! "
               "audio/x-raw,format=S16LE,rate=48000,channels=1 ! wavenc ! "
               "filesink location=\"" +
                   path + "\"",
               error));
    if (!pipeline) return false;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    return RunToEnd(pipeline.get(), error);
}

bool MakeStillPicture(const std::string& path, const std::string& encoder, std::string* error) {
    // A single 64x48 test frame through the caller's encoder element, so the file holds one still
    // picture in that format.
    GstPtr<GstElement> pipeline(
        Launch("videotestsrc num-buffers=1 ! "
               "video/x-raw,width=64,height=48 ! " +
                   encoder + " ! filesink location=\"" + path + "\"",
               error));
    if (!pipeline) return false;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    return RunToEnd(pipeline.get(), error);
}

bool MakeShotsClip(const std::string& path, const std::vector<std::string>& patterns,
                   int nFramesEach, std::string* error) {
    const std::string caps = "video/x-raw,format=I420,width=320,height=240,framerate=30/1";
    // concat plays its inputs one after another in the order they are linked below. Each pattern
    // becomes a shot of nFramesEach frames in one Motion JPEG AVI at 30 frames a second.
    std::string description = "concat name=shots ! videoconvert ! jpegenc ! avimux ! "
                              "filesink location=\"" + path + "\"";
    for (const std::string& pattern : patterns) {
        description += " videotestsrc num-buffers=" + std::to_string(nFramesEach) +
                       " pattern=" + pattern + " ! " + caps + " ! shots.";
    }
    GstPtr<GstElement> pipeline(Launch(description, error));
    if (!pipeline) return false;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    return RunToEnd(pipeline.get(), error);
}

}  // namespace testclips

// Leaks that are not ours, for test programs built with the leak checker: a library
// that a GStreamer plug-in loads allocates once in its initialiser. Seeing the
// initialiser in the allocation's stack needs the slow unwinder, as GLib has no frame
// pointers.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
// Suppresses any leak report whose allocation stack passes through _dl_init.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }

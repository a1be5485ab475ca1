/*
 * Helpers shared by the export tests: reading a file whole, asking ffprobe about a file's streams,
 * writing a small HPV project, building clips through a GStreamer pipeline, and a writer that
 * records what it is handed. WriteProject produces the project text that the exporters load.
 * MakeOffsetClip builds a launch description and runs it through RunPipeline. RecordingWriter
 * implements IStreamWriter, so a pump can be driven without producing a file and its calls
 * inspected afterwards.
 */
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "export/StreamWriter.h"
#include "platform/GstRef.h"
#include "platform/Surface.h"

namespace exporttest {

// The whole file, as bytes.
inline std::string ReadAll(const std::string& path) {
    // A file that cannot be opened yields no bytes, so the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What ffprobe says of each stream of a file: "codec_name", "width", "nb_frames"...
// With bCountFrames it decodes the file and tells "nb_read_frames" as well.
inline std::vector<std::map<std::string, std::string>> Probe(const std::string& path,
                                                             bool bCountFrames = false) {
    // compact=p=0 prints one line per stream as key=value pairs joined by '|', without a section
    // name. With -v error, ffprobe's complaints go to stderr, which is not piped, so an unreadable
    // file gives an empty vector.
    const std::string command =
        std::string("ffprobe -v error ") + (bCountFrames ? "-count_frames " : "") +
        "-show_entries stream=codec_name,width,height,nb_frames,nb_read_frames,sample_rate,"
        "channels -of compact=p=0 \"" + path + "\"";
    std::vector<std::map<std::string, std::string>> streams;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return streams;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::map<std::string, std::string> fields;
        // Cuts the newline so the last value does not carry it.
        std::istringstream in(std::string(line).substr(0, std::string(line).find('\n')));
        std::string field;
        while (std::getline(in, field, '|')) {
            const auto equals = field.find('=');
            // A field without '=' is dropped; the value is everything after the first '='.
            if (equals != std::string::npos) fields[field.substr(0, equals)] = field.substr(equals + 1);
        }
        streams.push_back(fields);
    }
    ::pclose(pipe);
    return streams;
}


// The corners are in project coordinates, not pixels; the tests' expected values show the
// exporters scaling them by output size over 1000.
struct Keyframe {
    int nFrame;
    int x1, y1, x2, y2;
};
struct SequenceSpec {
    std::string strName;
    std::string strEffect;
    std::vector<Keyframe> keyframes;
};

// Writes an HPV project over the video.
inline void WriteProject(const std::string& path, const std::string& video,
                         const std::vector<SequenceSpec>& sequences) {
    std::ofstream out(path, std::ios::binary);
    // Lines end in CRLF: a header and a dashed line, a blank line, then the video path.
    out << "Reelmark HPV file\r\n-----------------------------\r\n\r\n" << video << "\r\n";
    for (const SequenceSpec& sequence : sequences) {
        // Every sequence gets the same URL action. The line after visual_effect is the keyframe
        // count, followed by one "frame,,x1,y1,x2,y2" line per keyframe with an empty second
        // field.
        out << "sequence=" << sequence.strName << "\r\ndescription=\r\nhypermedia_type=url\r\n"
            << "hypermedia_action=https://www.example.com/\r\nvisual_effect=" << sequence.strEffect
            << "\r\n" << sequence.keyframes.size() << "\r\n";
        for (const Keyframe& k : sequence.keyframes)
            out << k.nFrame << ",," << k.x1 << ',' << k.y1 << ',' << k.x2 << ',' << k.y2 << "\r\n";
    }
}

// Runs a gst-launch description to its end; false with the reason.
inline bool RunPipeline(const std::string& description, std::string* error) {
    EnsureGstInitialised();
    GError* rawError = nullptr;
    GstPtr<GstElement> pipeline(gst_parse_launch(description.c_str(), &rawError));
    GErrorPtr parseError(rawError);
    // gst_parse_launch can return a pipeline and set an error at once, so the error alone decides
    // failure, and its message is the reason.
    if (parseError) {
        *error = parseError->message;
        return false;
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    // Blocks for at most 120 seconds until end-of-stream or an error, whichever comes first; a
    // null message means the wait timed out.
    GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
        bus.get(), 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    // The pipeline goes back to NULL on every path past parsing, so the sink has let go of the
    // file before the caller uses it.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) return true;
    *error = message ? "pipeline error" : "timed out";
    return false;
}

// A Matroska clip whose pictures start at videoStart and whose sound (when audioStart
// is not negative) starts at audioStart, both in nanoseconds.
inline bool MakeOffsetClip(const std::string& path, int frames, int64_t videoStart,
                           int64_t audioStart, std::string* error) {
    // The frames are 160x120 at 30 fps, JPEG in Matroska. timestamp-offset shifts every buffer's
    // time by videoStart nanoseconds.
    std::string description =
        "videotestsrc num-buffers=" + std::to_string(frames) + " timestamp-offset=" +
        std::to_string(videoStart) +
        " ! video/x-raw,width=160,height=120,framerate=30/1 ! videoconvert ! jpegenc ! "
        "matroskamux name=mux ! filesink location=\"" + path + "\"";
    if (audioStart >= 0) {
        // 1600 samples at 48000 Hz is 1/30 s per buffer, so the same buffer count makes the sound
        // as long as the pictures. "mux." links this branch to the muxer named above.
        description += " audiotestsrc num-buffers=" + std::to_string(frames) +
                       " samplesperbuffer=1600 timestamp-offset=" + std::to_string(audioStart) +
                       " ! audio/x-raw,rate=48000,channels=2 ! mux.";
    }
    return RunPipeline(description, error);
}

// What a writer was given.
class RecordingWriter : public IStreamWriter {
public:
    struct Block {
        int64_t llStart, llEnd;
        std::size_t nBytes;
        bool bSilent;
    };
    // Reports a stream for every purpose and never fails a write, so Error stays empty.
    bool HasStream(StreamPurpose) const override { return true; }
    bool WriteVideo(const Surface&, int64_t start, int64_t end) override {
        videoTimes.push_back({start, end});
        return true;
    }
    bool WriteAudio(const uint8_t* data, std::size_t size, int64_t start, int64_t end) override {
        bool bSilent = true;
        // A block counts as silent only if every byte is zero, so an empty block counts as silent.
        for (std::size_t i = 0; i < size && bSilent; ++i) bSilent = data[i] == 0;
        audio.push_back({start, end, size, bSilent});
        return true;
    }
    void EndStream(StreamPurpose purpose) override { ended.push_back(purpose); }
    const std::string& Error() const override { return m_strError; }

    std::size_t AudioBytes() const {
        std::size_t total = 0;
        for (const Block& block : audio) total += block.nBytes;
        return total;
    }

    std::vector<std::pair<int64_t, int64_t>> videoTimes;
    std::vector<Block> audio;
    std::vector<StreamPurpose> ended;

private:
    std::string m_strError;
};

}  // namespace exporttest

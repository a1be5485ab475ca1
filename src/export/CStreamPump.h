#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "platform/Surface.h"

class ExportSource;
class IStreamWriter;

// One decoded sample as the pump hands it to a callback. Callbacks may change the
// picture or the sound; what they leave is what the writer gets.
struct ExportSample {
    StreamPurpose purpose = StreamPurpose::Video;
    int64_t llStart = 0;  // source running time, nanoseconds
    int64_t llEnd = 0;
    Surface* pFrame = nullptr;             // video: the picture in the export pixel format
    std::vector<uint8_t>* pAudio = nullptr;  // audio: interleaved 16-bit PCM
};

// Called for every sample read, with the video frame the sample starts in (-1 when
// the source gives no frame rate).
using SampleCallback = std::function<void(ExportSample& sample, int frame)>;

// Moves the samples of an export from the source to the writer, in time order: calls
// each stream's callback, then writes the sample with times shifted so that the output
// starts at 0. Where the source has no sound, or a hole in it, the writer gets silence,
// so that sound and picture stay together.
//
// Each cancel request (Escape) counts as one stream less to wait for: with two
// streams running, one request lets both go on, and a second one, or the end of
// either stream, ends the run. The file written so far is then closed normally.
class CStreamPump {
public:
    enum class Result { Completed, NoStreams, SourceFailed, OutputFailed };

    // output may be null: the samples are then only read and handed to the callbacks.
    explicit CStreamPump(IStreamWriter* output);
    CStreamPump(const CStreamPump&) = delete;
    CStreamPump& operator=(const CStreamPump&) = delete;

    // At most one stream of each purpose; false when the purpose is taken.
    bool AddStream(StreamPurpose purpose, SampleCallback callback);
    // Reads the source from start to end (nanoseconds; end -1 or 0: to its end).
    // cancelRequests, when given, is read and decreased as requests are taken; it may
    // be raised from another thread or a signal handler.
    Result Run(ExportSource& source, int64_t start, int64_t end,
               std::atomic<int>* cancelRequests = nullptr);
    // Why the last run failed.
    const std::string& Error() const { return m_strError; }
    // Video frames written by the last run.
    int FramesWritten() const { return m_nFramesWritten; }

private:
    struct Entry {
        StreamPurpose purpose;
        SampleCallback callback;
        bool bRunning = false;
    };

    Entry* Find(StreamPurpose purpose);
    int FrameOf(int64_t start, StreamPurpose purpose, int64_t timePerFrame) const;
    // Writes silence from the end of the sound written so far up to time (output time).
    bool WriteSilenceUpTo(int64_t time, const AudioFormat& format);
    bool WriteSample(ExportSample& sample, int64_t shift, const AudioFormat& format);

    IStreamWriter* m_pOutput;
    std::vector<Entry> m_entries;
    Surface m_frame{0, 0};
    std::vector<uint8_t> m_audio;
    std::vector<uint8_t> m_silence;
    int64_t m_llBase = -1;        // source time that becomes output time 0
    int64_t m_llVideoBase = -1;   // source time of frame 0
    int64_t m_llAudioEnd = 0;     // output time the written sound reaches
    int64_t m_llVideoEnd = 0;     // output time the written pictures reach
    int m_nFramesWritten = 0;
    std::string m_strError;
};

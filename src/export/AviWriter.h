#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <string>

#include "export/ExportSettings.h"
#include "export/StreamWriter.h"
#include "platform/GstRef.h"

// Writes an AVI file of one video stream at the export size and one audio stream, each
// raw or through a GStreamer encoder. The file is written under a temporary name in
// the target's folder and takes the target's name only when it is complete, so a
// failed export never leaves a broken file under the target's name (nor destroys the
// file that was there).
class AviWriter : public IStreamWriter {
public:
    struct Options {
        std::string strTarget;
        int nWidth = 0;  // output size; the frames are scaled to it
        int nHeight = 0;
        int nFpsN = 30;  // frame rate of the source
        int nFpsD = 1;
        AudioFormat audioFormat;  // of the sound handed in
        std::string strVideoEncoder;  // element name; empty: raw 24-bit RGB
        std::string strAudioEncoder;  // element name; empty: raw PCM
    };
    // Which step of building failed.
    enum class Failure { None, CannotCreateTarget, NoEncoder, CannotConnect, CannotStart };

    AviWriter() = default;
    ~AviWriter() override;
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Builds the writing pipeline and creates the file; the reason in Error().
    Failure Create(const Options& options);
    // Waits until the file is complete, then gives it the target's name. False (and
    // no file under the target's name) when anything failed.
    bool Finish();
    // Stops and removes the temporary file; what an abandoned export calls.
    void Abandon();

    // The size an encoder can take: encoders working on 4:2:0 pictures need even sizes.
    static void FitSize(const std::string& strVideoEncoder, int* width, int* height);

    bool HasStream(StreamPurpose) const override { return true; }
    bool WriteVideo(const Surface& frame, int64_t start, int64_t end) override;
    bool WriteAudio(const uint8_t* data, std::size_t size, int64_t start, int64_t end) override;
    void EndStream(StreamPurpose purpose) override;
    const std::string& Error() const override { return m_strError; }

private:
    bool Push(GstElement* source, GstBuffer* buffer, int64_t start, int64_t end, guint64 maxLevel);
    bool CheckBus();
    bool Fail(const std::string& text);

    Options m_options;
    GstPtr<GstElement> m_pPipeline;
    GstPtr<GstBus> m_pBus;
    GstElement* m_pVideoSource = nullptr;  // owned by the pipeline
    GstElement* m_pAudioSource = nullptr;
    bool m_bVideoCapsSet = false;
    bool m_bStarted = false;
    bool m_bFailed = false;
    std::string m_strTempPath;
    std::string m_strError;
};

// Adds to bin the chain that turns raw video (or audio) into what avimux takes through
// the named encoder (empty: raw), linked from `from` and ending in `to`'s request pad.
// width and height give the output size of video (0: as it comes). False with the
// reason when an element is missing or does not link.
bool AddAviEncoderChain(GstBin* bin, StreamPurpose purpose, const std::string& strEncoder,
                        int width, int height, GstElement* from, GstElement* mux,
                        std::string* error);

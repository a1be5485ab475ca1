#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// Writes a RealMedia file with FFmpeg: RealVideo 2.0 from bottom-up 24-bit RGB
// pictures and RealAudio 1.0 (8000 Hz mono) from 16-bit PCM at any rate.
class RmWriter {
public:
    struct Options {
        std::string strPath;
        bool bVideo = true;
        int nWidth = 0;   // the pictures handed in; the stream is padded to multiples of 4
        int nHeight = 0;
        int nFpsNum = 25;
        int nFpsDen = 1;
        int64_t nVideoBitRate = 0;
        int nMinQuantizer = 2;
        int nKeyframeSeconds = 10;
        bool bAudio = true;
        int nAudioRate = 11025;  // of the PCM handed in, mono
    };

    // The RealMedia muxer writes no packet above this size.
    static constexpr int kMaxPacket = 65535;

    RmWriter() = default;
    ~RmWriter();
    RmWriter(const RmWriter&) = delete;
    RmWriter& operator=(const RmWriter&) = delete;

    bool Open(const Options& options);
    // One picture of nWidth x nHeight, rows bottom-up, 3 bytes a pixel (B, G, R), at ms.
    bool WriteVideo(const uint8_t* pixels, int64_t ms);
    // Mono 16-bit samples, following those written before.
    bool WriteAudio(const int16_t* samples, std::size_t count);
    // Flushes the encoders and completes the file.
    bool Finish();
    const std::string& Error() const { return m_strError; }

private:
    bool Fail(const std::string& what, int code = 0);
    bool OpenVideo(const Options& options);
    bool OpenAudio(const Options& options);
    bool EncodeAudioFrames(bool bFlush);
    // Sends the frame (null: flush) and writes every packet the encoder gives back.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    void Close();

    Options m_options;
    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pVideo = nullptr;
    AVCodecContext* m_pAudio = nullptr;
    AVStream* m_pVideoStream = nullptr;
    AVStream* m_pAudioStream = nullptr;
    AVFrame* m_pPicture = nullptr;
    AVFrame* m_pSound = nullptr;
    AVPacket* m_pPacket = nullptr;
    SwsContext* m_pScaler = nullptr;
    SwrContext* m_pResampler = nullptr;
    std::vector<int16_t> m_pending;  // resampled sound not yet a whole codec frame
    int64_t m_nAudioPts = 0;
    int64_t m_nLastVideoPts = -1;
    bool m_bHeaderWritten = false;
    std::string m_strError;
};

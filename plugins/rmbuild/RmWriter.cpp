/*
 * Encodes pictures and PCM sound into a RealMedia file through FFmpeg, with RealVideo 2.0 and
 * RealAudio 1.0 as codecs. Open builds the muxer, then each requested encoder with its converter,
 * then opens the file and writes the header. WriteVideo and WriteAudio convert their input and
 * hand frames to Send, which drains the encoder and writes its packets through the one shared
 * m_pPacket. Audio is resampled to 8000 Hz and waits in m_pending until it fills whole codec
 * frames. Finish flushes both encoders and the pending sound, writes the trailer and frees
 * everything through Close; each failure leaves its text in m_strError.
 */
#include "RmWriter.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The RealAudio 1.0 encoder is opened at this rate, mono; every input rate is resampled to it, and
// audio timestamps count samples at it.
constexpr int kAudioOutRate = 8000;

// Turns an FFmpeg error code into its message, cut to the fixed buffer.
std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// A writer dropped after a successful Open without Finish still gets its trailer here, though its
// encoders are not flushed.
RmWriter::~RmWriter() {
    if (m_pFormat && m_bHeaderWritten) av_write_trailer(m_pFormat);
    Close();
}

// Runs in any state, after a partly failed Open too; pb is closed first because freeing the format
// context does not close it.
void RmWriter::Close() {
    if (m_pFormat && m_pFormat->pb) avio_closep(&m_pFormat->pb);
    avformat_free_context(m_pFormat);
    m_pFormat = nullptr;
    avcodec_free_context(&m_pVideo);
    avcodec_free_context(&m_pAudio);
    av_frame_free(&m_pPicture);
    av_frame_free(&m_pSound);
    av_packet_free(&m_pPacket);
    sws_freeContext(m_pScaler);
    m_pScaler = nullptr;
    swr_free(&m_pResampler);
    m_bHeaderWritten = false;
}

// Always returns false so callers can end with return Fail(...); with a nonzero code FFmpeg's own
// message follows a colon.
bool RmWriter::Fail(const std::string& what, int code) {
    m_strError = code ? what + ": " + FfmpegError(code) : what;
    return false;
}

// Order matters: OpenVideo reads the muxer's flags, so the format context comes first, and every
// stream with its codec parameters must exist before the header is written.
bool RmWriter::Open(const Options& options) {
    m_options = options;
    // The muxer is chosen by name, so the path's extension does not decide the format.
    int code = avformat_alloc_output_context2(&m_pFormat, nullptr, "rm", options.strPath.c_str());
    if (code < 0) return Fail("the RealMedia muxer is missing", code);
    m_pPacket = av_packet_alloc();
    if (!m_pPacket) return Fail("out of memory");
    if (options.bVideo && !OpenVideo(options)) return false;
    if (options.bAudio && !OpenAudio(options)) return false;
    // With both streams on, video has become stream 0 and audio stream 1 before the file is
    // opened.
    if ((code = avio_open(&m_pFormat->pb, options.strPath.c_str(), AVIO_FLAG_WRITE)) < 0)
        return Fail("cannot create " + options.strPath, code);
    if ((code = avformat_write_header(m_pFormat, nullptr)) < 0)
        return Fail("cannot write the file header", code);
    // Only from here on do Finish and the destructor write a trailer.
    m_bHeaderWritten = true;
    return true;
}

bool RmWriter::OpenVideo(const Options& options) {
    // Zero or negative values are stopped before they reach the divisions and the encoder below.
    if (options.nWidth < 1 || options.nHeight < 1 || options.nFpsNum < 1 || options.nFpsDen < 1)
        return Fail("no picture size or frame rate");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RV20);
    if (!codec) return Fail("the RealVideo 2.0 encoder is missing");
    m_pVideo = avcodec_alloc_context3(codec);
    if (!m_pVideo) return Fail("out of memory");
    // Each side is rounded up to a multiple of 4, e.g. 321x239 becomes 324x240; the input keeps
    // its own size and WriteVideo blacks the extra columns and rows.
    m_pVideo->width = (options.nWidth + 3) & ~3;
    m_pVideo->height = (options.nHeight + 3) & ~3;
    m_pVideo->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame: at 30000/1001 fps a tick lasts 1001/30000 s, so a picture's pts is
    // its frame number.
    m_pVideo->time_base = {options.nFpsDen, options.nFpsNum};
    m_pVideo->framerate = {options.nFpsNum, options.nFpsDen};
    m_pVideo->bit_rate = options.nVideoBitRate;
    // Every frame, key frames too, must fit a RealMedia packet: a rate-control buffer
    // below that size makes the encoder quantise harder (and retry) where it would not.
    m_pVideo->rc_buffer_size = (kMaxPacket - 4096) * 8;
    // The peak rate is twice the target but never below 64000 bit/s: a target of 20000 gives
    // 64000, one of 100000 gives 200000.
    m_pVideo->rc_max_rate = std::max<int64_t>(options.nVideoBitRate * 2, 64000);
    // The buffer above is (65535 - 4096) * 8 = 491512 bits, and starts three quarters full: 491512
    // * 3 / 4 = 368634.
    m_pVideo->rc_initial_buffer_occupancy = m_pVideo->rc_buffer_size * 3 / 4;
    m_pVideo->qmin = options.nMinQuantizer;
    m_pVideo->qmax = 31;
    // A key frame every nKeyframeSeconds: 10 s at 25/1 gives 250 frames, at 30000/1001 gives 299
    // after truncation; a result of 0 becomes 1, every frame a key frame. The 64-bit product
    // cannot overflow.
    m_pVideo->gop_size = std::max(1, int(int64_t(options.nKeyframeSeconds) * options.nFpsNum /
                                         options.nFpsDen));
    // The flag puts the codec's global headers in extradata instead of in every key frame, and
    // must be set before avcodec_open2.
    if (m_pFormat->oformat->flags & AVFMT_GLOBALHEADER)
        m_pVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(m_pVideo, codec, nullptr);
    if (code < 0) return Fail("the RealVideo 2.0 encoder refused the settings", code);
    m_pVideoStream = avformat_new_stream(m_pFormat, nullptr);
    if (!m_pVideoStream) return Fail("out of memory");
    // This time base is only a request; the muxer may choose another when writing the header,
    // which is why Send rescales every packet.
    m_pVideoStream->time_base = m_pVideo->time_base;
    avcodec_parameters_from_context(m_pVideoStream->codecpar, m_pVideo);

    // The frame keeps its format and padded size between pictures; WriteVideo allocates its buffer
    // anew for each picture.
    m_pPicture = av_frame_alloc();
    if (!m_pPicture) return Fail("out of memory");
    m_pPicture->format = m_pVideo->pix_fmt;
    m_pPicture->width = m_pVideo->width;
    m_pPicture->height = m_pVideo->height;
    // Source and target have the same unpadded size, so the scaler only converts BGR24 to YUV
    // 4:2:0 and fills the top-left of the padded frame.
    m_pScaler = sws_getContext(options.nWidth, options.nHeight, AV_PIX_FMT_BGR24, options.nWidth,
                               options.nHeight, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                               nullptr);
    if (!m_pScaler) return Fail("no colour conversion for this size");
    return true;
}

bool RmWriter::OpenAudio(const Options& options) {
    if (options.nAudioRate < 1) return Fail("no sample rate");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RA_144);
    if (!codec) return Fail("the RealAudio 1.0 encoder is missing");
    m_pAudio = avcodec_alloc_context3(codec);
    if (!m_pAudio) return Fail("out of memory");
    // The encoder takes 16-bit mono at 8000 Hz only; m_pResampler brings the caller's rate to
    // that.
    m_pAudio->sample_fmt = AV_SAMPLE_FMT_S16;
    m_pAudio->sample_rate = kAudioOutRate;
    av_channel_layout_default(&m_pAudio->ch_layout, 1);
    m_pAudio->time_base = {1, kAudioOutRate};
    int code = avcodec_open2(m_pAudio, codec, nullptr);
    if (code < 0) return Fail("the RealAudio 1.0 encoder refused the settings", code);
    m_pAudioStream = avformat_new_stream(m_pFormat, nullptr);
    if (!m_pAudioStream) return Fail("out of memory");
    m_pAudioStream->time_base = m_pAudio->time_base;
    avcodec_parameters_from_context(m_pAudioStream->codecpar, m_pAudio);

    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    // Both sides are mono 16-bit, so only the rate changes, e.g. 11025 to 8000 Hz.
    code = swr_alloc_set_opts2(&m_pResampler, &mono, AV_SAMPLE_FMT_S16, kAudioOutRate, &mono,
                               AV_SAMPLE_FMT_S16, options.nAudioRate, 0, nullptr);
    // swr_init runs only after a successful allocation; whichever step fails passes its code to
    // Fail.
    if (code < 0 || (code = swr_init(m_pResampler)) < 0)
        return Fail("no resampler to 8000 Hz", code);
    // Its format, size and buffer are set for each frame in EncodeAudioFrames.
    m_pSound = av_frame_alloc();
    if (!m_pSound) return Fail("out of memory");
    return true;
}

// A null frame flushes; AVERROR_EOF from sending means the encoder is already flushed and is
// accepted. Each pass writes one packet; EAGAIN (more input needed) or EOF (fully drained) ends
// the loop as success, any other code as failure.
bool RmWriter::Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int code = avcodec_send_frame(codec, frame);
    if (code < 0 && code != AVERROR_EOF) return Fail("the encoder failed", code);
    while ((code = avcodec_receive_packet(codec, m_pPacket)) >= 0) {
        // A packet the muxer cannot carry is dropped and ends the run with advice.
        if (m_pPacket->size > kMaxPacket) {
            av_packet_unref(m_pPacket);
            return Fail("a frame came out larger than a RealMedia packet can hold; "
                        "choose a smaller size or a faster audience");
        }
        // From the codec's tick (one frame, or one sample at 8000 Hz) to the stream's time base.
        av_packet_rescale_ts(m_pPacket, codec->time_base, stream->time_base);
        m_pPacket->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves m_pPacket blank for the next receive.
        code = av_interleaved_write_frame(m_pFormat, m_pPacket);
        if (code < 0) return Fail("cannot write to " + m_options.strPath, code);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return Fail("the encoder failed", code);
    return true;
}

bool RmWriter::WriteVideo(const uint8_t* pixels, int64_t ms) {
    if (!m_pVideo) return Fail("no video stream");
    // av_frame_unref after the last picture freed the buffer, so each picture gets a fresh one
    // that this writer alone may write.
    int code = av_frame_get_buffer(m_pPicture, 0);
    if (code >= 0) code = av_frame_make_writable(m_pPicture);
    if (code < 0) return Fail("out of memory", code);
    // Black in the padding, when the size is padded.
    if (m_pVideo->width != m_options.nWidth || m_pVideo->height != m_options.nHeight) {
        // av_image_fill_black takes ptrdiff_t line sizes, so the frame's int ones are copied; the
        // whole frame is blackened and the scaler then overwrites the picture area.
        const ptrdiff_t linesizes[4] = {m_pPicture->linesize[0], m_pPicture->linesize[1],
                                        m_pPicture->linesize[2], 0};
        av_image_fill_black(m_pPicture->data, linesizes, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG,
                            m_pVideo->width, m_pVideo->height);
    }
    // Bottom-up rows: start at the last row and step backwards.
    const int stride = m_options.nWidth * 3;
    // Starts at the last stored row, the top of the picture, and steps back one row of width * 3
    // bytes: for 320x240, row 239 starts at 239 * 960 = 229440 and the stride is -960.
    const uint8_t* source[1] = {pixels + int64_t(m_options.nHeight - 1) * stride};
    const int strides[1] = {-stride};
    // Fills frame rows 0 to nHeight - 1 at nWidth pixels, so padded rows and columns keep their
    // black.
    sws_scale(m_pScaler, source, strides, 0, m_options.nHeight, m_pPicture->data,
              m_pPicture->linesize);
    // The frame the time falls in, rounded to the nearest; never twice the same.
    const int64_t num = m_options.nFpsNum, den = m_options.nFpsDen;
    // Milliseconds to the nearest frame number: at 25/1, 19 ms gives (475 + 500) / 1000 = 0 and 20
    // ms gives (500 + 500) / 1000 = 1.
    int64_t pts = (ms * num + 500 * den) / (1000 * den);
    // Two pictures rounding to one frame would share a pts; the later moves to the next frame, so
    // timestamps strictly rise, and the start value -1 lets the first be 0.
    if (pts <= m_nLastVideoPts) pts = m_nLastVideoPts + 1;
    m_nLastVideoPts = pts;
    m_pPicture->pts = pts;
    const bool bSent = Send(m_pVideo, m_pVideoStream, m_pPicture);
    // Unreffing drops this buffer and clears format and size, which are set back for the next
    // av_frame_get_buffer.
    av_frame_unref(m_pPicture);
    m_pPicture->format = m_pVideo->pix_fmt;
    m_pPicture->width = m_pVideo->width;
    m_pPicture->height = m_pVideo->height;
    return bSent;
}

bool RmWriter::WriteAudio(const int16_t* samples, std::size_t count) {
    if (!m_pAudio) return Fail("no audio stream");
    // An upper bound for count inputs plus whatever the resampler still holds; m_pending grows by
    // it and then shrinks to what swr_convert made.
    const int room = swr_get_out_samples(m_pResampler, int(count));
    if (room < 0) return Fail("the resampler failed", room);
    const std::size_t had = m_pending.size();
    // New sound is placed after the samples already waiting, so it follows them in time.
    m_pending.resize(had + std::size_t(room));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_pending.data() + had)};
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int made = swr_convert(m_pResampler, out, room, in, int(count));
    if (made < 0) return Fail("the resampler failed", made);
    m_pending.resize(had + std::size_t(made));
    // Only whole frames are encoded here; the rest waits for later calls or for Finish.
    return EncodeAudioFrames(false);
}

bool RmWriter::EncodeAudioFrames(bool bFlush) {
    // The opened encoder fixes how many samples each frame takes from m_pending.
    const std::size_t frameSize = std::size_t(m_pAudio->frame_size);
    std::size_t used = 0;
    // Normally stops when less than a frame remains; with bFlush a last partial frame goes too,
    // padded with silence. With a frame size of 160 and 350 pending: two frames, 30 left; a flush
    // sends a third with 130 zeros.
    while (m_pending.size() - used >= frameSize || (bFlush && used < m_pending.size())) {
        m_pSound->format = m_pAudio->sample_fmt;
        m_pSound->sample_rate = m_pAudio->sample_rate;
        m_pSound->nb_samples = int(frameSize);
        // Format, rate, size and layout are set on each pass because av_frame_unref below clears
        // them.
        av_channel_layout_copy(&m_pSound->ch_layout, &m_pAudio->ch_layout);
        int code = av_frame_get_buffer(m_pSound, 0);
        if (code < 0) return Fail("out of memory", code);
        const std::size_t take = std::min(frameSize, m_pending.size() - used);
        int16_t* target = reinterpret_cast<int16_t*>(m_pSound->data[0]);
        std::copy_n(m_pending.data() + used, take, target);
        std::fill(target + take, target + frameSize, int16_t(0));  // the last frame's end
        used += take;
        // pts counts samples at 8000 Hz, padding included, so a padded last frame still advances
        // it by a whole frame.
        m_pSound->pts = m_nAudioPts;
        m_nAudioPts += int64_t(frameSize);
        const bool bSent = Send(m_pAudio, m_pAudioStream, m_pSound);
        av_frame_unref(m_pSound);
        if (!bSent) return false;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
    return true;
}

bool RmWriter::Finish() {
    // Refuses a writer whose Open failed or that was already finished.
    if (!m_bHeaderWritten) return Fail("the file is not open");
    bool bDone = true;
    // Video is flushed first; audio's pending tail and encoder are flushed only if that succeeded.
    if (m_pVideo) bDone = Send(m_pVideo, m_pVideoStream, nullptr);
    if (bDone && m_pAudio) {
        bDone = EncodeAudioFrames(true) && Send(m_pAudio, m_pAudioStream, nullptr);
    }
    // The trailer is written even after a failed flush and the flag cleared so the destructor will
    // not write it again; the first failure's text is kept and later ones do not replace it.
    const int code = av_write_trailer(m_pFormat);
    m_bHeaderWritten = false;
    if (bDone && code < 0) bDone = Fail("cannot complete " + m_options.strPath, code);
    // A write error can show only in the I/O context's error field, so it is checked after the
    // trailer.
    if (bDone && m_pFormat->pb && m_pFormat->pb->error < 0)
        bDone = Fail("cannot write to " + m_options.strPath, m_pFormat->pb->error);
    // Frees everything; the writer must be opened again before any further write.
    Close();
    return bDone;
}

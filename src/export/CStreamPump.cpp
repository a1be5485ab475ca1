#include "export/CStreamPump.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

#include "export/ExportSource.h"
#include "export/StreamWriter.h"

namespace {

// Gaps in the sound shorter than this are timestamp jitter, not holes.
constexpr int64_t kHoleTolerance = GST_MSECOND;

// Copies the decoded picture into the surface, row by row (the strides may differ).
bool CopyPicture(GstSample* sample, const PixelFormat& format, Surface* frame) {
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!caps || !gst_video_info_from_caps(&info, caps)) return false;
    GstVideoFrame video;
    if (!gst_video_frame_map(&video, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return false;
    if (frame->Width() != info.width || frame->Height() != info.height || !(frame->Format() == format))
        frame->Reset(info.width, info.height, format);
    const int rowBytes = info.width * format.BytesPerPixel();
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
    const auto* from = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
    for (int y = 0; y < info.height; ++y) {
        std::memcpy(frame->Bits() + std::size_t(y) * frame->Pitch(), from + std::size_t(y) * stride,
                    rowBytes);
    }
    gst_video_frame_unmap(&video);
    return true;
}

void CopySound(GstSample* sample, std::vector<uint8_t>* audio) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    audio->resize(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, audio->data(), audio->size());
}

}  // namespace

CStreamPump::CStreamPump(IStreamWriter* output) : m_pOutput(output) {}

bool CStreamPump::AddStream(StreamPurpose purpose, SampleCallback callback) {
    if (Find(purpose)) return false;
    m_entries.push_back({purpose, std::move(callback)});
    return true;
}

CStreamPump::Entry* CStreamPump::Find(StreamPurpose purpose) {
    for (Entry& entry : m_entries) {
        if (entry.purpose == purpose) return &entry;
    }
    return nullptr;
}

int CStreamPump::FrameOf(int64_t start, StreamPurpose purpose, int64_t timePerFrame) const {
    if (timePerFrame <= 0) return -1;
    const int64_t base = m_llVideoBase >= 0 ? m_llVideoBase : m_llBase;
    const int64_t offset = std::max<int64_t>(0, start - base);
    // A picture's start lies on a frame boundary give or take rounding: the nearest
    // frame. A block of sound belongs to the frame it starts in.
    if (purpose == StreamPurpose::Video) return int((offset + timePerFrame / 2) / timePerFrame);
    return int(offset / timePerFrame);
}

bool CStreamPump::WriteSilenceUpTo(int64_t time, const AudioFormat& format) {
    if (!m_pOutput || !m_pOutput->HasStream(StreamPurpose::Audio) || time <= m_llAudioEnd)
        return true;
    // Counted in whole samples from time 0, so that rounding does not add up.
    const int64_t frames = int64_t(gst_util_uint64_scale_round(time, format.nRate, GST_SECOND)) -
                           int64_t(gst_util_uint64_scale_round(m_llAudioEnd, format.nRate, GST_SECOND));
    if (frames <= 0) return true;
    m_silence.assign(std::size_t(frames) * format.BytesPerFrame(), 0);
    if (!m_pOutput->WriteAudio(m_silence.data(), m_silence.size(), m_llAudioEnd, time)) return false;
    m_llAudioEnd = time;
    return true;
}

bool CStreamPump::WriteSample(ExportSample& sample, int64_t shift, const AudioFormat& format) {
    const int64_t start = sample.llStart + shift, end = sample.llEnd + shift;
    if (sample.purpose == StreamPurpose::Video) {
        if (!m_pOutput->WriteVideo(*sample.pFrame, start, end)) return false;
        ++m_nFramesWritten;
        m_llVideoEnd = std::max(m_llVideoEnd, end);
        // With its sound over (or none at all), the picture carries on in silence.
        const Entry* audio = Find(StreamPurpose::Audio);
        if (!audio || !audio->bRunning) return WriteSilenceUpTo(m_llVideoEnd, format);
        return true;
    }
    if (start > m_llAudioEnd + kHoleTolerance && !WriteSilenceUpTo(start, format)) return false;
    if (!m_pOutput->WriteAudio(sample.pAudio->data(), sample.pAudio->size(), start, end))
        return false;
    m_llAudioEnd = std::max(m_llAudioEnd, end);
    return true;
}

CStreamPump::Result CStreamPump::Run(ExportSource& source, int64_t start, int64_t end,
                                     std::atomic<int>* cancelRequests) {
    m_strError.clear();
    m_nFramesWritten = 0;
    m_llBase = m_llVideoBase = -1;
    m_llAudioEnd = m_llVideoEnd = 0;
    if (m_entries.empty()) return Result::NoStreams;
    int remaining = 0;
    for (Entry& entry : m_entries) {
        entry.bRunning = source.HasStream(entry.purpose);
        if (entry.bRunning) ++remaining;
    }
    if (!source.Start(start)) {
        m_strError = "the source cannot be played";
        return Result::SourceFailed;
    }
    const AudioFormat& format = source.GetAudioFormat();
    const int64_t timePerFrame = source.TimePerFrame();
    Result result = Result::Completed;
    // The writer hears of the end of the pictures at once (the muxer would wait for
    // more); the sound goes on in silence while pictures come, and ends with the run.
    bool bVideoEndSent = false;
    auto endStream = [&](Entry* entry) {
        if (!entry || !entry->bRunning) return;
        entry->bRunning = false;
        --remaining;
        if (!m_pOutput) return;
        if (entry->purpose == StreamPurpose::Video) {
            m_pOutput->EndStream(StreamPurpose::Video);
            bVideoEndSent = true;
        } else if (!WriteSilenceUpTo(m_llVideoEnd, format)) {
            result = Result::OutputFailed;
        }
    };

    while (remaining > 0 && result == Result::Completed) {
        ExportSource::Sample read;
        StreamPurpose ended = StreamPurpose::Video;
        switch (source.Pull(&read, &ended, &m_strError)) {
            case ExportSource::Next::Failed:
                result = Result::SourceFailed;
                continue;
            case ExportSource::Next::StreamEnded:
                endStream(Find(ended));
                continue;
            case ExportSource::Next::Sample:
                break;
        }
        Entry* entry = Find(read.purpose);
        if (!entry || !entry->bRunning) continue;
        if (end > 0 && read.llStart > end) {
            endStream(entry);
            continue;
        }
        if (m_llBase < 0) m_llBase = read.llStart;
        if (read.purpose == StreamPurpose::Video && m_llVideoBase < 0) m_llVideoBase = read.llStart;

        ExportSample sample{read.purpose, read.llStart, read.llEnd, nullptr, nullptr};
        if (read.purpose == StreamPurpose::Video) {
            if (!CopyPicture(read.sample.get(), source.VideoFormat(), &m_frame)) continue;
            sample.pFrame = &m_frame;
        } else {
            CopySound(read.sample.get(), &m_audio);
            sample.pAudio = &m_audio;
        }
        read.sample.reset();
        if (entry->callback) entry->callback(sample, FrameOf(read.llStart, read.purpose, timePerFrame));
        // At most one request per sample, so that each counts for one stream.
        if (cancelRequests && cancelRequests->load() > 0) {
            cancelRequests->fetch_sub(1);
            --remaining;
        }
        if (m_pOutput && !WriteSample(sample, -m_llBase, format)) result = Result::OutputFailed;
    }
    if (result == Result::OutputFailed && m_pOutput) m_strError = m_pOutput->Error();
    for (Entry& entry : m_entries) entry.bRunning = false;
    // Every stream of the writer is ended, also one without an entry, or the muxer
    // would wait for it.
    if (m_pOutput) {
        if (m_pOutput->HasStream(StreamPurpose::Audio)) {
            if (result == Result::Completed) WriteSilenceUpTo(m_llVideoEnd, format);
            m_pOutput->EndStream(StreamPurpose::Audio);
        }
        if (m_pOutput->HasStream(StreamPurpose::Video) && !bVideoEndSent)
            m_pOutput->EndStream(StreamPurpose::Video);
    }
    source.Stop();
    return result;
}

// Stepping back: pictures from the cache, and runs of the second pipeline that fill it.

#include <algorithm>

#include "platform/GstMediaGraph.h"

bool GstMediaGraph::ShowKeptFrame(int64_t frame) {
    GstMiniPtr<GstSample> sample = m_frameCache.Find(frame);
    if (!sample) return false;
    // A run in progress goes on filling the cache; the picture it was decoding for is
    // no longer wanted.
    const uint64_t serial = ++m_nSeekSerial;
    m_bPipelineShows = false;
    m_nShownFrame = frame;
    return ShowPicture(sample.get(), frame, serial);
}

bool GstMediaGraph::DecodeBackTo(int64_t frame) {
    if (!m_bKeepPictures || m_bEveryFrameKey || !OpenRunDecoder()) return false;
    const uint64_t serial = ++m_nSeekSerial;
    m_bPipelineShows = false;
    m_nShownFrame = frame;
    {
        // A run that has not yet passed this frame shows it on its way.
        std::lock_guard<std::mutex> lock(m_runLock);
        if (m_run.bActive && frame >= m_run.nFirst && frame > m_run.nDecoded &&
            frame <= m_run.nLast) {
            m_run.nShow = frame;
            m_run.nSerial = serial;
            return true;
        }
    }
    int64_t keyframe = -1;
    if (!FindKeyframeBefore(frame, &keyframe)) {
        // Waiting for it again on every step would hold the user up each time.
        m_bRunDecoderFailed = true;
        return false;
    }
    if (keyframe < 0) return false;
    // A keyframe is as cheap for the pipeline to decode; when every frame is one, the
    // second pipeline is not worth asking.
    if (keyframe == frame) {
        m_bEveryFrameKey = ++m_nKeyframesInARow >= kKeyframesForIntraOnly;
        return false;
    }
    m_nKeyframesInARow = 0;
    // As many frames as the cache holds up to this one, none before its keyframe: the
    // decoder starts there whatever the run keeps.
    const int64_t capacity = static_cast<int64_t>(m_frameCache.ByteLimit() / m_nPictureBytes);
    const int64_t first = std::max(keyframe, frame - capacity + 1);
    ++m_nRunCount;
    return m_pRunDecoder->StartRun(MiddleOfFrame(first), [&] {
        std::lock_guard<std::mutex> lock(m_runLock);
        m_run = BackStepRun{true, frame, first, frame, -1, serial};
    });
}

bool GstMediaGraph::FindKeyframeBefore(int64_t frame, int64_t* keyframe) {
    auto span = m_keyframeSpans.upper_bound(frame);
    if (span != m_keyframeSpans.begin() && (--span)->second >= frame) {
        *keyframe = span->first;
        return true;
    }
    GstMiniPtr<GstSample> picture =
        m_pRunDecoder->FindKeyframe(MiddleOfFrame(frame), kBuildTimeoutMs);
    GstBuffer* buffer = picture ? gst_sample_get_buffer(picture.get()) : nullptr;
    if (buffer == nullptr) return false;
    m_nPictureBytes = std::max<size_t>(gst_buffer_get_size(buffer), 1);
    const int64_t found = FrameOfPicture(buffer, gst_sample_get_segment(picture.get()));
    // A keyframe the decoder numbers after the frame tells nothing about where the
    // frame's keyframe is.
    *keyframe = found <= frame ? found : -1;
    // No other keyframe lies between the one found and the frame.
    if (found >= 0 && found <= frame) {
        int64_t& last = m_keyframeSpans[found];
        last = std::max(last, frame);
    }
    return true;
}

bool GstMediaGraph::OpenRunDecoder() {
    if (m_pRunDecoder) return true;
    if (m_bRunDecoderFailed) return false;
    auto decoder = std::make_unique<GstFrameRunDecoder>(
        [this](GstSample* sample) { return OnRunPicture(sample); }, [this] { OnRunEnd(); });
    if (!decoder->Open(m_strUri, kBuildTimeoutMs)) {
        m_bRunDecoderFailed = true;
        return false;
    }
    m_pRunDecoder = std::move(decoder);
    return true;
}

void GstMediaGraph::EndRun() {
    std::lock_guard<std::mutex> lock(m_runLock);
    m_run.bActive = false;
}

bool GstMediaGraph::ShowPicture(GstSample* sample, int64_t frame, uint64_t serial) {
    m_pSurface->Lock();
    const bool bShown = m_nSeekSerial == serial && m_converter.Convert(sample, m_pSurface.get());
    if (bShown) {
        m_nSurfaceFrame = frame;
        ++m_nSurfacePicture;
        AnnouncePicture();
    }
    m_pSurface->Unlock();
    return bShown;
}

// ---- the run decoder's streaming thread ----

bool GstMediaGraph::OnRunPicture(GstSample* sample) {
    const int64_t frame =
        FrameOfPicture(gst_sample_get_buffer(sample), gst_sample_get_segment(sample));
    std::lock_guard<std::mutex> lock(m_runLock);
    if (!m_run.bActive) return false;
    if (frame < m_run.nFirst) return true;
    const int64_t previous = m_run.nDecoded;
    m_run.nDecoded = frame;
    if (frame <= m_run.nLast)
        m_frameCache.Insert(frame, gst_sample_get_buffer(sample), gst_sample_get_caps(sample),
                            m_run.nShow);
    if (previous < m_run.nShow && frame >= m_run.nShow) {
        // The frame asked for is shown exactly, or not at all: a run that jumps over it
        // (it starts after it, or the file lacks it) hands it to the pipeline.
        if (frame == m_run.nShow) {
            // A picture that cannot be converted is the pipeline's to show.
            if (!ShowPicture(sample, frame, m_run.nSerial)) PostRunFailed(m_run.nSerial);
        } else {
            m_run.bActive = false;
            PostRunFailed(m_run.nSerial);
            return false;
        }
    }
    if (frame >= m_run.nLast) m_run.bActive = false;
    return m_run.bActive;
}

void GstMediaGraph::OnRunEnd() {
    std::lock_guard<std::mutex> lock(m_runLock);
    if (!m_run.bActive) return;
    m_run.bActive = false;
    if (m_run.nDecoded < m_run.nShow) PostRunFailed(m_run.nSerial);
}

void GstMediaGraph::PostRunFailed(uint64_t serial) {
    gst_element_post_message(
        m_pSink, gst_message_new_application(GST_OBJECT(m_pSink),
                                             gst_structure_new(kRunFailedMessage, "serial",
                                                               G_TYPE_UINT64, serial, nullptr)));
}

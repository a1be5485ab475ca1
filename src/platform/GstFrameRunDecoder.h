#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <functional>
#include <string>

#include "platform/GstRef.h"

// A second pipeline on a video file, without sound, that decodes runs of frames as fast
// as it can, from a given time onwards until its owner has what it needs. Stepping back
// fills the frame cache with it, leaving the pipeline that plays where it is.
//
// Runs start with an accurate seek, as the playing pipeline's do, so that pictures carry
// the same times in both. The keyframe a run will decode from is found beforehand, so
// that its owner starts it no earlier than it must.
//
// Threads: the user-interface thread opens and starts runs; the handlers run on the
// streaming thread. Destroying the decoder joins that thread.
class GstFrameRunDecoder {
public:
    // Each picture of a run in the decoder's own format; returns false to end the run.
    using PictureHandler = std::function<bool(GstSample*)>;
    // A run ended without its owner ending it: the file ended or the decoder failed.
    using EndHandler = std::function<void()>;

    GstFrameRunDecoder(PictureHandler onPicture, EndHandler onEnd);
    ~GstFrameRunDecoder();
    GstFrameRunDecoder(const GstFrameRunDecoder&) = delete;
    GstFrameRunDecoder& operator=(const GstFrameRunDecoder&) = delete;

    // Builds the pipeline on the file (a URI) and waits until it can seek.
    bool Open(const std::string& uri, int timeoutMs);
    // The picture of the keyframe at or before the stream time `time` (waiting for it
    // at most timeoutMs), or null. A run in progress ends.
    GstMiniPtr<GstSample> FindKeyframe(GstClockTime time, int timeoutMs);
    // Starts a run at the stream time `from`, replacing the run in progress: the
    // decoder goes back to the keyframe before `from` and hands on the pictures from
    // there. `beforeStart` runs once no picture of the old run can arrive any more, and
    // before the first of the new one.
    bool StartRun(GstClockTime from, const std::function<void()>& beforeStart);

private:
    // Flushes to `time` with the given seek flags; the pipeline is left paused.
    bool SeekPaused(GstClockTime time, GstSeekFlags flags);

    static void OnPadAdded(GstElement* decoder, GstPad* pad, gpointer self);
    static gboolean OnAutoplugContinue(GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self);
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    PictureHandler m_onPicture;
    EndHandler m_onEnd;
    GstPtr<GstElement> m_pPipeline;
    GstElement* m_pSink = nullptr;  // owned by the pipeline
};

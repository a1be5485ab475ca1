#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/GstRef.h"
#include "platform/MediaGraph.h"
#include "platform/Surface.h"

// The media graph on GStreamer: uridecodebin for the file, its video through
// videoconvert into the renderer appsink, its audio (when sound is on) through
// audioconvert and audioresample into the default audio sink.
//
// Threads: the user-interface thread calls every public operation. The streaming
// threads only run the pad and appsink callbacks, which copy the picture into the
// renderer surface (under the surface's lock) and post messages on the bus; they never
// change state or seek.
//
// The timeline the program sees is frame-exact: frame n is shown at n times the time
// per frame, the first frame of the file at 0. Frame numbers are taken from each
// picture's own stream time, and seeks aim at the middle of the wanted frame so that
// timestamp rounding never lands on its neighbour.
class GstMediaGraph final : public MediaGraph {
public:
    static constexpr const char* kRendererName = "ORVO DirectDraw Video Renderer";
    // Application messages on the bus.
    static constexpr const char* kRepaintMessage = "reelmark-repaint";
    static constexpr const char* kUserAbortMessage = "reelmark-user-abort";
    // How long building may take before the file counts as unplayable.
    static constexpr int kBuildTimeoutMs = 10000;
    // How long a file without frame rate or duration may be scanned for them.
    static constexpr int kScanTimeoutMs = 5000;

    GstMediaGraph();
    ~GstMediaGraph() override;
    GstMediaGraph(const GstMediaGraph&) = delete;
    GstMediaGraph& operator=(const GstMediaGraph&) = delete;

    BuildResult RenderFile(const std::string& path, bool bSound) override;
    int GetEventFd() const override;
    bool GetEvent(GraphEvent* event) override;

    bool Run() override;
    bool Pause() override;
    bool Stop() override;
    bool GetState(int timeoutMs, State* state) override;

    double GetDuration() override;
    double GetCurrentPosition() override;
    bool PutCurrentPosition(double seconds) override;
    double GetRate() override;
    bool PutRate(double rate) override;
    double GetAvgTimePerFrame() override;
    bool GetVideoSize(int* width, int* height) override;
    bool GetPixelAspectRatio(int* num, int* den) override;
    std::vector<std::string> GetElementNames() override;

private:
    void Teardown();
    bool WaitForPreroll();
    // Whether the decoder's streaming has come to a halt: some task paused, none running.
    bool DecoderStalled();
    bool ReadVideoFormat();
    // Frame rate and duration from the timestamps, for files that do not state them.
    // False when the file holds a single still picture: not a video.
    bool FillInFromTimestamps(const std::string& path);
    bool HasFrameRate() const { return m_nFpsN > 0 && m_nFpsD > 0; }
    // Stream time of the middle of frame n.
    GstClockTime MiddleOfFrame(int64_t frame) const;
    int64_t FrameOfSample(GstSample* sample);
    int64_t LastFrame();
    bool SeekToFrame(int64_t frame, double rate);
    bool IsSettled();
    // For a repaint taken off the bus: clears the repaint in flight and tells whether the
    // renderer surface holds a picture not announced yet, of the frame counted as shown
    // (not so between a seek or step and the arrival of its picture).
    bool TakeNewPicture();

    // Streaming-thread side.
    static void OnPadAdded(GstElement* decoder, GstPad* pad, gpointer self);
    static void OnNoMorePads(GstElement* decoder, gpointer self);
    static gboolean OnAutoplugContinue(GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static GstFlowReturn OnNewPreroll(GstAppSink* sink, gpointer self);
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
    void LinkAudio(GstPad* pad);
    void Deliver(GstSample* sample, bool bPreroll);

    // User-interface thread only.
    GstPtr<GstElement> m_pPipeline;
    GstPtr<GstBus> m_pBus;
    GstElement* m_pDecoder = nullptr;  // owned by the pipeline
    GstElement* m_pConvert = nullptr;  // owned by the pipeline
    GstElement* m_pSink = nullptr;     // owned by the pipeline
    bool m_bSound = true;
    State m_state = State::Stopped;
    double m_dRate = 1.0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nParN = 1;  // pixel aspect ratio
    int m_nParD = 1;
    double m_dDuration = 0.0;

    // Set by the user-interface thread while no picture flows (building), then read
    // by the streaming threads.
    std::atomic<int> m_nFpsN{0};
    std::atomic<int> m_nFpsD{0};

    // Written by the streaming threads, read by the user-interface thread.
    std::atomic<bool> m_bVideoLinked{false};
    std::atomic<bool> m_bAudioLinked{false};
    std::atomic<bool> m_bNoMorePads{false};
    std::atomic<bool> m_bErrorSeen{false};
    std::atomic<bool> m_bRepaintQueued{false};  // a repaint message is on the bus
    std::atomic<int64_t> m_nShownFrame{-1};     // also set by seeks
    // Counts seeks: a picture whose delivery overlapped a seek is from before it.
    std::atomic<uint64_t> m_nSeekSerial{0};
    // The seek serial at each end-of-stream message still on the bus, oldest first: an
    // end reached before a seek is no longer true once it is popped.
    std::mutex m_endSerialsLock;
    std::deque<uint64_t> m_endSerials;
    std::atomic<uint64_t> m_firstFrameTime{GST_CLOCK_TIME_NONE};

    // Appsink thread only (and teardown once the pipeline has stopped): the last
    // preroll picture, so that its repeat as the first sample of playback is skipped.
    GstBuffer* m_pPrerollBuffer = nullptr;
    int64_t m_nPrerollFrame = -1;  // frame of m_pPrerollBuffer, -1 without one

    // The renderer surface and the number of the frame it holds: written by the
    // appsink thread under the surface's lock.
    std::unique_ptr<Surface> m_pSurface;
    int64_t m_nSurfaceFrame = -1;
    uint64_t m_nSurfacePicture = 0;    // pictures copied in so far
    uint64_t m_nAnnouncedPicture = 0;  // the last of them announced to the view
};

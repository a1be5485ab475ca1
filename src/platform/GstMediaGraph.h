#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DecodedFrameCache.h"
#include "platform/GstFrameRunDecoder.h"
#include "platform/GstRef.h"
#include "platform/MediaGraph.h"
#include "platform/MpegPictureTimes.h"
#include "platform/PictureConverter.h"
#include "platform/Surface.h"

struct TimestampScan;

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
//
// Stepping back while paused: every picture the decoder makes while not playing is
// kept, in its own format, in a cache bounded in bytes around the frame shown. A frame
// held there is shown at once, without moving the pipeline; one that is not is decoded
// from its keyframe on a second pipeline that keeps the frames before it too, so that
// the steps back that follow are served from the cache. Playing again first moves the
// pipeline on to the frame after the one shown.
class GstMediaGraph final : public MediaGraph {
public:
    static constexpr const char* kRendererName = "ORVO DirectDraw Video Renderer";
    // Application messages on the bus.
    static constexpr const char* kRepaintMessage = "reelmark-repaint";
    static constexpr const char* kUserAbortMessage = "reelmark-user-abort";
    // A run of the back-step decoder ended without the frame it was decoding for.
    static constexpr const char* kRunFailedMessage = "reelmark-run-failed";
    // How long building may take before the file counts as unplayable.
    static constexpr int kBuildTimeoutMs = 10000;
    // How long a file without frame rate or duration may be scanned for them.
    static constexpr int kScanTimeoutMs = 5000;
    // How long the decoder's threads must all stay paused before it counts as stuck.
    static constexpr int kStallMs = 250;

    // Memory for decoded pictures kept around the frame shown: some 80 pictures of
    // 1920x1080 in 4:2:0.
    static constexpr size_t kFrameCacheBytes = size_t{256} << 20;

    // No memory for the cache turns it off: every step back is a seek.
    explicit GstMediaGraph(size_t nFrameCacheBytes = kFrameCacheBytes);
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

    // What stepping back has kept and done so far, for tests and benchmarks.
    const DecodedFrameCache& FrameCache() const { return m_frameCache; }
    int DecodedRunCount() const { return m_nRunCount; }

private:
    void Teardown();
    bool WaitForPreroll();
    // Whether the decoder's streaming has come to a halt: some task paused, none running.
    bool DecoderStalled();
    bool ReadVideoFormat();
    // Frame rate and duration from the timestamps (bScanned: the scan read a picture),
    // for files that do not state them. False when the file holds a single still
    // picture: not a video.
    bool FillInFromTimestamps(const TimestampScan& scan, bool bScanned);
    bool HasFrameRate() const { return m_nFpsN > 0 && m_nFpsD > 0; }
    // The length of so many frames, which counts them all when divided by tpf.
    static double WholeFramesDuration(int64_t frames, double tpf);
    // Stream time of the middle of frame n.
    GstClockTime MiddleOfFrame(int64_t frame) const;
    // The frame number of a picture in the given segment, -1 when it cannot be known.
    int64_t FrameOfPicture(GstBuffer* buffer, const GstSegment* segment);
    int64_t FrameOfSample(GstSample* sample);
    int64_t LastFrame();
    bool SeekToFrame(int64_t frame, double rate);
    // The pipeline takes over showing pictures: a back-step run in progress ends.
    void HandOverToPipeline();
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
    // Copies each picture decoded while not playing into the cache.
    static GstPadProbeReturn OnDecodedPicture(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    // Posts a repaint unless one is on the bus; the caller holds the surface's lock.
    void AnnouncePicture();

    // MPEG streams (GstMediaGraphMpeg.cpp).
    // Gives the pictures of MPEG video parsers the times their streams leave out.
    static void OnElementAdded(GstBin* bin, GstBin* subBin, GstElement* element, gpointer self);
    static GstPadProbeReturn OnParsedPicture(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    // Whether an element of the factory is in the pipeline.
    bool HasElement(const std::string& factory);
    // A flushing seek to `from` whose streams begin at the target time.
    bool SeekFromEarlier(GstClockTime from, GstClockTime target, double rate);
    // How far before the target an MPEG transport stream is read from: more than the
    // pictures a decoder may hold back to reorder them.
    static constexpr GstClockTime kReorderMargin = GST_SECOND;
    // Takes from the scan of a program stream what its demuxer cannot tell: the number
    // of pictures (its duration runs from the first to the last clock reference it
    // reads, short of the last pictures' end), and how far before a target seeks must
    // start.
    void UseProgramStreamScan(const TimestampScan& scan);
    // Beyond the longest run from keyframe to keyframe, how much earlier a program
    // stream is read from: its demuxer may land a second after the time asked for, and
    // the pictures before the first one stamped there come without a time.
    static constexpr GstClockTime kProgramStreamSeekSlack = 2 * GST_SECOND;
    // Moves the start of the segment after such a seek to the target time.
    static GstPadProbeReturn OnDecodedStream(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    // Stepping back (GstMediaGraphBackStep.cpp).
    // Shows the frame from the cache; false when it holds no picture of it.
    bool ShowKeptFrame(int64_t frame);
    // Decodes the run up to the frame on the second pipeline, which shows it when it
    // comes; false when that pipeline cannot be used.
    bool DecodeBackTo(int64_t frame);
    bool OpenRunDecoder();
    // The keyframe at or before the frame (-1 when the decoder cannot tell); false when
    // the second pipeline cannot find one.
    bool FindKeyframeBefore(int64_t frame, int64_t* keyframe);
    void EndRun();
    // Any thread: converts the picture into the renderer surface and announces it,
    // unless a seek or step made since `serial` has replaced it.
    bool ShowPicture(GstSample* sample, int64_t frame, uint64_t serial);
    // The run decoder's streaming thread.
    bool OnRunPicture(GstSample* sample);
    void OnRunEnd();
    // Asks the user-interface thread to seek the pipeline to the frame of the run.
    void PostRunFailed(uint64_t serial);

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
    // An MPEG program stream: its demuxer seeks to the pack whose clock is nearest the
    // time, which may hold the pictures of a second later, and decoding starts only at
    // the next keyframe. Read from far enough before the target, the pictures are
    // right, and their times too once a stamped one has come.
    bool m_bProgramStream = false;
    // How far before the target program-stream seeks start; from the start of the file
    // while unknown.
    GstClockTime m_programStreamLeadIn = GST_CLOCK_TIME_NONE;
    bool m_bSeeksEarlier = false;
    int64_t m_nCountedFrames = 0;  // 0 when not counted
    // Seeks from earlier: the target time of the last one and its event's number.
    std::atomic<uint64_t> m_restartTarget{GST_CLOCK_TIME_NONE};
    std::atomic<uint32_t> m_nRestartSeqnum{GST_SEQNUM_INVALID};
    MpegPictureTimes m_mpegTimes;  // the MPEG video parser's streaming thread only

    // The frame the pipeline last delivered (or is on its way to), which may differ from
    // the frame shown after pictures from the cache.
    std::atomic<int64_t> m_nPipelineFrame{-1};
    // Whether pictures of the pipeline are to be shown: not while the frame shown comes
    // from the cache or a back-step run.
    std::atomic<bool> m_bPipelineShows{true};

    // Stepping back. The cache and the run state are shared with the streaming
    // threads; the converter is used under the surface's lock.
    std::atomic<bool> m_bKeepPictures{false};  // set once the file is known
    std::atomic<bool> m_bPlaying{false};       // no pictures are kept while playing
    DecodedFrameCache m_frameCache;
    PictureConverter m_converter;
    std::string m_strUri;
    std::unique_ptr<GstFrameRunDecoder> m_pRunDecoder;
    bool m_bRunDecoderFailed = false;
    int m_nRunCount = 0;
    // Keyframes found, each with the last frame known to have no other keyframe
    // between it and the keyframe.
    std::map<int64_t, int64_t> m_keyframeSpans;
    size_t m_nPictureBytes = 1;  // the size of a decoded picture
    // Files of keyframes only (Motion JPEG, for instance) step back by seeking.
    static constexpr int kKeyframesForIntraOnly = 3;
    int m_nKeyframesInARow = 0;
    bool m_bEveryFrameKey = false;
    struct BackStepRun {
        bool bActive = false;
        int64_t nShow = -1;     // the frame to show when it comes
        int64_t nFirst = -1;    // the run starts with this frame
        int64_t nLast = -1;     // the run ends with this frame
        int64_t nDecoded = -1;  // the last frame the run has made
        uint64_t nSerial = 0;   // the seek serial under which nShow was asked for
    };
    std::mutex m_runLock;
    BackStepRun m_run;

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

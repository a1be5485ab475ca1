#pragma once

#include <memory>
#include <string>
#include <vector>

class Surface;

// An event of the media graph, popped one at a time on the user-interface thread.
struct GraphEvent {
    enum Code { kComplete = 1, kUserAbort = 2, kErrorAbort = 3, kRepaint = 5 };
    int nCode = 0;
    // kRepaint: the renderer surface holding the newest picture (owned by the graph,
    // valid until the graph is destroyed).
    Surface* pSurface = nullptr;
    // kErrorAbort: what went wrong, for the user.
    std::string strDetail;
};

// A pipeline built for one video file, with the renderer "ORVO DirectDraw Video
// Renderer" that copies each picture into a Surface and announces it with a repaint
// event. Positions are in seconds on a frame-exact timeline: the picture shown is
// frame n exactly when the position is n times the time per frame, and the first
// frame is at 0.
class MediaGraph {
public:
    enum class State { Stopped = 1, Paused = 2, Running = 3 };
    enum class BuildResult { Built, CannotInitialise, CannotPlay };

    virtual ~MediaGraph() = default;

    // Builds the pipeline for the file; without sound no audio element is in it.
    virtual BuildResult RenderFile(const std::string& path, bool bSound) = 0;
    // A descriptor that polls readable while events are queued (level-triggered);
    // -1 before a pipeline exists.
    virtual int GetEventFd() const = 0;
    // Pops one event without waiting; false when none is queued. The announcement of
    // a picture that a seek or step has already replaced is dropped, not handed on.
    virtual bool GetEvent(GraphEvent* event) = 0;

    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
    // The state after at most timeoutMs; false when the change has not completed.
    virtual bool GetState(int timeoutMs, State* state) = 0;

    virtual double GetDuration() = 0;
    virtual double GetCurrentPosition() = 0;
    virtual bool PutCurrentPosition(double seconds) = 0;
    virtual double GetRate() = 0;
    virtual bool PutRate(double rate) = 0;
    // Average time per frame in seconds, 0 when unknown.
    virtual double GetAvgTimePerFrame() = 0;
    virtual bool GetVideoSize(int* width, int* height) = 0;
    // The shape of one pixel, num:den (1:1 square); false before a pipeline exists.
    virtual bool GetPixelAspectRatio(int* num, int* den) = 0;
    // Names of the elements in the pipeline, for the information dialog.
    virtual std::vector<std::string> GetElementNames() = 0;
};

// The GStreamer graph.
std::unique_ptr<MediaGraph> CreateMediaGraph();

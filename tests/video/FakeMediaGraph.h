#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MediaGraph.h"
#include "platform/Surface.h"

// What a test sets and reads on the fake graphs a view builds. It outlives every
// graph, so that what a rebuilt graph did is still there to read.
struct FakeGraphScript {
    // Answers.
    MediaGraph::BuildResult buildResult = MediaGraph::BuildResult::Built;
    double dDuration = 10.0;
    double dTimePerFrame = 0.04;
    int nWidth = 320;
    int nHeight = 240;
    int nPixelAspectNum = 1;
    int nPixelAspectDen = 1;
    int nEventFd = 42;
    bool bStateChangeCompletes = true;
    std::vector<std::string> elementNames{"fake"};
    // Refuses a seek to this position when it returns true.
    std::function<bool(double)> refuseSeek;
    // Runs right after the position is read: what the streaming thread does meanwhile.
    std::function<void()> afterPositionRead;

    // The live graph's state, which a test may move (as playback would).
    MediaGraph::State state = MediaGraph::State::Stopped;
    double dPosition = 0.0;
    double dRate = 1.0;
    std::deque<GraphEvent> events;
    Surface surface{8, 6};  // the renderer surface named by repaint events

    // What the graphs were asked.
    std::vector<std::string> renderedPaths;
    std::vector<bool> soundFlags;
    std::vector<double> seeks;  // every seek asked for, refused or not
    std::vector<double> ratesPut;
    int nGraphsBuilt = 0;
    int nGraphsAlive = 0;
    int nRuns = 0;
    int nPauses = 0;
    int nStops = 0;
    int nGetStateCalls = 0;
    int nGetStateMs = 0;

    void QueueRepaint() { events.push_back({GraphEvent::kRepaint, &surface, {}}); }
    void Queue(int code, std::string detail = {}) {
        events.push_back({code, nullptr, std::move(detail)});
    }
};

// A media graph that answers from a FakeGraphScript, for timing and refusals that a
// real pipeline cannot be made to show on cue.
class FakeMediaGraph : public MediaGraph {
public:
    explicit FakeMediaGraph(FakeGraphScript& script) : m_script(script) {
        ++m_script.nGraphsBuilt;
        ++m_script.nGraphsAlive;
    }
    ~FakeMediaGraph() override { --m_script.nGraphsAlive; }

    BuildResult RenderFile(const std::string& path, bool bSound) override {
        m_script.renderedPaths.push_back(path);
        m_script.soundFlags.push_back(bSound);
        m_bBuilt = m_script.buildResult == BuildResult::Built;
        if (m_bBuilt) {
            m_script.state = State::Stopped;
            m_script.dPosition = 0.0;
            m_script.events.clear();
        }
        return m_script.buildResult;
    }
    int GetEventFd() const override { return m_bBuilt ? m_script.nEventFd : -1; }
    bool GetEvent(GraphEvent* event) override {
        if (m_script.events.empty()) return false;
        *event = m_script.events.front();
        m_script.events.pop_front();
        return true;
    }

    bool Run() override {
        ++m_script.nRuns;
        m_script.state = State::Running;
        return true;
    }
    bool Pause() override {
        ++m_script.nPauses;
        m_script.state = State::Paused;
        return true;
    }
    bool Stop() override {
        ++m_script.nStops;
        m_script.state = State::Stopped;
        return true;
    }
    bool GetState(int timeoutMs, State* state) override {
        ++m_script.nGetStateCalls;
        m_script.nGetStateMs += timeoutMs;
        *state = m_script.state;
        return m_script.bStateChangeCompletes;
    }

    double GetDuration() override { return m_script.dDuration; }
    double GetCurrentPosition() override {
        const double position = m_script.dPosition;
        if (m_script.afterPositionRead) m_script.afterPositionRead();
        return position;
    }
    bool PutCurrentPosition(double seconds) override {
        m_script.seeks.push_back(seconds);
        if (m_script.refuseSeek && m_script.refuseSeek(seconds)) return false;
        m_script.dPosition = seconds;
        return true;
    }
    double GetRate() override { return m_script.dRate; }
    bool PutRate(double rate) override {
        m_script.ratesPut.push_back(rate);
        m_script.dRate = rate;
        return true;
    }
    double GetAvgTimePerFrame() override { return m_script.dTimePerFrame; }
    bool GetVideoSize(int* width, int* height) override {
        *width = m_script.nWidth;
        *height = m_script.nHeight;
        return true;
    }
    bool GetPixelAspectRatio(int* num, int* den) override {
        *num = m_script.nPixelAspectNum;
        *den = m_script.nPixelAspectDen;
        return true;
    }
    std::vector<std::string> GetElementNames() override { return m_script.elementNames; }

private:
    FakeGraphScript& m_script;
    bool m_bBuilt = false;
};

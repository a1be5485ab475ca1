/*
 * Wraps the real media graph that CreateMediaGraph makes and hands each call of the MediaGraph
 * interface on to it. Arguments pass through unchanged and the real graph's result comes back
 * unchanged. A subclass overrides a method to watch or alter one call, and the rest keep the real
 * behaviour.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MediaGraph.h"

// The real GStreamer graph behind a layer that tests and benchmarks override to
// watch what passes: every call goes on to the real graph unless a subclass says more.
class ForwardingGraph : public MediaGraph {
public:
    // Each instance builds and owns a real graph of its own from the start, so there is no state
    // without one.
    ForwardingGraph() : m_pGraph(CreateMediaGraph()) {}

    BuildResult RenderFile(const std::string& path, bool bSound) override {
        return m_pGraph->RenderFile(path, bSound);
    }
    int GetEventFd() const override { return m_pGraph->GetEventFd(); }
    bool GetEvent(GraphEvent* event) override { return m_pGraph->GetEvent(event); }
    bool Run() override { return m_pGraph->Run(); }
    bool Pause() override { return m_pGraph->Pause(); }
    bool Stop() override { return m_pGraph->Stop(); }
    bool GetState(int timeoutMs, State* state) override {
        return m_pGraph->GetState(timeoutMs, state);
    }
    double GetDuration() override { return m_pGraph->GetDuration(); }
    double GetCurrentPosition() override { return m_pGraph->GetCurrentPosition(); }
    bool PutCurrentPosition(double seconds) override {
        return m_pGraph->PutCurrentPosition(seconds);
    }
    double GetRate() override { return m_pGraph->GetRate(); }
    bool PutRate(double rate) override { return m_pGraph->PutRate(rate); }
    double GetAvgTimePerFrame() override { return m_pGraph->GetAvgTimePerFrame(); }
    bool GetVideoSize(int* width, int* height) override {
        return m_pGraph->GetVideoSize(width, height);
    }
    bool GetPixelAspectRatio(int* num, int* den) override {
        return m_pGraph->GetPixelAspectRatio(num, den);
    }
    std::vector<std::string> GetElementNames() override { return m_pGraph->GetElementNames(); }

private:
    // Sole owner: the real graph is destroyed with the wrapper.
    std::unique_ptr<MediaGraph> m_pGraph;
};

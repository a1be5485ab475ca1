/*
 * Test doubles for the document's windows. FakeDocView answers from public fields and records each
 * request in order. FakeDocFrame hands out a real SequenceSelectorModel and creates progress bars.
 * Each progress bar is a RecordingProgress that appends its positions to its own record in the
 * frame's list. Tests set the input fields before a call and read the recorded ones after it.
 */
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/DocInterfaces.h"
#include "doc/SequenceSelectorModel.h"

// A video view for document tests: it records what it was asked and answers from
// its fields. OpenVideo "opens" any path unless bOpenFails is set.
class FakeDocView : public IDocView {
public:
    bool IsVideoLoaded() const override { return bVideoLoaded; }
    void OpenVideo(const std::optional<std::string>& path) override {
        openedPaths.push_back(path);
        // A failed open leaves the video unloaded and the old path in place, but the request is
        // still recorded.
        bVideoLoaded = !bOpenFails;
        // An empty path stands for the file dialog, so the dialog's answer becomes the video path.
        if (bVideoLoaded) strVideoPath = path.value_or(strPathFromDialog);
    }
    // With no video loaded, the name is empty whatever strVideoPath holds.
    std::string GetVideoFileName() const override { return bVideoLoaded ? strVideoPath : ""; }
    void SetMarks(int first, int last) override { marks.emplace_back(first, last); }
    void SelectEffect(int commandId) override { selectedEffects.push_back(commandId); }
    bool GetDefaultSaveInterpolated() const override { return bDefaultSaveInterpolated; }
    void SetDefaultSaveInterpolated(bool bSave) override { bDefaultSaveInterpolated = bSave; }
    // Linear search in list order. With duplicate names the first wins, and on a miss index is
    // left untouched.
    bool EffectIndexFromName(int* index, const std::string& name) const override {
        for (std::size_t i = 0; i < effectNames.size(); ++i) {
            if (effectNames[i] == name) {
                *index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    bool EffectNameFromIndex(int index, std::string* name) const override {
        // Out-of-range indexes, negative ones included, return false and leave name unchanged.
        if (index < 0 || index >= static_cast<int>(effectNames.size())) return false;
        *name = effectNames[static_cast<std::size_t>(index)];
        return true;
    }
    // No video means no frames and time zero. For example, frame 25 at 0.04 s per frame gives 1.0
    // s once loaded.
    int GetFrameCount() const override { return bVideoLoaded ? nFrameCount : 0; }
    double FrameToTime(int frame) const override {
        return bVideoLoaded ? frame * dTimePerFrame : 0.0;
    }
    // Only records the time and always reports success. Nothing moves and no frame follows from
    // it.
    bool SeekTo(double seconds) override {
        seeks.push_back(seconds);
        return true;
    }
    void OnVideoCommand(int commandId) override { commands.push_back(commandId); }
    void OnUpdateVideoCommand(int commandId, CommandUpdate* update) override {
        updates.push_back(commandId);
        // When the test configured no state for the command, the caller's update is left as it
        // came.
        if (auto it = updateStates.find(commandId); it != updateStates.end()) *update = it->second;
    }
    void EndKeyframeRuns() override { ++nEndedRuns; }
    void RedrawHotspot() override { ++nRedraws; }

    // Inputs: the test sets these to steer the answers above.
    bool bVideoLoaded = false;
    bool bOpenFails = false;
    bool bDefaultSaveInterpolated = false;
    std::string strVideoPath;
    std::string strPathFromDialog = "chosen.avi";
    std::vector<std::string> effectNames;
    int nFrameCount = 100;
    double dTimePerFrame = 0.04;
    std::map<int, CommandUpdate> updateStates;

    // Records of the calls, in the order they were made, for the test to check.
    std::vector<std::optional<std::string>> openedPaths;
    std::vector<std::pair<int, int>> marks;
    std::vector<int> selectedEffects;
    std::vector<double> seeks;
    std::vector<int> commands;
    std::vector<int> updates;
    int nEndedRuns = 0;
    int nRedraws = 0;
};

// Progress that records each position it is given.
class RecordingProgress : public IProgress {
public:
    explicit RecordingProgress(std::vector<int>* positions) : m_positions(positions) {}
    // Returns the previous position, which is 0 before the first call.
    int SetPos(int position) override {
        int previous = m_nPos;
        m_nPos = position;
        m_positions->push_back(position);
        return previous;
    }
    // Counts from the last position set, so a fresh bar steps to 1.
    int StepIt() override { return SetPos(m_nPos + 1); }

private:
    std::vector<int>* m_positions;
    int m_nPos = 0;
};

// A main frame for document tests: a title, a sorted selector, a frame box, and
// progress bars whose creation and positions are recorded.
class FakeDocFrame : public IDocFrame {
public:
    struct ProgressRecord {
        std::string strMessage;
        int nSize = 0;
        int nMaximum = 0;
        std::vector<int> positions;
    };

    void SetTitle(const std::string& title) override { strTitle = title; }
    ISequenceSelector* GetSequenceSelector() override { return &selector; }
    std::string GetFrameBoxText() const override { return strFrameBox; }
    void RevertFrameBox() override { ++nFrameBoxReverts; }
    std::unique_ptr<IProgress> CreateProgress(const std::string& message, int sizePercent,
                                              int maximum) override {
        progress.push_back({message, sizePercent, maximum, {}});
        // The bar writes through a pointer into the record just added. A deque's push_back does
        // not move existing elements, so earlier bars' pointers stay valid.
        return std::make_unique<RecordingProgress>(&progress.back().positions);
    }

    std::string strTitle;
    std::string strFrameBox;
    int nFrameBoxReverts = 0;
    SequenceSelectorModel selector;
    std::deque<ProgressRecord> progress;  // deque: records stay put while bars live
};

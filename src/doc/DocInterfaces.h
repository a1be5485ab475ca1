#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the document needs of the windows around it. The video view, the main frame
// and its sequence selector implement these; the command-line tools and the tests
// give small stand-ins.

// The state of a command's menu item or button, filled at idle time.
struct CommandUpdate {
    bool bEnabled = true;
    bool bChecked = false;
    std::optional<std::string> text;     // set when the item's text changes
    std::optional<std::string> toolTip;  // set when the toolbar button's tip changes
};

// What the document asks of the video view.
class IDocView {
public:
    virtual ~IDocView() = default;

    virtual bool IsVideoLoaded() const = 0;
    // Opens the video at path (nothing: let the user choose); IsVideoLoaded tells
    // the outcome.
    virtual void OpenVideo(const std::optional<std::string>& path) = 0;
    virtual std::string GetVideoFileName() const = 0;
    virtual void SetMarks(int first, int last) = 0;
    virtual void SelectEffect(int commandId) = 0;
    virtual bool GetDefaultSaveInterpolated() const = 0;
    // Whether sequences created from now on save their interpolated frames too.
    virtual void SetDefaultSaveInterpolated(bool bSave) = 0;
    virtual bool EffectIndexFromName(int* index, const std::string& name) const = 0;
    virtual bool EffectNameFromIndex(int index, std::string* name) const = 0;
    virtual int GetFrameCount() const = 0;
    virtual double FrameToTime(int frame) const = 0;
    virtual bool SeekTo(double seconds) = 0;
    // Video commands of the document's table are forwarded here by id.
    virtual void OnVideoCommand(int commandId) = 0;
    virtual void OnUpdateVideoCommand(int commandId, CommandUpdate* update) = 0;
    // Ends a recording or tracking run under way, keeping what it stored.
    virtual void EndKeyframeRuns() {}
    // The sequences changed other than through the view: the picture shows it.
    virtual void RedrawHotspot() {}
};

// The main frame's sequence selector: a drop-down list kept sorted alphabetically
// without regard to case. Entries are sequence names exactly as stored, and they come
// back the same: names are matched byte for byte, case included.
class ISequenceSelector {
public:
    virtual ~ISequenceSelector() = default;

    virtual void AddEntry(const std::string& text) = 0;  // takes its sorted place
    // Adds all names at once, each in the place AddEntry would give it.
    virtual void AddEntries(const std::vector<std::string>& names) = 0;
    virtual void SelectEntry(const std::string& text) = 0;  // the first of exactly that name
    virtual int GetSelectedIndex() const = 0;               // -1 when none
    virtual void SelectIndex(int index) = 0;
    virtual void DeleteIndex(int index) = 0;
    virtual int GetEntryCount() const = 0;
    virtual std::string GetSelectedText() const = 0;
    virtual void RemoveAllEntries() = 0;
};

// Progress shown in the status bar for as long as the object lives.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual int SetPos(int position) = 0;
    virtual int StepIt() = 0;
};

// What the document asks of the main frame.
class IDocFrame {
public:
    virtual ~IDocFrame() = default;

    virtual void SetTitle(const std::string& title) = 0;
    virtual ISequenceSelector* GetSequenceSelector() = 0;
    virtual std::string GetFrameBoxText() const = 0;
    // Shows the frame on the screen again in the frame box, over a refused entry.
    // Windows without a frame box have nothing to do.
    virtual void RevertFrameBox() {}
    virtual std::unique_ptr<IProgress> CreateProgress(const std::string& message, int sizePercent,
                                                      int maximum) = 0;
};

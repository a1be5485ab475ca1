#pragma once

#include <string>

// What the video view asks of the main frame and its control bar. CMainFrame
// implements it; tests give a recording stand-in.
class IViewFrame {
public:
    virtual ~IViewFrame() = default;

    // Status bar.
    virtual void SetStatusInitializing() = 0;  // "Initializing..."
    virtual void SetStatusReady() = 0;         // "Ready"
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetMousePosition(long x, long y) = 0;  // pane 1: "x=%ld,y=%ld"
    virtual void SetFrameRate(float rate) = 0;          // pane 2: "fps=%4.1f"

    // Toolbars.
    virtual void EnableVideoButtons(bool bEnable) = 0;
    virtual void SetRecordButton(bool bChecked) = 0;
    virtual void SetLoopButton(bool bChecked) = 0;
    virtual void SetHotspotButton(bool bChecked) = 0;
    virtual void SetSoundButton(bool bChecked) = 0;
    virtual void ShowAllBars(bool bShow) = 0;
    virtual void EnableSequenceCombo(bool bEnable) = 0;

    // Control bar (slider values run from 0 to 32767).
    virtual void SetPositionSlider(int position) = 0;
    virtual void SetMarksSlider(int position) = 0;
    virtual void SetPositionSelection(int start, int end) = 0;
    virtual void SetFrameNumber(long frame) = 0;
    virtual void SetRatePosition(int position) = 0;
    virtual std::string GetStepBoxText() const = 0;

    // The "Apply visual filters" popup; ids run from 35100.
    virtual void AddEffectsMenu() = 0;
    virtual void AppendEffectItem(int commandId, const std::string& name) = 0;
    virtual void CheckEffectItem(int commandId) = 0;
    virtual void UncheckEffectItem(int commandId) = 0;

    // The "Bookmarks" popup, fourth in the menu bar; false when the menu lacks it.
    virtual bool HasBookmarksMenu() const = 0;
    virtual void AppendBookmarkItem(int commandId, const std::string& name) = 0;
    // Removes the item at this position of the popup (its fixed items come first).
    virtual void RemoveBookmarkItem(int position) = 0;

    // The "Fullscreen mode" popup at the end of the "Window" menu; ids run from 35050.
    virtual void AddDisplayModesMenu() = 0;
    virtual void AppendDisplayModeItem(int commandId, const std::string& name) = 0;
    // The frame's side of fullscreen: on, it covers the screen with the video alone
    // (no caption, bars or menus); off, it comes back as it was, with every bar shown.
    virtual void SetFullscreenLayout(bool bFullscreen) = 0;
};

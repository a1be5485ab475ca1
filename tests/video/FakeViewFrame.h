/*
 * Stands in for the main frame and control bar and records every call the view makes into public
 * fields that tests read afterwards. Calls that set a control repeatedly append to a vector, so a
 * test can see the whole history, while other calls keep only the latest value. Menu calls mirror
 * the items the view adds, checks or removes. Two fields work the other way as inputs: strStepBox
 * is read back through GetStepBoxText, and bBookmarksMenu is read through HasBookmarksMenu, so a
 * test can change them before driving the view.
 */
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "video/ViewInterfaces.h"

// A main frame and control bar for view tests: records what the view shows.
class FakeViewFrame : public IViewFrame {
public:
    // Each status call records a fixed string, so tests can compare status history as plain text.
    void SetStatusInitializing() override { status.push_back("Initializing..."); }
    void SetStatusReady() override { status.push_back("Ready"); }
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void SetMousePosition(long x, long y) override { mouse = {x, y}; }
    void SetFrameRate(float rate) override { frameRates.push_back(rate); }

    void EnableVideoButtons(bool bEnable) override { videoButtons.push_back(bEnable); }
    void SetRecordButton(bool bChecked) override { bRecordButton = bChecked; }
    void SetLoopButton(bool bChecked) override { loopButton.push_back(bChecked); }
    void SetHotspotButton(bool bChecked) override { bHotspotButton = bChecked; }
    void SetSoundButton(bool bChecked) override { soundButton.push_back(bChecked); }
    void ShowAllBars(bool) override {}
    void EnableSequenceCombo(bool bEnable) override { bSequenceCombo = bEnable; }

    void SetPositionSlider(int position) override { positionSlider.push_back(position); }
    void SetMarksSlider(int position) override { marksSlider.push_back(position); }
    void SetPositionSelection(int start, int end) override { selection = {start, end}; }
    void SetFrameNumber(long frame) override { frameNumbers.push_back(frame); }
    void SetRatePosition(int position) override { ratePositions.push_back(position); }
    // Returns whatever the test put in strStepBox, which starts as "1".
    std::string GetStepBoxText() const override { return strStepBox; }

    void AddEffectsMenu() override { ++nEffectsMenus; }
    void AppendEffectItem(int commandId, const std::string& name) override {
        effectItems.emplace_back(commandId, name);
    }
    // A set makes checking twice the same as checking once, and unchecking an item that is not
    // checked does nothing.
    void CheckEffectItem(int commandId) override { checkedEffectItems.insert(commandId); }
    void UncheckEffectItem(int commandId) override { checkedEffectItems.erase(commandId); }

    bool HasBookmarksMenu() const override { return bBookmarksMenu; }
    void AppendBookmarkItem(int commandId, const std::string& name) override {
        bookmarkItems.emplace_back(commandId, name);
    }
    // The position counts the whole popup, so position 4 removes bookmarkItems[2], the third
    // bookmark.
    void RemoveBookmarkItem(int position) override {
        // The popup's fixed items, "Add bookmark" and a separator, come first.
        bookmarkItems.erase(bookmarkItems.begin() + (position - 2));
    }

    void AddDisplayModesMenu() override { ++nDisplayModesMenus; }
    void AppendDisplayModeItem(int commandId, const std::string& name) override {
        displayModeItems.emplace_back(commandId, name);
    }
    void SetFullscreenLayout(bool bFullscreen) override { fullscreenLayouts.push_back(bFullscreen); }

    std::string strStepBox = "1";
    std::vector<std::string> status;
    // The value -1, -1 in mouse and selection shows that the view has not set them yet.
    std::pair<long, long> mouse{-1, -1};
    std::vector<float> frameRates;
    std::vector<bool> videoButtons;
    bool bRecordButton = false;
    std::vector<bool> loopButton;
    bool bHotspotButton = false;
    // The combo box starts as enabled, so a test sees only the calls that change it.
    bool bSequenceCombo = true;
    std::vector<bool> soundButton;
    std::vector<int> positionSlider;
    std::vector<int> marksSlider;
    std::pair<int, int> selection{-1, -1};
    std::vector<long> frameNumbers;
    std::vector<int> ratePositions;
    int nEffectsMenus = 0;
    std::vector<std::pair<int, std::string>> effectItems;
    std::set<int> checkedEffectItems;  // what the effects menu shows checked
    // Starts true, so the view finds a Bookmarks menu; BookmarksTest sets it to false to test the
    // case with no menu.
    bool bBookmarksMenu = true;
    std::vector<std::pair<int, std::string>> bookmarkItems;  // after the fixed items
    int nDisplayModesMenus = 0;
    std::vector<std::pair<int, std::string>> displayModeItems;
    std::vector<bool> fullscreenLayouts;
};

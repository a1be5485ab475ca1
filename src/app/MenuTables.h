#pragma once

#include <QKeyCombination>
#include <string>
#include <vector>

// The program's fixed user-interface tables: the menu bar, the accelerators, the
// toolbars and the prompts of each command. The main frame builds its widgets from
// them.

struct MenuEntry {
    enum class Kind { Item, Separator, Popup };

    Kind kind = Kind::Item;
    int nId = 0;                      // items only
    std::string strText;              // items and popups; "\t" starts the accelerator label
    std::vector<MenuEntry> children;  // popups only
};

// The top-level popups of the menu bar, left to right.
const std::vector<MenuEntry>& MenuBarLayout();

// Top-level positions of the menus that receive popups at start-up, and the
// positions those popups take inside them.
constexpr int kBookmarksMenuPosition = 3;
constexpr int kOptionsMenuPosition = 4;
constexpr int kEffectsPopupPosition = 4;
constexpr int kWindowMenuPosition = 5;
constexpr int kDisplayModesPopupPosition = 7;
constexpr const char* kEffectsPopupTitle = "Apply visual filters";
constexpr const char* kDisplayModesPopupTitle = "Fullscreen mode\tAlt-Enter";

struct Accelerator {
    QKeyCombination key;
    int nId;
};
const std::vector<Accelerator>& AcceleratorTable();

struct ToolbarButton {
    int nId;
    bool bCheckBox;
};
struct ToolbarLayout {
    int nResourceId;       // also names the bar for saved window states
    std::string strTitle;  // shown when the bar floats and in the bar menu
    std::vector<ToolbarButton> buttons;
};
// Open-save, sequence, video controls, options: in docking order.
const std::vector<ToolbarLayout>& ToolbarLayouts();

// The text shown in the status bar while a command's item or button is under the
// mouse, and the tool tip of its button; empty when there is none.
std::string StatusPrompt(int commandId);
std::string ToolTip(int commandId);

// Items whose check mark comes from the idle update (the others are checked only by
// explicit calls such as SetRecordButton, or not at all).
bool IsCheckedByUpdate(int commandId);

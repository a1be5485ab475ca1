/*
 * Holds the program's fixed menu, accelerator, toolbar and prompt tables. Each is a function-local
 * static, built on the first call and returned by reference, so a caller may keep the reference
 * until the program ends. Three small helpers build the menu entries. Prompts sit in one map from
 * command id to a pair, status text first and tool tip second, and StatusPrompt and ToolTip each
 * read one half of it. IsCheckedByUpdate says which ids take their check mark from the idle
 * update.
 */
#include "app/MenuTables.h"

#include <map>
#include <utility>

#include "app/FrameCommandIds.h"
#include "doc/CommandIds.h"

namespace {

// Only Item entries carry a command id; separators and popups get 0, so code that walks the layout
// must look at kind before using nId. Text after a tab is the accelerator label shown beside the
// item.
MenuEntry Item(int id, const char* text) { return {MenuEntry::Kind::Item, id, text, {}}; }
// A separator has no id and empty text.
MenuEntry Separator() { return {MenuEntry::Kind::Separator, 0, "", {}}; }
// The children vector is moved into the entry, so a popup nested inline is not copied again at
// this step.
MenuEntry Popup(const char* text, std::vector<MenuEntry> children) {
    return {MenuEntry::Kind::Popup, 0, text, std::move(children)};
}

// Status prompt, then tool tip.
const std::map<int, std::pair<const char*, const char*>>& Prompts() {
    // Built once, on the first lookup. A std::map built from an initializer list keeps only the
    // first of repeated keys, so a second line for the same id has no effect. The map also covers
    // ids that are on no menu and are reached by toolbar or key, such as kPlayPause,
    // kToggleHotspot and kNextPane. Ids absent here, like the recent files, get empty text.
    static const std::map<int, std::pair<const char*, const char*>> prompts = {
        {cmd::kOpenSequenceFile, {"Open a file of sequences and its video", "Open sequence file"}},
        {cmd::kOpenVideo, {"Open a video file and start new sequences", "Open video file"}},
        {cmd::kSaveSequences, {"Save the sequences", "Save sequences"}},
        {cmd::kSaveSequencesAs, {"Save the sequences under another name", "Save sequences as"}},
        {cmd::kCloseSequenceFile,
         {"Close the sequence file, keeping the video", "Close sequence file"}},
        {cmd::kExportRealG2,
         {"Export the video with its hotspots as a RealG2 file", "Export to RealG2"}},
        {cmd::kExportAvi, {"Export the video with its sequences as an AVI file", "Export to AVI"}},
        {cmd::kExportWebPage,
         {"Export the video with its hotspots as a web page that plays in any browser",
          "Export to a web page"}},
        {cmd::kAppExit, {"Quit the application, asking to save the sequences", "Exit"}},
        {cmd::kSetMarkIn, {"Set the mark-in at the current frame", "Set Mark-IN"}},
        {cmd::kSetMarkOut, {"Set the mark-out at the current frame", "Set Mark-OUT"}},
        {cmd::kResetMarkIn, {"Move the mark-in back to the start of the video", "Reset Mark-IN"}},
        {cmd::kResetMarkOut, {"Clear the mark-out", "Reset Mark-OUT"}},
        {cmd::kGoMarkIn, {"Go to the mark-in", "Go to Mark-IN"}},
        {cmd::kGoMarkOut, {"Go to the mark-out", "Go to Mark-OUT"}},
        {cmd::kNewSequence, {"Add a new empty sequence", "New sequence"}},
        {cmd::kRenameSequence,
         {"Edit the name, link and effect of the current sequence", "Sequence properties"}},
        {cmd::kDeleteSequence, {"Delete the current sequence", "Delete sequence"}},
        {cmd::kPreviousSequence, {"Select the previous sequence", "Previous sequence"}},
        {cmd::kNextSequence, {"Select the next sequence", "Next sequence"}},
        {cmd::kRecord,
         {"Start or stop recording the hotspot of the current sequence", "Start/Stop record"}},
        {cmd::kTrack,
         {"Let the hotspot follow the object by itself from here, until mark-out or Escape",
          "Track"}},
        {cmd::kPlay, {"Play the video", "Play"}},
        {cmd::kPause, {"Pause the video", "Pause"}},
        {cmd::kStop, {"Stop the video and go back to its start", "Stop"}},
        {cmd::kPlayPause, {"Play or pause the video", "Play/Pause"}},
        {cmd::kLoop, {"Play the marked part over and over", "Loops"}},
        {cmd::kToggleHotspot, {"Show or hide the hotspot over the video", "Show hotspot"}},
        {cmd::kAddBookmark, {"Bookmark the current frame", "Add bookmark"}},
        {cmd::kRemoveBookmark, {"Remove the last bookmark", "Remove bookmark"}},
        {cmd::kOptimiseAll, {"Thin out the keyframes of every sequence", "Optimize all sequences"}},
        {cmd::kOptimiseCurrent,
         {"Thin out the keyframes of the current sequence", "Optimize current sequence"}},
        {cmd::kOptimiseWithin,
         {"Thin out the current sequence, keeping its hotspot within a given distance",
          "Optimize within"}},
        {cmd::kVideoProperties, {"Show video properties", "Video properties"}},
        {cmd::kFilterList, {"Show multimedia filters on your machine", "General video filters"}},
        {cmd::kSound, {"Either cut the sound, or play it.", "Switch sound"}},
        {cmd::kFullscreen,
         {"Switch in fullscreen mode using default display mode", "Go fullscreen"}},
        {cmd::kViewControlBar, {"Show the control bar if not visible", "View control bar"}},
        {cmd::kViewStatusBar, {"Show or hide the status bar", "View status bar"}},
        {cmd::kViewOpenSaveBar, {"Show or hide the open save control bar", "View open-save bar"}},
        {cmd::kViewSequenceBar, {"Show or hide the sequence control bar", "View sequence bar"}},
        {cmd::kViewVideoBar, {"Show or hide the remote control", "View video controls"}},
        {cmd::kViewOptionsBar, {"Show or hide the tools-options bar", "View options bar"}},
        {cmd::kViewTimecode, {"Show or hide the timecode over the video", "View timecode"}},
        {cmd::kAppAbout, {"Show the program's name and version", "About"}},
        {cmd::kUndo, {"Take back the last change of the sequences", "Undo"}},
        {cmd::kRedo, {"Make the change taken back last again", "Redo"}},
        {cmd::kPreviousKeyframe,
         {"Go to the previous keyframe of the current sequence", "Previous keyframe"}},
        {cmd::kNextKeyframe, {"Go to the next keyframe of the current sequence", "Next keyframe"}},
        {cmd::kDeleteKeyframe,
         {"Delete the current sequence's keyframe at this frame", "Delete keyframe"}},
        {cmd::kNextPane, {"Move to the next pane", "Next pane"}},
        {cmd::kPreviousPane, {"Move to the previous pane", "Previous pane"}},
    };
    return prompts;
}

}  // namespace

// The order of the top-level popups is tied to the header's position constants, counted from 0:
// File 0, Edit 1, Video 2, Bookmarks 3, Options 4, Window 5, Help 6. kBookmarksMenuPosition,
// kOptionsMenuPosition and kWindowMenuPosition expect exactly these slots. Adding, removing or
// moving any popup up to Window shifts the slots, and the constants must follow.
const std::vector<MenuEntry>& MenuBarLayout() {
    // Positions inside a popup count the same way. Options holds four entries at 0 to 3 (the
    // Optimize popup, Optimize within, the Informations popup and Disable Sound), so the effects
    // popup at kEffectsPopupPosition 4 comes after all of them. Window holds seven items at 0 to
    // 6, so the display-mode popup at kDisplayModesPopupPosition 7 follows them. A new entry in
    // either popup moves those slots.
    static const std::vector<MenuEntry> layout = {
        Popup(
            "&File",
            {Item(cmd::kOpenSequenceFile, "&Open sequence file...\tCtrl-O"),
             Item(cmd::kOpenVideo, "Open &video file..."),
             Item(cmd::kSaveSequences, "&Save sequences\tCtrl+S"),
             Item(cmd::kSaveSequencesAs, "Save sequences &As...\t Shift+Ctrl+S"), Separator(),
             Popup("Export", {Item(cmd::kExportRealG2, "Real G2 "), Item(cmd::kExportAvi, "AVI"),
                              Item(cmd::kExportWebPage, "Web page...")}),
             Separator(), Item(cmd::kCloseSequenceFile, "&Close sequence file"), Separator(),
             Item(cmd::kAppExit, "Close and E&xit\tAlt-F4")}),
        Popup("&Edit", {Item(cmd::kUndo, "&Undo"), Item(cmd::kRedo, "&Redo"), Separator(),
                        Item(cmd::kSetMarkIn, "Set Mark-IN\tShift-PgUP"),
                        Item(cmd::kSetMarkOut, "Set Mark-OUT\tShift-PgDOWN"),
                        Item(cmd::kResetMarkIn, "Reset Mark-IN\tCtrl-PgUP"),
                        Item(cmd::kResetMarkOut, "Reset Mark-OUT\tCtrl-PgDOWN"),
                        Item(cmd::kGoMarkIn, "Go Mark-IN\tPgUP"),
                        Item(cmd::kGoMarkOut, "Go Mark-OUT\tPgDOWN"), Separator(),
                        Item(cmd::kNewSequence, "New sequence\tCtrl-N"),
                        Item(cmd::kRenameSequence, "Rename sequence\tCtrl-R"),
                        Item(cmd::kDeleteSequence, "Delete sequence\tCtrl-D"), Separator(),
                        Item(cmd::kRecord, "Start/Stop record\tEnter"),
                        Item(cmd::kTrack, "Track\tT"), Separator(),
                        Item(cmd::kPreviousKeyframe, "Previous keyframe"),
                        Item(cmd::kNextKeyframe, "Next keyframe"),
                        Item(cmd::kDeleteKeyframe, "Delete keyframe")}),
        Popup("&Video",
              {Item(cmd::kPlay, "Play\tCtrl-Space"), Item(cmd::kPause, "Pause\tCtrl-Space"),
               Item(cmd::kStop, "Stop"), Separator(), Item(cmd::kLoop, "Loops\tEsc")}),
        Popup("Bookmarks", {Item(cmd::kAddBookmark, "Add bookmark\tF2"), Separator()}),
        // No separators here: start-up appends the effects popup by position.
        Popup("Options", {Popup("Optimize sequences", {Item(cmd::kOptimiseAll, "All"),
                                                       Item(cmd::kOptimiseCurrent, "Current")}),
                          Item(cmd::kOptimiseWithin, "Optimize within..."),
                          Popup("Informations", {Item(cmd::kVideoProperties, "Video properties"),
                                                 Item(cmd::kFilterList, "General video filters")}),
                          Item(cmd::kSound, "Disable Sound")}),
        // Nor here: the display-mode popup goes after the seven items.
        Popup("Window", {Item(cmd::kViewControlBar, "View control bar"),
                         Item(cmd::kViewStatusBar, "View status bar"),
                         Item(cmd::kViewOpenSaveBar, "View open-save bar"),
                         Item(cmd::kViewSequenceBar, "View sequence bar"),
                         Item(cmd::kViewVideoBar, "View video controls"),
                         Item(cmd::kViewOptionsBar, "View options bar"),
                         Item(cmd::kViewTimecode, "View timecode")}),
        Popup("&Help", {Item(cmd::kAppAbout, "&About...")}),
    };
    return layout;
}

// Each entry binds one key combination to one command id, and several keys may share an id. For
// example, Return and keypad Enter both run kRecord, Ctrl+Shift+Z and Ctrl+Y both run kRedo, and
// comma and Alt+Left both run kPreviousKeyframe. Each key combination appears in one entry only.
const std::vector<Accelerator>& AcceleratorTable() {
    // Qt reports keypad keys with KeypadModifier set, so keypad Enter needs its own entries that
    // carry that modifier; a plain Key_Enter entry would not match it. Alt with keypad Enter
    // therefore needs AltModifier and KeypadModifier together.
    static const std::vector<Accelerator> table = {
        {Qt::CTRL | Qt::Key_D, cmd::kDeleteSequence},
        {Qt::CTRL | Qt::Key_N, cmd::kNewSequence},
        {Qt::CTRL | Qt::Key_O, cmd::kOpenSequenceFile},
        {Qt::CTRL | Qt::Key_R, cmd::kRenameSequence},
        {Qt::CTRL | Qt::Key_S, cmd::kSaveSequences},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, cmd::kSaveSequencesAs},
        {QKeyCombination(Qt::Key_Escape), cmd::kLoop},
        {QKeyCombination(Qt::Key_F2), cmd::kAddBookmark},
        {Qt::SHIFT | Qt::Key_F2, cmd::kRemoveBookmark},
        {QKeyCombination(Qt::Key_F6), cmd::kNextPane},
        {Qt::SHIFT | Qt::Key_F6, cmd::kPreviousPane},
        {QKeyCombination(Qt::Key_PageDown), cmd::kGoMarkOut},
        {Qt::CTRL | Qt::Key_PageDown, cmd::kResetMarkOut},
        {Qt::SHIFT | Qt::Key_PageDown, cmd::kSetMarkOut},
        {QKeyCombination(Qt::Key_PageUp), cmd::kGoMarkIn},
        {Qt::CTRL | Qt::Key_PageUp, cmd::kResetMarkIn},
        {Qt::SHIFT | Qt::Key_PageUp, cmd::kSetMarkIn},
        // Enter on the main keyboard and on the keypad.
        {QKeyCombination(Qt::Key_Return), cmd::kRecord},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), cmd::kRecord},
        {Qt::ALT | Qt::Key_Return, cmd::kFullscreen},
        {QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Enter), cmd::kFullscreen},
        {QKeyCombination(Qt::Key_Space), cmd::kPlayPause},
        {QKeyCombination(Qt::Key_T), cmd::kTrack},
        {Qt::CTRL | Qt::Key_Z, cmd::kUndo},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, cmd::kRedo},
        {Qt::CTRL | Qt::Key_Y, cmd::kRedo},
        {QKeyCombination(Qt::Key_Comma), cmd::kPreviousKeyframe},
        {Qt::ALT | Qt::Key_Left, cmd::kPreviousKeyframe},
        {QKeyCombination(Qt::Key_Period), cmd::kNextKeyframe},
        {Qt::ALT | Qt::Key_Right, cmd::kNextKeyframe},
        {Qt::SHIFT | Qt::Key_Delete, cmd::kDeleteKeyframe},
    };
    return table;
}

// The vector order is the docking order the header gives: open-save, sequence, video controls,
// options. bCheckBox marks the buttons that hold a checked state: Record, Loop, hotspot and Sound.
// Of these, only kLoop is in IsCheckedByUpdate, so the idle update does not set the check of the
// other three.
const std::vector<ToolbarLayout>& ToolbarLayouts() {
    // Each first number is the bar's resource id, which also names the bar in saved window states.
    // Changing one leaves a state saved under the old id without a matching bar.
    static const std::vector<ToolbarLayout> layouts = {
        {148,
         "Open-save bar",
         {{cmd::kOpenSequenceFile, false},
          {cmd::kOpenVideo, false},
          {cmd::kSaveSequences, false},
          {cmd::kCloseSequenceFile, false},
          {cmd::kUndo, false},
          {cmd::kRedo, false}}},
        {149,
         "Sequence bar",
         {{cmd::kNewSequence, false},
          {cmd::kPreviousSequence, false},
          {cmd::kNextSequence, false},
          {cmd::kRenameSequence, false},
          {cmd::kDeleteSequence, false}}},
        {150,
         "Video controls",
         {{cmd::kSetMarkIn, false},
          {cmd::kGoMarkIn, false},
          {cmd::kPlayPause, false},
          {cmd::kRecord, true},
          {cmd::kTrack, false},
          {cmd::kGoMarkOut, false},
          {cmd::kSetMarkOut, false}}},
        {151,
         "Options bar",
         {{cmd::kLoop, true},
          {cmd::kToggleHotspot, true},
          {cmd::kAddBookmark, false},
          {cmd::kOptimiseCurrent, false},
          {cmd::kVideoProperties, false},
          {cmd::kSound, true},
          {cmd::kExportRealG2, false},
          {cmd::kFullscreen, false}}},
    };
    return layouts;
}

// One map lookup. An id with no entry gives an empty string rather than a failure, so a caller can
// show the result without checking the id first.
std::string StatusPrompt(int commandId) {
    auto it = Prompts().find(commandId);
    return it == Prompts().end() ? std::string() : it->second.first;
}

// Same lookup as StatusPrompt, reading the second half of the pair.
std::string ToolTip(int commandId) {
    auto it = Prompts().find(commandId);
    return it == Prompts().end() ? std::string() : it->second.second;
}

// The listed ids cover play state, loop, timecode and bar visibility. Any other id is tested
// against the bookmark range, inclusive at both ends, so kBookmarkFirst and kBookmarkLast both
// give true, while kRecord gives false.
bool IsCheckedByUpdate(int commandId) {
    switch (commandId) {
        case cmd::kPlay:
        case cmd::kPause:
        case cmd::kStop:
        case cmd::kLoop:
        case cmd::kViewTimecode:
        case cmd::kViewControlBar:
        case cmd::kViewStatusBar:
        case cmd::kViewOpenSaveBar:
        case cmd::kViewSequenceBar:
        case cmd::kViewVideoBar:
        case cmd::kViewOptionsBar:
            return true;
        default:
            // Every id between the two bounds counts, so the bookmark ids must form one unbroken
            // run.
            return commandId >= cmd::kBookmarkFirst && commandId <= cmd::kBookmarkLast;
    }
}

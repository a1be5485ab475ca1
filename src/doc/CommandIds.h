/*
 * Gives each menu item, accelerator, toolbar button and control-bar control a fixed integer id.
 * The ids fall into file and sequence commands that the document handles, video commands it passes
 * on to the view by id, and inclusive ranges for entries built at run time. Ids in a range are
 * found by adding an index to its first id, so the bookmark range holds 10 ids, and the display
 * mode and effect ranges hold 50 each.
 */
#pragma once

// Command ids of menu items, accelerators, toolbar buttons and control-bar controls.
namespace cmd {

// File and sequence commands, handled by the document.
constexpr int kOpenSequenceFile = 32789;
constexpr int kSaveSequences = 57603;
constexpr int kSaveSequencesAs = 57604;
constexpr int kCloseSequenceFile = 57602;
constexpr int kSequenceSelector = 1014;
constexpr int kNewSequence = 32784;
constexpr int kRenameSequence = 32785;
constexpr int kDeleteSequence = 32787;
constexpr int kPreviousSequence = 32813;
constexpr int kNextSequence = 32814;
constexpr int kOptimiseAll = 32811;
constexpr int kOptimiseCurrent = 32812;
constexpr int kOptimiseWithin = 32830;
constexpr int kFrameNumberBox = 1005;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

// Video commands, forwarded by the document to the video view.
constexpr int kOpenVideo = 57601;
constexpr int kStepBackward = 1000;
constexpr int kStepForward = 1001;
constexpr int kStepBox = 1002;
constexpr int kPositionSlider = 1003;
constexpr int kMarksSlider = 1004;
constexpr int kPlay = 32771;
constexpr int kPause = 32772;
constexpr int kStop = 32773;
constexpr int kPlayPause = 32774;
constexpr int kSetMarkIn = 32775;
constexpr int kSetMarkOut = 32776;
constexpr int kResetMarkIn = 32777;
constexpr int kResetMarkOut = 32778;
constexpr int kGoMarkIn = 32779;
constexpr int kGoMarkOut = 32780;
constexpr int kLoop = 32791;
constexpr int kRecord = 32782;
constexpr int kTrack = 32831;
constexpr int kToggleHotspot = 32798;
constexpr int kViewTimecode = 32790;
constexpr int kVideoProperties = 32793;
constexpr int kFilterList = 32794;
constexpr int kSound = 32796;
constexpr int kFullscreen = 32797;
constexpr int kAddBookmark = 32792;
constexpr int kRemoveBookmark = 32810;
constexpr int kExportRealG2 = 32820;
constexpr int kExportAvi = 32821;
constexpr int kPreviousKeyframe = 32835;
constexpr int kNextKeyframe = 32836;
constexpr int kDeleteKeyframe = 32837;

// Dynamic ranges (inclusive).
constexpr int kBookmarkFirst = 35000;
constexpr int kBookmarkLast = 35009;
constexpr int kDisplayModeFirst = 35050;
constexpr int kDisplayModeLast = 35099;
// ApplySequenceFields turns a sequence's effect into a menu id as kEffectFirst + m_nEffect, so
// effect 3 gives 35103; an effect above 49 would leave the range.
constexpr int kEffectFirst = 35100;
constexpr int kEffectLast = 35149;

}  // namespace cmd

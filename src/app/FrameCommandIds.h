#pragma once

// Command ids that the main frame and the application answer themselves (the
// document's ids are in doc/CommandIds.h).
namespace cmd {

// Show and hide the bars.
constexpr int kViewControlBar = 32783;
constexpr int kViewStatusBar = 32809;
constexpr int kViewOpenSaveBar = 32816;
constexpr int kViewSequenceBar = 32817;
constexpr int kViewVideoBar = 32818;
constexpr int kViewOptionsBar = 32819;

// File > Export > "Web page...", answered by the application.
constexpr int kExportWebPage = 32822;

// "Keep picture shape" (Window menu), answered by the application, which keeps the
// choice in its settings.
constexpr int kKeepPictureShape = 32840;

// The recent files of the File menu, newest first.
constexpr int kRecentFileFirst = 57616;
constexpr int kRecentFileLast = 57619;

// Application and window.
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kNextPane = 57680;
constexpr int kPreviousPane = 57681;

}  // namespace cmd

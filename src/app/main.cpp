#include <QApplication>

#include "app/CMovieApp.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    // Batch commands run before any window system is touched.
    if (std::optional<int> status = RunBatchCommand(argc, argv)) return *status;

    QApplication application(argc, argv);
    QApplication::setApplicationName(CMovieApp::kSettingsApplication);
    // Lets the desktop match the window with its menu entry (reelmark.desktop) and icon.
    QApplication::setDesktopFileName("reelmark");
    CMovieApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return app.Run();
}

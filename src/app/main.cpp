#include <QApplication>

#include "app/CMovieApp.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    // Batch commands run before any window system is touched.
    if (std::optional<int> status = RunBatchCommand(argc, argv)) return *status;

    QApplication application(argc, argv);
    QApplication::setApplicationName(CMovieApp::kSettingsApplication);
    CMovieApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return app.Run();
}

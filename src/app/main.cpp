#include <QApplication>

#include "app/CMovieApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(CMovieApp::kSettingsApplication);
    CMovieApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    return app.Run();
}

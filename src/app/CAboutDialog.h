#pragma once

#include <QDialog>

// The About box: the program icon, its name and version, and what its RealG2 export
// is built on.
class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "About...";
    static constexpr const char* kVersionLine = "Reelmark v1.1";
    static constexpr const char* kNotice =
        "The RealG2 export writes its files with FFmpeg's libavformat and libavcodec.";

    explicit CAboutDialog(QWidget* parent = nullptr);
};

#pragma once

#include "app/PictureFileDialog.h"
#include "platform/Prompt.h"

// The video file dialog: video filters and its own title whatever it is asked, and
// only names of existing files are taken.
class CustomOpenDialog : public PictureFileDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Video open dialog";

    explicit CustomOpenDialog(const Prompt::FileRequest& request, QWidget* parent = nullptr);
};

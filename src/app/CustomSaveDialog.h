#pragma once

#include "app/PictureFileDialog.h"
#include "platform/Prompt.h"

// The HPV file dialog, for opening and for saving: HPV filters, the title and the
// proposed name it is given ("sequences.hpv" without one), the default extension
// added to a name typed without one. The file need not exist.
class CustomSaveDialog : public PictureFileDialog {
    Q_OBJECT
public:
    static constexpr const char* kDefaultFileName = "sequences.hpv";

    explicit CustomSaveDialog(const Prompt::FileRequest& request, QWidget* parent = nullptr);
};

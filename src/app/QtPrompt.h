#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Prompt.h"

// The program's Prompt: Qt message boxes with the buttons asked, titled with the
// program's name, and the program's own file dialogs (the video dialog when the file
// must exist, the HPV dialog otherwise), and a window for each kind of modal dialog.
class QtPrompt : public Prompt {
public:
    static constexpr const char* kTitle = "Reelmark";

    // The window the dialogs belong to.
    void SetParentWindow(QWidget* window) { m_pParent = window; }

    Answer MessageBox(const std::string& text, Buttons buttons) override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override;
    Answer RunDialog(ModalDialog& dialog) override;
    std::optional<int> AskNumber(const NumberRequest& request) override;

private:
    QPointer<QWidget> m_pParent;
};

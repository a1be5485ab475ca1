#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A modal dialog's data, free of any toolkit: the program shows it in a window built
// for its type, tests fill it from a script. The dialog is run again by its owner as
// long as its own checks refuse what was entered.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    virtual std::string GetTitle() const = 0;
};

// Every message box, file dialog and modal dialog of the program goes through this
// seam: the program shows Qt dialogs, tests answer from a script.
class Prompt {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct FileRequest {
        bool bOpen = true;              // open dialog (else save dialog)
        std::string strTitle;
        std::string strDefaultExtension;  // appended to a name typed without one
        std::string strFileName;          // proposed name
        // (display text, patterns separated by ';') pairs, in order.
        std::vector<std::pair<std::string, std::string>> filters;
        bool bMustExist = false;          // refuse names of files that do not exist
        bool bOverwritePrompt = true;
    };

    struct NumberRequest {
        std::string strTitle;
        std::string strLabel;
        int nValue = 0;  // proposed
        int nMin = 0;
        int nMax = 0;
    };

    virtual ~Prompt() = default;

    virtual Answer MessageBox(const std::string& text, Buttons buttons) = 0;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
    // Runs the dialog modally; Ok when it was closed with OK (its fields then hold
    // what was entered), Cancel otherwise. Prompts without windows (the batch tools)
    // cannot show one and cancel it.
    virtual Answer RunDialog(ModalDialog&) { return Answer::Cancel; }
    // The whole number typed, within the request's range, or nothing when the dialog was
    // cancelled. Prompts that cannot ask (batch runs) answer nothing.
    virtual std::optional<int> AskNumber(const NumberRequest&) { return std::nullopt; }

    void Message(const std::string& text) { MessageBox(text, Buttons::Ok); }
};

/*
 * Maps the Prompt calls onto Qt. Message boxes get a warning icon, or a question icon for yes/no
 * choices. File choice splits on bMustExist between the open and save dialogs, and modal dialogs
 * are dispatched by their concrete type to a matching window. Integer input goes through
 * QInputDialog. Every window is parented to m_pParent, which QPointer sets to null if that window
 * is destroyed.
 */
#include "app/QtPrompt.h"

#include <QInputDialog>
#include <QMessageBox>

#include "app/CAllControlsSheetDialog.h"
#include "app/CInfoListWindow.h"
#include "app/CustomOpenDialog.h"
#include "app/CustomSaveDialog.h"
#include "doc/CAllControlsSheet.h"
#include "model/NameText.h"
#include "video/CInfoListDlg.h"

Prompt::Answer QtPrompt::MessageBox(const std::string& text, Buttons buttons) {
    // Defaults to a single Ok button with a warning icon; only the yes/no cases switch to the
    // question icon.
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (buttons) {
        case Buttons::Ok:
            break;
        case Buttons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            icon = QMessageBox::Question;
            break;
        case Buttons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            icon = QMessageBox::Question;
            break;
    }
    // A message may quote a sequence name that is not UTF-8.
    QMessageBox box(icon, kTitle, QString::fromStdString(DisplayText(text)), standard, m_pParent);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        // Any other result, such as closing a box that has Cancel, maps to Cancel.
        default:
            return Answer::Cancel;
    }
}

std::optional<std::string> QtPrompt::ChooseFile(const FileRequest& request) {
    if (request.bMustExist) return CustomOpenDialog(request, m_pParent).Run();
    return CustomSaveDialog(request, m_pParent).Run();
}

// The concrete type of the dialog picks its window.
Prompt::Answer QtPrompt::RunDialog(ModalDialog& dialog) {
    if (auto* sheet = dynamic_cast<CAllControlsSheet*>(&dialog)) {
        return CAllControlsSheetDialog(*sheet, *this, m_pParent).Run();
    }
    if (auto* list = dynamic_cast<CInfoListDlg*>(&dialog)) {
        return CInfoListWindow(*list, m_pParent).Run();
    }
    // A dialog of a type not listed here is never shown and counts as Cancel.
    return Answer::Cancel;
}

std::optional<int> QtPrompt::AskNumber(const NumberRequest& request) {
    bool bOk = false;
    const int value = QInputDialog::getInt(m_pParent, QString::fromStdString(request.strTitle),
                                           QString::fromStdString(request.strLabel), request.nValue,
                                           request.nMin, request.nMax, 1, &bOk);
    // A cancelled input returns no value, so the caller can tell it apart from accepting the start
    // value unchanged.
    if (!bOk) return std::nullopt;
    return value;
}

#include "app/QtPrompt.h"

#include <QInputDialog>
#include <QMessageBox>

#include "app/CustomOpenDialog.h"
#include "app/CustomSaveDialog.h"

Prompt::Answer QtPrompt::MessageBox(const std::string& text, Buttons buttons) {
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
    QMessageBox box(icon, kTitle, QString::fromStdString(text), standard, m_pParent);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            return Answer::Cancel;
    }
}

std::optional<std::string> QtPrompt::ChooseFile(const FileRequest& request) {
    if (request.bMustExist) return CustomOpenDialog(request, m_pParent).Run();
    return CustomSaveDialog(request, m_pParent).Run();
}

std::optional<int> QtPrompt::AskNumber(const NumberRequest& request) {
    bool bOk = false;
    const int value = QInputDialog::getInt(m_pParent, QString::fromStdString(request.strTitle),
                                           QString::fromStdString(request.strLabel), request.nValue,
                                           request.nMin, request.nMax, 1, &bOk);
    if (!bOk) return std::nullopt;
    return value;
}

/*
 * Sets up an HPV dialog from the request: open or save mode comes from bOpen, and any name is
 * accepted, even when opening. An overwrite question is asked only when bOverwritePrompt is set,
 * and kDefaultFileName is proposed when the request names no file.
 */
#include "app/CustomSaveDialog.h"

#include "app/CommandIcons.h"

CustomSaveDialog::CustomSaveDialog(const Prompt::FileRequest& request, QWidget* parent)
    : PictureFileDialog(FileDialogPicture(false), parent) {
    setObjectName("CustomSaveDialog");
    setWindowTitle(QString::fromStdString(request.strTitle));
    QFileDialog* dialog = FileDialog();
    dialog->setAcceptMode(request.bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.bOverwritePrompt);
    SetFilters({{"HPV files (*.hpv)", "*.hpv"}, {"All files (*.*)", "*.*"}});
    dialog->setDefaultSuffix(QString::fromStdString(request.strDefaultExtension));
    dialog->selectFile(QString::fromStdString(request.strFileName.empty() ? kDefaultFileName
                                                                          : request.strFileName));
}

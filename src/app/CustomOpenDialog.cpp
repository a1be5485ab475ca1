/*
 * Sets up the video open dialog: the request's title is replaced by kTitle, the film-strip picture
 * is shown, and only an existing file is accepted. The request's default extension and file name
 * are applied only when they are not empty.
 */
#include "app/CustomOpenDialog.h"

#include "app/CommandIcons.h"
#include "video/VideoFileFilter.h"

CustomOpenDialog::CustomOpenDialog(const Prompt::FileRequest& request, QWidget* parent)
    : PictureFileDialog(FileDialogPicture(true), parent) {
    setObjectName("CustomOpenDialog");
    setWindowTitle(kTitle);
    QFileDialog* dialog = FileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    SetFilters({{kVideoFilterText, kVideoFilterPatterns}, {"All Files (*.*)", "*.*"}});
    if (!request.strDefaultExtension.empty()) {
        dialog->setDefaultSuffix(QString::fromStdString(request.strDefaultExtension));
    }
    if (!request.strFileName.empty())
        dialog->selectFile(QString::fromStdString(request.strFileName));
}

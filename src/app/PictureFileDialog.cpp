/*
 * Lays out a picture label on the left and an embedded, non-native QFileDialog that fills the
 * rest. The inner dialog's finished result is forwarded to the outer dialog, so accepting or
 * cancelling inside closes the whole window with the same code. Run shows the dialog modally and
 * reads the inner selection.
 */
#include "app/PictureFileDialog.h"

#include <QHBoxLayout>

PictureFileDialog::PictureFileDialog(const QPixmap& picture, QWidget* parent) : QDialog(parent) {
    auto* layout = new QHBoxLayout(this);
    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName("DialogPicture");
    m_pPicture->setPixmap(picture);
    m_pPicture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(m_pPicture);

    m_pFileDialog = new QFileDialog(this);
    // A native dialog is a separate system window and cannot sit inside this layout.
    m_pFileDialog->setOption(QFileDialog::DontUseNativeDialog);
    // Turns the file dialog from a top-level window into a child widget.
    m_pFileDialog->setWindowFlags(Qt::Widget);
    layout->addWidget(m_pFileDialog, 1);
    connect(m_pFileDialog, &QFileDialog::finished, this, &QDialog::done);
    resize(860, 500);
}

QString PictureFileDialog::QtFilter(const std::string& text, const std::string& patterns) {
    QString display = QString::fromStdString(text);
    // Drops a pattern list already in the text. For example, text "Videos (*.avi)" with patterns
    // "*.avi; *.*" becomes "Videos (*.avi *)". A '(' at index 0 is kept.
    if (int paren = display.lastIndexOf('('); paren > 0) display = display.left(paren);
    QStringList list = QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        if (pattern == "*.*") pattern = "*";
    }
    return display.trimmed() + " (" + list.join(' ') + ")";
}

void PictureFileDialog::SetFilters(
    const std::vector<std::pair<std::string, std::string>>& filters) {
    QStringList lines;
    for (const auto& [text, patterns] : filters) lines.append(QtFilter(text, patterns));
    m_pFileDialog->setNameFilters(lines);
}

std::optional<std::string> PictureFileDialog::Run() {
    if (exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = m_pFileDialog->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front().toStdString();
}

#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's file dialog: Qt's own file dialog with a picture to its left. The
// open and save dialogs of the program derive from it and set its texts and rules.
class PictureFileDialog : public QDialog {
    Q_OBJECT
public:
    QFileDialog* FileDialog() const { return m_pFileDialog; }
    QLabel* Picture() const { return m_pPicture; }

    // Runs the dialog; the chosen path, or nothing when it was cancelled.
    std::optional<std::string> Run();

    // A filter line Qt understands from a display text and ';'-separated patterns:
    // the patterns go between parentheses separated by blanks, and "*.*" (every
    // file) becomes "*".
    static QString QtFilter(const std::string& text, const std::string& patterns);

protected:
    PictureFileDialog(const QPixmap& picture, QWidget* parent);
    void SetFilters(const std::vector<std::pair<std::string, std::string>>& filters);

private:
    QFileDialog* m_pFileDialog = nullptr;
    QLabel* m_pPicture = nullptr;
};

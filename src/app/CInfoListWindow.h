#pragma once

#include <QDialog>

#include "platform/Prompt.h"

class CInfoListDlg;
class QListWidget;

// The window of the information dialog: its lines in a read-only list, with OK and
// Cancel (both just close it).
class CInfoListWindow : public QDialog {
public:
    CInfoListWindow(const CInfoListDlg& dialog, QWidget* parent = nullptr);

    Prompt::Answer Run();
    QListWidget* ListBox() const { return m_pList; }

private:
    // Titles the window and fills the list as the dialog's mode asks.
    void OnInitDialog(const CInfoListDlg& dialog);

    QListWidget* m_pList = nullptr;
};

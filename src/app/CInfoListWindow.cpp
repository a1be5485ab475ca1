/*
 * Shows an information dialog's lines in a list window. The constructor builds the list and the
 * OK/Cancel box, then fills the list from the dialog through OnInitDialog. Run shows the window
 * modally and turns the result into a Prompt answer.
 */
#include "app/CInfoListWindow.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/CommandIcons.h"
#include "app/DialogUnits.h"
#include "model/NameText.h"
#include "video/CInfoListDlg.h"

CInfoListWindow::CInfoListWindow(const CInfoListDlg& dialog, QWidget* parent) : QDialog(parent) {
    setObjectName("InfoListDialog");
    setWindowIcon(ProgramIcon());
    auto* layout = new QVBoxLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName("InfoList");
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pList->setSortingEnabled(false);
    layout->addWidget(m_pList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The size is given in dialog units, so the starting size follows the font.
    resize(DialogUnits(this, 0, 0, 305, 143).size());
    OnInitDialog(dialog);
}

void CInfoListWindow::OnInitDialog(const CInfoListDlg& dialog) {
    setWindowTitle(QString::fromStdString(dialog.GetTitle()));
    for (const std::string& line : dialog.m_aLines) {
        // A file name need not be UTF-8.
        const QString text = QString::fromStdString(DisplayText(line));
        if (dialog.m_nListMode == CInfoListDlg::kVideoPropertiesMode) {
            // In video-properties mode each line is inserted at the top, so the list shows the
            // lines in reverse order; other modes keep their order.
            m_pList->insertItem(0, text);
        } else {
            m_pList->addItem(text);
        }
    }
}

Prompt::Answer CInfoListWindow::Run() {
    return exec() == QDialog::Accepted ? Prompt::Answer::Ok : Prompt::Answer::Cancel;
}

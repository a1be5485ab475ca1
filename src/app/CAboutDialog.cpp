/*
 * Builds the fixed-size About box on a grid: the 48-pixel program icon spans two rows at the left,
 * the bold version line and the notice stand beside it, and a lone OK button across the bottom
 * accepts it.
 */
#include "app/CAboutDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "app/CommandIcons.h"

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDialog");
    setWindowTitle(kTitle);
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName("AboutIcon");
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, 0, 2, 1);
    auto* version = new QLabel(kVersionLine, this);
    version->setObjectName("AboutVersion");
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    layout->addWidget(version, 0, 1);
    auto* notice = new QLabel(kNotice, this);
    notice->setObjectName("AboutNotice");
    layout->addWidget(notice, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

#include "app/CShotView.h"

#include <QStyle>

CShotView::CShotView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("ShotView");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setFrameShape(QFrame::StyledPanel);
    m_pRoot = new QTreeWidgetItem(this, QStringList(kRootText));
    QIcon icon;
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    m_pRoot->setIcon(0, icon);
    m_pRoot->setExpanded(true);
}

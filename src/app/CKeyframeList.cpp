#include "app/CKeyframeList.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "doc/CMovieDoc.h"

CKeyframeList::CKeyframeList(CMovieDoc& doc, QWidget* parent)
    : QTreeView(parent), m_doc(doc), m_model(doc) {
    setObjectName("KeyframeList");
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    setModel(&m_model);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CKeyframeList::Refresh() {
    if (isVisible()) m_model.Refresh();
}

void CKeyframeList::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    m_model.Refresh();
}

void CKeyframeList::keyPressEvent(QKeyEvent* event) {
    const int32_t frame = m_model.FrameAt(currentIndex().row());
    if (event->key() != Qt::Key_Delete || frame < 0) {
        QTreeView::keyPressEvent(event);
        return;
    }
    m_doc.DeleteKeyframe(frame);
    m_model.Refresh();
}

void CKeyframeList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    const int32_t frame = m_model.FrameAt(currentIndex().row());
    IDocView* view = m_doc.GetView();
    if (frame < 0 || !view || !view->IsVideoLoaded()) return;
    view->SeekTo(view->FrameToTime(frame));
}

/*
 * Shows the document's keyframes in a read-only table backed by a KeyframeListModel over the same
 * document. The model's rowsRewritten signal repaints the viewport. Delete and double click map
 * the current row to a frame through the model, where a negative frame means no keyframe row, and
 * then act on the document or on its view.
 */
#include "app/CKeyframeList.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "doc/CMovieDoc.h"

CKeyframeList::CKeyframeList(CMovieDoc& doc, QWidget* parent)
    : QTableView(parent), m_doc(doc), m_model(doc) {
    setObjectName("KeyframeList");
    setShowGrid(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    setModel(&m_model);
    // Rows of one fixed height: nothing walks a long sequence's rows to size them.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(&m_model, &KeyframeListModel::rowsRewritten, viewport(), qOverload<>(&QWidget::update));
}

void CKeyframeList::Refresh() {
    // A hidden list skips the work. showEvent refreshes on the next show, so changes made while it
    // was hidden still appear.
    if (isVisible()) m_model.Refresh();
}

void CKeyframeList::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    m_model.Refresh();
}

void CKeyframeList::keyPressEvent(QKeyEvent* event) {
    const int32_t frame = m_model.FrameAt(currentIndex().row());
    // Other keys, and Delete with no keyframe row, get the table's default handling.
    if (event->key() != Qt::Key_Delete || frame < 0) {
        QTableView::keyPressEvent(event);
        return;
    }
    m_doc.DeleteKeyframe(frame);
    // Refreshes at once so the deleted row goes away without waiting for another refresh.
    m_model.Refresh();
}

void CKeyframeList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const int32_t frame = m_model.FrameAt(currentIndex().row());
    IDocView* view = m_doc.GetView();
    // Seeking needs a view with a loaded video; the view turns the frame into a time.
    if (frame < 0 || !view || !view->IsVideoLoaded()) return;
    view->SeekTo(view->FrameToTime(frame));
}

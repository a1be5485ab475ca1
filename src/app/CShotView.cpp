/*
 * Shows the document's shots as children of one root item in a tree backed by a ShotListModel. The
 * IShotView calls add and update rows in that model. Delete asks through the Prompt, then removes
 * either the selected shot or, when the selection is not a shot, all shots from both document and
 * model. A double click hands the current item to the document's GoToShot.
 */
#include "app/CShotView.h"

#include <QKeyEvent>
#include <cstdio>

#include "doc/CMovieDoc.h"
#include "platform/Prompt.h"

CShotView::CShotView(CMovieDoc& doc, Prompt& prompt, QWidget* parent)
    : QTreeView(parent), m_doc(doc), m_prompt(prompt) {
    setObjectName("ShotView");
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    setModel(&m_model);
    // Expanded at once so the root shows its children.
    expand(m_model.RootIndex());
}

ShotItem CShotView::AddShotItem(int32_t number, int32_t start, int32_t end) {
    const ShotItem item = m_model.Add(number, start, end);
    // The root is expanded again when the first shot arrives, so that shot is visible.
    if (m_model.ShotCount() == 1) expand(m_model.RootIndex());
    return item;
}

bool CShotView::UpdateShotItem(ShotItem item, int32_t number, int32_t start, int32_t end) {
    return m_model.Update(item, number, start, end);
}

void CShotView::DeleteSelected() {
    const QModelIndex selected = currentIndex();
    if (!selected.isValid()) return;  // nothing chosen, nothing deleted
    // ItemAt answers kNoShotItem when the index is not a shot, for example the root. That case
    // falls through to deleting every shot.
    if (const ShotItem item = m_model.ItemAt(selected); item != kNoShotItem) {
        const std::string label = selected.data().toString().toStdString();
        const std::string format = kDeleteShotQuestion;
        const std::size_t at = format.find("%s");
        // The row's label replaces the single "%s" in the question text.
        const std::string question = format.substr(0, at) + label + format.substr(at + 2);
        if (m_prompt.MessageBox(question, Prompt::Buttons::YesNo) != Prompt::Answer::Yes) return;
        m_doc.RemoveShot(item);
        m_model.Remove(item);
        return;
    }
    const long count = m_model.ShotCount();
    // With no shots, nothing is asked.
    if (count == 0) return;
    char question[96];
    // The count is a long to match the "%ld" in kDeleteAllQuestion, and snprintf keeps the text
    // within the 96-byte buffer.
    std::snprintf(question, sizeof question, kDeleteAllQuestion, count);
    if (m_prompt.MessageBox(question, Prompt::Buttons::YesNo) != Prompt::Answer::Yes) return;
    m_model.RemoveAll();
    m_doc.RemoveAllShots();
}

void CShotView::keyPressEvent(QKeyEvent* event) {
    // Every key but Delete goes to the tree's normal handling, while Delete is handled here alone.
    if (event->key() != Qt::Key_Delete) {
        QTreeView::keyPressEvent(event);
        return;
    }
    DeleteSelected();
}

void CShotView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first and updates the current index that the next line reads; on the
    // root, ItemAt may answer kNoShotItem.
    QTreeView::mouseDoubleClickEvent(event);
    m_doc.GoToShot(m_model.ItemAt(currentIndex()));
}

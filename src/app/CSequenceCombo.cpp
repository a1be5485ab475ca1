#include "app/CSequenceCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include "doc/SequenceSelectorModel.h"

CSequenceCombo::CSequenceCombo(QWidget* parent) : QComboBox(parent) {
    setObjectName("SequenceCombo");
    setEditable(false);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(14);
    view()->installEventFilter(this);
}

bool CSequenceCombo::eventFilter(QObject* watched, QEvent* event) {
    // Enter, Esc, Space and the page keys are also the main window's accelerators;
    // in the open list they choose, close and move instead of recording or playing.
    if (watched == view() && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            key->accept();
        }
    }
    return QComboBox::eventFilter(watched, event);
}

std::vector<std::string> CSequenceCombo::Entries() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) entries.push_back(itemText(i).toStdString());
    return entries;
}

void CSequenceCombo::AddEntry(const std::string& text) {
    // Adding to an empty list would select the entry on its own; a drop-down list
    // selects only when told to.
    int selected = currentIndex();
    int position = SequenceSelectorModel::InsertPosition(Entries(), text);
    insertItem(position, QString::fromStdString(text));
    setCurrentIndex(selected < 0 ? -1 : (selected >= position ? selected + 1 : selected));
}

void CSequenceCombo::SelectEntry(const std::string& text) {
    // An exact match first: names may differ only in case.
    const QString entry = QString::fromStdString(text);
    int index = findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) index = findText(entry, Qt::MatchFixedString);
    if (index >= 0) setCurrentIndex(index);
}

void CSequenceCombo::SelectIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void CSequenceCombo::DeleteIndex(int index) {
    if (index < 0 || index >= count()) return;
    bool bWasSelected = index == currentIndex();
    removeItem(index);
    if (bWasSelected) setCurrentIndex(-1);
}

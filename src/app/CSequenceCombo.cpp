#include "app/CSequenceCombo.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>

#include "doc/SequenceSelectorModel.h"
#include "model/NameText.h"

// The combo box's items: the stored names, in sorted order, shown decoded.
class CSequenceCombo::EntryModel : public QAbstractListModel {
public:
    explicit EntryModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return QString::fromStdString(DisplayText(m_entries[static_cast<std::size_t>(index.row())]));
    }

    void Insert(const std::string& text) {
        const int position = SequenceSelectorModel::InsertPosition(m_entries, text);
        beginInsertRows({}, position, position);
        m_entries.insert(m_entries.begin() + position, text);
        endInsertRows();
    }
    // Inserts all names in one go; returns where the entry at tracked went.
    int InsertAll(const std::vector<std::string>& names, int tracked) {
        beginResetModel();
        tracked = SequenceSelectorModel::InsertSorted(m_entries, names, tracked);
        endResetModel();
        return tracked;
    }
    void Remove(int row) {
        beginRemoveRows({}, row, row);
        m_entries.erase(m_entries.begin() + row);
        endRemoveRows();
    }
    void Clear() {
        beginResetModel();
        m_entries.clear();
        endResetModel();
    }

    std::vector<std::string> m_entries;
};

CSequenceCombo::CSequenceCombo(QWidget* parent)
    : QComboBox(parent), m_pEntries(new EntryModel(this)) {
    setObjectName("SequenceCombo");
    setEditable(false);
    setModel(m_pEntries);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(14);
    // Every row is one line of text: the list need not measure each of thousands.
    if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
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

const std::vector<std::string>& CSequenceCombo::Entries() const { return m_pEntries->m_entries; }

void CSequenceCombo::AddEntry(const std::string& text) {
    // Adding to an empty list would select the entry on its own; a drop-down list
    // selects only when told to.
    const int selected = currentIndex();
    m_pEntries->Insert(text);
    if (selected < 0) setCurrentIndex(-1);
}

void CSequenceCombo::AddEntries(const std::vector<std::string>& names) {
    setCurrentIndex(m_pEntries->InsertAll(names, currentIndex()));
}

void CSequenceCombo::SelectEntry(const std::string& text) {
    const int index = SequenceSelectorModel::FindEntry(Entries(), text);
    if (index >= 0) setCurrentIndex(index);
}

void CSequenceCombo::SelectIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void CSequenceCombo::DeleteIndex(int index) {
    if (index < 0 || index >= count()) return;
    const bool bWasSelected = index == currentIndex();
    m_pEntries->Remove(index);
    if (bWasSelected) setCurrentIndex(-1);
}

std::string CSequenceCombo::GetSelectedText() const {
    const int index = currentIndex();
    return index < 0 ? std::string() : Entries()[static_cast<std::size_t>(index)];
}

void CSequenceCombo::RemoveAllEntries() { m_pEntries->Clear(); }

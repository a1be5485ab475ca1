/*
 * Keeps the shot list pane as a two-level Qt tree: a single top-level root whose index carries
 * kRootId, with the shots as its children carrying kShotId, so an index's internal id alone tells
 * its level. Add appends a row with the next item number, so m_rows stays sorted by item and RowOf
 * can binary-search it for Update, Remove and IndexOf. Each change is wrapped in the matching
 * begin/end calls or dataChanged so attached views stay in step.
 */
#include "app/ShotListModel.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

ShotListModel::ShotListModel(QObject* parent) : QAbstractItemModel(parent) {
    QStyle* style = QApplication::style();
    // The root and every shot share this icon: the closed folder normally, the open one when
    // selected.
    m_icon.addPixmap(style->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    m_icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
}

ShotItem ShotListModel::Add(int32_t number, int32_t start, int32_t end) {
    const int row = ShotCount();
    beginInsertRows(RootIndex(), row, row);
    // Items only grow and are never handed out twice, even after Remove, so a stale item finds no
    // row rather than another shot's.
    const ShotItem item = m_nNextItem++;
    m_rows.push_back({item, number, start, end});
    endInsertRows();
    return item;
}

int ShotListModel::RowOf(ShotItem item) const {
    // The vector is sorted because rows are only appended with rising items and erasing keeps the
    // order: after adding a, b, c and removing b, RowOf(c) finds position 1.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), item,
                               [](const Row& row, ShotItem wanted) { return row.hItem < wanted; });
    if (it == m_rows.end() || it->hItem != item) return -1;
    return static_cast<int>(it - m_rows.begin());
}

bool ShotListModel::Update(ShotItem item, int32_t number, int32_t start, int32_t end) {
    const int row = RowOf(item);
    if (row < 0) return false;
    m_rows[static_cast<std::size_t>(row)] = {item, number, start, end};
    const QModelIndex changed = index(row, 0, RootIndex());
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

void ShotListModel::Remove(ShotItem item) {
    const int row = RowOf(item);
    if (row < 0) return;
    beginRemoveRows(RootIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ShotListModel::RemoveAll() {
    if (m_rows.empty()) return;
    beginRemoveRows(RootIndex(), 0, ShotCount() - 1);
    m_rows.clear();
    endRemoveRows();
}

ShotItem ShotListModel::ItemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() != kShotId || index.row() >= ShotCount()) {
        return kNoShotItem;
    }
    return m_rows[static_cast<std::size_t>(index.row())].hItem;
}

QModelIndex ShotListModel::IndexOf(ShotItem item) const {
    const int row = RowOf(item);
    return row < 0 ? QModelIndex() : index(row, 0, RootIndex());
}

QModelIndex ShotListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // At the top level only row 0 exists, and it is the root.
    if (!parent.isValid()) return row == 0 ? RootIndex() : QModelIndex();
    if (parent.internalId() != kRootId || row >= ShotCount()) return {};
    return createIndex(row, 0, kShotId);
}

QModelIndex ShotListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() != kShotId) return {};
    return RootIndex();
}

int ShotListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 1;
    // Shot rows never have children.
    return parent.internalId() == kRootId ? ShotCount() : 0;
}

int ShotListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ShotListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DecorationRole) return m_icon;
    if (role != Qt::DisplayRole) return {};
    if (index.internalId() == kRootId) return QString(kRootText);
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    return QString::fromStdString(ShotLabel(row.nNumber, row.nStart, row.nEnd));
}

#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <vector>

#include "doc/ShotInterfaces.h"

// The rows of the shot list pane: one root, "Shot list", and under it one row per
// shot, each known by the ShotItem it was given when added. The rows stay in the
// order they were added in, so their items ascend and a row is found by binary
// search; the labels are made when shown, which keeps ten thousand shots cheap.
class ShotListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr const char* kRootText = "Shot list";

    explicit ShotListModel(QObject* parent = nullptr);

    ShotItem Add(int32_t number, int32_t start, int32_t end);
    bool Update(ShotItem item, int32_t number, int32_t start, int32_t end);
    void Remove(ShotItem item);
    void RemoveAll();

    int ShotCount() const { return static_cast<int>(m_rows.size()); }
    QModelIndex RootIndex() const { return createIndex(0, 0, kRootId); }
    // The item of a shot's row; kNoShotItem for the root or no row.
    ShotItem ItemAt(const QModelIndex& index) const;
    QModelIndex IndexOf(ShotItem item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    static constexpr quintptr kRootId = 0;
    static constexpr quintptr kShotId = 1;

    struct Row {
        ShotItem hItem;
        int32_t nNumber;
        int32_t nStart;
        int32_t nEnd;
    };
    // Position of the row with this item; -1 without one.
    int RowOf(ShotItem item) const;

    std::vector<Row> m_rows;
    ShotItem m_nNextItem = kNoShotItem + 1;
    QIcon m_icon;
};

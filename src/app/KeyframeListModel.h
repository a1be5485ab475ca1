#pragma once

#include <QAbstractTableModel>
#include <cstdint>

class CMovieDoc;
class CSequence;

// The rows of the keyframe list: one per keyframe of the document's current sequence,
// with its frame and its rectangle. Cells are read from the document when shown and
// nothing of the sequence is kept, so a sequence that went away is never read; the
// row count follows the document at each Refresh.
class KeyframeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kFrame, kX1, kY1, kX2, kY2, kColumnCount };

    explicit KeyframeListModel(const CMovieDoc& doc, QObject* parent = nullptr);

    // Brings the rows up to date with the current sequence, when it or the document's
    // revision changed since the last time.
    void Refresh();
    // The frame of a row's keyframe; -1 when there is none.
    int32_t FrameAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Any row may now show something else: views repaint what they show.
    void rowsRewritten();

private:
    const CMovieDoc& m_doc;
    const CSequence* m_pShownSequence = nullptr;
    uint64_t m_nShownRevision = UINT64_MAX;
    int m_nRows = 0;
};

#include "app/KeyframeListModel.h"

#include "doc/CMovieDoc.h"

KeyframeListModel::KeyframeListModel(const CMovieDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {}

void KeyframeListModel::Refresh() {
    const CSequence* sequence = m_doc.GetCurrentSequence();
    if (sequence == m_pShownSequence && m_doc.GetRevision() == m_nShownRevision) return;
    const int rows = sequence ? sequence->GetCount() : 0;
    if (sequence != m_pShownSequence) {
        beginResetModel();
        m_pShownSequence = sequence;
        m_nRows = rows;
        endResetModel();
    } else {
        // The same sequence, edited: rows come and go at the end, and every row shows
        // what its position holds now (a recording run adds one keyframe a frame).
        // Telling each row of a long sequence changed would cost a walk of them all.
        if (rows > m_nRows) {
            beginInsertRows({}, m_nRows, rows - 1);
            m_nRows = rows;
            endInsertRows();
        } else if (rows < m_nRows) {
            beginRemoveRows({}, rows, m_nRows - 1);
            m_nRows = rows;
            endRemoveRows();
        }
        emit rowsRewritten();
    }
    m_nShownRevision = m_doc.GetRevision();
}

int32_t KeyframeListModel::FrameAt(int row) const {
    const CSequence* sequence = m_doc.GetCurrentSequence();
    if (!sequence || row < 0 || row >= sequence->GetCount() || row >= m_nRows) return -1;
    return sequence->KeyframeAt(row)->GetNumber();
}

int KeyframeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int KeyframeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KeyframeListModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // Between a change and the next Refresh the sequence may hold fewer rows.
    const CSequence* sequence = m_doc.GetCurrentSequence();
    if (!sequence || index.row() >= sequence->GetCount()) return {};
    const CKeyframe* keyframe = sequence->KeyframeAt(index.row());
    switch (index.column()) {
        case kFrame:
            return keyframe->GetNumber();
        case kX1:
            return keyframe->m_nX1;
        case kY1:
            return keyframe->m_nY1;
        case kX2:
            return keyframe->m_nX2;
        case kY2:
            return keyframe->m_nY2;
        default:
            return {};
    }
}

QVariant KeyframeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[kColumnCount] = {"Frame", "X1", "Y1", "X2", "Y2"};
    return section >= 0 && section < kColumnCount ? QVariant(kTitles[section]) : QVariant();
}

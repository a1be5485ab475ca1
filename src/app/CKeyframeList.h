#pragma once

#include <QTableView>

#include "app/KeyframeListModel.h"

class CMovieDoc;

// The keyframe list in the right-hand pane: the current sequence's keyframes, one a
// row with its frame and rectangle. A double click goes to a keyframe's frame; Delete
// deletes the selected keyframe (an undoable change, as Shift+Delete on the video).
class CKeyframeList : public QTableView {
    Q_OBJECT
public:
    explicit CKeyframeList(CMovieDoc& doc, QWidget* parent = nullptr);

    KeyframeListModel& Model() { return m_model; }
    // Brings the rows up to date while the list can be seen (and when it shows again).
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CMovieDoc& m_doc;
    KeyframeListModel m_model;
};

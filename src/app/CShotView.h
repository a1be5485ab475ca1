#pragma once

#include <QTreeView>

#include "app/ShotListModel.h"
#include "doc/ShotInterfaces.h"

class CMovieDoc;
class Prompt;

// The shot list in the right-hand pane: one root item, "Shot list", under which the
// shots found in the video are listed. Delete removes the selected shot (or, on the
// root, all of them) after asking; a double click seeks the video to a shot's start.
class CShotView : public QTreeView, public IShotView {
    Q_OBJECT
public:
    static constexpr const char* kRootText = ShotListModel::kRootText;
    static constexpr const char* kDeleteShotQuestion = "About to delete \"%s\", proceed ?";
    static constexpr const char* kDeleteAllQuestion =
        "You are about to delete %ld shot items. Proceed ?";

    CShotView(CMovieDoc& doc, Prompt& prompt, QWidget* parent = nullptr);

    ShotListModel& Model() { return m_model; }

    // --- IShotView ----------------------------------------------------------------
    ShotItem AddShotItem(int32_t number, int32_t start, int32_t end) override;
    bool UpdateShotItem(ShotItem item, int32_t number, int32_t start, int32_t end) override;

    // Delete on the selected item, as the key does.
    void DeleteSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CMovieDoc& m_doc;
    Prompt& m_prompt;
    ShotListModel m_model;
};

#pragma once

#include <QTreeWidget>

// The shot list in the right-hand pane: one root item, "Shot list", under which the
// shots found in the video are listed.
class CShotView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr const char* kRootText = "Shot list";

    explicit CShotView(QWidget* parent = nullptr);

    QTreeWidgetItem* RootItem() const { return m_pRoot; }

private:
    QTreeWidgetItem* m_pRoot = nullptr;
};

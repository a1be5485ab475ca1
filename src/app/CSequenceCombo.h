#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "doc/DocInterfaces.h"

// The sequence selector of the control bar: a drop-down list whose entries stay
// sorted alphabetically without regard to case, in the same order as the
// document's own selector model.
class CSequenceCombo : public QComboBox, public ISequenceSelector {
    Q_OBJECT
public:
    explicit CSequenceCombo(QWidget* parent = nullptr);

    void AddEntry(const std::string& text) override;
    void SelectEntry(const std::string& text) override;
    int GetSelectedIndex() const override { return currentIndex(); }
    void SelectIndex(int index) override;
    void DeleteIndex(int index) override;
    int GetEntryCount() const override { return count(); }
    std::string GetSelectedText() const override { return currentText().toStdString(); }
    void RemoveAllEntries() override { clear(); }

    std::vector<std::string> Entries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

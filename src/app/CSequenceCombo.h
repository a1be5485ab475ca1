#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "doc/DocInterfaces.h"

// The sequence selector of the control bar: a drop-down list whose entries stay
// sorted alphabetically without regard to case, in the same order as the
// document's own selector model. Its entries are the names as stored; only what it
// shows is decoded (UTF-8, or Windows-1252 for names that are not UTF-8), so the
// selected entry always names its sequence exactly.
class CSequenceCombo : public QComboBox, public ISequenceSelector {
    Q_OBJECT
public:
    explicit CSequenceCombo(QWidget* parent = nullptr);

    void AddEntry(const std::string& text) override;
    void AddEntries(const std::vector<std::string>& names) override;
    void SelectEntry(const std::string& text) override;
    int GetSelectedIndex() const override { return currentIndex(); }
    void SelectIndex(int index) override;
    void DeleteIndex(int index) override;
    int GetEntryCount() const override { return count(); }
    std::string GetSelectedText() const override;
    void RemoveAllEntries() override;

    const std::vector<std::string>& Entries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EntryModel;
    EntryModel* m_pEntries;
};

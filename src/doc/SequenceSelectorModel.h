#pragma once

#include <string>
#include <vector>

#include "doc/DocInterfaces.h"

// The sequence selector without a window: entries kept sorted alphabetically without
// regard to case, one of them selected. The command-line tools and the tests use it
// as it is; the main frame's combo box places its entries by the same order.
class SequenceSelectorModel : public ISequenceSelector {
public:
    // Where text goes among sorted entries: after every entry that compares equal
    // without regard to case.
    static int InsertPosition(const std::vector<std::string>& entries, const std::string& text);

    void AddEntry(const std::string& text) override;
    void SelectEntry(const std::string& text) override;
    int GetSelectedIndex() const override { return m_nSelected; }
    void SelectIndex(int index) override;
    void DeleteIndex(int index) override;
    int GetEntryCount() const override { return static_cast<int>(m_entries.size()); }
    std::string GetSelectedText() const override;
    void RemoveAllEntries() override;

    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
    int m_nSelected = -1;
};

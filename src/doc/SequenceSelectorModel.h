#pragma once

#include <string>
#include <vector>

#include "doc/DocInterfaces.h"

// The sequence selector without a window: entries kept sorted alphabetically without
// regard to case, one of them selected. The command-line tools and the tests use it
// as it is; the main frame's combo box keeps its entries by the same rules.
class SequenceSelectorModel : public ISequenceSelector {
public:
    // Where text goes among sorted entries: after every entry that compares equal
    // without regard to case.
    static int InsertPosition(const std::vector<std::string>& entries, const std::string& text);
    // Puts names into sorted entries at the places InsertPosition would give them one
    // after the other, in one pass; returns where the entry at index tracked went
    // (-1 for -1).
    static int InsertSorted(std::vector<std::string>& entries, std::vector<std::string> names,
                            int tracked);
    // The first entry of exactly that name, -1 when there is none.
    static int FindEntry(const std::vector<std::string>& entries, const std::string& text);

    void AddEntry(const std::string& text) override;
    void AddEntries(const std::vector<std::string>& names) override;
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

/*
 * Keeps the selector's entries sorted without regard to case, with one selected index that is -1
 * when nothing is selected. Positions are found by a case-blind comparison, and an exact byte
 * comparison then picks the match among entries that are equal without case. Each insertion and
 * deletion shifts m_nSelected so the same entry stays selected.
 */
#include "doc/SequenceSelectorModel.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {
// Characters are compared as unsigned char, which keeps bytes above 127 valid for tolower. "Alpha"
// and "alpha" compare equal.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](unsigned char x, unsigned char y) {
                                            return std::tolower(x) < std::tolower(y);
                                        });
}
}  // namespace

int SequenceSelectorModel::InsertPosition(const std::vector<std::string>& entries,
                                          const std::string& text) {
    // upper_bound places text after the entries equal to it: for entries {"a","B","b"} and text
    // "b" the result is 3.
    return static_cast<int>(std::upper_bound(entries.begin(), entries.end(), text, LessIgnoringCase) -
                            entries.begin());
}

int SequenceSelectorModel::InsertSorted(std::vector<std::string>& entries,
                                        std::vector<std::string> names, int tracked) {
    // stable_sort keeps equal names in the order given, as one AddEntry call after another would.
    // For entries {"Alpha","beta"}, tracked 1 and names {"ALPHA","b"}, the result is
    // {"Alpha","ALPHA","b","beta"} and 3 is returned.
    std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
    std::vector<std::string> merged;
    merged.reserve(entries.size() + names.size());
    int trackedAt = -1;
    auto next = names.begin();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A new name goes after the entries that compare equal to it.
        while (next != names.end() && LessIgnoringCase(*next, entries[i]))
            merged.push_back(std::move(*next++));
        // A tracked value of -1 never matches an index, so -1 comes back.
        if (static_cast<int>(i) == tracked) trackedAt = static_cast<int>(merged.size());
        merged.push_back(std::move(entries[i]));
    }
    // The names left over sort after every entry, so they go at the end.
    merged.insert(merged.end(), std::make_move_iterator(next), std::make_move_iterator(names.end()));
    entries = std::move(merged);
    return trackedAt;
}

int SequenceSelectorModel::FindEntry(const std::vector<std::string>& entries,
                                     const std::string& text) {
    // Exact matches lie among the entries equal to text without regard to case.
    auto [first, last] = std::equal_range(entries.begin(), entries.end(), text, LessIgnoringCase);
    auto it = std::find(first, last, text);
    return it == last ? -1 : static_cast<int>(it - entries.begin());
}

void SequenceSelectorModel::AddEntry(const std::string& text) {
    int position = InsertPosition(m_entries, text);
    m_entries.insert(m_entries.begin() + position, text);
    // A selection at or after the insert point moves down one place so it stays on the same entry.
    if (m_nSelected >= position) ++m_nSelected;
}

void SequenceSelectorModel::AddEntries(const std::vector<std::string>& names) {
    m_nSelected = InsertSorted(m_entries, names, m_nSelected);
}

void SequenceSelectorModel::SelectEntry(const std::string& text) {
    int index = FindEntry(m_entries, text);
    // Unknown text leaves the selection as it was.
    if (index >= 0) m_nSelected = index;
}

void SequenceSelectorModel::SelectIndex(int index) {
    m_nSelected = (index >= 0 && index < GetEntryCount()) ? index : -1;
}

void SequenceSelectorModel::DeleteIndex(int index) {
    if (index < 0 || index >= GetEntryCount()) return;
    m_entries.erase(m_entries.begin() + index);
    // Deleting the selected entry leaves nothing selected.
    if (m_nSelected == index) {
        m_nSelected = -1;
    } else if (m_nSelected > index) {
        --m_nSelected;
    }
}

std::string SequenceSelectorModel::GetSelectedText() const {
    return m_nSelected < 0 ? std::string() : m_entries[static_cast<std::size_t>(m_nSelected)];
}

void SequenceSelectorModel::RemoveAllEntries() {
    m_entries.clear();
    m_nSelected = -1;
}

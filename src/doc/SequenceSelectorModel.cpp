#include "doc/SequenceSelectorModel.h"

#include <algorithm>
#include <cctype>

namespace {
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](unsigned char x, unsigned char y) {
                                            return std::tolower(x) < std::tolower(y);
                                        });
}
}  // namespace

int SequenceSelectorModel::InsertPosition(const std::vector<std::string>& entries,
                                          const std::string& text) {
    return static_cast<int>(std::upper_bound(entries.begin(), entries.end(), text, LessIgnoringCase) -
                            entries.begin());
}

void SequenceSelectorModel::AddEntry(const std::string& text) {
    int position = InsertPosition(m_entries, text);
    m_entries.insert(m_entries.begin() + position, text);
    if (m_nSelected >= position) ++m_nSelected;
}

void SequenceSelectorModel::SelectEntry(const std::string& text) {
    // Like a drop-down list: the first entry that matches without regard to case,
    // unless one matches exactly. Names may differ only in case, and the selected
    // entry names the sequence that Delete removes.
    auto it = std::find(m_entries.begin(), m_entries.end(), text);
    if (it == m_entries.end()) {
        it = std::find_if(m_entries.begin(), m_entries.end(), [&](const std::string& entry) {
            return !LessIgnoringCase(entry, text) && !LessIgnoringCase(text, entry);
        });
    }
    if (it != m_entries.end()) m_nSelected = static_cast<int>(it - m_entries.begin());
}

void SequenceSelectorModel::SelectIndex(int index) {
    m_nSelected = (index >= 0 && index < GetEntryCount()) ? index : -1;
}

void SequenceSelectorModel::DeleteIndex(int index) {
    if (index < 0 || index >= GetEntryCount()) return;
    m_entries.erase(m_entries.begin() + index);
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

/*
 * Keeps the owned records in order, with one cursor index over them. Every insert or removal
 * adjusts the cursor so that it stays on the same record where it can, or else becomes kNone.
 * Lookups by number or name and the Move methods change the cursor, while GetAt and IndexOf only
 * read it.
 */
#include "model/CItemList.h"

#include <algorithm>

bool CItemList::AddTail(std::unique_ptr<CNamedItem> item) {
    if (!item) return false;
    m_items.push_back(std::move(item));
    // The first record added to a list becomes the cursor, since an empty list has none.
    if (m_items.size() == 1) m_nCursor = 0;
    return true;
}

bool CItemList::InsertBeforeCursor(std::unique_ptr<CNamedItem> item) {
    if (!item) return false;
    if (m_items.empty() || m_nCursor == kNone) {
        return AddTail(std::move(item));
    }
    m_items.insert(m_items.begin() + m_nCursor, std::move(item));
    // The insert shifts the cursor's record one place on, so the index moves with it.
    ++m_nCursor;
    return true;
}

bool CItemList::MoveFirst() {
    if (m_items.empty()) return false;
    m_nCursor = 0;
    return true;
}

bool CItemList::MoveLast() {
    if (m_items.empty()) return false;
    m_nCursor = GetCount() - 1;
    return true;
}

int32_t CItemList::MoveNext() {
    if (m_nCursor == kNone || m_nCursor + 1 >= GetCount()) return 0;
    ++m_nCursor;
    return GetCurrent()->GetNumber();
}

int32_t CItemList::MovePrev() {
    if (m_nCursor == kNone || m_nCursor == 0) return 0;
    --m_nCursor;
    return GetCurrent()->GetNumber();
}

bool CItemList::FindByNumber(int32_t number) {
    if (m_items.empty()) return false;
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [number](const auto& item) { return item->GetNumber() == number; });
    // A miss clears the cursor rather than leaving it where it was.
    m_nCursor = it == m_items.end() ? kNone : static_cast<int32_t>(it - m_items.begin());
    return m_nCursor != kNone;
}

bool CItemList::FindByName(const std::string& name) {
    if (m_items.empty()) return false;
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&name](const auto& item) { return item->Name() == name; });
    m_nCursor = it == m_items.end() ? kNone : static_cast<int32_t>(it - m_items.begin());
    return m_nCursor != kNone;
}

CNamedItem* CItemList::GetCurrent() const {
    return m_nCursor == kNone ? nullptr : m_items[static_cast<std::size_t>(m_nCursor)].get();
}

bool CItemList::RemoveCurrent() {
    if (m_nCursor == kNone) return false;
    m_items.erase(m_items.begin() + m_nCursor);
    // After the erase, the same index names the following record; past the end, the cursor becomes
    // none.
    if (m_nCursor >= GetCount()) m_nCursor = kNone;
    return true;
}

bool CItemList::InsertAt(int32_t index, std::unique_ptr<CNamedItem> item) {
    if (!item) return false;
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, std::move(item));
    // A cursor at or after the insert point moves on with its record: inserting at index 2 with
    // the cursor on 2 leaves the cursor at 3.
    if (m_nCursor != kNone && m_nCursor >= index) ++m_nCursor;
    if (m_items.size() == 1) m_nCursor = 0;
    return true;
}

std::unique_ptr<CNamedItem> CItemList::TakeAt(int32_t index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    std::unique_ptr<CNamedItem> item = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    // Taking a record before the cursor pulls its index back by one. Taking the cursor's own
    // record leaves the index on the following record, or none when it was the last.
    if (m_nCursor > index) --m_nCursor;
    if (m_nCursor >= GetCount()) m_nCursor = kNone;
    return item;
}

int32_t CItemList::IndexOf(const CNamedItem* item) const {
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [item](const auto& owned) { return owned.get() == item; });
    return it == m_items.end() ? kNone : static_cast<int32_t>(it - m_items.begin());
}

bool CItemList::RemoveAll() {
    m_items.clear();
    m_nCursor = kNone;
    return true;
}

int32_t CItemList::RemoveIf(const std::function<bool(const CNamedItem&)>& predicate) {
    auto kept = std::remove_if(m_items.begin(), m_items.end(),
                               [&](const auto& item) { return predicate(*item); });
    auto removed = static_cast<int32_t>(m_items.end() - kept);
    m_items.erase(kept, m_items.end());
    // remove_if may move records, so no old position still holds and the cursor is cleared.
    m_nCursor = kNone;
    return removed;
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/CNamedItem.h"

// An ordered list of records that it owns, with a cursor.
//
// The records sit in a vector of owning pointers so that a record can be reached by
// its position in constant time (keyframes are looked up by binary search, see
// CSequence); the cursor is a position, or none. Removing a record destroys it.
class CItemList : public CNamedItem {
public:
    static constexpr int kNone = -1;

    CItemList() = default;
    ~CItemList() override = default;
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;

    // Appends; the cursor stays where it is, except in an empty list where it lands on
    // the new record. False for a null item.
    bool AddTail(std::unique_ptr<CNamedItem> item);
    // Inserts before the cursor, which stays on its record; in an empty list the new
    // record becomes the cursor. With no cursor in a non-empty list the item is
    // appended. False for a null item.
    bool InsertBeforeCursor(std::unique_ptr<CNamedItem> item);

    bool MoveFirst();
    bool MoveLast();
    // Number of the new current item, 0 when the cursor could not move.
    int32_t MoveNext();
    int32_t MovePrev();

    // Cursor to the first record from the head with that number (or exact name);
    // none when there is no such record. False without change on an empty list.
    virtual bool FindByNumber(int32_t number);
    bool FindByName(const std::string& name);

    CNamedItem* GetCurrent() const;
    template <class T>
    T* GetCurrentAs() const {
        return static_cast<T*>(GetCurrent());
    }
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    bool IsAtFirst() const { return !m_items.empty() && m_nCursor == 0; }
    bool IsAtLast() const { return !m_items.empty() && m_nCursor == GetCount() - 1; }

    // Destroys the record at the cursor; the cursor moves to the following record,
    // none when it was the last.
    bool RemoveCurrent();
    // Puts a record at a position (clamped to the list) and takes the record at a
    // position out without destroying it; the cursor stays on its record, and moves to
    // the following one (none after the last) when its own record is taken.
    bool InsertAt(int32_t index, std::unique_ptr<CNamedItem> item);
    std::unique_ptr<CNamedItem> TakeAt(int32_t index);
    // Position of a record of this list; kNone for any other.
    int32_t IndexOf(const CNamedItem* item) const;
    bool RemoveAll();
    // Destroys every record for which the predicate holds, in one pass; the cursor
    // becomes none. Returns how many were removed.
    int32_t RemoveIf(const std::function<bool(const CNamedItem&)>& predicate);

    // Position access, for walks that must not disturb the cursor.
    CNamedItem* GetAt(int32_t index) const { return m_items[static_cast<std::size_t>(index)].get(); }
    int32_t GetCursorIndex() const { return m_nCursor; }
    void SetCursorIndex(int32_t index) { m_nCursor = (index >= 0 && index < GetCount()) ? index : kNone; }

protected:
    std::vector<std::unique_ptr<CNamedItem>> m_items;
    int32_t m_nCursor = kNone;
};

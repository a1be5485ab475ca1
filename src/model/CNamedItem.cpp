#include "model/CNamedItem.h"

#include "model/NameText.h"

CNamedItem::CNamedItem(const std::string& name, int32_t number) : m_nNumber(number) {
    SetName(name);
}

void CNamedItem::SetName(std::string_view name) {
    // Assigned in place: names rewritten often (keyframe lines at each save) keep
    // their storage.
    m_strName.assign(name.substr(0, NameCutLength(name, kMaxNameLength)));
}

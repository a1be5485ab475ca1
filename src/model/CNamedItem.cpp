#include "model/CNamedItem.h"

CNamedItem::CNamedItem(const std::string& name, int32_t number) : m_nNumber(number) {
    SetName(name);
}

void CNamedItem::SetName(const std::string& name) {
    m_strName = name.size() > kMaxNameLength ? name.substr(0, kMaxNameLength) : name;
}

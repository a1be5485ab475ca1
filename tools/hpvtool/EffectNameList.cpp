/*
 * Splits the --effects text at commas into names whose positions are their effect indices, then
 * cuts the list at the first name an HPV file cannot hold; both lookups are linear searches or
 * bounds checks on that list.
 */
#include "EffectNameList.h"

#include "hpv/HpvFormat.h"

EffectNameList::EffectNameList(const std::string& names) {
    std::size_t start = 0;
    for (std::size_t comma; (comma = names.find(',', start)) != std::string::npos;
         start = comma + 1) {
        m_names.push_back(names.substr(start, comma - start));
    }
    // The text after the last comma, or the whole text when there is none, is pushed here, so
    // "a,b" gives two names and "" gives one empty name.
    m_names.push_back(names.substr(start));
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (hpv::CanHoldEffectName(m_names[i])) continue;
        m_strProblem = "--effects gives effect " + std::to_string(i) + " " + hpv::kUnstorableName;
        // Truncating rather than erasing one name keeps every remaining name at its typed index;
        // erasing would renumber the names after it.
        m_names.resize(i);
        break;
    }
}

bool EffectNameList::IndexFromName(int* index, const std::string& name) const {
    // A file names no effect with an empty name, whatever the list holds.
    if (name.empty()) return false;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool EffectNameList::NameFromIndex(int index, std::string* name) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_names.size()) return false;
    *name = m_names[static_cast<std::size_t>(index)];
    return true;
}

#pragma once

#include <string>
#include <vector>

#include "EffectNames.h"

// Effect names given on the command line, in index order.
class EffectNameList : public EffectNames {
public:
    // names: separated by commas (names contain none). A name an HPV file could not
    // hold ends the list before it, and Problem() says so.
    explicit EffectNameList(const std::string& names);

    bool IndexFromName(int* index, const std::string& name) const override;
    bool NameFromIndex(int index, std::string* name) const override;
    // Empty when every name was taken; else a warning for the user.
    const std::string& Problem() const { return m_strProblem; }

private:
    std::vector<std::string> m_names;
    std::string m_strProblem;
};

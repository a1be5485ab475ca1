#pragma once

#include <string>
#include <vector>

#include "EffectNames.h"

// Effect names given on the command line, in index order.
class EffectNameList : public EffectNames {
public:
    // names: separated by commas (names contain none).
    explicit EffectNameList(const std::string& names);

    bool IndexFromName(int* index, const std::string& name) const override;
    bool NameFromIndex(int index, std::string* name) const override;

private:
    std::vector<std::string> m_names;
};

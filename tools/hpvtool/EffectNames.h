#pragma once

#include <string>

// The effect library as the tools use it: effect names to indices and back, as the
// HPV reader and writer ask for them.
class EffectNames {
public:
    virtual ~EffectNames() = default;
    // False when no effect has that name; index is then left as it was.
    virtual bool IndexFromName(int* index, const std::string& name) const = 0;
    // False when no effect has that index; name is then left as it was.
    virtual bool NameFromIndex(int index, std::string* name) const = 0;
};

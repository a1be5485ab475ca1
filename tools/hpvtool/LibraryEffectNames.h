#pragma once

#include <memory>
#include <string>

#include "EffectNames.h"
#include "effects/EffectLibrary.h"

// The effect names of a real effect library, loaded from a file.
class LibraryEffectNames : public EffectNames {
public:
    // Loads the library at path; null when it cannot be loaded, with the reason in
    // *problem. A library that loads but lacks some of its exports is used with what it
    // has, and *problem says what is missing.
    static std::unique_ptr<LibraryEffectNames> Load(const std::string& path, std::string* problem);

    bool IndexFromName(int* index, const std::string& name) const override;
    bool NameFromIndex(int index, std::string* name) const override;

private:
    EffectLibrary m_library;
};

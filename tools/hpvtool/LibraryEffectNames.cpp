/*
 * Wraps an EffectLibrary loaded from a file, passing lookups through and turning the pointer
 * arguments into the references the library takes.
 */
#include "LibraryEffectNames.h"

std::unique_ptr<LibraryEffectNames> LibraryEffectNames::Load(const std::string& path,
                                                             std::string* problem) {
    auto names = std::make_unique<LibraryEffectNames>();
    const bool bLoaded = names->m_library.LoadFrom(path);
    *problem = names->m_library.LoadMessage();
    if (!bLoaded) names.reset();
    return names;
}

bool LibraryEffectNames::IndexFromName(int* index, const std::string& name) const {
    return m_library.EffectIndexFromName(*index, name);
}

bool LibraryEffectNames::NameFromIndex(int index, std::string* name) const {
    return m_library.EffectNameFromIndex(index, *name);
}

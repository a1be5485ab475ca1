/*
 * Loads the visual effects shared library with dlopen, reads its three exported functions once
 * into a table of entries, and serves names, indices and effect runs from that table. Load picks
 * the file, and LoadFrom opens it after Unload has dropped any earlier library. ReadTable fills
 * m_entries and m_names, and the name and index queries read only those vectors, so the library's
 * table functions run again only on the next load. ApplyEffect runs an entry's procedure on a
 * locked surface, and each load resets the cursor that FirstEffectName and NextEffectName share.
 */
#include "effects/EffectLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/PluginLocation.h"
#include "platform/Surface.h"

namespace {

// More entries than any menu can show; a count beyond it is a broken library.
constexpr int32_t kMaxEntries = 1000;

// Holds the surface's lock for its own lifetime, so every return of ApplyEffect after the lock is
// taken, early or not, unlocks the surface.
class SurfaceLock {
public:
    explicit SurfaceLock(Surface& surface) : m_surface(surface) { m_surface.Lock(); }
    ~SurfaceLock() { m_surface.Unlock(); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    Surface& m_surface;
};

}  // namespace

// The deleter of m_pHandle: resetting or destroying the handle closes the library, and the
// procedure pointers read from it go with it, which is why Unload clears the entries together with
// the handle.
void EffectLibrary::Closer::operator()(void* pHandle) const { dlclose(pHandle); }

EffectLibrary::EffectLibrary() = default;
EffectLibrary::~EffectLibrary() = default;

bool EffectLibrary::Load() {
    // A variable set to an empty string counts as unset.
    const char* named = std::getenv(kPathVariable);
    if (named != nullptr && *named != '\0') return LoadFrom(named);  // the user's choice, no other
    // A copy installed with the program belongs to it: if that one is broken, say so
    // rather than run with some other copy.
    const std::string path = FindPlugin(kFileName);
    if (!path.empty()) return LoadFrom(path);
    if (LoadFrom(kFileName)) return true;  // the dynamic loader's own search
    m_strLoadMessage = std::string("The visual effects library ") + kFileName +
                       " was not found; no visual effects are available.";
    return false;
}

bool EffectLibrary::LoadFrom(const std::string& strPath) {
    // Unloading first means a failed open leaves no library and no entries from the previous one;
    // only the failure message, set after the clearing, remains.
    Unload();
    // Clears any earlier loader error, so the dlerror after a failed dlopen reports this open's
    // reason.
    dlerror();
    // RTLD_NOW resolves every symbol at open, so a missing dependency fails here rather than at
    // the first effect run; RTLD_LOCAL keeps the library's symbols out of later lookups by other
    // libraries.
    m_pHandle.reset(dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!m_pHandle) {
        const char* reason = dlerror();
        m_strLoadMessage = "Can't load the visual effects library " + strPath + ": " +
                           (reason ? reason : "unknown error") + ".";
        return false;
    }
    m_strPath = strPath;
    ReadTable(strPath);
    return true;
}

void EffectLibrary::Unload() {
    m_pHandle.reset();
    m_strPath.clear();
    m_strLoadMessage.clear();
    m_entries.clear();
    m_names.clear();
    m_nCursor = 0;
}

void EffectLibrary::ReadTable(const std::string& strPath) {
    // The table of a loaded library does not change, so it is read once here rather
    // than looked up on every use.
    auto count = reinterpret_cast<int32_t (*)()>(dlsym(m_pHandle.get(), "getNBFilters"));
    auto describe =
        reinterpret_cast<const char* (*)(int32_t)>(dlsym(m_pHandle.get(), "getFilterDescription"));
    auto procOf =
        reinterpret_cast<FilterProc (*)(int32_t)>(dlsym(m_pHandle.get(), "getFilterProc"));

    std::string missing;
    // Collects the absent exports as a comma-separated list, for example "getNBFilters,
    // getFilterProc".
    for (auto [bPresent, name] : {std::pair{count != nullptr, "getNBFilters"},
                                  std::pair{describe != nullptr, "getFilterDescription"},
                                  std::pair{procOf != nullptr, "getFilterProc"}}) {
        if (!bPresent) missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (!missing.empty())
        m_strLoadMessage = "The visual effects library " + strPath + " lacks " + missing +
                           "; some or all visual effects are not available.";

    // Without the count export there are no entries, and a negative count also leaves the loop
    // empty. A count of, say, 1500 is cut to 1000, and its message replaces any missing-export
    // message.
    int32_t n = count ? count() : 0;
    if (n > kMaxEntries) {
        m_strLoadMessage = "The visual effects library " + strPath + " reports " +
                           std::to_string(n) + " effects; only the first " +
                           std::to_string(kMaxEntries) + " are used.";
        n = kMaxEntries;
    }
    for (int32_t i = 0; i < n; ++i) {
        Entry entry;
        // Entries are kept even without a name or procedure, so indices stay the library's own;
        // such an entry has an empty name or runs nothing in ApplyEffect.
        const char* name = describe ? describe(i) : nullptr;
        entry.bNamed = name != nullptr;
        if (name) entry.strName = name;
        entry.pProc = procOf ? procOf(i) : nullptr;
        m_entries.push_back(std::move(entry));
    }
    // With entries A, B, the engine, C the names are A and B; C still counts in Count() and runs
    // by index, but no sequence can name it.
    for (const Entry& entry : m_entries) {
        if (!entry.bNamed || entry.strName == kShotEngineName) break;
        m_names.push_back(entry.strName);
    }
}

std::string EffectLibrary::NameAt(int nIndex) const {
    return nIndex >= 0 && nIndex < Count() ? m_entries[static_cast<std::size_t>(nIndex)].strName
                                           : std::string();
}

bool EffectLibrary::IsShotEngine(int nIndex) const {
    return nIndex >= 0 && nIndex < Count() && m_entries[static_cast<std::size_t>(nIndex)].bNamed &&
           m_entries[static_cast<std::size_t>(nIndex)].strName == kShotEngineName;
}

// 0 entries give -1, 1 entry gives 0, any more give 1.
int EffectLibrary::StartupEffect() const { return Count() == 0 ? -1 : Count() == 1 ? 0 : 1; }

bool EffectLibrary::FirstEffectName(std::string& strName) { return NextEffectName(strName, true); }

bool EffectLibrary::NextEffectName(std::string& strName, bool bRestart) {
    // bRestart sets the shared cursor back to the first name before reading.
    if (bRestart) m_nCursor = 0;
    if (m_nCursor >= m_names.size()) return false;
    strName = m_names[m_nCursor++];
    return true;
}

bool EffectLibrary::EffectIndexFromName(int& nIndex, const std::string& strName) const {
    // An empty name is what a project holds for "no name", never an entry.
    if (strName.empty()) return false;
    // Linear search in index order; with duplicate names the first one's index is returned.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == strName) {
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool EffectLibrary::EffectNameFromIndex(int nIndex, std::string& strName) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_names.size()) return false;
    strName = m_names[static_cast<std::size_t>(nIndex)];
    return true;
}

std::optional<EffectLibrary::Shot> EffectLibrary::ApplyEffect(Surface& surface, int nIndex,
                                                              const Rect& rect, int nFrame,
                                                              bool bFreshAnalysis) {
    // Count() is 0 without a library, so this test also covers the unloaded case.
    if (nIndex < 0 || nIndex >= Count()) return std::nullopt;
    const FilterProc proc = m_entries[static_cast<std::size_t>(nIndex)].pProc;
    if (proc == nullptr) return std::nullopt;

    SurfaceLock lock(surface);
    const PixelFormat& format = surface.Format();
    // Only 15, 16, 24 and 32-bit surfaces with all three colour masks set reach the procedure;
    // depth and masks are passed along with the call.
    const bool bPlainRgb = (format.nBitCount == 15 || format.nBitCount == 16 ||
                            format.nBitCount == 24 || format.nBitCount == 32) &&
                           format.dwRBitMask != 0 && format.dwGBitMask != 0 &&
                           format.dwBBitMask != 0;
    if (!bPlainRgb || surface.Width() <= 0 || surface.Height() <= 0) return std::nullopt;

    // Every other effect gets zeroed parameters. Only the engine gets a threshold, 2.0 for 15 or
    // 16-bit surfaces and 12.0 for 24 or 32-bit ones, and its nResult after the call says whether
    // a cut was found.
    ShotChangeParams params{};
    const bool bEngine = IsShotEngine(nIndex);
    if (bEngine) {
        params.fThreshold = format.nBitCount <= 16 ? 2.0f : 12.0f;
        params.nResult = bFreshAnalysis ? 1 : 0;
    }
    proc(surface.Bits(), surface.Pitch(), surface.Width(), surface.Height(), format.nBitCount,
         rect.nLeft, rect.nTop, rect.nRight, rect.nBottom, nFrame, format.dwRBitMask,
         format.dwGBitMask, format.dwBBitMask, &params);
    if (bEngine && params.nResult > 0) return Shot{params.nShotStart, params.nShotEnd};
    return std::nullopt;
}

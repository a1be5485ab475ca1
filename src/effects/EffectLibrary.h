#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filters/FilterContract.h"

class Surface;

// The program's side of the visual effects library: finds and loads libfilters.so (or
// the file named by REELMARK_FILTERS), reads its table of effects once, translates
// effect names and indices, and runs an effect on a frame surface. Without a library,
// or with a library that lacks an export, the program simply has fewer effects;
// LoadMessage() says why, for whoever wants to show it.
class EffectLibrary {
public:
    static constexpr const char* kFileName = "libfilters.so";
    static constexpr const char* kPathVariable = "REELMARK_FILTERS";
    static constexpr const char* kShotEngineName = REELMARK_SHOT_ENGINE_NAME;

    // Hotspot in surface pixels; right and bottom exclusive, corners in any order.
    struct Rect {
        int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    };
    // A shot the shot-change engine found: its first and last frame.
    struct Shot {
        int nStart = 0, nEnd = 0;
        bool operator==(const Shot&) const = default;
    };

    EffectLibrary();
    ~EffectLibrary();
    EffectLibrary(const EffectLibrary&) = delete;
    EffectLibrary& operator=(const EffectLibrary&) = delete;

    // Loads the file named by REELMARK_FILTERS when it is set; otherwise libfilters.so
    // installed with the program (FindPlugin) when it is there, else as the dynamic
    // loader finds it. Returns whether a library was loaded.
    bool Load();
    // Loads the given file (a path, or a bare name for the dynamic loader to find).
    bool LoadFrom(const std::string& strPath);

    bool IsLoaded() const { return m_pHandle != nullptr; }
    // The path the loaded library was opened by; empty when none is loaded.
    const std::string& LoadedPath() const { return m_strPath; }
    // Empty when the library was loaded whole; else why there are fewer or no effects.
    const std::string& LoadMessage() const { return m_strLoadMessage; }

    // Number of entries, the shot-change engine and any after it included; 0 without a
    // library.
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Name of entry nIndex as the library gives it; empty outside the table or when the
    // library gives none.
    std::string NameAt(int nIndex) const;
    bool IsShotEngine(int nIndex) const;
    // The effect selected at start-up: the second entry, the first when there is only
    // one, -1 without effects.
    int StartupEffect() const;

    // The names a sequence can carry, in index order: the entries before the first
    // shot-change engine (or before the first entry without a name).
    const std::vector<std::string>& EffectNames() const { return m_names; }
    // Walks EffectNames(): FirstEffectName restarts, NextEffectName goes on (or restarts
    // when asked). Both return false when the names are used up.
    bool FirstEffectName(std::string& strName);
    bool NextEffectName(std::string& strName, bool bRestart = false);
    // Index of a name of EffectNames() (exact match); false leaves nIndex as it was.
    bool EffectIndexFromName(int& nIndex, const std::string& strName) const;
    // Name of an index of EffectNames(); false leaves strName as it was.
    bool EffectNameFromIndex(int nIndex, std::string& strName) const;

    // Runs entry nIndex on the whole surface with the hotspot, holding the surface's lock
    // for the call. The shot-change engine gets the threshold of the surface's depth and,
    // with bFreshAnalysis, starts a new analysis; a cut it finds comes back as the shot
    // it ended. Nothing runs without a library, for an index outside the table, for an
    // entry without a procedure, or on a surface that is not plain RGB.
    std::optional<Shot> ApplyEffect(Surface& surface, int nIndex, const Rect& rect, int nFrame,
                                    bool bFreshAnalysis = false);

private:
    struct Entry {
        std::string strName;
        bool bNamed = false;
        FilterProc pProc = nullptr;
    };
    struct Closer {
        void operator()(void* pHandle) const;
    };

    void Unload();
    void ReadTable(const std::string& strPath);

    std::unique_ptr<void, Closer> m_pHandle;
    std::string m_strPath;
    std::string m_strLoadMessage;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_names;
    std::size_t m_nCursor = 0;
};

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/EffectLibrary.h"
#include "platform/Surface.h"

namespace {

struct FakeCall {  // as FakeFilters.cpp records it
    int32_t nCalls;
    int32_t nIndex;
    int32_t args[9];
    uint32_t masks[3];
    ShotChangeParams params;
};

// The record of the fake library at path (the loader's handle and ours are the same).
const FakeCall& LastCall(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    const auto* call = static_cast<const FakeCall*>(dlsym(handle, "fakeLastCall"));
    dlclose(handle);
    return *call;
}

std::vector<std::string> Enumerate(EffectLibrary& library) {
    std::vector<std::string> names;
    std::string name;
    for (bool b = library.FirstEffectName(name); b; b = library.NextEffectName(name))
        names.push_back(name);
    return names;
}

// Sets or clears REELMARK_FILTERS for one test.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* value) {
        if (value)
            setenv(EffectLibrary::kPathVariable, value, 1);
        else
            unsetenv(EffectLibrary::kPathVariable);
    }
    ~ScopedVariable() { unsetenv(EffectLibrary::kPathVariable); }
};

TEST(EffectLibraryTest, LibrariesOfZeroOneAndManyEffects) {
    struct Case {
        const char* path;
        int nCount;
        std::vector<std::string> names;  // offered for sequences
        int nStartup;
    };
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i)
        many.push_back((i < 10 ? "Effect 0" : "Effect ") + std::to_string(i));
    const Case cases[] = {
        {FAKE_ZERO, 0, {}, -1},
        {FAKE_ONE, 1, {"Only"}, 0},
        {FAKE_RECORDING, 4, {"A", "B", "C"}, 1},
        {FAKE_MANY, 60, many, 1},
        {FAKE_ENGINE_SECOND, 4, {"First"}, 1},
        {FAKE_UNNAMED_SECOND, 3, {"Named"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EffectLibrary library;
        ASSERT_TRUE(library.LoadFrom(c.path));
        EXPECT_EQ(library.LoadMessage(), "");
        EXPECT_EQ(library.Count(), c.nCount);
        EXPECT_EQ(library.EffectNames(), c.names);
        EXPECT_EQ(Enumerate(library), c.names);
        EXPECT_EQ(library.StartupEffect(), c.nStartup);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            int index = -1;
            std::string name;
            EXPECT_TRUE(library.EffectIndexFromName(index, c.names[i]));
            EXPECT_EQ(index, static_cast<int>(i));
            EXPECT_TRUE(library.EffectNameFromIndex(static_cast<int>(i), name));
            EXPECT_EQ(name, c.names[i]);
        }
        int index = 77;
        std::string name = "kept";
        EXPECT_FALSE(library.EffectNameFromIndex(static_cast<int>(c.names.size()), name));
        EXPECT_FALSE(library.EffectNameFromIndex(-1, name));
        EXPECT_FALSE(library.EffectIndexFromName(index, "a"));  // names match exactly
        EXPECT_FALSE(library.EffectIndexFromName(index, ""));
        EXPECT_EQ(index, 77);
        EXPECT_EQ(name, "kept");
    }
}

// Entries from the shot-change engine on are in the table (the menu shows them) but are
// never names a sequence can carry.
TEST(EffectLibraryTest, TheShotEngineEndsTheNames) {
    EffectLibrary library;
    ASSERT_TRUE(library.LoadFrom(FAKE_ENGINE_SECOND));
    EXPECT_EQ(library.NameAt(1), "Shot-change engine");
    EXPECT_EQ(library.NameAt(3), "Fourth");
    EXPECT_EQ(library.NameAt(4), "");
    EXPECT_TRUE(library.IsShotEngine(1));
    EXPECT_FALSE(library.IsShotEngine(0));
    EXPECT_FALSE(library.IsShotEngine(-1));
    EXPECT_FALSE(library.IsShotEngine(4));
    int index = -1;
    for (const char* name : {"Shot-change engine", "Third", "Fourth"})
        EXPECT_FALSE(library.EffectIndexFromName(index, name));
    std::string name;
    EXPECT_FALSE(library.EffectNameFromIndex(1, name));

    // A lookup in the middle of an enumeration does not disturb it.
    ASSERT_TRUE(library.LoadFrom(FAKE_RECORDING));
    ASSERT_TRUE(library.FirstEffectName(name));
    EXPECT_TRUE(library.EffectIndexFromName(index, "C"));
    ASSERT_TRUE(library.NextEffectName(name));
    EXPECT_EQ(name, "B");
    EXPECT_TRUE(library.NextEffectName(name, true));
    EXPECT_EQ(name, "A");
}

TEST(EffectLibraryTest, BrokenOrIncompleteLibrariesLeaveFewerEffectsAndSayWhy) {
    const std::filesystem::path notALibrary =
        std::filesystem::temp_directory_path() / "reelmark-not-a-library.so";
    std::ofstream(notALibrary) << "not a library";
    struct Case {
        std::string path;
        bool bLoaded;
        std::string message;  // what the message starts with
        int nCount;
    };
    const Case cases[] = {
        {"/nonexistent/libfilters.so", false,
         "Can't load the visual effects library /nonexistent/libfilters.so: ", 0},
        {notALibrary.string(), false,
         "Can't load the visual effects library " + notALibrary.string() + ": ", 0},
        {FAKE_NO_EXPORTS, true,
         std::string("The visual effects library ") + FAKE_NO_EXPORTS +
             " lacks getNBFilters, getFilterDescription, getFilterProc; some or all visual effects "
             "are not available.",
         0},
        {FAKE_NO_PROCS, true,
         std::string("The visual effects library ") + FAKE_NO_PROCS +
             " lacks getFilterProc; some or all visual effects are not available.",
         4},
        {FAKE_HUGE, true,
         std::string("The visual effects library ") + FAKE_HUGE +
             " reports 2147483647 effects; only the first 1000 are used.",
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EffectLibrary library;
        EXPECT_EQ(library.LoadFrom(c.path), c.bLoaded);
        EXPECT_EQ(library.IsLoaded(), c.bLoaded);
        EXPECT_EQ(library.LoadMessage().substr(0, c.message.size()), c.message);
        EXPECT_GT(library.LoadMessage().size(), c.message.size() - 1);
        EXPECT_EQ(library.Count(), c.nCount);
        // Whatever is missing, running an effect is harmless.
        Surface surface(8, 6);
        surface.Fill(0x123456);
        for (int i = -1; i <= library.Count(); ++i)
            EXPECT_FALSE(library.ApplyEffect(surface, i, {1, 1, 5, 5}, 3));
        EXPECT_EQ(surface.PixelAt(0, 0), 0x123456u);
    }
    std::filesystem::remove(notALibrary);

    // After a failed load the previous library is gone, not half kept.
    EffectLibrary library;
    ASSERT_TRUE(library.LoadFrom(FAKE_RECORDING));
    EXPECT_FALSE(library.LoadFrom("/nonexistent/libfilters.so"));
    EXPECT_EQ(library.Count(), 0);
    EXPECT_TRUE(library.EffectNames().empty());
}

// An HPV file keeps one effect name per line: a name with a line break would split
// its line and garble the file on the next read. Such names are refused, and the
// names sequences can carry end before the first of them.
TEST(EffectLibraryTest, NamesWithLineBreaksAreRefusedWithOneWarning) {
    EffectLibrary library;
    ASSERT_TRUE(library.LoadFrom(FAKE_LINE_BREAKS));
    EXPECT_EQ(library.LoadMessage(),
              std::string("The visual effects library ") + FAKE_LINE_BREAKS +
                  " gives effect 1 a name that HPV files can't hold (a line break, or more "
                  "than 1008 characters); sequences can only use the effects before it.");
    EXPECT_EQ(library.EffectNames(), std::vector<std::string>{"Plain"});
    EXPECT_EQ(library.Count(), 5);
    EXPECT_EQ(library.NameAt(1), "");  // no menu item either
    EXPECT_EQ(library.NameAt(2), "");
    EXPECT_EQ(library.NameAt(3), "After");
    EXPECT_TRUE(library.IsShotEngine(4));
    int index = -1;
    for (const char* name : {"Two\nlines", "Carriage\rreturn", "After"})
        EXPECT_FALSE(library.EffectIndexFromName(index, name)) << name;
    std::string name;
    EXPECT_FALSE(library.EffectNameFromIndex(1, name));
}

TEST(EffectLibraryTest, FindsTheLibraryTheUserNamesElseTheOneBesideTheProgram) {
    {
        ScopedVariable variable(FAKE_ONE);
        EffectLibrary library;
        ASSERT_TRUE(library.Load());
        EXPECT_EQ(library.EffectNames(), std::vector<std::string>{"Only"});
    }
    {
        ScopedVariable variable("/nonexistent/mine.so");  // no quiet fallback to another library
        EffectLibrary library;
        EXPECT_FALSE(library.Load());
        EXPECT_NE(library.LoadMessage().find("/nonexistent/mine.so"), std::string::npos);
    }
    {
        // The tests live beside the program, where the build puts our own library.
        ScopedVariable variable(nullptr);
        EffectLibrary library;
        ASSERT_TRUE(library.Load()) << library.LoadMessage();
        EXPECT_EQ(library.NameAt(library.Count() - 1), "Shot-change engine");
        int index = -1;
        for (const char* name : {"Outline", "Spotlight", "Pixelate"})
            EXPECT_TRUE(library.EffectIndexFromName(index, name)) << name;
        EXPECT_EQ(library.StartupEffect(), 1);
        EXPECT_EQ(library.NameAt(1), "Outline");
    }
}

// The procedure gets the surface, the hotspot and the frame as they are, with the
// engine's threshold by depth and its fresh-start flag; a cut comes back as a shot.
TEST(EffectLibraryTest, ApplyEffectPassesTheFrameAndReturnsTheEnginesShots) {
    EffectLibrary library;
    ASSERT_TRUE(library.LoadFrom(FAKE_RECORDING));
    const FakeCall& call = LastCall(FAKE_RECORDING);

    for (const PixelFormat& format : PixelFormatTable) {
        SCOPED_TRACE(format.nBitCount);
        Surface surface(10, 7, format);
        EXPECT_FALSE(library.ApplyEffect(surface, 1, {9, 6, 2, 1}, 42));
        EXPECT_EQ(call.nIndex, 1);
        const int32_t expected[9] = {surface.Pitch(), 10, 7, format.nBitCount, 9, 6, 2, 1, 42};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(call.args[i], expected[i]) << i;
        EXPECT_EQ(call.masks[0], format.dwRBitMask);
        EXPECT_EQ(call.masks[1], format.dwGBitMask);
        EXPECT_EQ(call.masks[2], format.dwBBitMask);
        EXPECT_EQ(call.params.nResult, 0);
        EXPECT_EQ(call.params.fThreshold, 0.0f);
        EXPECT_EQ(surface.Bits()[0], 0xE1);  // the effect worked on this surface
        EXPECT_TRUE(surface.TryLock()) << "the lock is released";
        surface.Unlock();

        EXPECT_FALSE(library.ApplyEffect(surface, 3, {0, 0, 10, 7}, 5, true));
        EXPECT_EQ(call.nIndex, 99);
        EXPECT_EQ(call.params.nResult, 1);
        EXPECT_EQ(call.params.fThreshold, format.nBitCount == 16 ? 2.0f : 12.0f);
        EXPECT_EQ(library.ApplyEffect(surface, 3, {0, 0, 10, 7}, 20),
                  (EffectLibrary::Shot{10, 19}));
        EXPECT_EQ(call.params.nResult, 0);
        EXPECT_TRUE(surface.TryLock());
        surface.Unlock();
    }

    // Indices outside the table never reach the library.
    Surface surface(4, 4);
    const int32_t calls = call.nCalls;
    for (int index : {-1, 4, 35101})
        EXPECT_FALSE(library.ApplyEffect(surface, index, {0, 0, 4, 4}, 1));
    EXPECT_EQ(call.nCalls, calls);
    // Nor do surfaces that are not plain RGB.
    Surface palette(4, 4, PixelFormat{8, 0, 0, 0});
    EXPECT_FALSE(library.ApplyEffect(palette, 0, {0, 0, 4, 4}, 1));
    EXPECT_EQ(call.nCalls, calls);
}

TEST(EffectLibraryTest, OurEffectsRunOnSurfaces) {
    EffectLibrary library;
    ASSERT_TRUE(library.LoadFrom(OUR_FILTERS));
    int spotlight = -1;
    ASSERT_TRUE(library.EffectIndexFromName(spotlight, "Spotlight"));
    Surface surface(16, 12, PixelFormatTable[0]);
    const uint32_t grey = surface.PixelFromRgb(200, 200, 200);
    surface.Fill(grey);
    library.ApplyEffect(surface, spotlight, {12, 9, 4, 3},
                        0);  // corners as the export may give them
    EXPECT_EQ(surface.PixelAt(4, 3), grey);
    EXPECT_EQ(surface.PixelAt(11, 8), grey);
    EXPECT_NE(surface.PixelAt(3, 3), grey);
    EXPECT_NE(surface.PixelAt(12, 8), grey);
}

}  // namespace

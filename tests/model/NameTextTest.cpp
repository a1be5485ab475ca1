#include <gtest/gtest.h>

#include "model/NameText.h"

namespace {

TEST(NameTextTest, TellsValidUtf8FromOtherBytes) {
    struct Case {
        const char* text;
        bool bValid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", true},
        {"caf\xE9", false},             // Windows-1252
        {"\xC3", false},                // cut short
        {"\xC3(", false},               // lead without continuation
        {"\xA9", false},                // continuation alone
        {"\xC0\xAF", false},            // overlong
        {"\xE0\x80\xAF", false},        // overlong, three bytes
        {"\xED\xA0\x80", false},        // surrogate
        {"\xF4\x90\x80\x80", false},    // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.bValid) << c.text;
}

TEST(NameTextTest, ShowsTextThatIsNotUtf8AsWindows1252) {
    struct Case {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},                      // UTF-8 as it is
        {"Caf\xE9", "Caf\xC3\xA9"},                          // é
        {"\x80\x85\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8"},  // € … Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned
        {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},                    // the Latin-1 half
        {"\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},        // one bad byte decides for all
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.stored), c.shown) << c.stored;
}

}  // namespace

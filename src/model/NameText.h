#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names are kept as the bytes they were read or typed as. Files written by programs
// that used a Windows code page hold names that are not UTF-8; these helpers tell the
// two apart for display and keep cuts from splitting a UTF-8 character.

bool IsValidUtf8(std::string_view text);

// The name as UTF-8 text to show: the stored bytes themselves when they are valid
// UTF-8, else each byte read as a Windows-1252 character.
std::string DisplayText(std::string_view stored);

// How many bytes of name to keep so that at most maxBytes remain: maxBytes, or fewer
// when the cut would split a UTF-8 character of text that is UTF-8 up to there.
std::size_t NameCutLength(std::string_view name, std::size_t maxBytes);

#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

// Reads a number as typed by the user into a box: leading blanks, an optional sign,
// then digits up to the first other character; 0 when there are none. Values beyond
// 32 bits saturate rather than wrap, so a huge entry stays out of range instead of
// becoming some valid frame or count.
inline int64_t ParseTypedNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
    }
    return bNegative ? -value : value;
}

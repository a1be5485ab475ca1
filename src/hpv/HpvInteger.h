#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Decimal integers as HPV files hold them: an optional sign and digits, values beyond
// 32 bits saturating. Inline: a file holds five of them per keyframe.
namespace hpv {

// Magnitudes are accumulated in 64 bits and no further once past the 32-bit range.
inline constexpr int64_t kMagnitudeCap = int64_t{1} << 32;

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Adds the digits from p on to magnitude; returns the first character that is not one.
inline const char* AccumulateDigits(const char* p, const char* end, int64_t* magnitude) {
    int64_t sum = *magnitude;
    for (; p < end && IsDigit(*p); ++p) {
        if (sum < kMagnitudeCap) sum = sum * 10 + (*p - '0');
    }
    *magnitude = sum;
    return p;
}

inline int32_t SaturatedValue(bool bNegative, int64_t magnitude) {
    magnitude = std::min(magnitude, kMagnitudeCap);
    return static_cast<int32_t>(std::clamp<int64_t>(bNegative ? -magnitude : magnitude,
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Reads an integer from [p, end) into value. Returns the first character after it;
// p itself, value untouched, when no digit is there; end, value untouched, when the
// number could go on after end. The byte at end must be readable and be no digit and
// no sign, as the '\0' after a std::string or after HpvTextStream::Buffered() is: the
// digit loop then stops without a test of the bounds.
inline const char* ParseInteger(const char* p, const char* end, int32_t* value) {
    const char* start = p;
    bool bNegative = false;
    if (*p == '-' || *p == '+') bNegative = *p++ == '-';
    const char* digits = p;
    uint32_t sum = 0;  // exact up to nine digits; longer numbers are summed again
    for (unsigned digit; (digit = static_cast<unsigned char>(*p) - '0') < 10; ++p) sum = sum * 10 + digit;
    if (p == end) return end;
    if (p == digits) return start;
    if (p - digits <= 9) {
        *value = bNegative ? -static_cast<int32_t>(sum) : static_cast<int32_t>(sum);
    } else {
        int64_t magnitude = 0;
        AccumulateDigits(digits, p, &magnitude);
        *value = SaturatedValue(bNegative, magnitude);
    }
    return p;
}

}  // namespace hpv

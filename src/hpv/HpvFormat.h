#pragma once

#include <cstddef>
#include <string_view>

#include "hpv/HpvTextStream.h"

// Fixed texts of HPV files.
namespace hpv {
constexpr const char* kIdentification = "Reelmark HPV file";
constexpr const char* kRule = "-----------------------------";  // 29 hyphens
constexpr const char* kSequenceKey = "sequence=";
constexpr const char* kDescriptionKey = "description=";
constexpr const char* kHypermediaTypeKey = "hypermedia_type=";
constexpr const char* kHypermediaActionKey = "hypermedia_action=";
constexpr const char* kVisualEffectKey = "visual_effect=";

// The longest effect name whose line the reader takes whole.
constexpr std::size_t kMaxEffectNameLength =
    HpvTextStream::kMaxLineLength - std::char_traits<char>::length(kVisualEffectKey) - 1;

// Whether an effect name is written and read back as it is: its line must not break
// and must fit the reader's line.
inline bool CanHoldEffectName(std::string_view name) {
    return name.size() <= kMaxEffectNameLength && name.find_first_of("\r\n") == name.npos;
}
// What the user is told of the first name refused, after "... gives effect N ".
constexpr const char* kUnstorableName =
    "a name that HPV files can't hold (a line break, or more than 1008 characters); "
    "sequences can only use the effects before it.";
}  // namespace hpv

// What the reader tells the user.
namespace hpv {
constexpr const char* kFileErrorMessage = "File error!";
constexpr const char* kNotHpvMessage = "Not an HPV file. Sorry !";
constexpr const char* kMissingLine2Message = "Wrong line #2 header in this HPV file. Sorry !";
constexpr const char* kMissingLine3Message = "Wrong line #3 header in this HPV file. Sorry !";
constexpr const char* kMissingVideoPathMessage = "Missing video filepath in this HPV file. Sorry !";
constexpr const char* kNoSequenceMessage =
    "The file you have loaded hasn't any sequence. So we add one...";
}  // namespace hpv

#pragma once

// Fixed texts of HPV files.
namespace hpv {
constexpr const char* kIdentification = "Reelmark HPV file";
constexpr const char* kRule = "-----------------------------";  // 29 hyphens
constexpr const char* kSequenceKey = "sequence=";
constexpr const char* kDescriptionKey = "description=";
constexpr const char* kHypermediaTypeKey = "hypermedia_type=";
constexpr const char* kHypermediaActionKey = "hypermedia_action=";
constexpr const char* kVisualEffectKey = "visual_effect=";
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

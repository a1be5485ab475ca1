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

#pragma once

#include <string>

// The project the web export tests use: a clip whose pictures carry their frame
// numbers and sequences with every kind of link, every effect the page draws, reversed
// corners, interpolation that truncates, and names and descriptions that would be
// markup or script if the page took them for anything but text.
namespace webfixtures {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 90;
constexpr const char* kHostileName = "<b>\"Tom & Jerry\"</b> \xC3\xBCn\xC3\xAF'c\xC3\xB8" "de \xE2\x80\xA8";
constexpr const char* kHostileDescription = "<img src=x onerror=alert(1)> & </script>";

// Writes clip.avi and project.hpv into folder; false with a reason in *error.
bool MakeProject(const std::string& folder, std::string* error);

}  // namespace webfixtures

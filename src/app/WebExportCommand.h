#pragma once

#include <string>
#include <vector>

// reelmark --export-web PROJECT.hpv OUTDIR [--format webm|mp4] [--burn-in] [--force]:
// writes the project as a web page folder without a window; --burn-in burns the effects
// into the video instead of letting the page draw them. Exit status 0 done, 1 failed, 2 a
// usage error.
int RunWebExport(const std::vector<std::string>& args);

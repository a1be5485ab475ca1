#pragma once

#include <string>
#include <vector>

// reelmark --export-web PROJECT.hpv OUTDIR [--format webm|mp4] [--force]: writes the
// project as a web page folder without a window. Exit status 0 done, 1 failed, 2 a
// usage error.
int RunWebExport(const std::vector<std::string>& args);

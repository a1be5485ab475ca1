#pragma once

#include <string>
#include <vector>

// reelmark --export-rm PROJECT.hpv OUT.rm [--size WxH] [--step K] [--image-quality N]
//          [--audio-quality N]
// Exports to RealMedia without any window, the image map beside it as OUT.rm.imap;
// progress on stderr. 0 only when both files are complete.
int RunExportRealG2(const std::vector<std::string>& args);

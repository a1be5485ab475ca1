#pragma once

#include <string>
#include <vector>

// reelmark --export-avi PROJECT.hpv OUT.avi [--size WxH] [--video-encoder NAME|none]
//          [--audio-encoder NAME|none]
// Exports without any window; progress on stderr. 0 only when OUT.avi is complete.
int RunExportAvi(const std::vector<std::string>& args);
// reelmark --list-encoders: the AVI encoders of this machine, video then audio, one
// element name a line.
int RunListEncoders(const std::vector<std::string>& args);

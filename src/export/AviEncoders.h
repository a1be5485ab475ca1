#pragma once

#include <string>
#include <vector>

#include "export/ExportSettings.h"

// An installed encoder that can feed an AVI file.
struct AviEncoder {
    std::string strName;         // GStreamer element name: what the settings store
    std::string strDisplayName;  // the element's long name, for lists
};

// The video (or audio) encoders of this machine that really write into an AVI file:
// each candidate whose output the AVI muxer takes is tried on a short clip once per
// program run. Sorted by display name.
const std::vector<AviEncoder>& AviEncoders(StreamPurpose purpose);
// Whether the element of that name is such an encoder (tried alone, without listing
// the others).
bool IsAviEncoder(StreamPurpose purpose, const std::string& name);

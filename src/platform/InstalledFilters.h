#pragma once

#include <string>
#include <vector>

// The names of the installed GStreamer element factories that work inside a pipeline
// (they have a sink and a source pad template) and that decoding would pick (rank
// secondary or above), in the registry's order; false when GStreamer has no registry.
bool ListInstalledFilters(std::vector<std::string>* names);

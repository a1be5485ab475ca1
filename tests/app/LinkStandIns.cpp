// A weak stand-in for the GStreamer graph, which is still being written, so that the
// application links in its tests before it lands (the tests give fake graphs). The
// real definition replaces it. Remove this file once the graph has been merged.

#include "platform/MediaGraph.h"

__attribute__((weak)) std::unique_ptr<MediaGraph> CreateMediaGraph() { return nullptr; }

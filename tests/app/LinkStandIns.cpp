// Weak stand-ins for the GStreamer graph and the HPV reader, which are still being
// written, so that the application links in its tests before they land (the tests
// give fake graphs and read no project). The real definitions replace them. Remove
// this file once both have been merged.

#include "doc/CMovieDoc.h"
#include "platform/MediaGraph.h"

__attribute__((weak)) std::unique_ptr<MediaGraph> CreateMediaGraph() { return nullptr; }
__attribute__((weak)) void CMovieDoc::ReadSequenceFile(const std::string&) {}

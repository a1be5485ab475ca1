// Weak stand-ins for functions that other branches are writing, so that the view's
// tests link before those land: the GStreamer graph (the tests give fake graphs) and
// the document's trims (answering "nothing cut"). A real definition replaces them.
// Remove this file once both have been merged.

#include "doc/CMovieDoc.h"
#include "platform/MediaGraph.h"

__attribute__((weak)) std::unique_ptr<MediaGraph> CreateMediaGraph() { return nullptr; }
__attribute__((weak)) bool CMovieDoc::TrimStart(int32_t) { return false; }
__attribute__((weak)) bool CMovieDoc::TrimEnd(int32_t) { return false; }

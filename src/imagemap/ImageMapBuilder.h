#pragma once

#include <string>

#include "imagemap/ImageMap.h"

class CMovieDoc;

struct ImageMapRequest {
    int width = 0;       // the exported picture's size in pixels
    int height = 0;
    int lastFrame = 0;   // frames from here on get no shapes
    int step = 1;        // k: frames between updates of a hotspot
    FrameRate rate;
};

// Whether a link opens a play file (.rm, .ra, .ram, .smi or .smil, any case) rather
// than a web page.
bool IsPlayFileLink(const std::string& url);

// The image map of the document's sequences: for every sequence, one rectangle per k
// frames from its first keyframe up to, not including, its last keyframe, each valid
// until the next update; shapes come in frame order, sequences in list order within a
// frame. The current sequence is the same afterwards.
ImageMap BuildImageMap(CMovieDoc& doc, const ImageMapRequest& request);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/web/WebProject.h"

// What the page needs to know of the transcoded video.
struct WebVideoFacts {
    std::string strTitle;     // the page's title
    std::string strFile;      // file name inside the export folder
    std::string strMimeType;  // for the <source> element
    int nWidth = 0;
    int nHeight = 0;
    int nFpsN = 0;  // exact frame rate as a fraction
    int nFpsD = 1;
    int32_t nFrameCount = 0;
};

// A sequence's link as the page may follow it. Only web and mail addresses and
// relative paths (play files beside the page) are links: anything else, such as a
// javascript: URL, could run in the page and is dropped.
struct WebLink {
    enum class Kind { None, Url, Seek };
    Kind kind = Kind::None;
    std::string strUrl;
    int32_t nFrame = 0;
};
WebLink WebLinkOf(const CSequence& sequence);
bool IsSafeWebUrl(const std::string& url);

// Text as a JSON string literal that is also safe inside an HTML <script> element and
// a WebVTT cue: quotes, backslashes, control characters, <, >, &, ' and the two line
// separators JavaScript refuses are escaped; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// hotspots.json: the video's facts and every sequence with its keyframes as stored;
// effectNames are the effect library's names in index order.
std::string HotspotJson(const WebProject& project, const WebVideoFacts& video,
                        const std::vector<std::string>& effectNames);
// hotspots.vtt: a WebVTT metadata track with one cue per sequence and keyframe span,
// carrying the rectangles at both ends and the link as JSON.
std::string HotspotVtt(const WebProject& project, const WebVideoFacts& video);

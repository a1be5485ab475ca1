#pragma once

#include <functional>
#include <string>

#include "export/web/WebTranscoder.h"

class WebProject;

// Writes a project as a folder that any browser plays from disk or from a static web
// server: index.html with the player script and style, the video transcoded for
// browsers, hotspots.json and hotspots.vtt. The video is written under a temporary
// name and the page last, so a failed or stopped export leaves no page that would play
// a broken video, and nothing of the folder's other files is touched.
class WebExporter {
public:
    enum class Result { Done, Stopped, NotEmpty, Failed };

    struct Options {
        WebTranscoder::Format format = WebTranscoder::Format::WebM;
        bool bOverwrite = false;  // write into a folder that already holds files
        std::string strTitle;     // the page's title
        // Burns the effects into each picture (frame number given) instead of letting
        // the page draw them; empty: a clean video.
        WebTranscoder::FrameWork burnIn;
    };

    // progress gets the fraction done and returns false to stop. On NotEmpty and
    // Failed, *error holds a message for the user.
    Result Export(const WebProject& project,
                  const std::string& folder, const Options& options,
                  const std::function<bool(double)>& progress, std::string* error);
};

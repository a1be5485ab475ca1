// AVI export against ffmpeg doing the same job, measured in the same run: a 1280x720
// 30 fps H.264 clip with sound, three sequences burnt in (ffmpeg: three drawbox
// filters), MJPEG video and 22050 Hz stereo 16-bit PCM into an AVI file. Prints the
// frames per second of both and their ratio (above 1: faster than ffmpeg).
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "BenchClip.h"
#include "export/AviExport.h"
#include "export/ExportProject.h"
#include "platform/GstRef.h"

namespace {

using namespace benchclip;

constexpr const char* kVideoEncoder = "jpegenc";

Timing TimeOurs(const std::string& project, const std::string& target) {
    std::ostringstream messages;
    ExportProject loaded(messages);
    if (!loaded.Load(project)) return {};
    ExportSettings settings;
    settings.nWidth = 1280;
    settings.nHeight = 720;
    settings.nPixelFormat = 1;
    settings.strSourcePath = loaded.VideoPath();
    settings.strTargetPath = target;
    settings.strVideoCompressor = kVideoEncoder;
    AviExportContext context{loaded.Doc(), loaded.EffectRunner(), loaded.GetPrompt()};
    const Stopwatch watch;
    const AviExportResult result = EncodeAvi(settings, context);
    const Timing timing = watch.Ours();
    if (!result.bWritten || result.nFrames != kFrames) {
        std::printf("our export failed (%d frames): %s\n", result.nFrames, result.strDetail.c_str());
        return {};
    }
    return timing;
}

Timing TimeFfmpeg(const std::string& clip, const std::string& target) {
    const Stopwatch watch;
    if (!Run("ffmpeg -nostdin -y -v error -i \"" + clip + "\" -vf " + DrawBoxes() +
             " -c:v mjpeg -c:a pcm_s16le -ar 22050 -ac 2 \"" + target + "\""))
        return {};
    return watch.Theirs();
}

}  // namespace

int main() {
    ::setenv("REELMARK_FILTERS", OUR_FILTERS, 0);
    EnsureGstInitialised();
    return CompareWithFfmpeg(std::string("AVI export, 1280x720 H.264 -> MJPEG (") + kVideoEncoder +
                                 ") + PCM, 3 effects",
                             "avi", TimeOurs, TimeFfmpeg);
}

// RealG2 export against ffmpeg doing the same job, measured in the same run: a 1280x720
// 30 fps H.264 clip with sound, three sequences burnt in (ffmpeg: three drawbox
// filters), scaled to 1024x576 (the largest RealG2 frame of that shape), RealVideo 2.0
// and RealAudio 1.0 at the rate of the default audience into a RealMedia file. Prints
// the frames per second of both and their ratio (above 1: faster than ffmpeg).
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "BenchClip.h"
#include "export/ExportProject.h"
#include "export/RealExport.h"
#include "platform/GstRef.h"

namespace {

using namespace benchclip;

constexpr int kWidth = 1024;
constexpr int kHeight = 576;

Timing TimeOurs(const std::string& project, const std::string& target) {
    std::ostringstream messages;
    ExportProject loaded(messages);
    if (!loaded.Load(project)) return {};
    RealEncoderState state;  // the dialog's defaults: 28k modem, smooth, k = 1
    state.nWidth = kWidth;
    state.nHeight = kHeight;
    state.strTarget = target;
    RealExportContext context{
        loaded.Doc(), loaded.EffectRunner(), loaded.GetPrompt(), nullptr, nullptr, {}};
    const Stopwatch watch;
    const RealExportResult result = EncodeRealG2(state, loaded.VideoPath(), context);
    const Timing timing = watch.Ours();
    if (!result.bWritten || result.nFrames != kFrames) {
        std::printf("our export failed (%d frames): %s\n", result.nFrames,
                    result.strDetail.c_str());
        return {};
    }
    return timing;
}

// The engine's settings for that audience: 12 kbit/s of video (20 less 8 for the
// sound), quantiser from 4 (smooth), a key frame every 10 s, frames within a packet.
Timing TimeFfmpeg(const std::string& clip, const std::string& target) {
    const Stopwatch watch;
    // Its rate control's notes, as the engine's, are left unsaid.
    if (!Run("ffmpeg -nostdin -y -v fatal -i \"" + clip + "\" -vf " + DrawBoxes() +
             ",scale=" + std::to_string(kWidth) + ":" + std::to_string(kHeight) +
             ":flags=neighbor -c:v rv20 -b:v 12000 -qmin 4 -g 300 -maxrate 64000 "
             "-bufsize 491512 -c:a real_144 -ar 8000 -ac 1 \"" +
             target + "\""))
        return {};
    return watch.Theirs();
}

}  // namespace

int main() {
    ::setenv("REELMARK_FILTERS", OUR_FILTERS, 0);
    ::setenv("REELMARK_RMBUILD", OUR_RMBUILD, 0);
    EnsureGstInitialised();
    return CompareWithFfmpeg(
        "RealG2 export, 1280x720 H.264 -> 1024x576 RealVideo 2.0 + "
        "RealAudio 1.0, 3 effects",
        "rm", TimeOurs, TimeFfmpeg);
}

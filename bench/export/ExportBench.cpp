// AVI export against ffmpeg doing the same job, measured in the same run: a 1280x720
// 30 fps H.264 clip with sound, three sequences burnt in (ffmpeg: three drawbox
// filters), MJPEG video and 22050 Hz stereo 16-bit PCM into an AVI file. Prints the
// frames per second of both and their ratio (above 1: faster than ffmpeg).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/AviExport.h"
#include "export/ExportProject.h"
#include "platform/GstRef.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 300;
constexpr int kRounds = 3;
constexpr const char* kVideoEncoder = "jpegenc";

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool MakeClip(const std::string& path) {
    return Run("gst-launch-1.0 -q -e videotestsrc num-buffers=" + std::to_string(kFrames) +
               " pattern=smpte horizontal-speed=4 ! video/x-raw,width=1280,height=720,"
               "framerate=30/1 ! videoconvert ! x264enc speed-preset=ultrafast bitrate=4000 "
               "key-int-max=60 ! h264parse ! queue ! mp4mux name=mux ! filesink location=\"" +
               path + "\" audiotestsrc num-buffers=" + std::to_string(kFrames * 48000 / 30 / 1024) +
               " ! audio/x-raw,rate=48000,channels=2 ! audioconvert ! voaacenc ! queue ! mux. "
               ">/dev/null");
}

void WriteProject(const std::string& path, const std::string& clip) {
    std::ofstream out(path, std::ios::binary);
    out << "Reelmark HPV file\r\n-----------------------------\r\n\r\n" << clip << "\r\n";
    const char* effects[] = {"Outline", "Pixelate", "Brighten"};
    for (int i = 0; i < 3; ++i) {
        out << "sequence=s" << i << "\r\ndescription=\r\nhypermedia_type=url\r\n"
            << "hypermedia_action=https://www.example.com/\r\nvisual_effect=" << effects[i]
            << "\r\n2\r\n0,," << 100 + 250 * i << ",100," << 300 + 250 * i << ",400\r\n"
            << kFrames - 1 << ",," << 150 + 250 * i << ",500," << 350 + 250 * i << ",800\r\n";
    }
}

double SecondsOfOurs(const std::string& project, const std::string& target) {
    std::ostringstream messages;
    ExportProject loaded(messages);
    if (!loaded.Load(project)) return -1;
    ExportSettings settings;
    settings.nWidth = 1280;
    settings.nHeight = 720;
    settings.nPixelFormat = 1;
    settings.strSourcePath = loaded.VideoPath();
    settings.strTargetPath = target;
    settings.strVideoCompressor = kVideoEncoder;
    AviExportContext context{loaded.Doc(), loaded.EffectRunner(), loaded.GetPrompt()};
    const auto start = Clock::now();
    const AviExportResult result = EncodeAvi(settings, context);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.bWritten || result.nFrames != kFrames) {
        std::printf("our export failed (%d frames): %s\n", result.nFrames, result.strDetail.c_str());
        return -1;
    }
    return seconds;
}

double SecondsOfFfmpeg(const std::string& clip, const std::string& target) {
    std::string boxes;
    for (int i = 0; i < 3; ++i) {
        boxes += std::string(i ? "," : "") + "drawbox=x=" + std::to_string(160 + 320 * i) +
                 ":y=108:w=256:h=216:color=white:t=3";
    }
    const auto start = Clock::now();
    if (!Run("ffmpeg -nostdin -y -v error -i \"" + clip + "\" -vf " + boxes +
             " -c:v mjpeg -c:a pcm_s16le -ar 22050 -ac 2 \"" + target + "\""))
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    ::setenv("REELMARK_FILTERS", OUR_FILTERS, 0);
    EnsureGstInitialised();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("reelmark-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string clip = (dir / "clip.mp4").string(), project = (dir / "p.hpv").string();
    if (!MakeClip(clip)) {
        std::printf("cannot make the clip\n");
        return 1;
    }
    WriteProject(project, clip);
    // Alternate the two, so that both see the same load of a shared machine.
    std::vector<double> ours, theirs;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(SecondsOfOurs(project, (dir / "ours.avi").string()));
        theirs.push_back(SecondsOfFfmpeg(clip, (dir / "ffmpeg.avi").string()));
    }
    std::filesystem::remove_all(dir);
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(theirs.begin(), theirs.end()) < 0)
        return 1;
    const double oursFps = kFrames / Median(ours), theirsFps = kFrames / Median(theirs);
    std::printf("AVI export, 1280x720 H.264 -> MJPEG (%s) + PCM, 3 effects, %d frames:\n",
                kVideoEncoder, kFrames);
    std::printf("  reelmark %.1f frames/s, ffmpeg %.1f frames/s, ratio %.2f (goal >= 1.0)\n",
                oursFps, theirsFps, oursFps / theirsFps);
    return 0;
}

// bench_web_export [SECONDS]: the web export of a 1280x720 30 fps clip with sound in
// both formats, against ffmpeg writing the same codecs with the same settings (VP9
// real-time at cpu-used 8 with row threading, or x264 "veryfast", at the same bit
// rate, two threads) in the same run. Prints wall and processor times, processor
// seconds per second of clip and the ratio of processor time export / ffmpeg.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/web/WebExporter.h"
#include "export/web/WebProject.h"
#include "support/TestClips.h"

namespace {

// Processor seconds of this process and of its finished children.
double CpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Cost {
    double wall, cpu;
};

// The machine is shared: wall time depends on the others' load, processor time less so.
Cost Measure(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    if (!work()) {
        std::fprintf(stderr, "bench_web_export: a run failed\n");
        std::exit(1);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    TempDir dir;
    testclips::ClipRecipe recipe;
    recipe.nWidth = 1280;
    recipe.nHeight = 720;
    recipe.nFrames = 30 * seconds;
    recipe.bAudio = true;
    recipe.bBusy = true;
    recipe.container = testclips::Container::Mov;  // H.264, as cameras and phones give
    const std::string clip = dir.File("clip.mov");
    std::string error;
    if (!testclips::MakeClip(clip, recipe, &error)) {
        std::fprintf(stderr, "bench_web_export: %s\n", error.c_str());
        return 1;
    }
    WebProject project;
    project.SetVideoPath(clip);
    const struct {
        WebTranscoder::Format format;
        const char* name;
        const char* ffmpegCodecs;
    } runs[] = {
        {WebTranscoder::Format::WebM, "webm",
         "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -threads 2 -b:v 2765k -g 60 "
         "-c:a libvorbis -q:a 4"},
        {WebTranscoder::Format::Mp4, "mp4",
         "-c:v libx264 -preset veryfast -threads 2 -b:v 2764k -g 60 -c:a aac -b:a 128k "
         "-movflags +faststart"},
    };
    std::printf("%-6s %9s %9s %9s %9s %10s %11s\n", "format", "export s", "cpu s", "ffmpeg s",
                "cpu s", "cpu/clip s", "cpu ratio");
    for (const auto& run : runs) {
        const std::string folder = dir.File(std::string("out-") + run.name);
        const Cost exported = Measure([&] {
            WebExporter::Options options;
            options.format = run.format;
            return WebExporter().Export(project, folder, options, {}, &error) ==
                   WebExporter::Result::Done;
        });
        const std::string command = "ffmpeg -v error -y -i '" + clip + "' " + run.ffmpegCodecs +
                                    " '" + dir.File(std::string("ffmpeg.") + run.name) + "'";
        const Cost ffmpeg = Measure([&] { return std::system(command.c_str()) == 0; });
        // Below 2 processor seconds per clip second, two free cores export in real time.
        std::printf("%-6s %9.2f %9.2f %9.2f %9.2f %10.2f %11.2f\n", run.name, exported.wall,
                    exported.cpu, ffmpeg.wall, ffmpeg.cpu, exported.cpu / seconds,
                    exported.cpu / ffmpeg.cpu);
    }
    return 0;
}

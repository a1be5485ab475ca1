#pragma once

// What the export benchmarks share: the 1280x720 30 fps H.264 clip with sound and its
// project of three sequences, ffmpeg's drawbox filters for the same boxes, the timing
// of both sides (wall clock and processor time) and the report of their ratio.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace benchclip {

constexpr int kFrames = 300;
constexpr int kRounds = 3;

inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Processor seconds used so far by this process (all its threads) or by its finished
// children: on a shared machine a steadier measure of the work than the wall clock.
inline double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double dWall = -1;
    double dCpu = -1;
};

// Started at construction; Ours() counts this process, Theirs() its finished children.
class Stopwatch {
public:
    Timing Ours() const { return {Wall(), CpuSeconds(RUSAGE_SELF) - m_dSelf}; }
    Timing Theirs() const { return {Wall(), CpuSeconds(RUSAGE_CHILDREN) - m_dChildren}; }

private:
    double Wall() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    double m_dSelf = CpuSeconds(RUSAGE_SELF);
    double m_dChildren = CpuSeconds(RUSAGE_CHILDREN);
};

// 8-bit 4:2:0 H.264, as cameras and the web give it: left to itself, x264enc takes
// videotestsrc's pictures as 10-bit 4:4:4, whose conversion to RGB alone costs five
// times as much.
inline bool MakeClip(const std::string& path) {
    return Run("gst-launch-1.0 -q -e videotestsrc num-buffers=" + std::to_string(kFrames) +
               " pattern=smpte horizontal-speed=4 ! video/x-raw,width=1280,height=720,"
               "framerate=30/1 ! videoconvert ! video/x-raw,format=I420 ! x264enc "
               "speed-preset=ultrafast bitrate=4000 "
               "key-int-max=60 ! h264parse ! queue ! mp4mux name=mux ! filesink location=\"" +
               path + "\" audiotestsrc num-buffers=" + std::to_string(kFrames * 48000 / 30 / 1024) +
               " ! audio/x-raw,rate=48000,channels=2 ! audioconvert ! voaacenc ! queue ! mux. "
               ">/dev/null");
}

// Three sequences moving across the whole clip, with the effects Outline, Pixelate and
// Brighten.
inline void WriteProject(const std::string& path, const std::string& clip) {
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

// ffmpeg's stand-in for the three effects: a box of about the same size each.
inline std::string DrawBoxes() {
    std::string boxes;
    for (int i = 0; i < 3; ++i) {
        boxes += std::string(i ? "," : "") + "drawbox=x=" + std::to_string(160 + 320 * i) +
                 ":y=108:w=256:h=216:color=white:t=3";
    }
    return boxes;
}

// A temporary folder with the clip and the project, removed at the end.
class BenchFolder {
public:
    BenchFolder()
        : m_dir(std::filesystem::temp_directory_path() /
                ("reelmark-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
        m_bReady = MakeClip(Clip());
        if (!m_bReady) std::printf("cannot make the clip\n");
        WriteProject(Project(), Clip());
    }
    ~BenchFolder() { std::filesystem::remove_all(m_dir); }
    bool Ready() const { return m_bReady; }
    std::string File(const std::string& name) const { return (m_dir / name).string(); }
    std::string Clip() const { return File("clip.mp4"); }
    std::string Project() const { return File("p.hpv"); }

private:
    std::filesystem::path m_dir;
    bool m_bReady = false;
};

inline double Median(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& timing : timings) values.push_back(timing.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times our export of the project and ffmpeg's of the clip, each kRounds times,
// alternating so that both see the same load of a shared machine, into files with the
// extension; prints both sides' medians and ratios. 1 when a round failed.
inline int CompareWithFfmpeg(
    const std::string& title, const std::string& extension,
    const std::function<Timing(const std::string& project, const std::string& target)>& timeOurs,
    const std::function<Timing(const std::string& clip, const std::string& target)>& timeFfmpeg) {
    BenchFolder folder;
    if (!folder.Ready()) return 1;
    std::vector<Timing> ours, theirs;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(timeOurs(folder.Project(), folder.File("ours." + extension)));
        theirs.push_back(timeFfmpeg(folder.Clip(), folder.File("ffmpeg." + extension)));
    }
    auto failed = [](const Timing& timing) { return timing.dWall < 0; };
    if (std::any_of(ours.begin(), ours.end(), failed) ||
        std::any_of(theirs.begin(), theirs.end(), failed))
        return 1;
    const double oursFps = kFrames / Median(ours, &Timing::dWall);
    const double theirsFps = kFrames / Median(theirs, &Timing::dWall);
    const double oursCpu = 1000 * Median(ours, &Timing::dCpu) / kFrames;
    const double theirsCpu = 1000 * Median(theirs, &Timing::dCpu) / kFrames;
    std::printf("%s, %d frames:\n", title.c_str(), kFrames);
    std::printf("  reelmark %.1f frames/s, ffmpeg %.1f frames/s, ratio %.2f (goal >= 1.0)\n",
                oursFps, theirsFps, oursFps / theirsFps);
    std::printf("  processor time per frame: reelmark %.1f ms, ffmpeg %.1f ms, ratio %.2f\n",
                oursCpu, theirsCpu, theirsCpu / oursCpu);
    return 0;
}

}  // namespace benchclip

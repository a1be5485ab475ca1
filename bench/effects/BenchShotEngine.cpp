// How well the shot-change engine finds cuts, beside FFmpeg's scene score.
//
// Clips with known cuts are generated with FFmpeg's lavfi sources into a temporary
// folder and encoded (MJPEG, so every frame carries coding noise). Each clip is decoded
// to raw frames for the engine, which runs as the program runs it (32-bit frames with
// threshold 12.0, and 16-bit 5-5-5 frames with threshold 2.0); FFmpeg's
// select='gt(scene,0.4)' runs on the same encoded clip. A detection counts only at the
// exact first frame of a new shot.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FilterContract.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kRate = 25;

// One stretch of a clip. How it begins: a hard cut (counted), or a fade from black
// after the previous stretch faded to black, or joined without any change (a dissolve
// made inside the stretch's own source).
struct Stretch {
    std::string source;  // a lavfi filter chain; {i} becomes a label unique to the stretch
    int nFrames;
    bool bCut = true;
    int nFadeIn = 0, nFadeOut = 0;
};

struct Clip {
    const char* name;
    std::vector<Stretch> stretches;
};

std::string Size() {
    return "s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
           ":r=" + std::to_string(kRate);
}

std::vector<Clip> Clips() {
    const std::string s = Size();
    const std::string dissolve = "smptebars=" + s +
                                 ",trim=end_frame=40,format=yuv420p[a{i}];testsrc=" + s +
                                 ",trim=end_frame=40,format=yuv420p[b{i}];[a{i}][b{i}]xfade="
                                 "transition=fade:duration=0.6:offset=1";
    const std::string dissolve2 = "mandelbrot=" + s + ":maxiter=300" +
                                  ",trim=end_frame=45,format=yuv420p[a{i}];rgbtestsrc=" + s +
                                  ",trim=end_frame=40,format=yuv420p[b{i}];[a{i}][b{i}]xfade="
                                  "transition=dissolve:duration=0.8:offset=1";
    return {
        {"hard cuts",
         {{"smptebars=" + s, 40},
          {"testsrc=" + s, 35},
          {"mandelbrot=" + s + ":maxiter=300", 45},
          {"gradients=" + s + ":speed=0.02", 30},
          {"rgbtestsrc=" + s, 30},
          {"sierpinski=" + s, 40},
          {"color=c=orange:" + s, 25},
          {"testsrc2=" + s, 40},
          {"cellauto=" + s + ":rule=110", 30},
          {"pal75bars=" + s, 35},
          {"life=" + s + ":mold=10:random_fill_ratio=0.4:seed=7", 30},
          {"smptebars=" + s, 30}}},
        {"fades and dissolves",
         {{"smptebars=" + s, 40, true, 0, 15},
          {"testsrc=" + s, 50, false, 15, 0},
          {"mandelbrot=" + s + ":maxiter=300", 40},
          {dissolve, 65},
          {"gradients=" + s + ":speed=0.02", 40, true, 0, 12},
          {"sierpinski=" + s, 45, false, 12, 20},
          {"testsrc2=" + s, 40, false, 20, 0},
          {dissolve2, 65},
          {"color=c=navy:" + s, 30, true, 0, 10},
          {"pal75bars=" + s, 30, false, 10, 0}}},
        {"fast motion",
         {{"testsrc=s=1280x240:r=25,crop=320:240:x='n*16':y=0", 50},
          {"smptebars=" + s + ",scroll=h=0.04", 50},
          {"testsrc2=" + s + ",scroll=h=0.03:v=0.03", 50},
          {"gradients=" + s + ":speed=0.1", 50},
          {"pal75bars=" + s + ",zoompan=z='1+0.02*on':d=1:s=320x240", 50},
          {"life=" + s + ":mold=10:random_fill_ratio=0.4:seed=7", 50},
          {"mandelbrot=" + s + ":maxiter=300" + ":end_scale=0.0001:end_pts=3", 50},
          {"cellauto=" + s + ":rule=30", 40}}},
    };
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Quote(const std::string& text) { return "'" + Replace(text, "'", "'\\''") + "'"; }

// Writes the clip; returns the true cuts (first frames of new shots).
std::set<int> MakeClip(const Clip& clip, const std::string& path) {
    std::string graph, inputs;
    std::set<int> cuts;
    int start = 0;
    for (std::size_t i = 0; i < clip.stretches.size(); ++i) {
        const Stretch& st = clip.stretches[i];
        if (i > 0 && st.bCut) cuts.insert(start);
        std::string chain = Replace(st.source, "{i}", std::to_string(i));
        chain +=
            ",trim=end_frame=" + std::to_string(st.nFrames) + ",setpts=PTS-STARTPTS,format=yuv420p";
        if (st.nFadeIn) chain += ",fade=t=in:start_frame=0:nb_frames=" + std::to_string(st.nFadeIn);
        if (st.nFadeOut)
            chain += ",fade=t=out:start_frame=" + std::to_string(st.nFrames - st.nFadeOut) +
                     ":nb_frames=" + std::to_string(st.nFadeOut);
        graph += chain + "[s" + std::to_string(i) + "];";
        inputs += "[s" + std::to_string(i) + "]";
        start += st.nFrames;
    }
    graph += inputs + "concat=n=" + std::to_string(clip.stretches.size()) + ":v=1:a=0[out]";
    const std::string command = "ffmpeg -loglevel error -y -filter_complex " + Quote(graph) +
                                " -map '[out]' -c:v mjpeg -q:v 4 -r 25 " + Quote(path);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip \"%s\"\n", clip.name);
        std::exit(1);
    }
    return cuts;
}

std::vector<uint8_t> DecodeBgra(const std::string& path, const std::string& rawPath) {
    const std::string command = "ffmpeg -loglevel error -y -i " + Quote(path) +
                                " -f rawvideo -pix_fmt bgra " + Quote(rawPath);
    if (std::system(command.c_str()) != 0) std::exit(1);
    std::ifstream in(rawPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::set<int> FfmpegCuts(const std::string& path) {
    const std::string command = "ffmpeg -hide_banner -i " + Quote(path) +
                                " -vf \"select='gt(scene,0.4)',showinfo\" -f null - 2>&1";
    std::set<int> cuts;
    FILE* pipe = popen(command.c_str(), "r");
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "pts_time:");
        if (std::strstr(line, "Parsed_showinfo") && at)
            cuts.insert(static_cast<int>(std::lround(std::atof(at + 9) * kRate)));
    }
    if (pipe) pclose(pipe);
    return cuts;
}

// Runs the engine over the frames as the program does; returns the first frames of new shots.
std::set<int> EngineCuts(const std::vector<uint8_t>& bgra, bool b16Bit) {
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    const int count = static_cast<int>(bgra.size() / frameBytes);
    int engine = -1;
    for (int i = 0; i < getNBFilters(); ++i)
        if (std::string(getFilterDescription(i)) == REELMARK_SHOT_ENGINE_NAME) engine = i;
    FilterProc proc = getFilterProc(engine);
    std::vector<uint8_t> frame(frameBytes);
    std::set<int> cuts;
    for (int n = 0; n < count; ++n) {
        const uint8_t* source = &bgra[frameBytes * n];
        int32_t pitch = kWidth * 4;
        if (b16Bit) {
            pitch = kWidth * 2;
            for (int p = 0; p < kWidth * kHeight; ++p) {
                const uint16_t v =
                    static_cast<uint16_t>((source[p * 4 + 2] >> 3) << 10 |
                                          (source[p * 4 + 1] >> 3) << 5 | source[p * 4] >> 3);
                std::memcpy(&frame[static_cast<std::size_t>(p) * 2], &v, 2);
            }
        } else {
            std::memcpy(frame.data(), source, frameBytes);
        }
        ShotChangeParams params{};
        params.nResult = n == 0 ? 1 : 0;
        params.fThreshold = b16Bit ? 2.0f : 12.0f;
        proc(frame.data(), pitch, kWidth, kHeight, b16Bit ? 16 : 32, 0, 0, kWidth, kHeight, n,
             b16Bit ? 0x7C00 : 0xFF0000, b16Bit ? 0x3E0 : 0xFF00, b16Bit ? 0x1F : 0xFF, &params);
        if (params.nResult > 0) cuts.insert(params.nShotEnd + 1);
    }
    return cuts;
}

struct Score {
    int truePositives = 0, falsePositives = 0, falseNegatives = 0;
    void Add(const std::set<int>& truth, const std::set<int>& found) {
        for (int f : found) (truth.count(f) ? truePositives : falsePositives)++;
        for (int t : truth) falseNegatives += found.count(t) ? 0 : 1;
    }
    double Precision() const {
        return truePositives + falsePositives
                   ? double(truePositives) / (truePositives + falsePositives)
                   : 1.0;
    }
    double Recall() const {
        return truePositives + falseNegatives
                   ? double(truePositives) / (truePositives + falseNegatives)
                   : 1.0;
    }
    double F1() const {
        const double p = Precision(), r = Recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
    }
};

void PrintRow(const char* clip, const char* detector, const Score& s) {
    std::printf("%-20s %-26s %4d %4d %4d %9.3f %7.3f %6.3f\n", clip, detector, s.truePositives,
                s.falsePositives, s.falseNegatives, s.Precision(), s.Recall(), s.F1());
}

std::string Join(const std::set<int>& frames) {
    std::string text;
    for (int f : frames) text += (text.empty() ? "" : " ") + std::to_string(f);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bVerbose = argc > 1 && std::string(argv[1]) == "-v";
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bench_shot_engine needs ffmpeg on the PATH\n");
        return 1;
    }
    std::string folderTemplate =
        (std::filesystem::temp_directory_path() / "reelmark-shots-XXXXXX").string();
    if (mkdtemp(folderTemplate.data()) == nullptr) return 1;
    const std::filesystem::path folder = folderTemplate;

    std::printf(
        "Cut detection at exact frames (%dx%d, %d fps, MJPEG); TP FP FN = true/false positives, "
        "misses\n",
        kWidth, kHeight, kRate);
    std::printf("%-20s %-26s %4s %4s %4s %9s %7s %6s\n", "clip", "detector", "TP", "FP", "FN",
                "precision", "recall", "F1");
    Score total32, total16, totalFfmpeg;
    for (const Clip& clip : Clips()) {
        const std::string path = (folder / "clip.avi").string();
        const std::set<int> truth = MakeClip(clip, path);
        const std::vector<uint8_t> frames = DecodeBgra(path, (folder / "clip.raw").string());
        const std::set<int> engine32 = EngineCuts(frames, false),
                            engine16 = EngineCuts(frames, true);
        const std::set<int> ffmpeg = FfmpegCuts(path);
        Score s32, s16, sf;
        s32.Add(truth, engine32);
        s16.Add(truth, engine16);
        sf.Add(truth, ffmpeg);
        total32.Add(truth, engine32);
        total16.Add(truth, engine16);
        totalFfmpeg.Add(truth, ffmpeg);
        PrintRow(clip.name, "engine 32-bit (12.0)", s32);
        PrintRow("", "engine 16-bit (2.0)", s16);
        PrintRow("", "ffmpeg gt(scene,0.4)", sf);
        if (bVerbose) {
            std::printf("  truth:  %s\n  engine: %s\n  16-bit: %s\n  ffmpeg: %s\n",
                        Join(truth).c_str(), Join(engine32).c_str(), Join(engine16).c_str(),
                        Join(ffmpeg).c_str());
        }
    }
    PrintRow("all clips", "engine 32-bit (12.0)", total32);
    PrintRow("", "engine 16-bit (2.0)", total16);
    PrintRow("", "ffmpeg gt(scene,0.4)", totalFfmpeg);
    std::printf("F1 ratio engine/ffmpeg (32-bit): %.2f\n",
                totalFfmpeg.F1() > 0 ? total32.F1() / totalFfmpeg.F1() : 0.0);
    std::filesystem::remove_all(folder);
    return 0;
}

// How well the shot-change engine finds cuts, beside FFmpeg's scene score.
//
// Clips with known cuts are made from real photographs (the Plasma wallpapers that
// Debian ships) with FFmpeg into a temporary folder, 640x360 at 25 fps: stills, pans,
// zooms and camera shake between different photographs, cuts between two views of one
// photograph, flashes of 1 to 4 bright frames, fades through black and dissolves. Each
// clip is encoded as H.264 and as MJPEG, with and without sensor noise. The engine runs
// as the program runs it (32-bit frames with threshold 12.0, and 16-bit 5-5-5 frames
// with threshold 2.0) on the decoded frames; FFmpeg's select='gt(scene,0.3)' runs on the
// same encoded clip. A detection counts only at the exact first frame of a new shot;
// flashes, fades, dissolves and shake have no cut, so anything found there is false.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FilterContract.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360, kRate = 25;
constexpr const char* kWallpapers = "/usr/share/wallpapers";
constexpr const char* kWallpaperPackage = "plasma-workspace-wallpapers";
// The photographs among the wallpapers (the others are drawings).
constexpr const char* kPhotos[] = {"BytheWater",   "ColdRipple", "ColorfulCups", "DarkestHour",
                                   "EveningGlow",  "FallenLeaf", "Grey",         "Kite",
                                   "OneStandsOut", "Path",       "summer_1am",   "Volna"};

// How a stretch moves over its photograph.
enum class Motion { Still, Pan, Zoom, Shake, LeftView, RightView };

// One stretch of a clip: a photograph seen with a motion, how it begins (a counted hard
// cut, or joined to the previous stretch by a fade through black or a dissolve), and
// an optional flash.
struct Stretch {
    int nPhoto;
    Motion motion;
    int nFrames;
    enum Join { Cut, FadeThroughBlack, Dissolve } join = Cut;
    int nFlashAt = -1, nFlashFrames = 0;
};

struct Clip {
    const char* name;
    std::vector<Stretch> stretches;
};

std::vector<Clip> Clips() {
    using M = Motion;
    return {
        {"different photos",
         {{0, M::Still, 36},
          {1, M::Pan, 40},
          {2, M::Zoom, 44},
          {3, M::Still, 30},
          {4, M::Shake, 40},
          {5, M::Pan, 36},
          {6, M::Zoom, 40},
          {7, M::Still, 32},
          {8, M::Pan, 38},
          {9, M::Shake, 36},
          {10, M::Still, 30},
          {11, M::Zoom, 40}}},
        {"same scene",
         {{0, M::LeftView, 36},
          {0, M::RightView, 36},
          {5, M::LeftView, 40},
          {5, M::RightView, 34},
          {8, M::LeftView, 38},
          {8, M::RightView, 30},
          {10, M::LeftView, 36},
          {10, M::RightView, 36},
          {3, M::RightView, 32},
          {3, M::LeftView, 36}}},
        {"flashes",
         {{1, M::Still, 40, Stretch::Cut, 12, 1},
          {4, M::Pan, 44, Stretch::Cut, 20, 2},
          {7, M::Still, 40, Stretch::Cut, 15, 3},
          {9, M::Pan, 46, Stretch::Cut, 18, 4},
          {2, M::Zoom, 40, Stretch::Cut, 25, 1},
          {6, M::Still, 40, Stretch::Cut, 10, 2},
          {11, M::Pan, 44, Stretch::Cut, 22, 3},
          {0, M::Still, 40, Stretch::Cut, 16, 4}}},
        // The counted cuts come before the dissolves, whose length FFmpeg rounds.
        {"fades and dissolves",
         {{2, M::Still, 40},
          {11, M::Pan, 44},
          {4, M::Shake, 46},
          {6, M::Pan, 44, Stretch::FadeThroughBlack},
          {9, M::Still, 40, Stretch::Dissolve},
          {1, M::Shake, 50, Stretch::Dissolve},
          {7, M::Zoom, 44, Stretch::Dissolve},
          {3, M::Still, 36, Stretch::FadeThroughBlack}}},
    };
}

std::string PhotoPath(int index) {
    const fs::path folder = fs::path(kWallpapers) / kPhotos[index] / "contents" / "images";
    std::error_code error;
    for (const char* size : {"1920x1080.jpg", "2560x1600.jpg", "5120x2880.jpg"}) {
        if (fs::exists(folder / size, error)) return (folder / size).string();
    }
    return {};
}

// The filter chain that turns a looped photograph into the stretch's moving picture.
std::string MotionChain(const Stretch& st) {
    const std::string frames = std::to_string(st.nFrames);
    switch (st.motion) {
        case Motion::Still:
            return "scale=640:360";
        case Motion::Pan:
            return "scale=960:540,crop=640:360:x='40+n*5':y='90+n'";
        case Motion::Zoom:
            return "scale=1280:720,zoompan=z='1+0.008*on':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':"
                   "d=1:s=640x360:fps=25";
        case Motion::Shake:
            return "scale=704:396,crop=640:360:x='32+9*sin(n*1.3)+5*sin(n*3.1)':"
                   "y='18+7*sin(n*1.7)+4*sin(n*2.3)'";
        case Motion::LeftView:  // two views of one scene: the left and right halves
            return "scale=1280:720,crop=640:360:x=60:y=200";
        case Motion::RightView:
            return "scale=1280:720,crop=640:360:x=600:y=120";
    }
    return {};
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Writes the clip in the codec (with noise when asked); returns the true cuts.
std::set<int> MakeClip(const Clip& clip, const std::string& codec, bool bNoise,
                       const std::string& path) {
    std::string inputs, graph, joined;
    std::set<int> cuts;
    int start = 0;
    for (std::size_t i = 0; i < clip.stretches.size(); ++i) {
        const Stretch& st = clip.stretches[i];
        inputs += " -loop 1 -framerate 25 -i " + Quote(PhotoPath(st.nPhoto));
        const std::string label = "s" + std::to_string(i);
        std::string chain = "[" + std::to_string(i) + ":v]" + MotionChain(st) +
                            ",trim=end_frame=" + std::to_string(st.nFrames) +
                            ",setpts=PTS-STARTPTS,fps=25,settb=1/25,setsar=1,format=yuv420p";
        if (st.nFlashFrames > 0) {
            chain += ",eq=brightness=0.45:contrast=0.7:enable='between(n," +
                     std::to_string(st.nFlashAt) + "," +
                     std::to_string(st.nFlashAt + st.nFlashFrames - 1) + ")'";
        }
        // A fade through black: the previous stretch fades out, this one fades in.
        const bool bFadeOut = i + 1 < clip.stretches.size() &&
                              clip.stretches[i + 1].join == Stretch::FadeThroughBlack;
        if (st.join == Stretch::FadeThroughBlack) chain += ",fade=t=in:start_frame=0:nb_frames=12";
        if (bFadeOut) {
            chain += ",fade=t=out:start_frame=" + std::to_string(st.nFrames - 12) + ":nb_frames=12";
        }
        graph += chain + "[" + label + "];";
        if (i == 0) {
            joined = "[" + label + "]";
        } else if (st.join == Stretch::Dissolve) {
            // 16 frames of dissolve replace as many of the two stretches' frames; both
            // sides need the same time base.
            const int offset = start - 16;
            const std::string before = "[p" + std::to_string(i) + "]";
            graph += joined + "settb=1/25" + before + ";" + before + "[" + label +
                     "]xfade=transition=dissolve:duration=0.64:offset=" +
                     std::to_string(offset / 25.0) + "[j" + std::to_string(i) + "];";
            joined = "[j" + std::to_string(i) + "]";
            start -= 16;
        } else {
            if (st.join == Stretch::Cut) cuts.insert(start);
            graph += joined + "[" + label + "]concat=n=2:v=1:a=0[j" + std::to_string(i) + "];";
            joined = "[j" + std::to_string(i) + "]";
        }
        start += st.nFrames;
    }
    graph += joined + (bNoise ? "noise=alls=14:allf=t" : "null") + "[out]";
    const std::string encoder = codec == "h264" ? "-c:v libx264 -preset veryfast -crf 23 -g 50"
                                                : "-c:v mjpeg -q:v 4 -pix_fmt yuvj420p";
    const std::string command = "ffmpeg -loglevel error -y" + inputs + " -filter_complex " +
                                Quote(graph) + " -map '[out]' " + encoder + " -r 25 " + Quote(path);
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip \"%s\"\n", clip.name);
        std::exit(1);
    }
    return cuts;
}

FilterProc ShotEngineProc() {
    for (int i = 0; i < getNBFilters(); ++i) {
        if (std::string(getFilterDescription(i)) == REELMARK_SHOT_ENGINE_NAME)
            return getFilterProc(i);
    }
    return nullptr;
}

// Decodes the clip and runs the engine over its frames as the program does (32-bit
// frames, or 16-bit 5-5-5 ones); returns the first frames of new shots.
std::set<int> EngineCuts(const std::string& path, bool b16Bit) {
    const std::string command =
        "ffmpeg -loglevel error -i " + Quote(path) + " -f rawvideo -pix_fmt bgra -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) std::exit(1);
    FilterProc proc = ShotEngineProc();
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    std::vector<uint8_t> bgra(frameBytes), frame16(frameBytes / 2);
    std::set<int> cuts;
    for (int n = 0; std::fread(bgra.data(), 1, frameBytes, pipe) == frameBytes; ++n) {
        uint8_t* pixels = bgra.data();
        if (b16Bit) {
            for (int p = 0; p < kWidth * kHeight; ++p) {
                const uint8_t* s = &bgra[static_cast<std::size_t>(p) * 4];
                const uint16_t v =
                    static_cast<uint16_t>((s[2] >> 3) << 10 | (s[1] >> 3) << 5 | s[0] >> 3);
                std::memcpy(&frame16[static_cast<std::size_t>(p) * 2], &v, 2);
            }
            pixels = frame16.data();
        }
        ShotChangeParams params{};
        params.nResult = n == 0 ? 1 : 0;
        params.fThreshold = b16Bit ? 2.0f : 12.0f;
        proc(pixels, kWidth * (b16Bit ? 2 : 4), kWidth, kHeight, b16Bit ? 16 : 32, 0, 0, kWidth,
             kHeight, n, b16Bit ? 0x7C00 : 0xFF0000, b16Bit ? 0x3E0 : 0xFF00, b16Bit ? 0x1F : 0xFF,
             &params);
        if (params.nResult > 0) cuts.insert(params.nShotEnd + 1);
    }
    pclose(pipe);
    return cuts;
}

std::set<int> FfmpegCuts(const std::string& path) {
    const std::string command = "ffmpeg -hide_banner -i " + Quote(path) +
                                " -vf \"select='gt(scene,0.3)',showinfo\" -f null - 2>&1";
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

struct Score {
    int truePositives = 0, falsePositives = 0, falseNegatives = 0;
    void Add(const std::set<int>& truth, const std::set<int>& found) {
        for (int f : found) (truth.count(f) ? truePositives : falsePositives)++;
        for (int t : truth) falseNegatives += found.count(t) ? 0 : 1;
    }
    void Add(const Score& other) {
        truePositives += other.truePositives;
        falsePositives += other.falsePositives;
        falseNegatives += other.falseNegatives;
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

void PrintRow(const std::string& clip, const char* detector, const Score& s) {
    std::printf("%-32s %-22s %4d %4d %4d %9.3f %7.3f %6.3f\n", clip.c_str(), detector,
                s.truePositives, s.falsePositives, s.falseNegatives, s.Precision(), s.Recall(),
                s.F1());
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
    for (int i = 0; i < static_cast<int>(std::size(kPhotos)); ++i) {
        if (PhotoPath(i).empty()) {
            std::fprintf(stderr,
                         "bench_shot_engine needs the photographs of the Debian package %s\n",
                         kWallpaperPackage);
            return 1;
        }
    }
    std::string folderTemplate = (fs::temp_directory_path() / "reelmark-shots-XXXXXX").string();
    if (mkdtemp(folderTemplate.data()) == nullptr) return 1;
    const fs::path folder = folderTemplate;

    std::printf(
        "Cut detection at exact frames (%dx%d, %d fps, photographs); TP FP FN = true/false "
        "positives, misses\n",
        kWidth, kHeight, kRate);
    std::printf("%-32s %-22s %4s %4s %4s %9s %7s %6s\n", "clip", "detector", "TP", "FP", "FN",
                "precision", "recall", "F1");
    Score total32, total16, totalFfmpeg;
    for (const Clip& clip : Clips()) {
        for (const char* codec : {"h264", "mjpeg"}) {
            for (bool bNoise : {false, true}) {
                const std::string name =
                    std::string(clip.name) + ", " + codec + (bNoise ? ", noise" : "");
                const std::string path =
                    (folder / (std::string("clip.") + (codec[0] == 'h' ? "mp4" : "avi"))).string();
                const std::set<int> truth = MakeClip(clip, codec, bNoise, path);
                const std::set<int> engine32 = EngineCuts(path, false);
                const std::set<int> engine16 = EngineCuts(path, true);
                const std::set<int> ffmpeg = FfmpegCuts(path);
                Score s32, s16, sf;
                s32.Add(truth, engine32);
                s16.Add(truth, engine16);
                sf.Add(truth, ffmpeg);
                total32.Add(s32);
                total16.Add(s16);
                totalFfmpeg.Add(sf);
                PrintRow(name, "engine 32-bit (12.0)", s32);
                PrintRow("", "engine 16-bit (2.0)", s16);
                PrintRow("", "ffmpeg gt(scene,0.3)", sf);
                if (bVerbose) {
                    std::printf("  truth:  %s\n  engine: %s\n  16-bit: %s\n  ffmpeg: %s\n",
                                Join(truth).c_str(), Join(engine32).c_str(), Join(engine16).c_str(),
                                Join(ffmpeg).c_str());
                }
            }
        }
    }
    PrintRow("all clips", "engine 32-bit (12.0)", total32);
    PrintRow("", "engine 16-bit (2.0)", total16);
    PrintRow("", "ffmpeg gt(scene,0.3)", totalFfmpeg);
    std::printf("F1 ratio engine/ffmpeg (32-bit): %.2f\n",
                totalFfmpeg.F1() > 0 ? total32.F1() / totalFfmpeg.F1() : 0.0);
    fs::remove_all(folder);
    return 0;
}

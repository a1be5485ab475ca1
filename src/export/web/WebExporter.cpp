/*
 * Exports a project to a folder for browsers. It checks or creates the folder, then transcodes the
 * video under a hidden partial name and renames it into place. Next it writes hotspots.json and
 * hotspots.vtt, and then the page's files with index.html last, after placing the JSON into the
 * page at a marker. WriteFile gives each text file the same write-then-rename treatment. A folder
 * created by the export is removed again when probing or transcoding fails.
 */
#include "export/web/WebExporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "export/web/HotspotFiles.h"
#include "export/web/WebPageFiles.h"
#include "export/web/WebProject.h"

namespace fs = std::filesystem;

namespace {

// The placeholder in index.html that PageWithData replaces with the hotspot JSON.
constexpr const char* kDataMarker = "/*reelmark:hotspots*/";

// Writes text to path through a temporary file renamed over it; false with a message.
bool WriteFile(const fs::path& path, const std::string& text, std::string* error) {
    // The temporary file sits in the same folder, so the rename stays on one file system and
    // replaces the target in one step; no reader sees half a file.
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".part");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool bOk = fd >= 0;
    for (std::size_t done = 0; bOk && done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried; a write of 0 bytes counts as a failure, so
        // the loop cannot spin.
        if (written < 0 && errno == EINTR) continue;
        bOk = written > 0;
        if (bOk) done += static_cast<std::size_t>(written);
    }
    // The errno of a failed open or write is kept before close can overwrite it; when all writes
    // succeeded, the message uses the errno of close or rename instead.
    const int savedErrno = errno;
    if (fd >= 0 && ::close(fd) != 0) bOk = false;
    if (bOk && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    *error = "Sorry, can't write the file " + path.string() + ": " +
             std::strerror(bOk ? errno : savedErrno) + ".";
    ::unlink(temporary.c_str());
    return false;
}

// The page with the hotspot data in its data script; the JSON escapes '<', so the data
// cannot end the script early.
std::string PageWithData(const std::string& page, const std::string& json) {
    std::string result = page;
    const std::size_t marker = result.find(kDataMarker);
    // Only the first marker is replaced; a page without the marker is written unchanged.
    if (marker != std::string::npos) result.replace(marker, std::strlen(kDataMarker), json);
    return result;
}

}  // namespace

WebExporter::Result WebExporter::Export(const WebProject& project,
                                        const std::string& folder, const Options& options,
                                        const std::function<bool(double)>& progress,
                                        std::string* error) {
    if (project.VideoPath().empty()) {
        *error = "This project names no video: open one in Reelmark and save the project first.";
        return Result::Failed;
    }
    const fs::path dir(folder);
    std::error_code code;
    const bool bExisted = fs::exists(dir, code);
    if (bExisted && !fs::is_directory(dir, code)) {
        *error = folder + " is a file, not a folder.";
        return Result::Failed;
    }
    // NotEmpty is returned only for an existing, non-empty folder without bOverwrite, so the
    // caller can ask the user and retry with bOverwrite set.
    if (bExisted && !options.bOverwrite && !fs::is_empty(dir, code)) {
        *error = "The folder " + folder + " is not empty.";
        return Result::NotEmpty;
    }
    if (!bExisted && !fs::create_directories(dir, code)) {
        *error = "Sorry, can't create the folder " + folder + ": " + code.message() + ".";
        return Result::Failed;
    }
    // Writing and entering the folder are checked now, before the long transcode, rather than at
    // the first file.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        *error = "Sorry, can't write into the folder " + folder + ": " + std::strerror(errno) + ".";
        return Result::Failed;
    }
    // A folder made here and left empty goes again when the export does not finish.
    auto fail = [&](Result result) {
        if (!bExisted) fs::remove(dir, code);
        return result;
    };

    WebTranscoder transcoder;
    transcoder.SetFrameWork(options.burnIn);
    if (!transcoder.Probe(project.VideoPath(), error)) return fail(Result::Failed);
    const fs::path video = dir / WebTranscoder::FileName(options.format);
    const fs::path partial = dir / ("." + video.filename().string() + ".part");
    bool bStopped = false;
    auto onProgress = [&](double done) {
        // Records whether the caller asked to stop, so that a failed Transcode is reported as
        // Stopped and not as Failed.
        bStopped = progress && !progress(done);
        return !bStopped;
    };
    if (!transcoder.Transcode(partial.string(), options.format, onProgress, error)) {
        // The partial video is removed on both failure and stop, so no half-written video remains.
        fs::remove(partial, code);
        return fail(bStopped ? Result::Stopped : Result::Failed);
    }
    if (::rename(partial.c_str(), video.c_str()) != 0) {
        *error = "Sorry, can't write the video " + video.string() + ": " + std::strerror(errno) + ".";
        fs::remove(partial, code);
        return fail(Result::Failed);
    }

    const WebTranscoder::VideoInfo& info = transcoder.Info();
    WebVideoFacts facts;
    facts.strTitle = options.strTitle;
    facts.strFile = video.filename().string();
    facts.strMimeType = WebTranscoder::MimeType(options.format);
    facts.nWidth = info.nWidth;
    facts.nHeight = info.nHeight;
    facts.nFpsN = info.nFpsN;
    facts.nFpsD = info.nFpsD;
    facts.nFrameCount = transcoder.FrameCount();
    // With burnt-in effects the JSON gets no effect names, so every sequence's effect is "" and
    // the page has nothing to draw over pictures that already carry the effects.
    const std::string json = HotspotJson(project, facts, options.burnIn ? std::vector<std::string>{} : project.EffectNames());
    if (!WriteFile(dir / "hotspots.json", json, error) ||
        !WriteFile(dir / "hotspots.vtt", HotspotVtt(project, facts), error))
        return Result::Failed;
    // The page last: it is what makes the folder usable.
    std::string page;
    // index.html is only held here and written after the loop, once every other page file is in
    // place.
    for (const WebPageFile& file : WebPageFiles()) {
        if (file.name == "index.html") {
            page = PageWithData(std::string(file.content), json);
        } else if (!WriteFile(dir / file.name, std::string(file.content), error)) {
            return Result::Failed;
        }
    }
    return WriteFile(dir / "index.html", page, error) ? Result::Done : Result::Failed;
}

#include "hpv/HpvWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "hpv/HpvFormat.h"
#include "model/CSequence.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

void AppendLine(std::string& out, const std::string& text) {
    out += text;
    out += kLineEnd;
}

void AppendKeyframeLine(std::string& out, int32_t frame, const HotspotRect& rect) {
    char line[CKeyframe::kLineCapacity];
    out.append(line, CKeyframe::WriteLine(line, frame, rect.nX1, rect.nY1, rect.nX2, rect.nY2));
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file that path leads to through any chain of symbolic links; it need not exist.
std::string FileBehindLinks(const std::string& requested) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40;
    fs::path path = requested;
    std::error_code error;
    for (int depth = 0; depth < kMaxLinks && fs::is_symlink(fs::symlink_status(path, error));
         ++depth) {
        fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.string();
}

}  // namespace

void HpvWriter::Drain(std::string& out, bool bFinal) {
    if (m_sink && (bFinal || out.size() >= kChunkSize)) {
        m_sink(out);
        out.clear();
    }
}

void HpvWriter::AppendSequence(std::string& out, CSequence& sequence) {
    AppendLine(out, hpv::kSequenceKey + sequence.GetName());
    AppendLine(out, hpv::kDescriptionKey + sequence.m_strDescription);
    if (sequence.m_nLinkType == CSequence::kSeekLink) {
        AppendLine(out, std::string(hpv::kHypermediaTypeKey) + "seek");
        AppendLine(out, hpv::kHypermediaActionKey + std::to_string(sequence.m_nSeekFrame));
    } else {
        AppendLine(out,
                   std::string(hpv::kHypermediaTypeKey) + (sequence.m_strURL.empty() ? "" : "url"));
        AppendLine(out, hpv::kHypermediaActionKey + sequence.m_strURL);
    }
    std::string effect;
    if (!m_effectNamer || !m_effectNamer(sequence.m_nEffect, &effect)) effect.clear();
    AppendLine(out, hpv::kVisualEffectKey + effect);

    if (!sequence.m_bSaveInterpolated) {
        AppendLine(out, std::to_string(sequence.GetCount()));
        for (int32_t i = 0; i < sequence.GetCount(); ++i) {
            CKeyframe* keyframe = sequence.KeyframeAt(i);
            keyframe->FormatLine();
            out += keyframe->Name();
            Drain(out, false);
        }
        return;
    }
    // One line for every frame from the first keyframe to the last; only the first
    // keyframe is normalised, the others are written as interpolated from what is stored.
    CKeyframe* first = sequence.KeyframeAt(0);
    first->FormatLine();
    int32_t firstFrame = first->GetNumber();
    int32_t lastFrame = sequence.KeyframeAt(sequence.GetCount() - 1)->GetNumber();
    AppendLine(out, std::to_string(static_cast<int64_t>(lastFrame) - firstFrame + 1));
    out += first->Name();
    HotspotRect rect;
    for (int64_t frame = static_cast<int64_t>(firstFrame) + 1; frame <= lastFrame; ++frame) {
        sequence.HotspotAt(static_cast<int32_t>(frame), &rect);
        AppendKeyframeLine(out, static_cast<int32_t>(frame), rect);
        Drain(out, false);
    }
}

std::string HpvWriter::Format(const std::string& videoPath, CItemList& sequences) {
    std::string out;
    AppendLine(out, hpv::kIdentification);
    AppendLine(out, hpv::kRule);
    AppendLine(out, "");
    AppendLine(out, videoPath);
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        auto* sequence = static_cast<CSequence*>(sequences.GetAt(i));
        if (sequence->IsEmpty()) continue;
        if (m_onSequence) m_onSequence();
        AppendSequence(out, *sequence);
    }
    Drain(out, true);
    return out;
}

bool HpvWriter::WriteText(int fd, const std::string& videoPath, CItemList& sequences) {
    bool ok = true;
    m_sink = [&](const std::string& chunk) { ok = ok && WriteAll(fd, chunk); };
    Format(videoPath, sequences);
    m_sink = nullptr;
    return ok;
}

HpvWriter::Result HpvWriter::WriteInPlace(const std::string& path, std::optional<mode_t> oldMode,
                                          const std::string& videoPath, CItemList& sequences) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    // A read-only file of the user's own is made writable, as it would be replaced.
    if (fd < 0 && errno == EACCES && oldMode &&
        ::chmod(path.c_str(), (*oldMode & 07777) | S_IWUSR) == 0) {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) return Result::CannotCreate;
    bool ok = WriteText(fd, videoPath, sequences);
    off_t length = ::lseek(fd, 0, SEEK_CUR);
    ok = ok && length >= 0 && ::ftruncate(fd, length) == 0;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok ? Result::Written : Result::WriteFailed;
}

HpvWriter::Result HpvWriter::Write(const std::string& requestedPath, const std::string& videoPath,
                                   CItemList& sequences) {
    // Saving through symbolic links writes the file they lead to, even one that does not
    // exist yet; the links stay.
    std::string path = FileBehindLinks(requestedPath);
    struct stat old {};
    const bool bExists = ::lstat(path.c_str(), &old) == 0;
    if (bExists && !S_ISREG(old.st_mode)) {
        return Result::CannotCreate;  // a folder, a device, a loop of links
    }
    const std::optional<mode_t> oldMode =
        bExists ? std::optional<mode_t>(old.st_mode) : std::nullopt;
    // Replacing a file that has other names would leave them with the old content.
    if (bExists && old.st_nlink > 1) return WriteInPlace(path, oldMode, videoPath, sequences);
    // The temporary file's own name is short, whatever the length of the target's.
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    std::string pattern = folder + ".reelmark-save-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkstemp(temporary.data());
    // Without the right to make files in the folder, the file itself may still be
    // writable.
    if (fd < 0) return WriteInPlace(path, oldMode, videoPath, sequences);

    // The new file gets the old one's owner and group where the user may set them, and
    // its permissions made writable for the owner (a read-only file is replaced); a new
    // file gets the usual ones.
    mode_t mode = 0666;
    if (bExists) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The user's own owner and group stay.
        }
        mode = (old.st_mode & 07777) | S_IWUSR;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);

    bool ok = WriteText(fd, videoPath, sequences);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.data(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.data());
        return Result::WriteFailed;
    }
    return Result::Written;
}

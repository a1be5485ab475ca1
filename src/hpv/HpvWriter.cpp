#include "hpv/HpvWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

HpvWriter::Result HpvWriter::Write(const std::string& requestedPath, const std::string& videoPath,
                                   CItemList& sequences) {
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::string path = requestedPath;
    if (char* resolved = ::realpath(requestedPath.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    // The temporary file's own name is short, whatever the length of the target's.
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string pattern =
        folder + (slash == std::string::npos ? "/" : "") + ".reelmark-save-XXXXXX";
    struct stat old {};
    bool bExists = ::stat(path.c_str(), &old) == 0;
    if (bExists && S_ISDIR(old.st_mode)) return Result::CannotCreate;
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Result::CannotCreate;

    // The new file gets the old one's permissions, made writable for the owner (a
    // read-only file is replaced), or the usual ones for a new file.
    mode_t mode = 0666;
    if (bExists) {
        mode = (old.st_mode & 07777) | S_IWUSR;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);

    bool ok = true;
    m_sink = [&](const std::string& chunk) { ok = ok && WriteAll(fd, chunk); };
    Format(videoPath, sequences);
    m_sink = nullptr;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.data(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.data());
        return Result::WriteFailed;
    }
    return Result::Written;
}

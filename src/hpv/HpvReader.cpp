#include "hpv/HpvReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

#include "hpv/HpvFormat.h"
#include "hpv/HpvInteger.h"
#include "hpv/HpvTextStream.h"
#include "model/CSequence.h"

namespace {

// A file whose size cannot be told is taken to be this long.
constexpr int64_t kUnknownSize = 10;

struct KeyframeLine {
    int32_t nFrame = 0;
    int32_t nX1 = 0;
    int32_t nY1 = 0;
    int32_t nX2 = 0;
    int32_t nY2 = 0;
};

bool Expect(HpvTextStream& in, char c) {
    if (in.Peek() != static_cast<unsigned char>(c)) return false;
    in.Get();
    return true;
}

// The usual keyframe line, "frame,,X1,Y1,X2,Y2" with nothing between the numbers
// and the commas and all of it read ahead, is read in place in one go. False, with
// nothing consumed, for anything else.
bool ReadPlainKeyframeLine(HpvTextStream& in, KeyframeLine* line) {
    std::string_view text = in.Buffered();
    const char* p = text.data();
    const char* end = p + text.size();
    int32_t values[5];
    for (int i = 0; i < 5; ++i) {
        // ",," after the frame number, "," between the corners.
        for (int commas = i == 0 ? 0 : i == 1 ? 2 : 1; commas > 0; --commas) {
            if (p == end || *p != ',') return false;
            ++p;
        }
        const char* after = hpv::ParseInteger(p, end, &values[i]);
        if (after == p || after == end) return false;
        p = after;
    }
    *line = {values[0], values[1], values[2], values[3], values[4]};
    in.Skip(static_cast<std::size_t>(p - text.data()));
    in.SkipWhiteSpace();
    return true;
}

// Reads "frame,,X1,Y1,X2,Y2" as far as it matches, then the white space after it.
// Returns false when not even the frame number could be read; then only the white
// space before it was consumed.
bool ReadKeyframeLine(HpvTextStream& in, KeyframeLine* line) {
    if (ReadPlainKeyframeLine(in, line)) return true;
    *line = {};
    if (!in.ReadInteger(&line->nFrame)) return false;
    if (Expect(in, ',') && Expect(in, ',') && in.ReadInteger(&line->nX1) && Expect(in, ',') &&
        in.ReadInteger(&line->nY1) && Expect(in, ',') && in.ReadInteger(&line->nX2) &&
        Expect(in, ',') && in.ReadInteger(&line->nY2)) {
        in.SkipWhiteSpace();
    }
    return true;
}

// The keyframe count: white space, an integer, white space; 0 when there is none.
int32_t ReadCount(HpvTextStream& in) {
    int32_t count = 0;
    if (in.AtEnd() || !in.ReadInteger(&count)) return 0;
    in.SkipWhiteSpace();
    return count;
}

// The value of a key found anywhere in the line: the text after its first occurrence.
std::optional<std::string> ValueOf(const std::string& line, const char* key) {
    std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    return line.substr(at + std::char_traits<char>::length(key));
}

// A number typed as text: leading blanks, an optional sign and the digits up to the
// first non-digit; 0 when there are none. Saturates beyond 32 bits.
int32_t NumberOf(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    bool bNegative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min<int64_t>(int64_t{1} << 32, magnitude * 10 + (text[i] - '0'));
    }
    return static_cast<int32_t>(
        std::clamp<int64_t>(bNegative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

int ProgressPosition(int64_t position, int64_t size) {
    auto scaled = static_cast<unsigned __int128>(std::max<int64_t>(position, 0)) *
                  HpvReader::kProgressMaximum / static_cast<unsigned __int128>(size);
    return static_cast<int>(std::min<unsigned __int128>(scaled, HpvReader::kProgressMaximum));
}

class SequenceBlockReader {
public:
    SequenceBlockReader(HpvTextStream& in, IHpvReadTarget& target) : m_in(in), m_target(target) {}

    // Reads one block, or skips what is not one, up to the next line with a
    // sequence name.
    void ReadNext() {
        SkipSurplusKeyframeLines();
        std::string line = NextLine();
        std::optional<std::string> name = ValueOf(line, hpv::kSequenceKey);
        if (!name || name->empty()) return;
        CSequence* sequence = m_target.CreateSequence();
        if (!sequence) return;
        sequence->SetName(*name);
        sequence->SetNumber(0);
        sequence->m_bSaveInterpolated = 0;
        m_target.AddSelectorEntry(sequence->GetName());

        line = NextLine();
        if (auto description = ValueOf(line, hpv::kDescriptionKey)) {
            sequence->m_strDescription = *description;
            line = NextLine();
        }
        if (auto type = ValueOf(line, hpv::kHypermediaTypeKey)) {
            std::string kind = UpperCase(*type);
            line = NextLine();
            if (auto action = ValueOf(line, hpv::kHypermediaActionKey)) {
                if (kind == "SEEK") {
                    int32_t frame = NumberOf(*action);
                    if (frame >= 0) sequence->SetSeekLink(frame);
                } else if (kind == "URL") {
                    sequence->SetUrlLink(*action);
                }
                line = NextLine();
            }
        }
        // The line in the effect's place is used up whatever it holds.
        if (auto effect = ValueOf(line, hpv::kVisualEffectKey)) {
            int index = 0;
            if (m_target.EffectIndexFromName(*effect, &index)) sequence->m_nEffect = index;
        }
        ReadKeyframes(*sequence, ReadCount(m_in));
    }

private:
    std::string NextLine() {
        std::string line;
        m_in.ReadLine(&line);
        return line;
    }

    // Keyframe lines beyond a block's count are read and dropped.
    void SkipSurplusKeyframeLines() {
        KeyframeLine line;
        while (!m_in.AtEnd() && ReadKeyframeLine(m_in, &line)) {
        }
    }

    void ReadKeyframes(CSequence& sequence, int32_t count) {
        KeyframeLine line;
        for (int32_t i = 0; i < count && !m_in.AtEnd(); ++i) {
            // A line without a frame number consumed nothing but white space, so the
            // lines still announced would all fail the same way.
            if (!ReadKeyframeLine(m_in, &line)) break;
            if (line.nX1 == 0 && line.nY1 == 0 && line.nX2 == 0 && line.nY2 == 0) continue;
            auto keyframe = std::make_unique<CKeyframe>(line.nFrame);
            keyframe->SetRect(line.nX1, line.nY1, line.nX2, line.nY2);
            // Files list keyframes in order: appending needs no search.
            if (sequence.IsEmpty() ||
                line.nFrame > sequence.KeyframeAt(sequence.GetCount() - 1)->GetNumber()) {
                sequence.AddTail(std::move(keyframe));
            } else {
                sequence.AddKeyframe(std::move(keyframe));
            }
        }
    }

    HpvTextStream& m_in;
    IHpvReadTarget& m_target;
};

}  // namespace

std::string HpvReader::MessageFor(Result result) {
    switch (result) {
        case Result::CannotOpen:
            return hpv::kFileErrorMessage;
        case Result::NotHpv:
            return hpv::kNotHpvMessage;
        case Result::MissingLine2:
            return hpv::kMissingLine2Message;
        case Result::MissingLine3:
            return hpv::kMissingLine3Message;
        case Result::MissingVideoPath:
            return hpv::kMissingVideoPathMessage;
        case Result::Read:
        case Result::VideoNotOpened:
            break;
    }
    return {};
}

HpvReader::Result HpvReader::Read(const std::string& path, IHpvReadTarget& target) {
    // Opened without blocking so that a pipe without a writer cannot freeze the
    // program; reads block again once it is open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Result::CannotOpen;
    struct stat status {};
    Result result = Result::CannotOpen;
    if (::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        result = Read(fd, target);
    }
    ::close(fd);
    return result;
}

HpvReader::Result HpvReader::Read(int fd, IHpvReadTarget& target) {
    off_t start = ::lseek(fd, 0, SEEK_CUR);
    HpvTextStream in(fd, start < 0 ? 0 : start);
    auto failed = [&in](Result result) { return in.Failed() ? Result::CannotOpen : result; };

    std::string line;
    bool bLineFeed = false;
    if (!in.ReadLine(&line, &bLineFeed) || !bLineFeed || line != hpv::kIdentification) {
        return failed(Result::NotHpv);
    }
    if (!in.ReadLine(&line)) return failed(Result::MissingLine2);
    if (!in.ReadLine(&line)) return failed(Result::MissingLine3);
    // The video path is read whole: paths have no length limit.
    std::string videoPath;
    if (!in.ReadLine(&videoPath, nullptr, true)) return failed(Result::MissingVideoPath);
    if (in.Failed()) return Result::CannotOpen;

    if (!target.OpenVideo(videoPath)) return Result::VideoNotOpened;

    struct stat status {};
    int64_t size = kUnknownSize;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        size = status.st_size;
    }
    target.StartProgress();
    SequenceBlockReader blocks(in, target);
    while (!in.AtEnd()) {
        target.SetProgress(ProgressPosition(in.Position(), size));
        blocks.ReadNext();
    }
    // A file that could not be read to its end must not pass for a complete one: a
    // later save would write the part read over it.
    return in.Failed() ? Result::CannotOpen : Result::Read;
}

bool IsHpvFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".hpv") return true;
    // The identification line and its line end.
    const std::string_view identification = hpv::kIdentification;
    std::string start(identification.size() + 1, '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (file.gcount() != static_cast<std::streamsize>(start.size())) return false;
    return start.starts_with(identification) && (start.back() == '\r' || start.back() == '\n');
}

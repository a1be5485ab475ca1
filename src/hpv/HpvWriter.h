#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "model/CItemList.h"

// Writes a sequence list as an HPV file, byte for byte with CR LF line ends.
//
// The old file is never destroyed by a failed save: the text goes to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target.
// A file with other hard links, or in a folder where no temporary file can be made, is
// written in place instead.
class HpvWriter {
public:
    enum class Result { Written, CannotCreate, WriteFailed };

    // The effect's name for an index; false when the index has none.
    using EffectNamer = std::function<bool(int index, std::string* name)>;
    // Called once for each sequence written (sequences without keyframes are skipped).
    using SequenceWritten = std::function<void()>;

    HpvWriter(EffectNamer effectNamer, SequenceWritten onSequence = {})
        : m_effectNamer(std::move(effectNamer)), m_onSequence(std::move(onSequence)) {}

    // Normalises the stored keyframes it writes in the one-line-per-keyframe form.
    // A path that is a symbolic link has the file it leads to written; the link stays.
    Result Write(const std::string& path, const std::string& videoPath, CItemList& sequences);

    // The file's text, as Write would put it on disk.
    std::string Format(const std::string& videoPath, CItemList& sequences);

private:
    static constexpr std::size_t kChunkSize = 1 << 16;

    // Formats the file into fd; false when a write failed.
    bool WriteText(int fd, const std::string& videoPath, CItemList& sequences);
    // Overwrites the file at path (oldMode: its mode, when it exists) and cuts it to
    // the new length.
    Result WriteInPlace(const std::string& path, std::optional<mode_t> oldMode,
                        const std::string& videoPath, CItemList& sequences);
    void AppendSequence(std::string& out, class CSequence& sequence);
    // While writing to disk, hands the text on in chunks so that a long interpolated
    // sequence never sits in memory whole.
    void Drain(std::string& out, bool bFinal);

    std::function<void(const std::string&)> m_sink;

    EffectNamer m_effectNamer;
    SequenceWritten m_onSequence;
};

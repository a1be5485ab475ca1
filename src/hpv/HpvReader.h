#pragma once

#include <string>

class CSequence;

// What the reader asks of the document while it reads a file.
class IHpvReadTarget {
public:
    virtual ~IHpvReadTarget() = default;

    // Opens the video the file names; true when a video is open afterwards.
    virtual bool OpenVideo(const std::string& path) = 0;
    // Appends an empty sequence and makes it current; null when it cannot be made.
    virtual CSequence* CreateSequence() = 0;
    // A sequence was named: its selector entry.
    virtual void AddSelectorEntry(const std::string& name) = 0;
    virtual bool EffectIndexFromName(const std::string& name, int* index) = 0;
    // Reading of the sequences begins; positions from 0 to kProgressMaximum follow.
    virtual void StartProgress() = 0;
    virtual void SetProgress(int position) = 0;
};

// Reads an HPV file into a document, line by line, without ever holding the whole
// file. Malformed content inside the sequence blocks is tolerated silently: unknown
// lines are skipped, missing keys keep the defaults, keyframe lines that do not
// parse are dropped; only a broken header is an error.
class HpvReader {
public:
    static constexpr int kProgressMaximum = 32767;

    enum class Result {
        Read,            // the sequences were read (perhaps none)
        VideoNotOpened,  // the header was fine but its video could not be opened
        CannotOpen,      // the file could not be opened or read
        NotHpv,          // line 1 is not the identification text
        MissingLine2,
        MissingLine3,
        MissingVideoPath,  // no line 4
    };

    // What the user is told for a failed read; empty for Read and VideoNotOpened
    // (the video view reports its own failure).
    static std::string MessageFor(Result result);

    Result Read(const std::string& path, IHpvReadTarget& target);
    // The same on an open descriptor, read from its current offset; fd stays open.
    Result Read(int fd, IHpvReadTarget& target);
};

// Whether a file is meant as a project rather than, say, a video: its name ends in
// ".hpv" (any case) or its first line is the identification text.
bool IsHpvFile(const std::string& path);

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/CSequence.h"

class EffectLibrary;

// A project read for the web export, without a window: its sequences as the program
// would hold them and the video its file names. The effect library translates effect
// names as the program does, so a name the library does not know falls back to the
// default effect here too.
class WebProject {
public:
    // Reads the HPV file; false with a message for the user in *error.
    bool Read(const std::string& path, const EffectLibrary& effects, std::string* error);

    const std::string& VideoPath() const { return m_strVideoPath; }
    const std::vector<std::unique_ptr<CSequence>>& Sequences() const { return m_sequences; }
    // Adds a sequence (for projects built in memory).
    CSequence& AddSequence(const std::string& name);
    // Takes a copy of a document's sequences (a list of CSequence).
    void CopySequences(const CItemList& sequences);
    void SetVideoPath(const std::string& path) { m_strVideoPath = path; }

private:
    std::string m_strVideoPath;
    std::vector<std::unique_ptr<CSequence>> m_sequences;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/CSequence.h"

class CMovieDoc;

// What the web export needs of a project, copied from its document so that the
// export does not depend on the document staying as it was: the sequences, the video
// and the effect names of the library the document was read with.
class WebProject {
public:
    // Copies the document's sequences, its view's video and the view's effect names.
    void CopyDocument(CMovieDoc& doc);

    const std::string& VideoPath() const { return m_strVideoPath; }
    const std::vector<std::unique_ptr<CSequence>>& Sequences() const { return m_sequences; }
    // The effect names in index order.
    const std::vector<std::string>& EffectNames() const { return m_effectNames; }

    // For projects built in memory.
    CSequence& AddSequence(const std::string& name);
    void SetVideoPath(const std::string& path) { m_strVideoPath = path; }

private:
    std::string m_strVideoPath;
    std::vector<std::unique_ptr<CSequence>> m_sequences;
    std::vector<std::string> m_effectNames;
};

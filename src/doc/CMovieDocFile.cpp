// Reading and writing HPV files.
#include "doc/CMovieDoc.h"
#include "hpv/HpvWriter.h"
#include "platform/Prompt.h"

namespace {

Prompt::FileRequest HpvFileRequest(bool bOpen, const std::string& title, const std::string& name) {
    Prompt::FileRequest request;
    request.bOpen = bOpen;
    request.strTitle = title;
    request.strDefaultExtension = "hpv";
    request.strFileName = name.empty() ? CMovieDoc::kDefaultFileName : name;
    request.filters = {{"HPV files (*.hpv)", "*.hpv"}, {"All files (*.*)", "*.*"}};
    request.bMustExist = false;
    request.bOverwritePrompt = true;
    return request;
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CMovieDoc::WriteSequenceFile(bool bAskName) {
    if (m_pSequences->IsEmpty()) return false;
    if (bAskName) {
        std::optional<std::string> path =
            m_prompt.ChooseFile(HpvFileRequest(false, "HPV SaveAs Dialog", m_strFileName));
        if (!path) return false;
        m_strFilePath = *path;
        m_strFileName = FileNameOf(*path);
    }

    std::unique_ptr<IProgress> progress;
    if (m_pFrame) progress = m_pFrame->CreateProgress("Saving", 100, m_pSequences->GetCount());
    HpvWriter writer(
        [this](int index, std::string* name) {
            return m_pView && m_pView->EffectNameFromIndex(index, name);
        },
        [&progress] {
            if (progress) progress->StepIt();
        });
    std::string videoPath = m_pView ? m_pView->GetVideoFileName() : std::string();
    switch (writer.Write(m_strFilePath, videoPath, *m_pSequences)) {
        case HpvWriter::Result::CannotCreate:
            progress.reset();
            m_prompt.Message("Sorry, can't open the output file.");
            return false;
        case HpvWriter::Result::WriteFailed:
            progress.reset();
            m_prompt.Message("Sorry, can't write the output file.");
            return false;
        case HpvWriter::Result::Written:
            break;
    }
    SetModified(false);
    return true;
}

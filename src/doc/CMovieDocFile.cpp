// Reading and writing HPV files.
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "hpv/HpvFormat.h"
#include "hpv/HpvReader.h"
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

// The document as the reader sees it: sequences go into its list, names into the
// frame's selector, the video to the view, progress to the status bar.
class DocReadTarget : public IHpvReadTarget {
public:
    explicit DocReadTarget(CMovieDoc& doc) : m_doc(doc) {}

    bool OpenVideo(const std::string& path) override {
        IDocView* view = m_doc.GetView();
        if (!view) return false;
        view->OpenVideo(path);
        return view->IsVideoLoaded();
    }
    CSequence* CreateSequence() override { return m_doc.CreateSequence(); }
    // Names go into the selector together once reading ends: one by one, each
    // would take its sorted place among all before it.
    void AddSelectorEntry(const std::string& name) override { m_names.push_back(name); }
    void FillSelector() {
        if (ISequenceSelector* selector = Selector()) selector->AddEntries(m_names);
        m_names.clear();
    }
    bool EffectIndexFromName(const std::string& name, int* index) override {
        return m_doc.GetView() && m_doc.GetView()->EffectIndexFromName(index, name);
    }
    void StartProgress() override {
        if (m_doc.GetFrame()) {
            m_progress =
                m_doc.GetFrame()->CreateProgress("Loading", 100, HpvReader::kProgressMaximum);
        }
    }
    void SetProgress(int position) override {
        if (m_progress) m_progress->SetPos(position);
    }
    void EndProgress() { m_progress.reset(); }

    ISequenceSelector* Selector() const {
        return m_doc.GetFrame() ? m_doc.GetFrame()->GetSequenceSelector() : nullptr;
    }

private:
    CMovieDoc& m_doc;
    std::unique_ptr<IProgress> m_progress;
    std::vector<std::string> m_names;
};

}  // namespace

void CMovieDoc::OnOpenSequenceFile() {
    if (!AskToSaveBeforeLosing()) return;
    std::optional<std::string> path =
        m_prompt.ChooseFile(HpvFileRequest(true, "HPV Open Dialog", m_strFileName));
    if (!path) return;
    ReadSequenceFile(*path);
}

void CMovieDoc::ReadSequenceFile(const std::string& path) { ReadSequenceFile(path, -1); }

void CMovieDoc::ReadSequenceFile(const std::string& path, int fd) {
    m_strFilePath = path;
    m_bHasFilePath = true;
    m_undo.Clear();
    m_pSequences->RemoveAll();
    m_pCurrentSequence = nullptr;
    DocReadTarget target(*this);
    if (ISequenceSelector* selector = target.Selector()) selector->RemoveAllEntries();

    HpvReader::Result result =
        fd < 0 ? HpvReader().Read(path, target) : HpvReader().Read(fd, target);
    if (result == HpvReader::Result::Read) {
        target.FillSelector();
        if (m_pSequences->IsEmpty()) {
            m_prompt.Message(hpv::kNoSequenceMessage);
            AddDefaultSequence();
        } else {
            if (ISequenceSelector* selector = target.Selector()) {
                selector->SelectEntry(m_pCurrentSequence->GetName());
            }
            if (m_pView && !m_pCurrentSequence->IsEmpty()) {
                int32_t first = m_pCurrentSequence->GetFirstFrame();
                m_pView->SetMarks(first, m_pCurrentSequence->GetLastFrame());
            }
            if (m_pView) m_pView->SelectEffect(cmd::kEffectFirst + m_pCurrentSequence->m_nEffect);
        }
    } else {
        std::string message = HpvReader::MessageFor(result);
        if (!message.empty()) m_prompt.Message(message);
        // Whatever was read stays out, and the document names no file: a later Save
        // must neither put a part of this file over it nor put it over the file read
        // before.
        StartFreshDocument();
    }
    target.EndProgress();
    SetModified(false);
}

bool CMovieDoc::WriteSequenceFile(bool bAskName) {
    if (m_pSequences->IsEmpty()) return false;
    std::string path = m_strFilePath;
    if (bAskName) {
        std::optional<std::string> chosen =
            m_prompt.ChooseFile(HpvFileRequest(false, "HPV SaveAs Dialog", m_strFileName));
        if (!chosen) return false;
        path = *chosen;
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
    // The document takes the new name only once the file is written: after a failure
    // the title and the next Save still name the file it had.
    switch (writer.Write(path, videoPath, *m_pSequences)) {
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
    m_strFilePath = path;
    if (bAskName) m_strFileName = FileNameOf(path);
    SetModified(false);
    return true;
}

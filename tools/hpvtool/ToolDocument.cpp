/*
 * Builds a CMovieDoc wired to console versions of its prompt, view and frame. Prompt prints each
 * message and records it in m_shown, View pretends videos open and collects unknown effect names,
 * and Frame hands out silent progress objects. Reading and writing go through the document's own
 * commands; WriteTo answers the document's file dialog by planting the path in m_prompt.m_file
 * beforehand. ReadFailure and LastMessage are then read back from the recorded messages.
 */
#include "ToolDocument.h"

#include <algorithm>
#include <iostream>

#include "hpv/HpvFormat.h"

namespace {

// Progress is not shown by the tools.
class SilentProgress : public IProgress {
public:
    // Returns the previous position, so StepIt from 0 returns 0 and leaves 1.
    int SetPos(int position) override { return std::exchange(m_nPos, position); }
    int StepIt() override { return SetPos(m_nPos + 1); }

private:
    int m_nPos = 0;
};

std::ostream& OutOf(const ToolDocument::Options& options) {
    return options.pOut ? *options.pOut : std::cout;
}

}  // namespace

ToolDocument::ToolDocument(const Options& options)
    : m_prompt(OutOf(options), options.answer), m_view(options, OutOf(options)), m_doc(m_prompt) {
    m_doc.AttachView(&m_view);
    m_doc.AttachFrame(&m_frame);
}

void ToolDocument::Read(const std::string& path) { m_doc.ReadSequenceFile(path); }

// A failure is recognised only by a recorded message equal to one of the reader's failure texts;
// the first such message is returned and questions or other notices are passed over.
std::string ToolDocument::ReadFailure() const {
    for (const std::string& text : m_prompt.m_shown) {
        for (const char* failure :
             {hpv::kFileErrorMessage, hpv::kNotHpvMessage, hpv::kMissingLine2Message,
              hpv::kMissingLine3Message, hpv::kMissingVideoPathMessage}) {
            if (text == failure) return text;
        }
    }
    return {};
}

bool ToolDocument::WriteTo(const std::string& path) {
    // Set before the write so that a file request made by the document during WriteSequenceFile
    // receives this path.
    m_prompt.m_file = path;
    return m_doc.WriteSequenceFile(true);
}

std::string ToolDocument::LastMessage() const {
    return m_prompt.m_shown.empty() ? std::string() : m_prompt.m_shown.back();
}

CSequence* ToolDocument::FindSequence(const std::string& name) {
    CItemList& sequences = m_doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        auto* sequence = static_cast<CSequence*>(sequences.GetAt(i));
        if (sequence->GetName() == name) return sequence;
    }
    return nullptr;
}

ToolDocument::Prompt::Answer ToolDocument::Prompt::MessageBox(const std::string& text,
                                                              Buttons buttons) {
    m_shown.push_back(text);
    m_out << (buttons == Buttons::Ok ? "message: " : "question: ") << text << '\n';
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return m_answer;
        default:
            // Nobody is there to answer: take the answer that changes nothing.
            return Answer::Cancel;
    }
}

std::optional<std::string> ToolDocument::Prompt::ChooseFile(const FileRequest&) {
    // Hands out the planted path once and clears it, so any later file dialog gets no file.
    return std::exchange(m_file, std::nullopt);
}

void ToolDocument::View::OpenVideo(const std::optional<std::string>& path) {
    if (!path) return;
    if (m_options.bShowVideo) m_out << "video:" << (path->empty() ? "" : " ") << *path << '\n';
    // With bVideoOpens false the path is still remembered, but GetVideoFileName returns "" because
    // nothing counts as loaded.
    m_bLoaded = m_options.bVideoOpens;
    m_strPath = *path;
}

bool ToolDocument::View::EffectIndexFromName(int* index, const std::string& name) const {
    if (m_options.pEffects && m_options.pEffects->IndexFromName(index, name)) return true;
    // Records only names the library could not resolve, each once, in first-met order, and never
    // the empty name; the vector is mutable because this method is const.
    if (!name.empty() && std::find(m_unknownEffects.begin(), m_unknownEffects.end(), name) ==
                             m_unknownEffects.end()) {
        m_unknownEffects.push_back(name);
    }
    return false;
}

bool ToolDocument::View::EffectNameFromIndex(int index, std::string* name) const {
    // Without an effect library every index lookup fails.
    return m_options.pEffects && m_options.pEffects->NameFromIndex(index, name);
}

std::unique_ptr<IProgress> ToolDocument::Frame::CreateProgress(const std::string&, int, int) {
    return std::make_unique<SilentProgress>();
}

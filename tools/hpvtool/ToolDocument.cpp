#include "ToolDocument.h"

#include <iostream>

#include "hpv/HpvFormat.h"

namespace {

// Progress is not shown by the tools.
class SilentProgress : public IProgress {
public:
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
    : m_prompt(OutOf(options)), m_view(options, OutOf(options)), m_doc(m_prompt) {
    m_doc.AttachView(&m_view);
    m_doc.AttachFrame(&m_frame);
}

bool ToolDocument::ReadFailed() const {
    for (const std::string& text : m_prompt.m_shown) {
        for (const char* failure :
             {hpv::kFileErrorMessage, hpv::kNotHpvMessage, hpv::kMissingLine2Message,
              hpv::kMissingLine3Message, hpv::kMissingVideoPathMessage}) {
            if (text == failure) return true;
        }
    }
    return false;
}

bool ToolDocument::WriteTo(const std::string& path) {
    m_prompt.m_file = path;
    return m_doc.WriteSequenceFile(true);
}

ToolDocument::Prompt::Answer ToolDocument::Prompt::MessageBox(const std::string& text,
                                                              Buttons buttons) {
    m_shown.push_back(text);
    m_out << "message: " << text << '\n';
    // Nobody is there to answer a question: take the answer that changes nothing.
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

std::optional<std::string> ToolDocument::Prompt::ChooseFile(const FileRequest&) {
    return std::exchange(m_file, std::nullopt);
}

void ToolDocument::View::OpenVideo(const std::optional<std::string>& path) {
    if (!path) return;
    m_out << "video:" << (path->empty() ? "" : " ") << *path << '\n';
    m_bLoaded = m_options.bVideoOpens;
    m_strPath = *path;
}

bool ToolDocument::View::EffectIndexFromName(int* index, const std::string& name) const {
    for (std::size_t i = 0; i < m_options.effectNames.size(); ++i) {
        if (m_options.effectNames[i] == name) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool ToolDocument::View::EffectNameFromIndex(int index, std::string* name) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_options.effectNames.size()) return false;
    *name = m_options.effectNames[static_cast<std::size_t>(index)];
    return true;
}

std::unique_ptr<IProgress> ToolDocument::Frame::CreateProgress(const std::string&, int, int) {
    return std::make_unique<SilentProgress>();
}

/*
 * Sets up a project with no window: messages are printed to a stream and kept, the view only
 * records the video path, and Load reads the effects library before the HPV file.
 */
#include "export/ExportProject.h"

#include <ostream>

ExportProject::ExportProject(std::ostream& messages)
    : m_prompt(messages), m_view(m_effects), m_doc(m_prompt) {
    m_doc.AttachView(&m_view);
}

Prompt::Answer ExportProject::PrintingPrompt::MessageBox(const std::string& text,
                                                         Buttons buttons) {
    m_shown.push_back(text);
    m_out << text << '\n';
    // Nobody is there to answer: take the answer that changes nothing.
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No
                                                                           : Answer::Cancel;
}

bool ExportProject::Load(const std::string& hpvPath) {
    m_effects.Load();
    if (!m_effects.LoadMessage().empty()) m_prompt.Message(m_effects.LoadMessage());
    m_doc.ReadSequenceFile(hpvPath);
    // Success is taken from whether the document now has a file path.
    return m_doc.HasFilePath();
}

ExportEffectRunner ExportProject::EffectRunner() {
    return [this](Surface& frame, const EffectLibrary::Rect& rect, int frameNumber) {
        // With no current sequence no effect runs and the frame is left as it is.
        const CSequence* sequence = m_doc.GetCurrentSequence();
        if (sequence) m_effects.ApplyEffect(frame, sequence->m_nEffect, rect, frameNumber);
    };
}

#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "EffectNames.h"
#include "doc/CMovieDoc.h"
#include "doc/DocInterfaces.h"
#include "doc/SequenceSelectorModel.h"
#include "platform/Prompt.h"

// The program's document without windows, for the command-line tools: messages are
// printed as "message: <text>" and questions as "question: <text>", a video counts as
// opened without being opened, and the effect library is whatever EffectNames gives.
class ToolDocument {
public:
    struct Options {
        const EffectNames* pEffects = nullptr;  // null: no effect library
        bool bVideoOpens = true;
        bool bShowVideo = true;  // print "video: <path>" when the reader opens one
        // How Yes/No questions are answered; the default changes nothing.
        Prompt::Answer answer = Prompt::Answer::No;
        std::ostream* pOut = nullptr;  // where messages, questions and videos are printed
    };

    explicit ToolDocument(const Options& options);

    CMovieDoc& Doc() { return m_doc; }
    // Reads the file at path as the open command does after its dialog.
    void Read(const std::string& path);
    // The message that told of a file that could not be read; empty when none did.
    std::string ReadFailure() const;
    // Writes the sequences to path as the Save As command would; false on failure
    // (the message has been printed and is LastMessage()).
    bool WriteTo(const std::string& path);
    std::string LastMessage() const;
    // Effect names met while reading that the effect library does not know, in the
    // order first met; their sequences took the default effect.
    const std::vector<std::string>& UnknownEffects() const { return m_view.m_unknownEffects; }
    // The first sequence of that name, or null.
    CSequence* FindSequence(const std::string& name);

private:
    class Prompt : public ::Prompt {
    public:
        Prompt(std::ostream& out, Answer answer) : m_out(out), m_answer(answer) {}
        Answer MessageBox(const std::string& text, Buttons buttons) override;
        std::optional<std::string> ChooseFile(const FileRequest& request) override;

        std::vector<std::string> m_shown;
        std::optional<std::string> m_file;  // the answer of the next file dialog

    private:
        std::ostream& m_out;
        Answer m_answer;
    };

    class View : public IDocView {
    public:
        View(const Options& options, std::ostream& out) : m_options(options), m_out(out) {}
        bool IsVideoLoaded() const override { return m_bLoaded; }
        void OpenVideo(const std::optional<std::string>& path) override;
        std::string GetVideoFileName() const override { return m_bLoaded ? m_strPath : ""; }
        void SetMarks(int, int) override {}
        void SelectEffect(int) override {}
        bool GetDefaultSaveInterpolated() const override { return false; }
        void SetDefaultSaveInterpolated(bool) override {}
        bool EffectIndexFromName(int* index, const std::string& name) const override;
        bool EffectNameFromIndex(int index, std::string* name) const override;
        int GetFrameCount() const override { return 0; }
        double FrameToTime(int) const override { return 0.0; }
        bool SeekTo(double) override { return false; }
        void OnVideoCommand(int) override {}
        void OnUpdateVideoCommand(int, CommandUpdate*) override {}

        mutable std::vector<std::string> m_unknownEffects;

    private:
        Options m_options;
        std::ostream& m_out;
        bool m_bLoaded = false;
        std::string m_strPath;
    };

    class Frame : public IDocFrame {
    public:
        void SetTitle(const std::string&) override {}
        ISequenceSelector* GetSequenceSelector() override { return &m_selector; }
        std::string GetFrameBoxText() const override { return {}; }
        std::unique_ptr<IProgress> CreateProgress(const std::string&, int, int) override;

    private:
        SequenceSelectorModel m_selector;
    };

    Prompt m_prompt;
    View m_view;
    Frame m_frame;
    CMovieDoc m_doc;
};

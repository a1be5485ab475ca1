#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/DocInterfaces.h"
#include "doc/SequenceSelectorModel.h"
#include "platform/Prompt.h"

// The program's document without windows, for the command-line tools: messages are
// printed as "message: <text>", a video counts as opened without being opened, and
// the effect library is a list of names.
class ToolDocument {
public:
    struct Options {
        std::vector<std::string> effectNames;  // in index order; empty: no library
        bool bVideoOpens = true;
        std::ostream* pOut = nullptr;  // where messages and opened videos are printed
    };

    explicit ToolDocument(const Options& options);

    CMovieDoc& Doc() { return m_doc; }
    // True when a message told of a file that could not be read.
    bool ReadFailed() const;
    // Writes the sequences to path as the Save As command would; false on failure
    // (the message has been printed).
    bool WriteTo(const std::string& path);

private:
    class Prompt : public ::Prompt {
    public:
        explicit Prompt(std::ostream& out) : m_out(out) {}
        Answer MessageBox(const std::string& text, Buttons buttons) override;
        std::optional<std::string> ChooseFile(const FileRequest& request) override;

        std::vector<std::string> m_shown;
        std::optional<std::string> m_file;  // the answer of the next file dialog

    private:
        std::ostream& m_out;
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
        bool EffectIndexFromName(int* index, const std::string& name) const override;
        bool EffectNameFromIndex(int index, std::string* name) const override;
        int GetFrameCount() const override { return 0; }
        double FrameToTime(int) const override { return 0.0; }
        bool SeekTo(double) override { return false; }
        void OnVideoCommand(int) override {}
        void OnUpdateVideoCommand(int, CommandUpdate*) override {}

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

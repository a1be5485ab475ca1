#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "doc/CMovieDoc.h"
#include "doc/DocInterfaces.h"
#include "effects/EffectLibrary.h"
#include "export/ExportFrameWork.h"
#include "platform/Prompt.h"

// A project opened for an export without any window: the HPV file's sequences with
// their effects from the effects library, and the video it names. Messages are
// printed, one a line; questions get the answer that changes nothing.
class ExportProject {
public:
    explicit ExportProject(std::ostream& messages);
    ExportProject(const ExportProject&) = delete;
    ExportProject& operator=(const ExportProject&) = delete;

    // Loads the effects library (the program's own, or REELMARK_FILTERS), then reads
    // the HPV file; false when the file could not be read (the reason was printed).
    bool Load(const std::string& hpvPath);

    CMovieDoc& Doc() { return m_doc; }
    Prompt& GetPrompt() { return m_prompt; }
    // The video the project names.
    const std::string& VideoPath() const { return m_view.m_strPath; }
    // Runs each sequence's own effect, as the video view does while exporting.
    ExportEffectRunner EffectRunner();
    // Every message printed so far, in order.
    const std::vector<std::string>& Messages() const { return m_prompt.m_shown; }

private:
    class PrintingPrompt : public Prompt {
    public:
        explicit PrintingPrompt(std::ostream& out) : m_out(out) {}
        Answer MessageBox(const std::string& text, Buttons buttons) override;
        std::optional<std::string> ChooseFile(const FileRequest&) override { return std::nullopt; }
        std::vector<std::string> m_shown;

    private:
        std::ostream& m_out;
    };

    // The video counts as opened; the export finds out whether it really plays.
    class View : public IDocView {
    public:
        explicit View(const EffectLibrary& effects) : m_effects(effects) {}
        bool IsVideoLoaded() const override { return !m_strPath.empty(); }
        void OpenVideo(const std::optional<std::string>& path) override {
            if (path) m_strPath = *path;
        }
        std::string GetVideoFileName() const override { return m_strPath; }
        void SetMarks(int, int) override {}
        void SelectEffect(int) override {}
        bool GetDefaultSaveInterpolated() const override { return false; }
        bool EffectIndexFromName(int* index, const std::string& name) const override {
            return m_effects.EffectIndexFromName(*index, name);
        }
        bool EffectNameFromIndex(int index, std::string* name) const override {
            return m_effects.EffectNameFromIndex(index, *name);
        }
        int GetFrameCount() const override { return 0; }
        double FrameToTime(int) const override { return 0.0; }
        bool SeekTo(double) override { return false; }
        void OnVideoCommand(int) override {}
        void OnUpdateVideoCommand(int, CommandUpdate*) override {}

        std::string m_strPath;

    private:
        const EffectLibrary& m_effects;
    };

    EffectLibrary m_effects;
    PrintingPrompt m_prompt;
    View m_view;
    CMovieDoc m_doc;
};

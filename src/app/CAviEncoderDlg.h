#pragma once

#include <functional>

#include "app/CEncoderDialog.h"
#include "export/ExportSettings.h"

class CMovieView;

// "AVI Encoder engine": "Init encoding" asks for the AVI settings, "Encode" writes the
// open video with every sequence's effect burnt in.
class CAviEncoderDlg : public CEncoderDialog {
public:
    static constexpr const char* kTitle = "AVI Encoder engine";

    // Runs the settings dialog; true when it was confirmed. Tests answer it themselves.
    using SettingsRunner = std::function<bool(ExportSettings& settings, QWidget* parent)>;

    CAviEncoderDlg(CMovieView& view, ExportSettings& settings, QWidget* parent);

    void SetSettingsRunner(SettingsRunner runner) { m_runSettings = std::move(runner); }
    void OnInitEncoding() override;
    void OnEncode() override;

private:
    // Exports with the settings; false when it failed (the reason has been shown).
    bool EncodeAvi();

    CMovieView& m_view;
    ExportSettings& m_settings;
    SettingsRunner m_runSettings;
};

// The export settings kept for the whole program run.
ExportSettings& ProgramExportSettings();
// The same with the size and source set from the view's video, as each export command
// sets them.
ExportSettings& ProgramExportSettingsFor(const CMovieView& view);
// File > Export > "AVI" once the view has a video: sets the size and source from the
// view and shows the encoder dialog.
void RunAviEncoderDialog(CMovieView& view);

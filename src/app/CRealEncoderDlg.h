#pragma once

#include <functional>

#include "app/CEncoderDialog.h"
#include "export/ExportSettings.h"
#include "export/RealExport.h"

class CMovieView;
class CRealSettingsDlg;
class QLabel;

// "RealG2 Encoder engine": "Init encoding" asks for the RealG2 settings, "Encode"
// writes the open video as a RealMedia file with every sequence's effect burnt in and
// the hotspots in its image map.
class CRealEncoderDlg : public CEncoderDialog {
public:
    static constexpr const char* kTitle = "RealG2 Encoder engine";

    // Shows the settings dialog; true when it was confirmed. Tests answer it themselves.
    using SettingsRunner = std::function<bool(CRealSettingsDlg& dialog)>;

    // settings: the frame size the settings dialog proposes and the source; state: the
    // RealG2 choices, kept for the whole program run.
    CRealEncoderDlg(CMovieView& view, ExportSettings& settings, RealEncoderState& state,
                    QWidget* parent);

    void SetSettingsRunner(SettingsRunner runner) { m_runSettings = std::move(runner); }
    void OnInitEncoding() override;
    void OnEncode() override;
    void ShowFrame(const Surface& frame, int frameNumber) override;

private:
    CMovieView& m_view;
    ExportSettings& m_settings;
    RealEncoderState& m_state;
    SettingsRunner m_runSettings;
    QLabel* m_pBanner;  // over the preview until the first frame
};

// The RealG2 choices kept for the whole program run.
RealEncoderState& ProgramRealEncoderState();
// File > Export > "Real G2 " once the view has a video: sets the size and source from
// the view and shows the encoder dialog.
void RunRealEncoderDialog(CMovieView& view);

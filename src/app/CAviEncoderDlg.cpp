/*
 * An encoder dialog over the open video: Init encoding runs the settings runner, by default a
 * modal CAviSettingsDlg, and marks the dialog ready only when it is confirmed. Encode refuses
 * until then, runs the export through RunEncoding and reports either success with the target path
 * or failure. The settings are one program-wide object that each export command refreshes from the
 * view.
 */
#include "app/CAviEncoderDlg.h"

#include "app/CAviSettingsDlg.h"
#include "export/AviExport.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"

CAviEncoderDlg::CAviEncoderDlg(CMovieView& view, ExportSettings& settings, QWidget* parent)
    : CEncoderDialog(kTitle, view.GetFrameCount(), parent), m_view(view), m_settings(settings) {
    setObjectName("AviEncoderDialog");
    m_runSettings = [](ExportSettings& chosen, QWidget* owner) {
        CAviSettingsDlg dialog(chosen, owner);
        return dialog.exec() == QDialog::Accepted;
    };
}

void CAviEncoderDlg::OnInitEncoding() {
    if (m_runSettings(m_settings, this)) m_bInitialized = true;
}

void CAviEncoderDlg::OnEncode() {
    Prompt& prompt = m_view.GetPrompt();
    if (!m_bInitialized) {
        prompt.Message(avimsg::kInitialiseFirst);
        return;
    }
    bool bWritten = false;
    RunEncoding([&] { bWritten = EncodeAvi(); });
    prompt.Message(bWritten ? CompletedMessage(avimsg::kCompleted, m_settings.strTargetPath)
                            : avimsg::kFailed);
}

bool CAviEncoderDlg::EncodeAvi() {
    // The shared settings keep the time range of earlier exports, so each encode resets it to 0
    // and -1.
    m_settings.llStartTime = 0;
    m_settings.llEndTime = -1;
    AviExportContext context{m_view.GetDocument(), ViewEffectRunner(m_view), m_view.GetPrompt(),
                             this, CancelRequests()};
    // The :: reaches the free EncodeAvi, which this member's name hides.
    return ::EncodeAvi(m_settings, context).bWritten;
}

ExportSettings& ProgramExportSettings() {
    static ExportSettings settings;
    return settings;
}

ExportSettings& ProgramExportSettingsFor(const CMovieView& view) {
    ExportSettings& settings = ProgramExportSettings();
    settings.nWidth = view.GetVideoWidth();
    settings.nHeight = view.GetVideoHeight();
    settings.strSourcePath = view.GetVideoFileName();
    return settings;
}

void RunAviEncoderDialog(CMovieView& view) {
    CAviEncoderDlg dialog(view, ProgramExportSettingsFor(view), &view);
    dialog.exec();
}

#include "app/CAviEncoderDlg.h"

#include <cstdio>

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
    if (bWritten) {
        char text[64];
        const int needed = std::snprintf(text, sizeof text, avimsg::kCompleted, "");
        std::string message(std::size_t(needed) + m_settings.strTargetPath.size(), '\0');
        std::snprintf(message.data(), message.size() + 1, avimsg::kCompleted,
                      m_settings.strTargetPath.c_str());
        prompt.Message(message);
    } else {
        prompt.Message(avimsg::kFailed);
    }
}

bool CAviEncoderDlg::EncodeAvi() {
    m_settings.llStartTime = 0;
    m_settings.llEndTime = -1;
    AviExportContext context{
        m_view.GetDocument(),
        [this](Surface& frame, const EffectLibrary::Rect& rect, int number) {
            m_view.ApplyEffect(&frame, rect, number, true);
        },
        m_view.GetPrompt(), this, CancelRequests()};
    return ::EncodeAvi(m_settings, context).bWritten;
}

ExportSettings& ProgramExportSettings() {
    static ExportSettings settings;
    return settings;
}

void RunAviEncoderDialog(CMovieView& view) {
    ExportSettings& settings = ProgramExportSettings();
    settings.nWidth = view.GetVideoWidth();
    settings.nHeight = view.GetVideoHeight();
    settings.strSourcePath = view.GetVideoFileName();
    CAviEncoderDlg dialog(view, settings, &view);
    dialog.exec();
}

/*
 * Runs the RealG2 encoder dialog on top of the shared CEncoderDialog. "Init encoding" opens
 * CRealSettingsDlg through a replaceable runner and copies its confirmed choices into
 * ExportSettings and a RealEncoderState. That state lives for the whole program. "Encode" refuses
 * until initialization has succeeded, then calls EncodeRealG2 inside RunEncoding and reports the
 * result through the view's Prompt. A drawn banner covers the preview until the first frame
 * arrives.
 */
#include "app/CRealEncoderDlg.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <tuple>

#include "app/CAviEncoderDlg.h"
#include "app/CRealSettingsDlg.h"
#include "app/DialogUnits.h"
#include "platform/Prompt.h"
#include "video/CMovieView.h"

namespace {

// The 150 by 51 picture the dialog shows over its preview before anything is encoded.
QPixmap Banner() {
    // The picture is drawn at run time, with fixed colours and text, rather than loaded from a
    // file.
    QPixmap picture(150, 51);
    picture.fill(QColor(0, 0, 96));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 4, 0, -18), Qt::AlignCenter, "RealG2");
    font.setBold(false);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 30, 0, -4), Qt::AlignCenter, "RealMedia streaming");
    return picture;
}

}  // namespace

CRealEncoderDlg::CRealEncoderDlg(CMovieView& view, ExportSettings& settings,
                                 RealEncoderState& state, QWidget* parent)
    : CEncoderDialog(kTitle, view.GetFrameCount(), parent),
      m_view(view),
      m_settings(settings),
      m_state(state) {
    setObjectName("RealEncoderDialog");
    m_pBanner = new QLabel(this);
    m_pBanner->setPixmap(Banner());
    // The position is in dialog units converted for this dialog's font; adjustSize then fits the
    // label to the pixmap.
    m_pBanner->move(DialogUnits(this, 46, 53, 0, 0).topLeft());
    m_pBanner->adjustSize();
    // By default the settings dialog runs modally; SetSettingsRunner replaces this so tests can
    // answer it without a window.
    m_runSettings = [](CRealSettingsDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
}

void CRealEncoderDlg::OnInitEncoding() {
    CRealSettingsDlg dialog(m_view.GetPrompt(), this);
    // The video's size, made smaller when it is larger than a RealG2 frame can be.
    std::tie(dialog.m_nWidth, dialog.m_nHeight) =
        FitRealFrameSize(m_settings.nWidth, m_settings.nHeight);
    dialog.m_strFile = CRealSettingsDlg::kDefaultFile;
    // Cancelling returns here, leaving the state and the initialized flag as they were.
    if (!m_runSettings(dialog)) return;
    // The confirmed size goes into both the export settings and the RealG2 state.
    m_settings.nWidth = m_state.nWidth = dialog.m_nWidth;
    m_settings.nHeight = m_state.nHeight = dialog.m_nHeight;
    m_state.strTarget = dialog.GetFile();
    m_state.nVideoQuality = dialog.m_nImageQuality;
    m_state.nAudioContent = dialog.m_nAudioQuality;
    m_state.bAudience = dialog.Audiences();
    // At least one audience: the 28k modem when none was chosen.
    if (std::none_of(m_state.bAudience.begin(), m_state.bAudience.end(), [](bool b) { return b; }))
        m_state.bAudience[0] = true;
    // A step outside the slider's range of 1 to 25 falls back to 1. For example, 30 becomes 1,
    // while 12 stays 12.
    const int step = dialog.m_nKeyframeStep;
    m_state.nKeyframeStep =
        step < CRealSettingsDlg::kHighKeyframeRate || step > CRealSettingsDlg::kLowKeyframeRate
            ? 1
            : step;
    // Only a confirmed and copied dialog sets this, so OnEncode needs at least one successful
    // Init.
    m_bInitialized = true;
}

void CRealEncoderDlg::OnEncode() {
    Prompt& prompt = m_view.GetPrompt();
    if (!m_bInitialized) {
        prompt.Message(realmsg::kInitialiseFirst);
        return;
    }
    RealExportResult result;
    // The lambda captures result by reference, so the value EncodeRealG2 returns is visible after
    // RunEncoding.
    RunEncoding([&] {
        RealExportContext context{
            m_view.GetDocument(), ViewEffectRunner(m_view), prompt, this, CancelRequests(), {}};
        result = EncodeRealG2(m_state, m_settings.strSourcePath, context);
    });
    // An engine failure is reported inside the encoding, so no second message follows here.
    if (result.bEngineFailure) return;  // told already; nothing was encoded
    prompt.Message(result.bWritten ? CompletedMessage(realmsg::kCompleted, m_state.strTarget)
                                   : realmsg::kFailed);
}

void CRealEncoderDlg::ShowFrame(const Surface& frame, int frameNumber) {
    // Hiding the banner on every frame is harmless; it stays hidden after the first.
    m_pBanner->hide();
    CEncoderDialog::ShowFrame(frame, frameNumber);
}

RealEncoderState& ProgramRealEncoderState() {
    // A function-local static is built on the first call and shared by every later dialog, so
    // choices carry over between openings.
    static RealEncoderState state;
    return state;
}

void RunRealEncoderDialog(CMovieView& view) {
    // The view is the parent, and exec blocks until the dialog closes.
    CRealEncoderDlg dialog(view, ProgramExportSettingsFor(view), ProgramRealEncoderState(), &view);
    dialog.exec();
}

#include "app/CMovieApp.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QTabWidget>

#include "app/CAboutDialog.h"
#include "app/CAviEncoderDlg.h"
#include "app/CKeyframeList.h"
#include "app/CMainFrame.h"
#include "app/CShotView.h"
#include "app/FrameCommandIds.h"
#include "app/GraphEventWatcher.h"
#include "app/IdlePass.h"
#include "app/QtPrompt.h"
#include "app/WebPageExport.h"
#include "doc/CMovieDoc.h"
#include "hpv/HpvReader.h"
#include "video/CMovieView.h"

CMovieApp* CMovieApp::s_pApp = nullptr;

CMovieApp::CMovieApp(Prompt* prompt)
    : m_instanceLauncher([](const QString& file) {
          QProcess::startDetached(QCoreApplication::applicationFilePath(), {file});
      }) {
    if (!prompt) {
        m_pOwnPrompt = std::make_unique<QtPrompt>();
        prompt = m_pOwnPrompt.get();
    }
    m_pPrompt = prompt;
    s_pApp = this;
}

CMovieApp::~CMovieApp() {
    // The watch goes before the graph it watches, the windows before the document
    // they show.
    m_pGraphWatcher.reset();
    m_pIdlePass.reset();
    if (m_pDoc) {
        m_pDoc->AttachFrame(nullptr);
        m_pDoc->AttachView(nullptr);
        m_pDoc->AttachShotView(nullptr);
    }
    m_pFrame.reset();
    m_pDoc.reset();
    if (s_pApp == this) s_pApp = nullptr;
}

bool CMovieApp::InitInstance(const QStringList& arguments) {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    m_recentFiles.Load(settings);

    // The document, then the frame with its bars and both views.
    m_pDoc = std::make_unique<CMovieDoc>(*m_pPrompt);
    m_pFrame = std::make_unique<CMainFrame>(*this);
    if (m_pOwnPrompt) m_pOwnPrompt->SetParentWindow(m_pFrame.get());
    m_pShotView = new CShotView(*m_pDoc, *m_pPrompt);
    m_pMovieView = new CMovieView(*m_pDoc, *m_pPrompt);
    m_pMovieView->setObjectName("MovieView");
    m_pMovieView->setFocusPolicy(Qt::StrongFocus);
    if (m_graphFactory) m_pMovieView->SetGraphFactory(m_graphFactory);
    m_pMovieView->SetAviExportDialog(RunAviEncoderDialog);
    // The right-hand pane: shots and keyframes, one tab each.
    m_pKeyframeList = new CKeyframeList(*m_pDoc);
    auto* sidePane = new QTabWidget;
    sidePane->setObjectName("SidePane");
    sidePane->addTab(m_pShotView, "Shots");
    sidePane->addTab(m_pKeyframeList, "Keyframes");
    m_pFrame->CreateClient(m_pMovieView, sidePane);
    m_pMovieView->AttachFrame(m_pFrame.get());
    m_pDoc->AttachView(m_pMovieView);
    m_pDoc->AttachFrame(m_pFrame.get());
    m_pDoc->AttachShotView(m_pShotView);
    m_pDoc->SetModified(m_pDoc->IsModified());  // shows the document's title
    WireControlBar();

    // Input and commands make the idle pass due; so does each media event, which
    // the watch hands to the view one at a time.
    m_pIdlePass = std::make_unique<IdlePass>([this] { OnIdle(); });
    connect(m_pFrame.get(), &CMainFrame::commandRouted, m_pIdlePass.get(), &IdlePass::MarkDue);
    m_pGraphWatcher = std::make_unique<GraphEventWatcher>([this] {
        m_pMovieView->OnGraphNotify();
        m_pIdlePass->MarkDue();
    });
    m_pMovieView->SetGraphEventListener([this](int fd) { m_pGraphWatcher->Watch(fd); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { SetAppActive(state == Qt::ApplicationActive); });

    // The effects menu is built once the menus take check marks.
    m_pFrame->SetMenusReady();
    m_pMovieView->LoadEffectLibrary();
    m_pMovieView->EnumerateDisplayModes();
    m_pFrame->show();

    // Files named on the command line (a double click in a file manager): this window
    // takes the first, each further one opens in a window of its own.
    const QStringList files = arguments.mid(1);
    if (!files.isEmpty()) OpenFromCommandLine(files.front().toStdString());
    for (const QString& file : files.mid(1)) m_instanceLauncher(file);
    return true;
}

void CMovieApp::OpenFromCommandLine(const std::string& path) {
    // A project is read as if chosen in the open dialog, anything else opened as by
    // "Open video file...".
    if (!IsHpvFile(path)) {
        m_pDoc->OnReopenVideo(path);
        return;
    }
    m_pDoc->ReadSequenceFile(path);
    if (m_pDoc->HasFilePath() && m_pDoc->GetFilePath() == path) m_recentFiles.Add(path);
}

int CMovieApp::Run() {
    int code = QApplication::exec();
    SaveSettings();
    return code;
}

void CMovieApp::SaveSettings() {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    m_recentFiles.Save(settings);
}

void CMovieApp::WireControlBar() {
    // The sliders talk to the view directly; the bar's buttons and boxes are commands.
    CControlDialogBar* bar = m_pFrame->ControlBar();
    CMovieView* view = m_pMovieView;
    connect(bar, &CControlDialogBar::stepBackward, view, [view](bool b) { view->StepBackward(b); });
    connect(bar, &CControlDialogBar::stepForward, view, [view](bool b) { view->StepForward(b); });
    connect(bar, &CControlDialogBar::trackSlider, view,
            [view](int position, bool b) { view->TrackSlider(position, b); });
    connect(bar, &CControlDialogBar::releaseSlider, view,
            [view](int position, bool b) { view->ReleaseSlider(position, b); });
    connect(bar, &CControlDialogBar::rateChosen, view, [view](float rate) { view->SetRate(rate); });
}

CControlDialogBar* CMovieApp::GetControlBar() const {
    return m_pFrame ? m_pFrame->ControlBar() : nullptr;
}

void CMovieApp::SetAppActive(bool bActive) {
    m_bAppActive = bActive;
    // Leaving the program pauses playback; coming back does not resume it.
    if (!bActive && m_pMovieView) m_pMovieView->PauseIfRunning();
}

void CMovieApp::OnIdle() {
    if (!m_pFrame) return;
    // The view reports each new graph; this keeps the watch right whatever happened.
    m_pGraphWatcher->Watch(m_pMovieView->GetGraphEventHandle());
    m_pFrame->UpdateCommandUI();
    RefreshKeyframeViews();
}

void CMovieApp::RefreshKeyframeViews() {
    const double timePerFrame = m_pMovieView->GetTimePerFrame();
    const double frameSpan = timePerFrame > 0.0 ? m_pMovieView->GetDuration() / timePerFrame : 0.0;
    m_pFrame->ControlBar()->KeyframeStrip()->Show(m_pDoc.get(), frameSpan);
    m_pKeyframeList->Refresh();
}

void CMovieApp::OnAppAbout() {
    CAboutDialog dialog(m_pFrame.get());
    dialog.exec();
}

void CMovieApp::OnCommand(int commandId) {
    if (commandId == cmd::kAppAbout) {
        OnAppAbout();
        return;
    }
    if (commandId == cmd::kExportWebPage) {
        ExportWebPage(*m_pDoc, *m_pPrompt, m_pFrame.get());
        return;
    }
    m_pDoc->OnCommand(commandId);
}

bool CMovieApp::OnUpdateCommand(int commandId, CommandUpdate* update) {
    if (commandId == cmd::kAppAbout || commandId == cmd::kExportWebPage) return true;
    return m_pDoc->OnUpdateCommand(commandId, update);
}

bool CMovieApp::CanCloseFrame() { return m_pDoc->SaveModified(); }

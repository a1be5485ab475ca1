#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "app/IFrameOwner.h"
#include "app/RecentFileList.h"

class CControlDialogBar;
class CKeyframeList;
class CMainFrame;
class CMovieDoc;
class CMovieView;
class CShotView;
class GraphEventWatcher;
class IdlePass;
class MediaGraph;
class Prompt;
class QtPrompt;

// The application: creates the document, the main frame and its two views, reads
// the files named on the command line, runs the event loop with its idle pass and
// the watch on media events, and keeps the program's settings.
//
// One instance exists while the program runs (after the QApplication); the windows
// find each other through its accessors.
class CMovieApp : public QObject, public IFrameOwner {
public:
    static constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kSettingsApplication = "Reelmark";
    static constexpr const char* kKeepPictureShapeKey = "Settings/KeepPictureShape";
    static constexpr const char* kMissingRecentFileMessage =
        "\"%1\" is no longer there. It is taken off the list of recent files.";

    // prompt: where messages and file dialogs go (null: Qt's dialogs).
    explicit CMovieApp(Prompt* prompt = nullptr);
    ~CMovieApp() override;
    CMovieApp(const CMovieApp&) = delete;
    CMovieApp& operator=(const CMovieApp&) = delete;

    static CMovieApp* GetApp() { return s_pApp; }

    // Where the video view's graphs come from (default: GStreamer); set before
    // start-up, so that a project named on the command line uses it too.
    using GraphFactory = std::function<std::unique_ptr<MediaGraph>()>;
    void SetGraphFactory(GraphFactory factory) { m_graphFactory = std::move(factory); }

    // How a further file named on the command line gets a window of its own (default:
    // the program started again on it).
    using InstanceLauncher = std::function<void(const QString& file)>;
    void SetInstanceLauncher(InstanceLauncher launcher) {
        m_instanceLauncher = std::move(launcher);
    }

    // Start-up; arguments as QApplication::arguments() gives them. False ends the
    // program at once.
    bool InitInstance(const QStringList& arguments);
    // The event loop; the exit code.
    int Run();

    CMovieDoc* GetDocument() const { return m_pDoc.get(); }
    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    CMovieView* GetMovieView() const { return m_pMovieView; }
    CShotView* GetShotView() const { return m_pShotView; }
    CKeyframeList* GetKeyframeList() const { return m_pKeyframeList; }
    CControlDialogBar* GetControlBar() const;
    const RecentFileList& GetRecentFiles() const { return m_recentFiles; }
    // Opens a project or a video (the command line, a drop, the recent files): a
    // project is read as if chosen in its open dialog, anything else is opened as by
    // "Open video file...". Either asks first about unsaved sequences.
    void OpenFile(const std::string& path);

    // The application became active or inactive: leaving it pauses playback.
    void SetAppActive(bool bActive);
    bool IsAppActive() const { return m_bAppActive; }

    // Once per idle phase: brings every menu item and button up to date.
    void OnIdle();
    IdlePass* GetIdlePass() const { return m_pIdlePass.get(); }
    void OnAppAbout();

    // --- IFrameOwner ------------------------------------------------------------------
    void OnCommand(int commandId) override;
    bool OnUpdateCommand(int commandId, CommandUpdate* update) override;
    bool CanCloseFrame() override;

private:
    void WireControlBar();
    // The keyframe strip and list follow the document's current sequence.
    void RefreshKeyframeViews();
    // Runs an action that may open or save files; a project or video it opened, or a
    // project it saved under a new name, goes to the top of the recent files.
    void RememberFilesOf(const std::function<void()>& action);
    void RememberFile(const std::string& path);
    void OpenRecentFile(int index);
    void ToggleKeepPictureShape();
    void SaveSettings();

    static CMovieApp* s_pApp;

    std::unique_ptr<QtPrompt> m_pOwnPrompt;
    Prompt* m_pPrompt = nullptr;
    std::unique_ptr<CMovieDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    CMovieView* m_pMovieView = nullptr;  // owned by the frame's splitter
    CShotView* m_pShotView = nullptr;    // owned by the frame's splitter
    CKeyframeList* m_pKeyframeList = nullptr;  // owned by the frame's splitter
    std::unique_ptr<IdlePass> m_pIdlePass;
    std::unique_ptr<GraphEventWatcher> m_pGraphWatcher;
    RecentFileList m_recentFiles;
    GraphFactory m_graphFactory;
    InstanceLauncher m_instanceLauncher;
    bool m_bAppActive = false;
};

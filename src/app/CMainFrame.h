#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CControlDialogBar.h"
#include "app/CStatusBar.h"
#include "app/IFrameOwner.h"
#include "app/MenuTables.h"
#include "doc/DocInterfaces.h"
#include "video/ViewInterfaces.h"

// The program's only top-level window: menu bar, four toolbars, the control bar at
// the bottom, the status bar, and a splitter with the video view on the left and
// the shot list on the right.
//
// Every menu item, accelerator and toolbar button is an action carrying its command
// id, and all of them go through one router: the frame answers the commands that
// show and hide its bars (and leaving, and moving between panes); every other id goes
// to the owner, which hands it to the document. The idle pass (UpdateCommandUI)
// asks the same places for each item's state.
class CMainFrame : public QMainWindow, public IDocFrame, public IViewFrame {
    Q_OBJECT
public:
    static constexpr const char* kAppTitle = "Reelmark";
    static constexpr const char* kInitializingMessage = "Initializing...";

    explicit CMainFrame(IFrameOwner& owner, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Puts the two views into the splitter, the video view taking 70% of the width.
    void CreateClient(QWidget* videoView, QWidget* shotView);
    void SetMenusReady() { m_bMenusReady = true; }

    // The router: what every action, accelerator and control-bar command calls.
    void OnCommand(int commandId);
    // The idle pass: enables, checks and renames every item from its handler.
    void UpdateCommandUI();

    // --- IDocFrame ---------------------------------------------------------------
    void SetTitle(const std::string& title) override;
    ISequenceSelector* GetSequenceSelector() override { return m_pControlBar->SequenceCombo(); }
    std::string GetFrameBoxText() const override { return m_pControlBar->GetFrameBoxText(); }
    void RevertFrameBox() override { m_pControlBar->RevertFrameBox(); }
    std::unique_ptr<IProgress> CreateProgress(const std::string& message, int sizePercent,
                                              int maximum) override;

    // --- IViewFrame --------------------------------------------------------------
    void SetStatusInitializing() override;
    void SetStatusReady() override;
    void SetStatusText(const std::string& text) override;
    void SetMousePosition(long x, long y) override;
    void SetFrameRate(float rate) override;
    void EnableVideoButtons(bool bEnable) override;
    void SetRecordButton(bool bChecked) override;
    void SetLoopButton(bool bChecked) override;
    void SetHotspotButton(bool bChecked) override;
    void SetSoundButton(bool bChecked) override;
    void ShowAllBars(bool bShow) override;
    void EnableSequenceCombo(bool bEnable) override;
    void SetPositionSlider(int position) override { m_pControlBar->SetPositionSlider(position); }
    void SetMarksSlider(int position) override { m_pControlBar->SetMarksSlider(position); }
    void SetPositionSelection(int start, int end) override {
        m_pControlBar->SetPositionSelection(start, end);
    }
    void SetFrameNumber(long frame) override { m_pControlBar->SetFrameNumber(frame); }
    void SetRatePosition(int position) override { SetRateSliderPos(position); }
    std::string GetStepBoxText() const override { return m_pControlBar->GetStepBoxText(); }
    void AddEffectsMenu() override;
    void AppendEffectItem(int commandId, const std::string& name) override;
    void CheckEffectItem(int commandId) override;
    void UncheckEffectItem(int commandId) override;
    bool HasBookmarksMenu() const override;
    void AppendBookmarkItem(int commandId, const std::string& name) override;
    void RemoveBookmarkItem(int position) override;

    void AddDisplayModesMenu() override;
    void AppendDisplayModeItem(int commandId, const std::string& name) override;
    void SetFullscreenLayout(bool bFullscreen) override;
    void SetRateSliderPos(int position) { m_pControlBar->SetRatePosition(position); }

    // --- Parts, for the application and the tests ----------------------------------
    CStatusBar* StatusBar() const { return m_pStatusBar; }
    CControlDialogBar* ControlBar() const { return m_pControlBar; }
    QSplitter* Splitter() const { return m_pSplitter; }
    QToolBar* Toolbar(int resourceId) const;
    // The menu or accelerator action of a command, and its toolbar button.
    QAction* MenuAction(int commandId) const;
    QAction* ToolbarAction(int commandId) const;
    bool IsBarShown(int commandId) const;

signals:
    // Every command that passed through the router.
    void commandRouted(int commandId);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* NewCommandAction(int commandId, const QString& text, QObject* parent);
    void BuildMenus();
    void BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries);
    void BuildAccelerators();
    void BuildToolbars();
    QMenu* TopLevelMenu(int position) const;
    bool HandleFrameCommand(int commandId);
    bool UpdateFrameCommand(int commandId, CommandUpdate* update);
    QWidget* BarOf(int commandId) const;
    bool* ShowFlagOf(int commandId);
    const bool* ShowFlagOf(int commandId) const;
    void MovePaneFocus(int direction);

    IFrameOwner& m_owner;
    CStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pOpenSaveBar = nullptr;
    QToolBar* m_pSequenceBar = nullptr;
    QToolBar* m_pVideoBar = nullptr;
    QToolBar* m_pOptionsBar = nullptr;
    QSplitter* m_pSplitter = nullptr;
    CControlDialogBar* m_pControlBar = nullptr;
    QMenu* m_pEffectsMenu = nullptr;
    QMenu* m_pDisplayModesMenu = nullptr;
    // What fullscreen hides, kept to come back to.
    Qt::WindowStates m_windowStateBeforeFullscreen;
    QByteArray m_geometryBeforeFullscreen;
    QList<int> m_splitterSizesBeforeFullscreen;

    bool m_bShowControlBar = true;
    bool m_bShowStatusBar = true;
    bool m_bShowOpenSaveBar = true;
    bool m_bShowSequenceBar = true;
    bool m_bShowVideoBar = true;
    bool m_bShowOptionsBar = true;
    bool m_bMenusReady = false;

    // Every action that carries a command id, with its id, in creation order.
    std::vector<std::pair<int, QAction*>> m_commandActions;
    std::map<int, QAction*> m_menuActions;
    std::map<int, QAction*> m_toolbarActions;
    // Toolbar buttons the frame itself keeps greyed (the video buttons without a video).
    std::set<int> m_disabledButtons;
};

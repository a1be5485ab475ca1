/*
 * Builds the main window from tables of menus, toolbars and accelerators, and sends every command
 * down one path. Each menu item, toolbar button and key-only shortcut is an action made by
 * NewCommandAction, which records it and passes its id to OnCommand. OnCommand handles the frame's
 * own commands (bar visibility, exit, pane focus) and hands the rest to the owner. UpdateCommandUI
 * asks the frame and then the owner about each recorded action's enabled, checked, text and tool
 * tip state. The other methods let the document and view drive the status bar, toolbar buttons,
 * bars and the effects and display-mode menus added at run time.
 */
#include "app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <cstdio>
#include <utility>

#include "app/CProgressBar.h"
#include "app/CommandIcons.h"
#include "app/FrameCommandIds.h"
#include "doc/CommandIds.h"

namespace {

// The buttons that make sense only with a video.
constexpr int kVideoButtons[] = {cmd::kSetMarkIn, cmd::kGoMarkIn,  cmd::kPlayPause, cmd::kRecord,
                                 cmd::kTrack,     cmd::kGoMarkOut, cmd::kSetMarkOut};

}  // namespace

CMainFrame::CMainFrame(IFrameOwner& owner, QWidget* parent) : QMainWindow(parent), m_owner(owner) {
    setObjectName("MainFrame");
    setWindowIcon(ProgramIcon());
    setMinimumSize(50, 50);
    setWindowTitle(kAppTitle);
    // Falls back to 1280x800 when there is no primary screen. The window takes at most 90% of the
    // space, capped at 1200x760; a 1920x1080 screen gives min(1200, 1728) = 1200 by min(760, 972)
    // = 760.
    QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize()
                                                 : QSize(1280, 800);
    resize(std::min(1200, screen.width() * 9 / 10), std::min(760, screen.height() * 9 / 10));

    m_pStatusBar = new CStatusBar(this);
    setStatusBar(m_pStatusBar);

    BuildToolbars();
    // EnableVideoButtons(false) records the video buttons in m_disabledButtons, so UpdateCommandUI
    // keeps them off until a video turns them on.
    EnableVideoButtons(false);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    m_pControlBar = new CControlDialogBar(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pControlBar);
    connect(m_pControlBar, &CControlDialogBar::command, this, &CMainFrame::OnCommand);

    // Menus come before accelerators: BuildAccelerators reuses the menu action of each id and
    // makes its own action only for ids that have no menu item.
    BuildMenus();
    BuildAccelerators();
}

CMainFrame::~CMainFrame() {
    // Tearing the window down moves the focus out of the frame box, whose command would
    // then reach a frame that is already half destroyed.
    m_pControlBar->disconnect(this);
}

QAction* CMainFrame::NewCommandAction(int commandId, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setData(commandId);
    action->setStatusTip(QString::fromStdString(StatusPrompt(commandId)));
    connect(action, &QAction::triggered, this, [this, action, commandId] {
        // A check mark shows the program's state, not the click: the handler and
        // the next idle pass set it.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        OnCommand(commandId);
    });
    // Each action is kept here, including the menu and toolbar copies of one id. UpdateCommandUI
    // walks this list, so every copy is updated.
    m_commandActions.emplace_back(commandId, action);
    return action;
}

void CMainFrame::BuildMenus() {
    for (const MenuEntry& top : MenuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(top.strText));
        BuildMenu(menu, top.children);
    }
}

void CMainFrame::BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuEntry::Kind::Popup:
                BuildMenu(menu->addMenu(QString::fromStdString(entry.strText)), entry.children);
                break;
            case MenuEntry::Kind::Item: {
                QAction* action =
                    NewCommandAction(entry.nId, QString::fromStdString(entry.strText), menu);
                // Checkability uses IsCheckedByUpdate, the same test UpdateCommandUI applies
                // before it sets the check mark.
                action->setCheckable(IsCheckedByUpdate(entry.nId));
                menu->addAction(action);
                // A later item with the same id replaces the earlier one in this map, while both
                // stay in m_commandActions.
                m_menuActions[entry.nId] = action;
                break;
            }
        }
    }
}

void CMainFrame::BuildAccelerators() {
    // Keys are grouped by command id first, so an id with several accelerators gets them all in
    // one setShortcuts call, which replaces any earlier shortcuts.
    std::map<int, QList<QKeySequence>> keys;
    for (const Accelerator& accelerator : AcceleratorTable()) {
        keys[accelerator.nId].append(QKeySequence(accelerator.key));
    }
    for (const auto& [id, sequences] : keys) {
        QAction* action = MenuAction(id);
        if (!action) {
            // Keys without a menu item act through an action of the window itself.
            action = NewCommandAction(id, QString::fromStdString(ToolTip(id)), this);
            // Recorded as a menu action so later lookups by id find it.
            m_menuActions[id] = action;
        }
        action->setShortcuts(sequences);
        // Also the window's own: the keys then work while fullscreen hides the menus.
        addAction(action);
    }
}

void CMainFrame::BuildToolbars() {
    // Bars fill these members in the order ToolbarLayouts lists them.
    QToolBar** bars[] = {&m_pOpenSaveBar, &m_pSequenceBar, &m_pVideoBar, &m_pOptionsBar};
    int index = 0;
    for (const ToolbarLayout& layout : ToolbarLayouts()) {
        auto* bar = new QToolBar(QString::fromStdString(layout.strTitle), this);
        bar->setObjectName(QString("Toolbar%1").arg(layout.nResourceId));
        bar->setIconSize(QSize(16, 16));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (const ToolbarButton& button : layout.buttons) {
            QAction* action =
                NewCommandAction(button.nId, QString::fromStdString(ToolTip(button.nId)), bar);
            action->setIcon(CommandIcon(button.nId));
            action->setToolTip(QString::fromStdString(ToolTip(button.nId)));
            action->setCheckable(button.bCheckBox);
            bar->addAction(action);
            // The toolbar map is kept apart from the menu map, so UpdateCommandUI can tell an id's
            // toolbar copy from its menu copy.
            m_toolbarActions[button.nId] = action;
        }
        // Left to right in one row, in this order.
        addToolBar(Qt::TopToolBarArea, bar);
        *bars[index++] = bar;
    }
}

QToolBar* CMainFrame::Toolbar(int resourceId) const {
    // Maps a toolbar resource id to its bar member; any other id gives nullptr.
    switch (resourceId) {
        case 148:
            return m_pOpenSaveBar;
        case 149:
            return m_pSequenceBar;
        case 150:
            return m_pVideoBar;
        case 151:
            return m_pOptionsBar;
        default:
            return nullptr;
    }
}

QAction* CMainFrame::MenuAction(int commandId) const {
    auto it = m_menuActions.find(commandId);
    return it == m_menuActions.end() ? nullptr : it->second;
}

QAction* CMainFrame::ToolbarAction(int commandId) const {
    auto it = m_toolbarActions.find(commandId);
    return it == m_toolbarActions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::TopLevelMenu(int position) const {
    QList<QAction*> tops = menuBar()->actions();
    // Position counts the menu bar's top-level actions; a position past the end gives nullptr.
    return position < tops.size() ? tops[position]->menu() : nullptr;
}

void CMainFrame::CreateClient(QWidget* videoView, QWidget* shotView) {
    // The video pane gets 70% of the frame's current width and the shot pane the rest, never below
    // 0; a width of 1000 gives 700 and 300. The stretch factors make only the video pane grow when
    // the window is resized.
    int videoWidth = width() * 70 / 100;
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName("Splitter");
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->addWidget(videoView);
    m_pSplitter->addWidget(shotView);
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 0);
    m_pSplitter->setSizes({videoWidth, std::max(0, width() - videoWidth)});
    setCentralWidget(m_pSplitter);
}

// --- Routing ---------------------------------------------------------------------------

void CMainFrame::OnCommand(int commandId) {
    // commandRouted fires for every command, before either the frame or the owner handles it.
    emit commandRouted(commandId);
    // The frame tries first; the owner sees only the ids HandleFrameCommand returns false for.
    if (!HandleFrameCommand(commandId)) m_owner.OnCommand(commandId);
}

QWidget* CMainFrame::BarOf(int commandId) const {
    switch (commandId) {
        case cmd::kViewControlBar:
            return m_pControlBar;
        case cmd::kViewStatusBar:
            return m_pStatusBar;
        case cmd::kViewOpenSaveBar:
            return m_pOpenSaveBar;
        case cmd::kViewSequenceBar:
            return m_pSequenceBar;
        case cmd::kViewVideoBar:
            return m_pVideoBar;
        case cmd::kViewOptionsBar:
            return m_pOptionsBar;
        default:
            return nullptr;
    }
}

bool* CMainFrame::ShowFlagOf(int commandId) {
    // Shares the const lookup; the const_cast only removes the const that the const overload
    // added, since the flags are members of this non-const object.
    return const_cast<bool*>(std::as_const(*this).ShowFlagOf(commandId));
}

const bool* CMainFrame::ShowFlagOf(int commandId) const {
    switch (commandId) {
        case cmd::kViewControlBar:
            return &m_bShowControlBar;
        case cmd::kViewStatusBar:
            return &m_bShowStatusBar;
        case cmd::kViewOpenSaveBar:
            return &m_bShowOpenSaveBar;
        case cmd::kViewSequenceBar:
            return &m_bShowSequenceBar;
        case cmd::kViewVideoBar:
            return &m_bShowVideoBar;
        case cmd::kViewOptionsBar:
            return &m_bShowOptionsBar;
        default:
            return nullptr;
    }
}

bool CMainFrame::IsBarShown(int commandId) const {
    const bool* flag = ShowFlagOf(commandId);
    // Ids that are not bar commands count as not shown.
    return flag && *flag;
}

bool CMainFrame::HandleFrameCommand(int commandId) {
    // A bar command toggles its flag and makes the bar's visibility follow it. ShowFlagOf and
    // BarOf cover the same six ids, so BarOf is never null here.
    if (bool* flag = ShowFlagOf(commandId)) {
        *flag = !*flag;
        BarOf(commandId)->setVisible(*flag);
        return true;
    }
    switch (commandId) {
        case cmd::kAppExit:
            close();
            return true;
        case cmd::kNextPane:
            MovePaneFocus(1);
            return true;
        case cmd::kPreviousPane:
            MovePaneFocus(-1);
            return true;
        default:
            return false;
    }
}

bool CMainFrame::UpdateFrameCommand(int commandId, CommandUpdate* update) {
    if (bool* flag = ShowFlagOf(commandId)) {
        // A bar closed by its own means (a floating bar's close box, the bars'
        // context menu) is no longer meant to be shown; the flag never follows the
        // window the other way.
        if (BarOf(commandId)->isHidden()) *flag = false;
        update->bChecked = *flag;
        return true;
    }
    // Returning true claims these three ids for the frame and leaves the update as it came.
    return commandId == cmd::kAppExit || commandId == cmd::kNextPane ||
           commandId == cmd::kPreviousPane;
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [id, action] : m_commandActions) {
        CommandUpdate update;
        update.bChecked = action->isChecked();  // kept where no handler decides
        // The frame is asked first and the owner only when the frame does not claim the id; an id
        // neither one claims is disabled.
        bool bHandled = UpdateFrameCommand(id, &update) || m_owner.OnUpdateCommand(id, &update);
        bool bEnabled = bHandled && update.bEnabled;
        // Only the toolbar copy of a disabled video button is forced off; its menu item follows
        // the handlers.
        if (m_disabledButtons.count(id) && action == ToolbarAction(id)) bEnabled = false;
        action->setEnabled(bEnabled);
        // Check marks are set only for ids whose state comes from the update. Other checkable
        // actions keep what setters such as SetRecordButton gave them, because a click is toggled
        // back in NewCommandAction.
        if (IsCheckedByUpdate(id)) action->setChecked(update.bChecked);
        if (update.text) action->setText(QString::fromStdString(*update.text));
        // Tool tips are rewritten only on the toolbar copy; menu copies take only the text.
        if (update.toolTip && action == ToolbarAction(id))
            action->setToolTip(QString::fromStdString(*update.toolTip));
    }
}

void CMainFrame::MovePaneFocus(int direction) {
    if (!m_pSplitter || m_pSplitter->count() == 0) return;
    int current = 0;
    for (int i = 0; i < m_pSplitter->count(); ++i) {
        QWidget* pane = m_pSplitter->widget(i);
        // The last pane that holds the focus widget wins; when no pane has the focus, pane 0
        // counts as current.
        if (pane->isAncestorOf(focusWidget()) || pane == focusWidget()) current = i;
    }
    int count = m_pSplitter->count();
    // Adding count before the modulo keeps the index non-negative for direction -1: from pane 0 of
    // 2, (0 - 1 + 2) % 2 = 1.
    QWidget* next = m_pSplitter->widget((current + direction + count) % count);
    // A tabbed pane's own focus is its tab bar: the page shown is what the keys are for.
    if (auto* tabs = qobject_cast<QTabWidget*>(next); tabs && tabs->currentWidget())
        next = tabs->currentWidget();
    next->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The owner decides whether the frame may close; when it refuses, the event is ignored and the
    // window stays.
    if (m_owner.CanCloseFrame()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// --- Document side ---------------------------------------------------------------------

void CMainFrame::SetTitle(const std::string& title) {
    // "[*]" in a window title is Qt's modified marker; a path may contain it.
    QString text = QString::fromStdString(title).replace("[*]", "[*][*]");
    // For a path "a[*]b" the title becomes "a[*][*]b", which Qt shows as "a[*]b" instead of
    // reading a modified marker.
    setWindowTitle(text + " - " + kAppTitle);
}

std::unique_ptr<IProgress> CMainFrame::CreateProgress(const std::string& message, int sizePercent,
                                                      int maximum) {
    // The caller owns the returned progress, which draws inside the status bar.
    return std::make_unique<CProgressBar>(m_pStatusBar, message, sizePercent, maximum, false);
}

// --- View side -------------------------------------------------------------------------

void CMainFrame::SetStatusInitializing() { m_pStatusBar->SetMessageText(kInitializingMessage); }

void CMainFrame::SetStatusReady() { m_pStatusBar->SetMessageText(CStatusBar::kIdleMessage); }

void CMainFrame::SetStatusText(const std::string& text) { m_pStatusBar->SetMessageText(text); }

void CMainFrame::SetMousePosition(long x, long y) {
    char text[64];
    // snprintf truncates to the 64-byte buffer; pane 1 shows the mouse position, for example
    // "x=12,y=34".
    std::snprintf(text, sizeof text, "x=%ld,y=%ld", x, y);
    m_pStatusBar->SetPaneText(1, text);
}

void CMainFrame::SetFrameRate(float rate) {
    char text[64];
    // %4.1f gives one decimal in at least four characters: 25 becomes "25.0" and 7.5 becomes "
    // 7.5".
    std::snprintf(text, sizeof text, "fps=%4.1f", static_cast<double>(rate));
    m_pStatusBar->SetPaneText(2, text);
}

void CMainFrame::EnableVideoButtons(bool bEnable) {
    for (int id : kVideoButtons) {
        if (bEnable) {
            // The set and the toolbar action change together; the set stops UpdateCommandUI from
            // turning a button back on that is switched off here.
            m_disabledButtons.erase(id);
        } else {
            m_disabledButtons.insert(id);
        }
        if (QAction* action = ToolbarAction(id)) action->setEnabled(bEnable);
    }
}

void CMainFrame::SetRecordButton(bool bChecked) {
    // Only the toolbar copy is set; a menu item with the same id keeps its own state.
    ToolbarAction(cmd::kRecord)->setChecked(bChecked);
}

void CMainFrame::SetLoopButton(bool bChecked) { ToolbarAction(cmd::kLoop)->setChecked(bChecked); }

void CMainFrame::SetHotspotButton(bool bChecked) {
    ToolbarAction(cmd::kToggleHotspot)->setChecked(bChecked);
}

void CMainFrame::SetSoundButton(bool bChecked) { ToolbarAction(cmd::kSound)->setChecked(bChecked); }

void CMainFrame::ShowAllBars(bool bShow) {
    for (int id : {cmd::kViewControlBar, cmd::kViewStatusBar, cmd::kViewOpenSaveBar,
                   cmd::kViewSequenceBar, cmd::kViewVideoBar, cmd::kViewOptionsBar}) {
        *ShowFlagOf(id) = bShow;
        BarOf(id)->setVisible(bShow);
    }
}

void CMainFrame::EnableSequenceCombo(bool bEnable) {
    m_pControlBar->SequenceCombo()->setEnabled(bEnable);
}

// --- Dynamic menus ---------------------------------------------------------------------

void CMainFrame::AddEffectsMenu() {
    // A second call does nothing. Without a menu at kOptionsMenuPosition no effects menu exists,
    // and AppendEffectItem then does nothing.
    if (m_pEffectsMenu) return;
    if (QMenu* options = TopLevelMenu(kOptionsMenuPosition)) {
        m_pEffectsMenu = options->addMenu(kEffectsPopupTitle);
    }
}

void CMainFrame::AppendEffectItem(int commandId, const std::string& name) {
    if (!m_pEffectsMenu) return;
    QAction* action = NewCommandAction(commandId, QString::fromStdString(name), m_pEffectsMenu);
    action->setCheckable(true);
    m_pEffectsMenu->addAction(action);
    // Registered as a menu action so CheckEffectItem, UncheckEffectItem and accelerator lookups
    // can find it by id.
    m_menuActions[commandId] = action;
}

void CMainFrame::CheckEffectItem(int commandId) {
    // Until m_bMenusReady is set, check requests are ignored.
    if (!m_bMenusReady) return;
    if (QAction* action = MenuAction(commandId)) action->setChecked(true);
}

void CMainFrame::UncheckEffectItem(int commandId) {
    if (!m_bMenusReady) return;
    if (QAction* action = MenuAction(commandId)) action->setChecked(false);
}

void CMainFrame::AddDisplayModesMenu() {
    if (m_pDisplayModesMenu) return;
    if (QMenu* window = TopLevelMenu(kWindowMenuPosition)) {
        // At its place among the items, with the later ones after it.
        const QList<QAction*> items = window->actions();
        m_pDisplayModesMenu = new QMenu(kDisplayModesPopupTitle, window);
        // items.value gives nullptr when kDisplayModesPopupPosition is past the end, and
        // insertMenu then appends. Otherwise the popup goes before the action at that position.
        window->insertMenu(items.value(kDisplayModesPopupPosition), m_pDisplayModesMenu);
    }
}

void CMainFrame::AppendDisplayModeItem(int commandId, const std::string& name) {
    if (!m_pDisplayModesMenu) return;
    QAction* action =
        NewCommandAction(commandId, QString::fromStdString(name), m_pDisplayModesMenu);
    // Display-mode items are not made checkable here, unlike effect items.
    m_pDisplayModesMenu->addAction(action);
    m_menuActions[commandId] = action;
}

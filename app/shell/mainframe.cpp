/*
 * Implements the main window. It holds an MDI client with the data view's child frame and the site
 * map, the command actions, menus and toolbar, and a status bar with message, data, position and
 * three lock panes. It also holds a floating slider bar and a marker bar, whose places are stored
 * in the settings. SetActiveDocument is the hub: it binds a document to the frame and the marker
 * list, recreates the child frame and its view, and rebuilds menus and panes. The status panes
 * take their text from the data view, an active site map, or a default. Closing saves the bar
 * state, then asks the document to save.
 */
#include "app/shell/mainframe.h"

#include "app/dataview/childframe.h"
#include "app/sitemap/mapview.h"
#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"
#include "app/export/dxfobject.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/mapview.h"
#include "app/markers/markercontrol.h"
#include "app/markers/markerlistwidget.h"
#include "app/shell/productinfo.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/dataview/slidetoolbar.h"
#include "app/shell/splashwnd.h"
#include "app/shell/wallframe.h"
#include "model/appsettings.h"
#include "platform/core/littleendian.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/opendocument.h"
#include "platform/gui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cstdint>

namespace {

const char kUserManual[] = "Quarvis 2018.pdf";

}  // namespace

CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent) : QMainWindow(parent), m_pSettings(&settings) {}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame()
{
    // The client is created first so that the commands, bar bands and status panes that OnCreate
    // sets up find the MDI area in place.
    OnCreateClient();
    if (!OnCreate())
        return false;
    OnUpdateFrameTitle();
    return true;
}

void CMainFrame::OnCreateClient()
{
    m_pMdiClient = new QMdiArea(this);
    m_pMdiClient->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(m_pMdiClient);
    new CWallFrame(m_pMdiClient);
    // The active window fills the status panes: the site map reports its own changes.
    connect(m_pMdiClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // UniqueConnection keeps a map frame from being connected again each time it is
        // reactivated. Without it, one change would update the panes several times.
        if (auto* map = qobject_cast<CMapFrame*>(window))
            connect(map->GetView(), &CMapView::StatusChanged, this, &CMainFrame::UpdateStatusPanes,
                    Qt::UniqueConnection);
        // Later: a window that is being destroyed activates another one.
        QMetaObject::invokeMethod(this, &CMainFrame::UpdateStatusPanes, Qt::QueuedConnection);
    });
}

void CMainFrame::UpdateStatusPanes()
{
    OnUpdateDataPane();
    OnUpdatePositionPane();
}

CMapView* CMainFrame::GetStatusMap() const
{
    // Non-null only while the active subwindow is a site-map frame.
    const auto* map = m_pMdiClient ? qobject_cast<const CMapFrame*>(m_pMdiClient->activeSubWindow()) : nullptr;
    return map ? map->GetView() : nullptr;
}

bool CMainFrame::OnCreate()
{
    CreateCommands();
    m_wndToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // A 0 in this list stands for a toolbar separator, not a command.
    for (const int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT}) {
        if (id == 0)
            m_wndToolBar->addSeparator();
        else
            m_wndToolBar->addAction(GetAction(id));
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // The view toggles are the bars' own.
    QAction* toolbarToggle = m_wndToolBar->toggleViewAction();
    toolbarToggle->setText(QStringLiteral("&Toolbar"));
    SetPrompt(*toolbarToggle, ID_VIEW_TOOLBAR);
    // The toolbar's own toggle action is stored under ID_VIEW_TOOLBAR, so GetAction and the menus
    // use the action Qt keeps in step with the bar.
    m_commands[ID_VIEW_TOOLBAR].action = toolbarToggle;
    QStatusBar* status = statusBar();
    QAction* statusToggle = new QAction(QStringLiteral("&Status Bar"), this);
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    SetPrompt(*statusToggle, ID_VIEW_STATUS_BAR);
    connect(statusToggle, &QAction::toggled, status, &QStatusBar::setVisible);
    m_commands[ID_VIEW_STATUS_BAR].action = statusToggle;

    // The six indicators: the message pane takes the room the others leave.
    m_paneMessage = new QLabel(QString::fromLatin1(kIdleMessage), status);
    m_paneMessage->setObjectName(QStringLiteral("messagePane"));
    m_paneMessage->setMinimumWidth(1);
    status->addWidget(m_paneMessage, 1);
    m_paneData = new QLabel(QStringLiteral(" "), status);
    m_paneData->setMinimumWidth(200);
    m_panePosition = new QLabel(QStringLiteral(" "), status);
    m_panePosition->setMinimumWidth(300);
    status->addPermanentWidget(m_paneData);
    status->addPermanentWidget(m_panePosition);
    const std::pair<QLabel**, const char*> locks[] = {
        {&m_paneCaps, "CAP"}, {&m_paneNum, "NUM"}, {&m_paneScroll, "SCRL"}};
    // Each lock pane's minimum width is its widest text plus 8 pixels, so the pane does not change
    // width as its text appears and clears.
    for (const auto& [pane, widest] : locks) {
        *pane = new QLabel(status);
        (*pane)->setAlignment(Qt::AlignCenter);
        (*pane)->setMinimumWidth((*pane)->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 8);
        status->addPermanentWidget(*pane);
    }
    // The window system tells no application when a lock changes: the panes ask it on every
    // key and twice a second, where it answers at all.
    if (platform::ReadKeyboardLocks()) {
        m_lockTimer = new QTimer(this);
        m_lockTimer->setInterval(500);
        connect(m_lockTimer, &QTimer::timeout, this, &CMainFrame::UpdateLockPanes);
        m_lockTimer->start();
    }
    UpdateLockPanes();

    // The slider bar floats near the top right corner of the screen, hidden until the
    // data view asks for it.
    m_wndSliderBar = new CRemoteSliderDialogBar(this);
    if (!m_wndSliderBar->Create(this, 0, 130, 1))
        return false;
    // Hidden before it floats: a floating bar is a window of its own, shown at once.
    m_wndSliderBar->hide();
    addDockWidget(Qt::RightDockWidgetArea, m_wndSliderBar);
    // The width falls back from this window's screen to the primary screen, then to 1024. On a
    // 1920-pixel screen, the bar's default corner is at x 1590, y 50.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    m_wndSliderBar->FloatAt(QPoint(screenWidth - 330, 50));
    // Called after the default position is set, so a stored place, when present and valid,
    // overrides it. Otherwise the screen-corner default stays.
    RestoreBarPlace(*m_wndSliderBar, AppSettings::kSliderBar);
    // The bar receives a callable rather than a list, so BarBands is evaluated again each time the
    // bar asks.
    m_wndSliderBar->SetKeepClear([this] { return BarBands(); });

    // The marker bar floats and never docks; "MarkVis" says whether it starts shown.
    m_wndMarkerBar = new CMarkerControl(this);
    if (!m_wndMarkerBar->Create(this, 0, 132))
        return false;
    m_wndMarkerBar->hide();
    addDockWidget(Qt::LeftDockWidgetArea, m_wndMarkerBar);
    m_wndMarkerBar->FloatAt(QPoint(20, 20));
    RestoreBarPlace(*m_wndMarkerBar, AppSettings::kMarkerList);
    m_wndMarkerBar->SetKeepClear([this] { return BarBands(); });
    QAction* markerToggle = GetAction(ID_VIEW_MARKER_LIST);
    markerToggle->setCheckable(true);
    // The menu check follows the bar's real hidden state, including when the user closes the
    // floating bar itself.
    connect(m_wndMarkerBar, &QDockWidget::visibilityChanged, markerToggle,
            [this, markerToggle] { markerToggle->setChecked(!m_wndMarkerBar->isHidden()); });
    Connect(ID_VIEW_MARKER_LIST, [this] { OnViewMarkerList(); });
    // The window-arrangement commands are enabled only while the MDI area has at least one
    // subwindow.
    const auto hasWindows = [this] { return m_pMdiClient && !m_pMdiClient->subWindowList().isEmpty(); };
    Connect(ID_WINDOW_CASCADE, [this] { OnWindowCascade(); }, hasWindows);
    Connect(ID_WINDOW_TILE_VERT, [this] { OnWindowTileVert(); }, hasWindows);
    Connect(ID_WINDOW_ARRANGE, [this] { OnWindowArrange(); }, hasWindows);
    ConnectDataViewCommands();
    const platform::Settings store;
    // A nonzero stored value defers showing the bar until the first showEvent. Meanwhile
    // IsMarkerBarShown counts the pending show as shown, so saving before then still writes 1.
    m_bMarkerBarAtStart = store.GetInt(AppSettings::kMarkVis, AppSettings::kMarkVisDefault) != 0;
    markerToggle->setChecked(false);

    // The menus for no document. SetActiveDocument rebuilds them whenever the presence of a
    // document flips.
    BuildMenus(false);
    // Update handlers run before a key is matched, as they ran before an accelerator.
    qApp->installEventFilter(this);
    OnUpdateDataPane();
    OnUpdatePositionPane();
    CSplashWnd::ShowSplashScreen(this);
    return true;
}

std::vector<QRect> CMainFrame::BarBands() const
{
    std::vector<QRect> bands;
    const QWidget* menu = menuWidget();
    if (!isVisible() || !menu || !menu->isVisible())
        return bands;
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QRect menuRect = global(menu);
    QRect bars = menuRect;
    // The main toolbar counts only while it is visible and docked at the top; elsewhere it is not
    // above the client.
    if (m_wndToolBar && m_wndToolBar->isVisible() && toolBarArea(m_wndToolBar) == Qt::TopToolBarArea)
        bars |= global(m_wndToolBar);
    QRect dataBar;
    if (const CChildFrame* child = GetChildFrame(); child && child->isVisible()) {
        dataBar = global(child->GetToolBar());
    } else if (m_pMdiClient && m_pMdiClient->isVisible()) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_pMdiClient);
        const int toolbar = m_wndToolBar ? m_wndToolBar->sizeHint().height() : 0;
        const QRect client = global(m_pMdiClient);
        dataBar = QRect(client.left(), client.top(), client.width(), caption + toolbar + 4);
    }
    if (dataBar.isValid())
        bands.push_back(bars | dataBar);
    bands.push_back(bars);
    bands.push_back(menuRect);
    return bands;
}

bool CMainFrame::IsFrameMenu(const QMenu* menu) const
{
    // Walks up the parent chain, so popups of the frame's menu bar count, while context menus
    // owned elsewhere do not.
    for (const QObject* o = menu; o; o = o->parent())
        if (o == menuWidget())
            return true;
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride arrives before a key is matched against the shortcuts, so enabled states
    // are current when a QAction's shortcut is tested.
    if (event->type() == QEvent::ShortcutOverride)
        UpdateCommandStates();
    // A disabled entry says what it would do too; the menus tell only of enabled ones.
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && IsFrameMenu(menu)) {
        if (event->type() == QEvent::MouseMove) {
            QAction* entry = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Separators and entries that open submenus have no prompt of their own and are left
            // out.
            const bool disabled = entry && !entry->isEnabled() && !entry->isSeparator() && !entry->menu();
            if (disabled)
                SetMessageText(entry->statusTip());
            else if (m_pDisabledHover)
                SetMessageText(QString());
            // Remembering the disabled entry lets a later move off it, or the menu's Hide, clear
            // its prompt exactly once.
            m_pDisabledHover = disabled ? entry : nullptr;
        } else if (event->type() == QEvent::Hide && m_pDisabledHover) {
            m_pDisabledHover = nullptr;
            SetMessageText(QString());
        }
    }
    // Only when the platform reports locks: then a lock key refreshes the panes at once, instead
    // of waiting up to 500 ms for the timer.
    if (m_lockTimer && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            UpdateLockPanes();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // The menu clears the prompt of the entry it left while the mouse is on a disabled one.
        if (!tip.isEmpty() || !m_pDisabledHover)
            SetMessageText(tip);
        // The event is consumed, so QMainWindow's own status-tip handling does not write over the
        // message pane.
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::SetMessageText(const QString& prompt)
{
    if (m_paneMessage)
        m_paneMessage->setText(prompt.isEmpty() ? QString::fromLatin1(kIdleMessage) : prompt);
}

void CMainFrame::UpdateLockPanes()
{
    ShowLockStates(platform::ReadKeyboardLocks());
}

void CMainFrame::ShowLockStates(const std::optional<platform::KeyboardLocks>& locks)
{
    // The three lock panes are created together in OnCreate, so checking one is enough.
    if (!m_paneCaps)
        return;
    // Without a value from the platform, each pane shows nothing.
    m_paneCaps->setText(locks && locks->caps ? QStringLiteral("CAP") : QString());
    m_paneNum->setText(locks && locks->num ? QStringLiteral("NUM") : QString());
    m_paneScroll->setText(locks && locks->scroll ? QStringLiteral("SCRL") : QString());
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising. Only the
    // first show the program itself makes, with a start-up show still pending, opens the bar.
    if (event->spontaneous() || !m_bMarkerBarAtStart)
        return;
    // Later: the frame is mapped (and maximised) first, so the bar opens above it.
    QMetaObject::invokeMethod(this, [this] {
        // Checked again because OnViewMarkerList may clear the flag before the queued call runs.
        if (m_bMarkerBarAtStart) {
            m_bMarkerBarAtStart = false;
            ShowMarkerBar(true);
        }
    }, Qt::QueuedConnection);
}

void CMainFrame::SetActiveDocument(CQuarvisDoc* doc)
{
    // A null document always counts as a change, so passing null repeats the teardown and the
    // marker-list refill.
    const bool changed = doc != m_pActiveDoc || !doc;
    if (m_pActiveDoc && m_pActiveDoc != doc) {
        // The old document loses its back pointers, so it no longer reaches this frame or the
        // marker list.
        m_pActiveDoc->m_pMainFrame = nullptr;
        m_pActiveDoc->m_pMarkerList = nullptr;
    }
    if (doc) {
        doc->m_pMainFrame = this;
        doc->m_pMarkerList = GetMarkerList();
    }
    if (changed)
        platform::SendMessage(GetMarkerList(), UM_FILL_MARKER_LIST, 0, reinterpret_cast<platform::LPARAM>(doc));
    if (changed) {
        // The project's data view goes with it; deleted now, since the document may go next.
        delete m_pChildFrame.data();
        // A child frame is made only for a document with an open project, and only once the MDI
        // area exists.
        if (doc && doc->m_pProject && m_pMdiClient) {
            m_pChildFrame = new CChildFrame(*doc);
            // Queued: the project (and this frame) may go, which cannot happen inside the
            // frame's own close event.
            connect(m_pChildFrame, &CChildFrame::closeRequested, this,
                    [this] { ExecuteCommand(ID_FILE_CLOSE); }, Qt::QueuedConnection);
            m_pMdiClient->addSubWindow(m_pChildFrame);
            // Filling the client without maximising: a maximised child would add its
            // caption to the main window's.
            const QSize room = m_pMdiClient->viewport()->size();
            // A viewport of 100 pixels or less in either direction leaves the frame at its own
            // size.
            if (room.width() > 100 && room.height() > 100)
                m_pChildFrame->resize(room);
            m_pChildFrame->show();
            // The filter command is tied to the child toolbar's own action, so both show the same
            // checked state.
            AttachAction(ID_TOGGLE_FILTERS, m_pChildFrame->GetToolBar()->GetAction(ID_TOGGLE_FILTERS));
            connect(m_pChildFrame->GetView(), &CQuarvisView::statusChanged, this, [this] {
                OnUpdateDataPane();
                OnUpdatePositionPane();
                // The slider bar shows the hyperbola's values as keys and menu change them.
                if (m_wndSliderBar)
                    m_wndSliderBar->FollowDataView();
            });
            // The view is initialised only after it is shown and its statusChanged signal is
            // connected, so the updates it sends during start-up reach the panes.
            m_pChildFrame->GetView()->OnInitialUpdate();
            m_pChildFrame->ActivateFrame();
        }
    }
    // Set after the child frame is built. OnInitialUpdate above therefore still sees the previous
    // m_pActiveDoc here.
    m_pActiveDoc = doc;
    // Menus are rebuilt only when the frame goes from no document to one, or back; switching
    // between two documents keeps them.
    if (m_bDocumentMenu != (doc != nullptr))
        BuildMenus(doc != nullptr);
    OnUpdateFrameTitle();
    OnUpdateDataPane();
    OnUpdatePositionPane();
    UpdateCommandStates();
}

QWidget* CMainFrame::GetPrintView() const
{
    // The site map prints while its frame is the current window; else the data view.
    if (m_pActiveDoc && m_pMdiClient) {
        const QMdiSubWindow* current = m_pMdiClient->currentSubWindow();
        // Walks up from the map view to the current subwindow. The map prints only when it lies
        // inside that window.
        if (CMapView* map = m_pActiveDoc->FindMapView())
            for (const QWidget* w = map; w && current; w = w->parentWidget())
                if (w == current)
                    return map;
    }
    return GetDataView();
}

CChildFrame* CMainFrame::GetChildFrame() const
{
    return m_pChildFrame.data();
}

CQuarvisView* CMainFrame::GetDataView() const
{
    return m_pChildFrame ? m_pChildFrame->GetView() : nullptr;
}

CSliderBarView* CMainFrame::GetSliderBarView() const
{
    return GetDataView();
}

void CMainFrame::ReloadDataViews()
{
    if (CQuarvisView* view = GetDataView()) {
        // OnUpdate follows whatever LoadTraceWindow returns.
        view->LoadTraceWindow();
        view->OnUpdate();
    }
}

void CMainFrame::UpdateAllViews()
{
    if (CQuarvisView* view = GetDataView())
        view->OnUpdate();
}

std::string CMainFrame::BuildFrameTitle(const CQuarvisDoc* doc)
{
    std::string title = GetProductName();
    // For example, a document whose file name part is "b.prj" gives the product name, " - b.prj"
    // and a trailing space. Without a document, only the product name is shown.
    if (doc)
        title += " - " + GetFileNameFromPath(doc->GetPathName()) + " ";
    return title;
}

void CMainFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QString::fromStdString(BuildFrameTitle(m_pActiveDoc)));
}

CQuarvisView* CMainFrame::GetStatusView() const
{
    CQuarvisView* view = GetDataView();
    if (!view || !m_pMdiClient)
        return view;
    // Another active window (the site map) fills the panes itself.
    const QMdiSubWindow* active = m_pMdiClient->activeSubWindow();
    // The view fills the panes when no subwindow is active, or when its own child frame is the
    // active one.
    return !active || active == m_pChildFrame ? view : nullptr;
}

void CMainFrame::OnUpdateDataPane()
{
    if (const CQuarvisView* view = GetStatusView()) {
        m_paneData->setText(view->OnUpdateStatusProfile());
        return;
    }
    if (CMapView* map = GetStatusMap()) {
        m_paneData->setText(map->OnUpdateProfilePane());
        return;
    }
    // With neither a data view nor a map to report, the data pane shows the sample width from the
    // settings.
    m_paneData->setText(m_pSettings->m_bData32 ? QStringLiteral(" (32 bits)") : QStringLiteral(" (16 bits)"));
}

void CMainFrame::OnUpdatePositionPane()
{
    if (const CQuarvisView* view = GetStatusView()) {
        m_panePosition->setText(view->OnUpdateStatusPosition());
        return;
    }
    if (const CMapView* map = GetStatusMap()) {
        m_panePosition->setText(map->OnUpdatePositionPane());
        return;
    }
    m_panePosition->setText(QString());
}

QLabel* CMainFrame::GetPane(int id) const
{
    switch (id) {
    case ID_SEPARATOR: return m_paneMessage;
    case ID_INDICATOR_DATA: return m_paneData;
    case ID_INDICATOR_POSITION: return m_panePosition;
    case ID_INDICATOR_CAPS: return m_paneCaps;
    case ID_INDICATOR_NUM: return m_paneNum;
    case ID_INDICATOR_SCRL: return m_paneScroll;
    default: return nullptr;
    }
}

std::string CMainFrame::UserManualPath()
{
    // Always the program's own copy: the current folder moves with every project.
    const QDir doc(QCoreApplication::applicationDirPath() + QStringLiteral("/doc"));
    // The path is converted with the local file-name encoding, and QFile::decodeName reverses it
    // in OnHelpUserManual.
    return QFile::encodeName(doc.absoluteFilePath(QString::fromUtf8(kUserManual))).toStdString();
}

void CMainFrame::OnHelpUserManual()
{
    const std::string path = UserManualPath();
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    // A missing file gives an error box naming the path searched. A file that exists but cannot be
    // opened gives a warning with the same path.
    if (!QFileInfo(file).isFile()) {
        platform::MessageBox("The user manual was not found. It is looked for as\n" + path, "Error",
                             platform::MB_OK | platform::MB_ICONERROR, platform::HandleFromWidget(this));
        return;
    }
    // Without a viewer the user still learns where the manual is, to open it by hand.
    if (!platform::OpenDocument(path))
        platform::MessageBox(std::string(CMainFrame::kUserManualNoViewer) + "\n" + path, "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING, platform::HandleFromWidget(this));
}

QList<QMdiSubWindow*> CMainFrame::ArrangeableWindows(QMdiArea::WindowOrder order, bool restoreMinimized) const
{
    QList<QMdiSubWindow*> windows;
    // Hidden windows are skipped. Minimised ones are included only when restoreMinimized is set.
    // Any window taken that is maximised or minimised is restored first, so that setGeometry
    // applies to its normal state.
    for (QMdiSubWindow* window : m_pMdiClient->subWindowList(order))
        if (window->isVisible() && (restoreMinimized || !window->isMinimized())) {
            if (window->isMaximized() || window->isMinimized())
                window->showNormal();
            windows.push_back(window);
        }
    return windows;
}

void CMainFrame::OnWindowCascade()
{
    // Each window keeps most of the client, stepped down and right by a caption's height so
    // that every caption stays in reach; the active window ends on top; minimized windows
    // stay so. (The library's own cascade sizes the windows by their size hints, which
    // leaves only their toolbars.)
    const QList<QMdiSubWindow*> windows = ArrangeableWindows(QMdiArea::StackingOrder, false);
    if (windows.isEmpty())
        return;
    const QRect room = m_pMdiClient->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    // The step is the title-bar height, but at least 16 pixels.
    const int step = std::max(windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                                    windows.front()),
                              16);
    // For a 800 by 600 client with three windows and a step of 24: the size is 752 by 552, at
    // offsets 0, 24 and 48. With many windows the size stops at half the client, and the offsets
    // stop where that size still fits.
    const int width = std::max(room.width() - (count - 1) * step, room.width() / 2);
    const int height = std::max(room.height() - (count - 1) * step, room.height() / 2);
    for (int i = 0; i < count; ++i) {
        const int x = std::min(i * step, std::max(room.width() - width, 0));
        const int y = std::min(i * step, std::max(room.height() - height, 0));
        windows[i]->setGeometry(x, y, width, height);
        // Raised in stacking order, so the window that was on top before ends on top again.
        windows[i]->raise();
    }
}

void CMainFrame::OnWindowTileVert()
{
    // Side by side, each window the client's full height.
    const QList<QMdiSubWindow*> windows = ArrangeableWindows(QMdiArea::CreationOrder, true);
    if (windows.isEmpty())
        return;
    const QRect room = m_pMdiClient->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    // For example, a client 1000 wide with three windows gives columns 0–332, 333–665 and 666–999.
    // The last window takes the remainder left by the integer division. The width is at least 1,
    // so a client narrower than the count still gives valid rectangles.
    const int width = std::max(room.width() / count, 1);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        const int right = i == count - 1 ? room.right() + 1 : (i + 1) * width;
        window->setGeometry(QRect(QPoint(i * width, 0), QPoint(right - 1, room.bottom())));
    }
}

void CMainFrame::OnWindowArrange()
{
    // The MDI area lines up minimised windows by itself; "Arrange Icons" tiles the rest.
    ExecuteCommand(ID_WINDOW_TILE_VERT);
}

void CMainFrame::UpdateWindowList()
{
    // All earlier entries, including the separator, are deleted and the list is rebuilt from
    // scratch on each call.
    for (QAction* entry : m_windowList)
        delete entry;
    m_windowList.clear();
    if (!m_pWindowMenu || !m_pMdiClient)
        return;
    const QMdiSubWindow* active = m_pMdiClient->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* window : m_pMdiClient->subWindowList()) {
        // Hidden windows are left out unless minimised, since a minimised subwindow can report
        // itself hidden.
        if (window->isHidden() && !window->isMinimized())
            continue;
        if (n == 0)
            m_windowList.push_back(m_pWindowMenu->addSeparator());
        ++n;
        // The frame's, like the commands, so that its prompt reaches the message pane.
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(n).arg(window->windowTitle()), this);
        m_pWindowMenu->addAction(entry);
        // Entry n gets id AFX_IDM_FIRST_MDICHILD + n − 1. That id falls in CommandPrompt's
        // window-list range, which supplies its status tip.
        entry->setData(AFX_IDM_FIRST_MDICHILD + n - 1);
        entry->setStatusTip(CommandStatusText(AFX_IDM_FIRST_MDICHILD + n - 1));
        entry->setCheckable(true);
        entry->setChecked(window == active);
        // The guarded pointer turns a window closed while its entry remains into a no-op, rather
        // than a dangling activation.
        QPointer<QMdiSubWindow> target(window);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                m_pMdiClient->setActiveSubWindow(target);
        });
        m_windowList.push_back(entry);
    }
}

CMarkerList* CMainFrame::GetMarkerList() const
{
    return m_wndMarkerBar ? m_wndMarkerBar->GetList() : nullptr;
}

void CMainFrame::OnViewMarkerList()
{
    if (!m_wndMarkerBar)
        return;
    // The pending start-up show counts as shown. Using the command before the first show therefore
    // hides the bar and cancels the deferred show.
    const bool show = !IsMarkerBarShown();
    m_bMarkerBarAtStart = false;
    ShowMarkerBar(show);
}

bool CMainFrame::IsMarkerBarShown() const
{
    return m_wndMarkerBar && (m_bMarkerBarAtStart || !m_wndMarkerBar->isHidden());
}

void CMainFrame::ShowMarkerBar(bool show)
{
    if (!m_wndMarkerBar)
        return;
    m_wndMarkerBar->setVisible(show);
    if (show)
        m_wndMarkerBar->raise();
    // The check mark is read back from the bar's actual state after setVisible, not from the
    // requested value.
    GetAction(ID_VIEW_MARKER_LIST)->setChecked(!m_wndMarkerBar->isHidden());
}

void CMainFrame::OnShowSliderBar(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (!m_wndSliderBar)
        return;
    // lParam sets the object mode, and zero also hides the bar. The range is the low 16 bits of
    // wParam: 0x00030064 gives 100.
    m_wndSliderBar->SetObjectMode(static_cast<int>(lParam));
    m_wndSliderBar->SetRange(static_cast<int>(wParam & 0xFFFF));
    m_wndSliderBar->setVisible(lParam != 0);
    m_wndSliderBar->GetSlider()->setFocus();
}

platform::LRESULT CMainFrame::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The slider message is handled even without a marker list. Every other message needs the list
    // and returns 0 without it.
    if (msg == UM_SHOW_SLIDER_BAR) {
        OnShowSliderBar(wParam, lParam);
        return 0;
    }
    CMarkerList* list = GetMarkerList();
    if (!list)
        return 0;
    if (msg == UM_IS_MARKER_SELECTED)
        return wParam <= static_cast<platform::WPARAM>(INT_MAX) && list->IsRowSelected(static_cast<int>(wParam)) ? 1 : 0;
    if (msg == UM_SELECT_MARKER) {
        // A wParam equal to −1, read as LPARAM, is passed on as row −1 with false.
        if (static_cast<platform::LPARAM>(wParam) == -1)
            return list->SelectRow(-1, false);
        // Any other wParam above INT_MAX returns the list's row count. Otherwise the row is
        // selected, with true passed exactly when lParam is 0.
        if (wParam > static_cast<platform::WPARAM>(INT_MAX))
            return list->rowCount();
        return list->SelectRow(static_cast<int>(wParam), lParam == 0);
    }
    return 0;
}

void CMainFrame::SaveMarkerBarState()
{
    if (!m_wndMarkerBar)
        return;
    platform::Settings store;
    store.WriteBinary(AppSettings::kMarkerList, BarPlaceToBytes(m_wndMarkerBar->GetPlace()));
    // The marker bar's place and visibility are always written. Its visibility includes a start-up
    // show that is still pending.
    store.WriteInt(AppSettings::kMarkVis, IsMarkerBarShown() ? 1 : 0);
    // The slider bar keeps its place near the screen's corner until the user moves it.
    if (m_wndSliderBar && m_wndSliderBar->IsPlacedByUser())
        store.WriteBinary(AppSettings::kSliderBar, BarPlaceToBytes(m_wndSliderBar->GetPlace()));
}

std::string CMainFrame::BarPlaceToBytes(const QRect& r)
{
    // A window rectangle with its caption and border outside the bar's own frame.
    const std::int32_t rect[4] = {r.left() - kBarBorder, r.top() - kBarCaption, r.left() + r.width(), r.top() + r.height()};
    std::string bytes;
    for (const std::int32_t v : rect)
        platform::PutLittleEndian(bytes, static_cast<std::uint32_t>(v), 4);
    return bytes;
}

std::optional<QRect> CMainFrame::BarPlaceFromBytes(std::string_view bytes)
{
    // Anything but exactly 16 bytes is rejected, so a missing or other-sized value leaves the bar
    // where it is.
    if (bytes.size() != 16)
        return std::nullopt;
    const auto value = [bytes](std::size_t i) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(platform::GetLittleEndian(bytes, 4 * i, 4)));
    };
    // Values are widened to 64 bits, so the differences and std::abs below cannot overflow, even
    // for INT_MIN.
    const std::int64_t left = value(0);
    const std::int64_t top = value(1);
    constexpr std::int64_t kFar = platform::WindowPlacement::kMaxExtent;
    // Rejects a corner beyond kMaxExtent, and any rectangle whose right or bottom edge is not past
    // its left or top.
    if (std::abs(left) > kFar || std::abs(top) > kFar || value(2) <= left || value(3) <= top)
        return std::nullopt;
    const auto extent = [kFar](std::int64_t from, std::int64_t to) {
        return static_cast<int>(std::clamp<std::int64_t>(to - from, 1, kFar));
    };
    // Undoes BarPlaceToBytes: the stored 100 − kBarBorder comes back as left 100. The width is 300
    // − 100 = 200, clamped to 1 through kMaxExtent.
    return QRect(static_cast<int>(left) + kBarBorder, static_cast<int>(top) + kBarCaption,
                 extent(left + kBarBorder, value(2)), extent(top + kBarCaption, value(3)));
}

void CMainFrame::RestoreBarPlace(platform::FloatingBar& bar, const char* key)
{
    const platform::Settings store;
    std::string bytes;
    // A missing key or unreadable bytes keep the bar's current place.
    if (!store.GetBinary(key, bytes))
        return;
    if (const std::optional<QRect> place = BarPlaceFromBytes(bytes))
        bar.RestorePlace(*place);
}

bool CMainFrame::OnClose()
{
    // The bar state is saved before asking the document, so it is written even when the user then
    // cancels closing. Without a document, closing is always allowed.
    SaveMarkerBarState();
    return !m_pActiveDoc || m_pActiveDoc->SaveModified();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the document's save prompt is cancelled.
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

/*
 * Builds the main window: an MDI client holding the wall frame, the commands with their menus,
 * toolbar and shortcuts, a status bar with data and position panes, and the floating marker bar.
 * Commands live in m_commands by id. AddCommand creates a disabled action, Connect attaches a
 * handler and an optional enable test, and UpdateCommandStates re-runs the tests after every
 * trigger and every document change. SetActiveDocument binds one document at a time to the frame
 * and the marker list, and rebuilds the single child frame for its data. Closing saves the marker
 * bar's state, then asks the document to save.
 */
#include "app/mainframe.h"

#include "app/childframe.h"
#include "app/commandids.h"
#include "app/dxfobject.h"
#include "app/markercontrol.h"
#include "app/markerlist.h"
#include "app/productinfo.h"
#include "app/quarvisdoc.h"
#include "app/quarvisview.h"
#include "app/splashwnd.h"
#include "app/wallframe.h"
#include "model/appsettings.h"
#include "platform/core/settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const char kUserManual[] = "Quarvis 2018.pdf";

// Menu 128, shown while no project is open. Id 0 is a separator.
struct MenuEntry {
    int id;
    const char* text;
};

struct Popup {
    const char* title;
    std::vector<MenuEntry> entries;
};

// The table is built on first call and kept for the program's run. Entries carry no text, since
// the actions made in OnCreate supply it.
const std::vector<Popup>& FrameMenu()
{
    static const std::vector<Popup> menu = {
        {"&File",
         {{ID_FILE_NEW, nullptr},
          {ID_FILE_OPEN, nullptr},
          {0, nullptr},
          {ID_FILE_PAGE_SETUP, nullptr},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, nullptr},
          {0, nullptr},
          {ID_APP_EXIT, nullptr}}},
        {"&View", {{ID_VIEW_TOOLBAR, nullptr}, {ID_VIEW_STATUS_BAR, nullptr}, {ID_VIEW_MARKER_LIST, nullptr}}},
        {"&Tools", {{ID_OPTIONS, nullptr}}},
        {"&Help", {{ID_HELP_USER_MANUAL, nullptr}, {0, nullptr}, {ID_APP_ABOUT, nullptr}}},
    };
    return menu;
}

}  // namespace

CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent) : QMainWindow(parent), m_pSettings(&settings) {}

CMainFrame::~CMainFrame() = default;

// The client area is made before the commands and bars. A failed marker bar creation makes the
// whole load return false before the title is set.
bool CMainFrame::LoadFrame()
{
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
}

QAction* CMainFrame::AddCommand(int id, const char* designedText, const char* icon)
{
    // Menu texts carry their accelerator after a tab: "&New\tCtrl+N".
    const QString text = QString::fromUtf8(designedText);
    // Example: "&Open...\tCtrl+O" gives the text "&Open..." and the shortcut Ctrl+O. A text with
    // no tab gets no shortcut.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    auto* action = new QAction(tab < 0 ? text : text.left(tab), this);
    if (tab >= 0)
        action->setShortcut(QKeySequence(text.mid(tab + 1)));
    if (icon)
        action->setIcon(QIcon(QString::fromUtf8(icon)));
    // Each action made here starts disabled. UpdateCommandStates skips entries without a handler,
    // so only commands later given one through Connect can become enabled.
    action->setEnabled(false);
    addAction(action);  // shortcuts work with the toolbar hidden too
    m_commands[id].action = action;
    // The handler is looked up when the action fires, not captured here, so a Connect made after
    // AddCommand still takes effect. Every trigger re-runs all enable tests, even when no handler
    // ran.
    connect(action, &QAction::triggered, this, [this, id] {
        const auto it = m_commands.find(id);
        if (it != m_commands.end() && it->second.handler)
            it->second.handler();
        UpdateCommandStates();
    });
    return action;
}

bool CMainFrame::OnCreate()
{
    AddCommand(ID_FILE_NEW, "&New\tCtrl+N", ":/toolbar/new.xpm");
    AddCommand(ID_FILE_OPEN, "&Open...\tCtrl+O", ":/toolbar/open.xpm");
    AddCommand(ID_FILE_SAVE, "&Save\tCtrl+S", ":/toolbar/save.xpm");
    AddCommand(ID_FILE_PAGE_SETUP, "P&rint Setup...");
    AddCommand(ID_FILE_PRINT, "&Print...\tCtrl+P", ":/toolbar/print.xpm");
    AddCommand(ID_FILE_MRU_FILE1, "Recent File");
    AddCommand(ID_APP_EXIT, "E&xit");
    AddCommand(ID_VIEW_MARKER_LIST, "&Marker list");
    AddCommand(ID_OPTIONS, "&Options");
    AddCommand(ID_HELP_USER_MANUAL, "&User Manual");
    AddCommand(ID_APP_ABOUT, "&About Quarvis", ":/toolbar/about.xpm");
    GetAction(ID_FILE_SAVE)->setToolTip(QStringLiteral("Save"));
    GetAction(ID_FILE_PRINT)->setToolTip(QStringLiteral("Print"));

    m_wndToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // An id of 0 here marks a separator, as in the menu table.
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
    // This entry, like the status bar's, gets no handler, so UpdateCommandStates never disables
    // these toggles.
    m_commands[ID_VIEW_TOOLBAR].action = toolbarToggle;
    QStatusBar* status = statusBar();
    QAction* statusToggle = new QAction(QStringLiteral("&Status Bar"), this);
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    // The toggle drives the status bar's visibility directly, with no command handler in between.
    connect(statusToggle, &QAction::toggled, status, &QStatusBar::setVisible);
    m_commands[ID_VIEW_STATUS_BAR].action = statusToggle;

    m_paneData = new QLabel(QStringLiteral(" "), status);
    m_paneData->setMinimumWidth(200);
    m_panePosition = new QLabel(QStringLiteral(" "), status);
    m_panePosition->setMinimumWidth(300);
    status->addPermanentWidget(m_paneData);
    status->addPermanentWidget(m_panePosition);

    // The marker bar floats and never docks; "MarkVis" says whether it starts shown.
    m_wndMarkerBar = new CMarkerControl(this);
    // A failed Create stops OnCreate with false before the menus and panes are set up.
    if (!m_wndMarkerBar->Create(this, 0, 132))
        return false;
    addDockWidget(Qt::LeftDockWidgetArea, m_wndMarkerBar);
    m_wndMarkerBar->setFloating(true);
    m_wndMarkerBar->move(20, 20);
    QAction* markerToggle = GetAction(ID_VIEW_MARKER_LIST);
    markerToggle->setCheckable(true);
    // The check mark follows the bar's visibility whatever hides or shows it, not only this
    // command.
    connect(m_wndMarkerBar, &QDockWidget::visibilityChanged, markerToggle,
            [this, markerToggle] { markerToggle->setChecked(!m_wndMarkerBar->isHidden()); });
    Connect(ID_VIEW_MARKER_LIST, [this] { OnViewMarkerList(); });
    const platform::Settings store;
    // Any non-zero stored value starts the bar shown.
    m_wndMarkerBar->setVisible(store.GetInt(AppSettings::kMarkVis, AppSettings::kMarkVisDefault) != 0);
    markerToggle->setChecked(!m_wndMarkerBar->isHidden());

    // Menus are built after every action exists, since GetAction returns null for an id that has
    // no action.
    BuildMenus();
    OnUpdateDataPane();
    OnUpdatePositionPane();
    CSplashWnd::ShowSplashScreen(this);
    return true;
}

void CMainFrame::BuildMenus()
{
    for (const Popup& popup : FrameMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
        for (const MenuEntry& entry : popup.entries) {
            if (entry.id == 0)
                menu->addSeparator();
            else
                menu->addAction(GetAction(entry.id));
        }
    }
}

QAction* CMainFrame::GetAction(int id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second.action;
}

void CMainFrame::Connect(int id, std::function<void()> handler, std::function<bool()> enabledWhen)
{
    // For an unknown id, operator[] leaves an empty entry behind. With no action it returns here;
    // with no handler, UpdateCommandStates skips it.
    Command& command = m_commands[id];
    if (!command.action)
        return;
    command.handler = std::move(handler);
    command.enabledWhen = std::move(enabledWhen);
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates()
{
    for (auto& [id, command] : m_commands) {
        if (!command.handler)
            continue;
        // Without a test, a command is enabled whenever it has a handler.
        command.action->setEnabled(!command.enabledWhen || command.enabledWhen());
    }
}

void CMainFrame::SetActiveDocument(CQuarvisDoc* doc)
{
    // changed is true for a different document and also for null, even when null repeats. So
    // passing null always refills the marker list with null and drops the child frame.
    const bool changed = doc != m_pActiveDoc || !doc;
    // The old document is detached only when another replaces it, so it keeps no pointers into
    // this frame or its marker list.
    if (m_pActiveDoc && m_pActiveDoc != doc) {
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
        // A document without a project gets no data view.
        if (doc && doc->m_pProject && m_pMdiClient) {
            m_pChildFrame = new CChildFrame(*doc);
            m_pMdiClient->addSubWindow(m_pChildFrame);
            // Filling the client without maximising: a maximised child would add its
            // caption to the main window's.
            const QSize room = m_pMdiClient->viewport()->size();
            // A viewport of 100 pixels or less in either direction leaves the child at its own
            // size.
            if (room.width() > 100 && room.height() > 100)
                m_pChildFrame->resize(room);
            m_pChildFrame->show();
            // The view's first update runs only after the frame is shown, and the frame is
            // activated last.
            m_pChildFrame->GetView()->OnInitialUpdate();
            m_pChildFrame->ActivateFrame();
        }
    }
    // The document is stored only now, so the checks above compared against the previous one.
    m_pActiveDoc = doc;
    OnUpdateFrameTitle();
    OnUpdateDataPane();
    UpdateCommandStates();
}

void CMainFrame::OnWindowTileVert()
{
    // Hidden sub-windows take no column.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_pMdiClient->subWindowList())
        if (window->isVisible())
            windows.push_back(window);
    if (windows.isEmpty())
        return;
    const QRect room = m_pMdiClient->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    // Example: a 1000-pixel-wide viewport with 3 windows gives width 333, with windows starting at
    // 0, 333 and 666. The last window runs to x 999 and takes the leftover pixel. With more
    // windows than pixels, the width stays at least 1.
    const int width = std::max(room.width() / count, 1);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // Maximised or minimised windows are restored to normal before their geometry is set.
        if (window->isMaximized() || window->isMinimized())
            window->showNormal();
        const int right = i == count - 1 ? room.right() + 1 : (i + 1) * width;
        window->setGeometry(QRect(QPoint(i * width, 0), QPoint(right - 1, room.bottom())));
    }
}

CChildFrame* CMainFrame::GetChildFrame() const
{
    return m_pChildFrame.data();
}

CQuarvisView* CMainFrame::GetDataView() const
{
    return m_pChildFrame ? m_pChildFrame->GetView() : nullptr;
}

void CMainFrame::ReloadDataViews()
{
    if (CQuarvisView* view = GetDataView()) {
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
    // Example: a document path ending in "site.prj" gives the product name, then " - site.prj "
    // with a trailing space. No document gives the product name alone.
    std::string title = GetProductName();
    if (doc)
        title += " - " + GetFileNameFromPath(doc->GetPathName()) + " ";
    return title;
}

void CMainFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QString::fromStdString(BuildFrameTitle(m_pActiveDoc)));
}

void CMainFrame::OnUpdateDataPane()
{
    // The data pane shows the sample width chosen by m_bData32.
    m_paneData->setText(m_pSettings->m_bData32 ? QStringLiteral(" (32 bits)") : QStringLiteral(" (16 bits)"));
}

void CMainFrame::OnUpdatePositionPane()
{
    m_panePosition->setText(QString());
}

QLabel* CMainFrame::GetPane(int id) const
{
    if (id == ID_INDICATOR_DATA)
        return m_paneData;
    if (id == ID_INDICATOR_POSITION)
        return m_panePosition;
    return nullptr;
}

// The current directory is searched first, then the program's directory. If neither holds the
// file, the current-directory path is returned anyway, and OnHelpUserManual then opens nothing.
std::string CMainFrame::UserManualPath()
{
    const QString name = QString::fromUtf8(kUserManual);
    QFileInfo inCurrent(QDir::current(), name);
    if (inCurrent.exists())
        return inCurrent.absoluteFilePath().toStdString();
    QFileInfo besideProgram(QDir(QCoreApplication::applicationDirPath()), name);
    if (besideProgram.exists())
        return besideProgram.absoluteFilePath().toStdString();
    return inCurrent.absoluteFilePath().toStdString();
}

void CMainFrame::OnHelpUserManual()
{
    // A missing manual shows nothing.
    const std::string path = UserManualPath();
    if (QFileInfo::exists(QString::fromStdString(path)))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

CMarkerList* CMainFrame::GetMarkerList() const
{
    return m_wndMarkerBar ? m_wndMarkerBar->GetList() : nullptr;
}

void CMainFrame::OnViewMarkerList()
{
    if (!m_wndMarkerBar)
        return;
    m_wndMarkerBar->setVisible(m_wndMarkerBar->isHidden());
    GetAction(ID_VIEW_MARKER_LIST)->setChecked(!m_wndMarkerBar->isHidden());
}

platform::LRESULT CMainFrame::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    CMarkerList* list = GetMarkerList();
    if (!list)
        return 0;
    // An index above INT_MAX answers 0 instead of wrapping to a negative row.
    if (msg == UM_IS_MARKER_SELECTED)
        return wParam <= static_cast<platform::WPARAM>(INT_MAX) && list->IsRowSelected(static_cast<int>(wParam)) ? 1 : 0;
    if (msg == UM_SELECT_MARKER) {
        // A wParam with all bits set, -1 as an LPARAM, calls SelectRow(-1, false). Other values
        // above INT_MAX only return the row count. lParam 0 passes true as SelectRow's second
        // argument.
        if (static_cast<platform::LPARAM>(wParam) == -1)
            return list->SelectRow(-1, false);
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
    const QRect r = m_wndMarkerBar->frameGeometry();
    // The four values go out as 32-bit integers, least significant byte first, 16 bytes in all:
    // -2, for example, becomes FE FF FF FF.
    const std::int32_t rect[4] = {r.left() - 2, r.top() - 18, r.left() + r.width(), r.top() + r.height()};
    std::string bytes;
    for (const std::int32_t v : rect)
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFF);
    platform::Settings store;
    store.WriteBinary(AppSettings::kMarkerList, bytes);
    store.WriteInt(AppSettings::kMarkVis, m_wndMarkerBar->isHidden() ? 0 : 1);
}

bool CMainFrame::OnClose()
{
    SaveMarkerBarState();
    // The bar state is saved even when the close is then refused. Closing goes on only with no
    // document, or when SaveModified returns true.
    return !m_pActiveDoc || m_pActiveDoc->SaveModified();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // OnClose decides whether the window closes; a refusal ignores the event, and the window stays
    // open.
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

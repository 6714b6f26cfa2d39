/*
 * Registers each frame command once as a QAction keyed by its id, builds the menu bar from static
 * tables that place those shared actions, and runs each command through one handler stored per id.
 * Connect and ConnectUpdate attach handlers and enable conditions later, and until then an action
 * stays disabled. Menu entries, key actions and attached controls of an id all trigger
 * ExecuteCommand, which checks the enable condition again before calling the handler and then
 * refreshes every command. States are also recomputed whenever a menu opens, and key actions
 * follow the enabled state of their command's menu action.
 */
#include "app/shell/mainframe.h"

#include "app/dataview/childframe.h"
#include "app/dataview/quarvisview.h"
#include "app/dataview/slidetoolbar.h"
#include "app/document/quarvisdoc.h"
#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string_view>

// The frame's commands: the menu and accelerator tables, and the routing of each command
// to its handler and of its state to its menu entry, keys and attached controls.

namespace {

// Menus 128 (no project open) and 129 (the document's). Id 0 is a separator, kExportPopup
// the File menu's Export submenu.
struct Popup {
    // Menu text, with & marking the mnemonic; BuildMenus also finds the Window menu by this exact
    // text.
    const char* title;
    // Command ids in display order, turned into the frame's actions through GetAction; 0 and
    // kExportPopup are markers, not commands.
    std::vector<int> entries;
};

// A marker entry, distinct from 0, that BuildMenus expands into the Export submenu.
constexpr int kExportPopup = -1;

const Popup& ExportPopup()
{
    // Built once on the first call and kept for the program's life, like the other tables here.
    static const Popup popup = {"&Export", {ID_EXPORT_DXF, ID_EXPORT_ASCII, ID_EXPORT_TRACKFOLD}};
    return popup;
}

// Without a project the File menu lists four recent-file slots; OnUpdateRecentFile hides the slots
// beyond the list's length.
const std::vector<Popup>& FrameMenu()
{
    static const std::vector<Popup> menu = {
        {"&File", {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_FILE_PAGE_SETUP, 0, ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE2,
                   ID_FILE_MRU_FILE3, ID_FILE_MRU_FILE4, 0, ID_APP_EXIT}},
        {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_MARKER_LIST}},
        {"&Tools", {ID_OPTIONS}},
        {"&Help", {ID_HELP_USER_MANUAL, 0, ID_APP_ABOUT}},
    };
    return menu;
}

const std::vector<Popup>& DocumentMenu()
{
    // While a project is open the recent-file list shows only its placeholder.
    static const std::vector<Popup> menu = {
        {"&File", {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_ADD_PROJECT, 0,
                   kExportPopup, 0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PAGE_SETUP, 0, ID_FILE_MRU_FILE1, 0,
                   ID_APP_EXIT}},
        {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_MARKER_LIST, 0, ID_SITE_MAP, ID_PROJECT_MANAGER}},
        {"&Profile", {ID_EDIT_FILTER_LIST, ID_TOGGLE_FILTERS, ID_MIGRATION, ID_SURFACE_MARKERS}},
        {"&Tools", {ID_CHANGE_PALETTE, ID_OPTIONS, 0, ID_CONVERT_BL_TO_GPS}},
        {"&Window", {ID_WINDOW_CASCADE, ID_WINDOW_TILE_VERT, ID_WINDOW_ARRANGE}},
        {"&Help", {ID_HELP_USER_MANUAL, 0, ID_APP_ABOUT}},
    };
    return menu;
}

// Accelerator table 128, used with both menus.
struct Accelerator {
    // Command run by the keys; it needs an action from CreateCommands before Connect will accept a
    // handler for it.
    int id;
    // Key texts in QKeySequence's portable form; all of them go on one key action.
    std::vector<const char*> keys;
};

const std::vector<Accelerator>& AcceleratorTable()
{
    static const std::vector<Accelerator> table = {
        {ID_FILE_NEW, {"Ctrl+N"}},
        {ID_FILE_OPEN, {"Ctrl+O"}},
        {ID_FILE_SAVE, {"Ctrl+S"}},
        {ID_FILE_PRINT, {"Ctrl+P"}},
        // Print Direct has no menu entry: the key prints on the printer of Print Setup.
        {ID_FILE_PRINT_DIRECT, {"Ctrl+Shift+P"}},
        {ID_SITE_MAP, {"Ctrl+M"}},
        {ID_TOGGLE_FILTERS, {"Ctrl+F"}},
        {ID_EDIT_FILTER_LIST, {"F"}},
        {ID_CHANGE_PALETTE, {"P"}},
        {ID_COMMAND32808, {"Ctrl+G"}},
        {ID_EDIT_COPY, {"Ctrl+C", "Ctrl+Ins"}},
        {ID_EDIT_PASTE, {"Ctrl+V", "Shift+Ins"}},
        {ID_EDIT_CUT, {"Ctrl+X", "Shift+Del"}},
        {ID_EDIT_UNDO, {"Ctrl+Z", "Alt+Backspace"}},
        {ID_NEXT_PANE, {"F6"}},
        {ID_PREV_PANE, {"Shift+F6"}},
    };
    return table;
}


}  // namespace

QAction* CMainFrame::AddCommand(int id, const char* designedText, const char* icon)
{
    // The text keeps its accelerator part after the tab: the menu shows it in its key
    // column, while the key itself belongs to the accelerator table.
    auto* action = new QAction(QString::fromUtf8(designedText), this);
    if (icon)
        action->setIcon(QIcon(QString::fromUtf8(icon)));
    SetPrompt(*action, id);
    // Every command starts disabled, and only UpdateCommandState enables it, once Connect has
    // given the id a handler.
    action->setEnabled(false);
    // This map entry is what Connect, AttachAction and ExecuteCommand look up; an id without an
    // action here cannot get a handler.
    m_commands[id].action = action;
    // Triggering goes through ExecuteCommand rather than straight to the handler, so the enable
    // condition is checked at the moment of use.
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    return action;
}

void CMainFrame::SetPrompt(QAction& action, int id)
{
    // The id is stored before the prompt check, so every command action carries it whether or not
    // it has a prompt.
    action.setData(id);
    const QString prompt = CommandPrompt(id);
    if (prompt.isEmpty())
        return;
    // Only ids with a prompt get a status tip and a tool tip; the others keep whatever tips Qt
    // gives by default.
    action.setStatusTip(CommandStatusText(id));
    action.setToolTip(CommandToolTip(id));
}

void CMainFrame::AddAccelerator(int id, const QList<QKeySequence>& keys)
{
    // The keys live on an action of their own, apart from the menu action; UpdateCommandState
    // keeps its enabled state equal to the menu action's.
    auto* accelerator = new QAction(this);
    accelerator->setShortcuts(keys);
    accelerator->setEnabled(false);
    addAction(accelerator);  // keys work with the toolbar and the menus hidden too
    m_commands[id].accelerators.push_back(accelerator);
    connect(accelerator, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
}

// Collects the shortcuts of every key action of the id, so ID_EDIT_COPY gives Ctrl+C followed by
// Ctrl+Ins; an unknown id gives an empty list.
QList<QKeySequence> CMainFrame::GetAccelerators(int id) const
{
    QList<QKeySequence> keys;
    const auto it = m_commands.find(id);
    if (it != m_commands.end())
        for (const QAction* accelerator : it->second.accelerators)
            keys += accelerator->shortcuts();
    return keys;
}

void CMainFrame::CreateCommands()
{
    // An id has to be added here before BuildMenus can place it or Connect can give it a handler.
    AddCommand(ID_FILE_NEW, "&New\tCtrl+N", ":/toolbar/new.xpm");
    AddCommand(ID_FILE_OPEN, "&Open...\tCtrl+O", ":/toolbar/open.xpm");
    AddCommand(ID_FILE_CLOSE, "&Close");
    AddCommand(ID_FILE_SAVE, "&Save\tCtrl+S", ":/toolbar/save.xpm");
    AddCommand(ID_FILE_SAVE_AS, "Save &As...");
    AddCommand(ID_ADD_PROJECT, "&Add Project...");
    AddCommand(ID_FILE_PRINT, "&Print...\tCtrl+P", ":/toolbar/print.xpm");
    AddCommand(ID_FILE_PRINT_PREVIEW, "Print Pre&view");
    AddCommand(ID_FILE_PAGE_SETUP, "P&rint Setup...");
    // This slot's text is the placeholder shown when the list is empty or a project is open.
    AddCommand(ID_FILE_MRU_FILE1, "Recent File");
    // The other slots stay hidden with empty text until OnUpdateRecentFile names and shows them.
    for (int i = 1; i < kRecentFileCount; ++i)
        AddCommand(ID_FILE_MRU_FILE1 + i, "")->setVisible(false);
    AddCommand(ID_APP_EXIT, "E&xit");
    AddCommand(ID_EXPORT_DXF, "DXF");
    AddCommand(ID_EXPORT_ASCII, "ASCII");
    AddCommand(ID_EXPORT_TRACKFOLD, "Trackfold");
    AddCommand(ID_VIEW_MARKER_LIST, "&Marker list");
    // The check mark of a checkable command is set by its update callback, not by the click.
    AddCommand(ID_SITE_MAP, "Site Map\tCtrl+M")->setCheckable(true);
    AddCommand(ID_PROJECT_MANAGER, "Project Manager");
    AddCommand(ID_EDIT_FILTER_LIST, "Edit &Filter List");
    AddCommand(ID_TOGGLE_FILTERS, "Disable/Enable filters\tCtrl+F");
    AddCommand(ID_MIGRATION, "&Migration")->setCheckable(true);
    AddCommand(ID_SURFACE_MARKERS, "&Hide surface markers");
    AddCommand(ID_CHANGE_PALETTE, "Change &Palette");
    AddCommand(ID_OPTIONS, "&Options");
    AddCommand(ID_CONVERT_BL_TO_GPS, "Convert project BL to GPS");
    AddCommand(ID_WINDOW_CASCADE, "&Cascade");
    AddCommand(ID_WINDOW_TILE_VERT, "&Tile");
    AddCommand(ID_WINDOW_ARRANGE, "&Arrange Icons");
    AddCommand(ID_HELP_USER_MANUAL, "&User Manual");
    AddCommand(ID_APP_ABOUT, "&About Quarvis", ":/toolbar/about.xpm");
    // Commands with keys but no menu entry.
    for (const int id : {ID_COMMAND32808, ID_FILE_PRINT_DIRECT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CUT, ID_EDIT_UNDO, ID_NEXT_PANE,
                         ID_PREV_PANE})
        AddCommand(id, "");
    // Key actions are added once every command exists; each table row becomes one action whose
    // keys all trigger the same id.
    for (const Accelerator& accelerator : AcceleratorTable()) {
        QList<QKeySequence> keys;
        for (const char* key : accelerator.keys)
            keys.push_back(QKeySequence(QString::fromLatin1(key)));
        AddAccelerator(accelerator.id, keys);
    }
}

void CMainFrame::BuildMenus(bool document)
{
    QMenuBar* bar = menuBar();
    // The menus go, the actions stay: they are the frame's. Later, since the command
    // that swaps the menus may have come from one of them.
    const QList<QAction*> old = bar->actions();
    // Clearing the bar only removes its entries; the old QMenu objects live on until deleteLater
    // runs from the event loop.
    bar->clear();
    for (QAction* popup : old)
        if (QMenu* menu = popup->menu())
            menu->deleteLater();
    // The window menu pointer and its listed windows belonged to the old menus and are rebuilt
    // below.
    m_pWindowMenu = nullptr;
    m_windowList.clear();
    // Both menu sets place the same QAction objects, so a command's enabled, checked and text
    // state carries over when the menus are swapped.
    for (const Popup& popup : document ? DocumentMenu() : FrameMenu()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.title));
        for (const int id : popup.entries) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == kExportPopup) {
                QMenu* sub = menu->addMenu(QString::fromUtf8(ExportPopup().title));
                for (const int entry : ExportPopup().entries)
                    sub->addAction(GetAction(entry));
                // States are recomputed again when the submenu opens, which can come later than
                // the parent menu's opening.
                connect(sub, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
            } else {
                menu->addAction(GetAction(id));
            }
        }
        // Each menu recomputes all command states as it opens, so its entries match the current
        // view and document.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        // The Window menu is found by its title text; the frame menu has none, which leaves
        // m_pWindowMenu null.
        if (std::string_view(popup.title) == "&Window") {
            m_pWindowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowList);
        }
    }
    m_bDocumentMenu = document;
    // Run once after the swap, as well as each time the Window menu opens.
    UpdateWindowList();
}

QAction* CMainFrame::GetAction(int id) const
{
    const auto it = m_commands.find(id);
    // Null for an id that CreateCommands never added.
    return it == m_commands.end() ? nullptr : it->second.action;
}

void CMainFrame::Connect(int id, std::function<void()> handler, std::function<bool()> enabledWhen)
{
    // operator[] leaves an empty map entry for an unknown id, which the early return then ignores;
    // connecting a known id again replaces its handler, and an empty enabledWhen means always
    // enabled.
    Command& command = m_commands[id];
    if (!command.action)
        return;
    command.handler = std::move(handler);
    command.enabledWhen = std::move(enabledWhen);
    // The state is evaluated at once, so the action is enabled or disabled as soon as it is
    // connected.
    UpdateCommandState(command);
}

void CMainFrame::ConnectUpdate(int id, std::function<void(QAction&)> update)
{
    Command& command = m_commands[id];
    if (!command.action)
        return;
    // The callback only runs for commands that have a handler, so it takes effect once Connect has
    // been called for the id.
    command.update = std::move(update);
    UpdateCommandState(command);
}

void CMainFrame::AttachAction(int id, QAction* action)
{
    Command& command = m_commands[id];
    if (!command.action || !action)
        return;
    // Held through QPointer, so a control deleted elsewhere turns null and is pruned on the next
    // state update.
    command.attached.emplace_back(action);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    UpdateCommandState(command);
}

bool CMainFrame::ExecuteCommand(int id)
{
    const auto it = m_commands.find(id);
    // False for ids that were never connected, so the caller can tell whether anything ran.
    if (it == m_commands.end() || !it->second.handler)
        return false;
    // The state is evaluated again first, so a key or control enabled earlier cannot run a command
    // whose condition has since become false; handlers such as the exports use the document
    // without testing it because their condition already did.
    UpdateCommandState(it->second);
    if (!it->second.action->isEnabled())
        return false;
    // A copy: the handler may rewire commands, or close the frame's document.
    const std::function<void()> handler = it->second.handler;
    handler();
    // The handler may change any command's condition, so all of them are recomputed, not just this
    // one.
    UpdateCommandStates();
    return true;
}

void CMainFrame::UpdateCommandState(Command& command)
{
    // The bar toggles are the bars' own actions and need no routing.
    if (!command.handler)
        return;
    // Attached controls that were deleted are dropped before the loop below dereferences them.
    std::erase_if(command.attached, [](const QPointer<QAction>& a) { return a.isNull(); });
    auto evaluate = [&command](QAction& action) {
        // An empty enabledWhen leaves the action enabled.
        action.setEnabled(!command.enabledWhen || command.enabledWhen());
        if (command.update)
            command.update(action);
    };
    evaluate(*command.action);
    for (const QPointer<QAction>& action : command.attached)
        evaluate(*action);
    for (QAction* accelerator : command.accelerators)
        accelerator->setEnabled(command.action->isEnabled());
}

void CMainFrame::UpdateCommandStates()
{
    for (auto& [id, command] : m_commands)
        UpdateCommandState(command);
}

void CMainFrame::ConnectDataViewCommands()
{
    // Ctrl+G: the data view's jump along the profile.
    Connect(ID_COMMAND32808, [this] {
        if (CQuarvisView* view = GetDataView())
            view->OnCommand32808();
    }, [this] { return GetDataView() != nullptr; });
    // Menu entry, Ctrl+F and the data view's toolbar button are one command. The menu
    // says what it will do; the button shows pressed while the filters are off.
    Connect(ID_TOGGLE_FILTERS, [this] {
        // The handler goes through the active document, while the condition tests for the data
        // view.
        if (m_pActiveDoc)
            m_pActiveDoc->OnToggleFilters();
    }, [this] { return GetDataView() != nullptr; });
    ConnectUpdate(ID_TOGGLE_FILTERS, [this](QAction& action) {
        const CQuarvisView* view = GetDataView();
        // Without a data view the text and check are left as they were.
        if (!view)
            return;
        // The menu action is told apart by identity; anything else attached to this id is treated
        // as a toggle button.
        if (&action == GetAction(ID_TOGGLE_FILTERS)) {
            action.setText(view->m_bFiltersEnabled ? QStringLiteral("&Disable All Filters\tCtrl+F")
                                                   : QStringLiteral("&Enable All Filters\tCtrl+F"));
        } else {
            action.setCheckable(true);
            action.setChecked(!view->m_bFiltersEnabled);
        }
    });
}

#pragma once

#include "app/dataview/sliderbarowner.h"
#include "platform/core/messagetarget.h"
#include "platform/gui/keyboardlocks.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AppSettings;
class CChildFrame;
class CMarkerControl;
class CMapView;
class CMarkerList;
class CQuarvisView;
class CQuarvisDoc;
class CRemoteSliderDialogBar;
class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace platform {
class FloatingBar;
}

// The main window: menus (128 without a project, 129 with one), the accelerator table,
// toolbar, status bar panes and the window title. Commands are wired in from outside
// through Connect and ConnectUpdate; a command nobody handles stays disabled. Answers the marker
// list's selection messages (UM_IS_MARKER_SELECTED, UM_SELECT_MARKER) and shows or
// hides the slider bar (UM_SHOW_SLIDER_BAR).
class CMainFrame : public QMainWindow, public platform::MessageTarget, public CSliderBarOwner {
    Q_OBJECT
public:
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the client area and the bars; false when the frame cannot be used.
    bool LoadFrame();

    // The action of a command id, or null for an id the frame does not carry. Menu entries
    // carry their designed text, accelerator part after a tab included ("&New\tCtrl+N");
    // the keys themselves live in the accelerator table, which serves both menus.
    QAction* GetAction(int id) const;
    // Routes a command to `handler` and enables it, or while `enabledWhen` says so. A
    // command nobody handles stays disabled, in the menus and on its keys.
    void Connect(int id, std::function<void()> handler, std::function<bool()> enabledWhen = {});
    // An update handler in the class library's sense, for a routed command: it runs each
    // time the states are refreshed (a menu opens, a key is pressed, after every command,
    // when the document changes), after `enabledWhen`, and may change the entry's enabled
    // state, check mark (on a checkable action) and text. Attached controls get their own
    // call, so a toolbar button can show "pressed" where the menu entry shows no mark.
    void ConnectUpdate(int id, std::function<void(QAction&)> update);
    // Another control of the same command, such as a toolbar button of a child frame:
    // triggering it runs the command, and it follows the command's state. Forgotten when
    // the action is destroyed.
    void AttachAction(int id, QAction* action);
    // Runs a command the way its menu entry or key would: only while it is enabled.
    bool ExecuteCommand(int id);
    // Re-evaluates the state of every routed command.
    void UpdateCommandStates();
    // The keys of the accelerator table that run `id`.
    QList<QKeySequence> GetAccelerators(int id) const;
    // True while menu 129 (a project is open) is shown, false for menu 128.
    bool IsDocumentMenuShown() const { return m_bDocumentMenu; }
    // The MDI client that holds the data view's frame and the site map's.
    QMdiArea* GetMdiClient() const { return m_pMdiClient; }

    // Window menu: cascade, tile side by side, and arrange, which tiles too: the MDI area
    // keeps its minimised windows in a row of their own.
    void OnWindowCascade();
    void OnWindowTileVert();
    void OnWindowArrange();
    // The entries "&1 Data view", ... after the Window menu's commands, the active one checked.
    void UpdateWindowList();

    // Stands in for the active child's document; null while no project is open.
    void SetActiveDocument(CQuarvisDoc* doc);
    CQuarvisDoc* GetActiveDocument() const override { return m_pActiveDoc; }
    // The data view's frame and view of the open project, or null.
    CChildFrame* GetChildFrame() const;
    CQuarvisView* GetDataView() const;
    // The view the print commands print: the site map while its frame is the current
    // window, else the data view; null without a project.
    QWidget* GetPrintView() const;
    // The document's view hooks: reload the trace windows, or only repaint.
    void ReloadDataViews();
    void UpdateAllViews();

    void OnUpdateFrameTitle();
    // The product name, plus " - ", the document's file name and a blank with a document.
    static std::string BuildFrameTitle(const CQuarvisDoc* doc);

    // Panes 130 and 131: the data view's texts while it is the active window, else the
    // frame's own (the sample width, and nothing).
    void OnUpdateDataPane();
    void OnUpdatePositionPane();
    // The data view that fills the status panes, or null.
    CQuarvisView* GetStatusView() const;
    // The site map while it is the active window (it fills the panes then), or null.
    CMapView* GetStatusMap() const;
    void UpdateStatusPanes();
    // The status pane of an indicator id: ID_SEPARATOR (the message pane), 130, 131 and the
    // three lock keys; null for another id.
    QLabel* GetPane(int id) const;
    // The message pane: the prompt of the command under the mouse, else the idle text.
    void SetMessageText(const QString& prompt);
    // The lock panes show "CAP", "NUM" and "SCRL" while their locks are on; they stay blank
    // where the window system does not tell.
    void UpdateLockPanes();
    void ShowLockStates(const std::optional<platform::KeyboardLocks>& locks);

    void OnHelpUserManual();
    // The manual "Quarvis 2018.pdf" in the program's documentation folder ("doc" beside
    // the program), by absolute path. Opening a missing one names where it was looked for.
    static std::string UserManualPath();
    // Told, followed by the manual's path, when no viewer could be started for it.
    static constexpr const char* kUserManualNoViewer =
        "No program that shows PDF files could be started for the user manual.\n"
        "Open this file with a PDF viewer:";

    // A floating bar's place as "MarkerList" and "SliderBar" keep it: the window rectangle
    // (left, top, right, bottom; 32-bit little-endian), whose left and top lie a border and
    // a caption outside the bar's frame; read back to the frame. Null for a value that is
    // no such rectangle.
    static std::string BarPlaceToBytes(const QRect& frame);
    static std::optional<QRect> BarPlaceFromBytes(std::string_view bytes);
    static constexpr int kBarBorder = 2;
    static constexpr int kBarCaption = 18;

    // Asks the open document about unsaved changes; false keeps the frame open.
    bool OnClose();
    // "MarkerList" (the bar's rectangle) and "MarkVis", written as the frame closes (and
    // when the program is asked to end from outside), and "SliderBar" once the user has
    // moved that bar.
    void SaveMarkerBarState();

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    CMarkerControl* GetMarkerBar() const { return m_wndMarkerBar; }
    CRemoteSliderDialogBar* GetSliderBar() const { return m_wndSliderBar; }
    // Mode lParam (0 hides the bar) and value wParam; the slider gets the focus.
    void OnShowSliderBar(platform::WPARAM wParam, platform::LPARAM lParam);
    AppSettings& GetSettings() const override { return *m_pSettings; }
    // The slider bar's view of the frame.
    QWidget* GetOwnerWindow() override { return this; }
    CSliderBarView* GetSliderBarView() const override;
    CMarkerList* GetMarkerList() const;
    // Shows the marker bar when it is hidden, hides it when it is shown.
    void OnViewMarkerList();
    // The bar as the user sees it (or will, once the frame is up); shown above the frame.
    bool IsMarkerBarShown() const;
    void ShowMarkerBar(bool show);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Prompts of the commands under the mouse go to the message pane.
    bool event(QEvent* event) override;
    // The marker bar left open comes up once the frame is on the screen, above it.
    void showEvent(QShowEvent* event) override;

private:
    // The visible MDI windows in the given order, each brought back to its normal size;
    // minimized ones only with restoreMinimized, else they are left out.
    QList<QMdiSubWindow*> ArrangeableWindows(QMdiArea::WindowOrder order, bool restoreMinimized) const;
    struct Command {
        QAction* action = nullptr;  // the menu entry
        std::vector<QAction*> accelerators;
        std::vector<QPointer<QAction>> attached;
        std::function<void()> handler;
        std::function<bool()> enabledWhen;
        std::function<void(QAction&)> update;
    };

    // The commands of the menus and of the accelerator table, with their keys.
    void CreateCommands();
    QAction* AddCommand(int id, const char* designedText, const char* icon = nullptr);
    // The prompt of `id` on `action`: its status tip, and its tooltip for a button.
    static void SetPrompt(QAction& action, int id);
    // The document commands the data view shows the state of (filters on or off).
    void ConnectDataViewCommands();
    void AddAccelerator(int id, const QList<QKeySequence>& keys);
    void UpdateCommandState(Command& command);
    void OnCreateClient();
    bool OnCreate();
    // Menu 129 while a project is open, else menu 128.
    void BuildMenus(bool document);
    // What the floating bars keep clear when they open, in screen coordinates, largest
    // first: the menu bar with the toolbars under it down to the data view's toolbar row
    // (where a data view at the top of the client has it, when none is open), then without
    // that row, then the menu bar alone. None while the frame is hidden.
    std::vector<QRect> BarBands() const;
    // The bar opens where the rectangle stored under `key` says, when there is one.
    static void RestoreBarPlace(platform::FloatingBar& bar, const char* key);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A popup of the menu bar (or a submenu of one).
    bool IsFrameMenu(const QMenu* menu) const;

    AppSettings* m_pSettings;
    CQuarvisDoc* m_pActiveDoc = nullptr;
    std::map<int, Command> m_commands;
    QMdiArea* m_pMdiClient = nullptr;
    QPointer<CChildFrame> m_pChildFrame;
    CRemoteSliderDialogBar* m_wndSliderBar = nullptr;
    CMarkerControl* m_wndMarkerBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_paneMessage = nullptr;
    QLabel* m_paneData = nullptr;
    QLabel* m_panePosition = nullptr;
    QLabel* m_paneCaps = nullptr;
    QLabel* m_paneNum = nullptr;
    QLabel* m_paneScroll = nullptr;
    QTimer* m_lockTimer = nullptr;
    // The disabled menu entry under the mouse, whose prompt the message pane shows.
    QPointer<QAction> m_pDisabledHover;
    // "MarkVis" asked for the marker bar; it is shown when the frame first is.
    bool m_bMarkerBarAtStart = false;
    QMenu* m_pWindowMenu = nullptr;
    std::vector<QAction*> m_windowList;
    bool m_bDocumentMenu = false;
};

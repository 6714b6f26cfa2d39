#pragma once

#include "platform/core/messagetarget.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class AppSettings;
class CChildFrame;
class CMarkerControl;
class CMarkerList;
class CQuarvisView;
class CQuarvisDoc;
class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QToolBar;

// The main window: menus, toolbar, status bar panes and the window title. Commands are
// wired in from outside; a command nobody handles stays disabled. Answers the marker
// list's selection messages (UM_IS_MARKER_SELECTED, UM_SELECT_MARKER).
class CMainFrame : public QMainWindow, public platform::MessageTarget {
    Q_OBJECT
public:
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the client area and the bars; false when the frame cannot be used.
    bool LoadFrame();

    // The action of a command id, or null for an id the frame does not carry.
    QAction* GetAction(int id) const;
    // Routes a command to `handler` and enables it, or while `enabledWhen` says so.
    void Connect(int id, std::function<void()> handler, std::function<bool()> enabledWhen = {});
    // Re-evaluates the enabled state of every routed command.
    void UpdateCommandStates();
    // The MDI client that holds the data view's frame and the site map's.
    QMdiArea* GetMdiClient() const { return m_pMdiClient; }
    // Window > Tile: the frames side by side, each the client's full height.
    void OnWindowTileVert();

    // Stands in for the active child's document; null while no project is open.
    void SetActiveDocument(CQuarvisDoc* doc);
    CQuarvisDoc* GetActiveDocument() const { return m_pActiveDoc; }
    // The data view's frame and view of the open project, or null.
    CChildFrame* GetChildFrame() const;
    CQuarvisView* GetDataView() const;
    // The document's view hooks: reload the trace windows, or only repaint.
    void ReloadDataViews();
    void UpdateAllViews();

    void OnUpdateFrameTitle();
    // The product name, plus " - ", the document's file name and a blank with a document.
    static std::string BuildFrameTitle(const CQuarvisDoc* doc);

    void OnUpdateDataPane();
    void OnUpdatePositionPane();
    // The status pane of an indicator id (130, 131), or null.
    QLabel* GetPane(int id) const;

    void OnHelpUserManual();
    // The manual "Quarvis 2018.pdf": the current directory's, else the one beside the program.
    static std::string UserManualPath();

    // Asks the open document about unsaved changes; false keeps the frame open.
    bool OnClose();

    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    CMarkerControl* GetMarkerBar() const { return m_wndMarkerBar; }
    CMarkerList* GetMarkerList() const;
    // Shows the marker bar when it is hidden, hides it when it is shown.
    void OnViewMarkerList();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Command {
        QAction* action = nullptr;
        std::function<void()> handler;
        std::function<bool()> enabledWhen;
    };

    QAction* AddCommand(int id, const char* designedText, const char* icon = nullptr);
    void OnCreateClient();
    bool OnCreate();
    void BuildMenus();
    // "MarkerList" (the bar's rectangle) and "MarkVis", written as the frame closes.
    void SaveMarkerBarState();

    AppSettings* m_pSettings;
    CQuarvisDoc* m_pActiveDoc = nullptr;
    std::map<int, Command> m_commands;
    QMdiArea* m_pMdiClient = nullptr;
    QPointer<CChildFrame> m_pChildFrame;
    CMarkerControl* m_wndMarkerBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_paneData = nullptr;
    QLabel* m_panePosition = nullptr;
};

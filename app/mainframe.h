#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class AppSettings;
class CChildFrame;
class CQuarvisView;
class CQuarvisDoc;
class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QToolBar;

// The main window: menus, toolbar, status bar panes and the window title. Commands are
// wired in from outside; a command nobody handles stays disabled.
class CMainFrame : public QMainWindow {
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

    AppSettings* m_pSettings;
    CQuarvisDoc* m_pActiveDoc = nullptr;
    std::map<int, Command> m_commands;
    QMdiArea* m_pMdiClient = nullptr;
    QPointer<CChildFrame> m_pChildFrame;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_paneData = nullptr;
    QLabel* m_panePosition = nullptr;
};

#pragma once

#include "app/shell/recentfilelist.h"
#include "model/appsettings.h"

#include <QStringList>

#include <memory>
#include <string>

class CMainFrame;
class CQuarvisDoc;
class QAction;
class QObject;
class QPrinter;
class QSessionManager;

namespace platform {
struct PrintResult;
}

// The program: starts the main frame, holds the settings and the recent-file list
// between start-up and exit, and handles the application-wide commands (New, Open,
// Close, the recent files, Options) and the document's commands of the menus. One
// document at a time; no path closes it without the save question, and Cancel there
// (or a save that fails) keeps it open.
class CQuarvisApp {
public:
    CQuarvisApp();
    ~CQuarvisApp();
    CQuarvisApp(const CQuarvisApp&) = delete;
    CQuarvisApp& operator=(const CQuarvisApp&) = delete;

    // The show-splash flag of a command line (program name first): off when started
    // embedded or for automation.
    static bool ShowSplashFromCommandLine(const QStringList& args);

    // Builds and shows the main window and loads the settings; FALSE when the frame
    // could not be built.
    int InitInstance();
    // Closes the open project and saves the settings; the program's exit code.
    int ExitInstance();
    // The message loop, until the main window has closed, then ExitInstance; the program's
    // exit code. Meanwhile the desktop's ways of ending the program are answered like the
    // ways inside it: termination signals (OnTerminationSignal), the session manager's
    // question before a logout (CommitData) and the main window destroyed by the window
    // system (OnMainWindowDestroyed).
    int Run();

    // A termination signal (SIGTERM, SIGHUP, SIGINT) asks to close the main window: the
    // settings are written at once, and the window closes as its close box closes it, with
    // the save question when the project has unsaved changes (Cancel keeps the program).
    // While a dialog, menu or question is up, the close waits until it has gone. A signal
    // while an earlier one is still under way (its question is up, or it waits), or one
    // with nothing unsaved while a dialog is up, ends the program at once: the settings are
    // written and the process ends where it stands, without returning into the dialog's
    // code, so nothing else is written; unsaved changes are named on standard error. The
    // exit code is then 128 plus the signal's number.
    void OnTerminationSignal(int signal);
    // The session manager's question before the session ends (the commit-data request):
    // true cancels the logout. The settings are written. With leave to ask
    // (`allowsInteraction`), unsaved changes get the save question, and Cancel, or a save
    // that fails, cancels; while a dialog is up the logout is cancelled, since the project
    // cannot be saved in its middle. Without leave to ask the project is not written unasked
    // and its unsaved changes are named on standard error.
    bool CommitData(bool allowsInteraction);
    // The window system destroyed the main window, so the project can no longer be reached:
    // the program ends as File > Exit ends it once the project is closed, writing its
    // settings, and names the project's unsaved changes on standard error (nobody can be
    // asked about them). Once a dialog that is up has gone.
    void OnMainWindowDestroyed();

    void LoadSettings();
    void SaveSettings();

    // Help > About: the modal About box.
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    // File > Close, and closing the data view's frame.
    void OnFileClose();
    // Entry `index` of the recent-file list, opened the way File > Open opens; a file
    // that is gone is reported and leaves the list.
    void OnOpenRecentFile(int index);
    // Saves the open project under its name (or asks for one).
    void OnFileSave();
    // Tools > Change Palette: the palette editor on the application's palette; every
    // view redraws with what it leaves.
    void OnChangePalette();
    // Tools > Options: the settings through the Options sheet; after OK the open project
    // follows them (a changed data size closes it).
    void OnOptions();

    // File > Print Setup: the printer, paper and orientation of every printout.
    void OnFilePrintSetup();
    // File > Print (direct false: the print dialog first) and Print Direct, and File >
    // Print Preview, of the site map while its frame is the current window, else of the
    // data view. A failure is reported in a box.
    void OnFilePrint(bool direct);
    void OnFilePrintPreview();
    // The program's one printer, shared by Print Setup and every printout; made when
    // first needed (PDF output where the system has no printer).
    QPrinter& GetPrinter();

    // Opens `path` as the project, after the open one has been closed (save question
    // first); null when it stays open or the new one fails, with the message shown.
    CQuarvisDoc* OpenDocumentFile(const std::string& path);

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    // The open project's document, or null.
    CQuarvisDoc* GetActiveDocument() const { return m_pDoc.get(); }

    AppSettings m_settings;
    std::string m_szStartDir;
    CRecentFileList m_recentFiles{4};

private:
    // The warning before New and Open replace the open project; false when the user
    // keeps it. True without a project.
    bool WarnBeforeClosing();
    // Closes the open project. With `ask` the save question comes first, and Cancel or a
    // failed save keep the project (false). Without, unsaved changes are dropped.
    bool CloseDocument(bool ask);
    // Routes the document's commands of menu 129 and their update handlers.
    void ConnectDocumentCommands();
    void OnUpdateRecentFile(int index, QAction& action) const;

    // Tells the user about a printout that failed.
    static void ReportPrintResult(const platform::PrintResult& result);

    // Writes the settings; false, with the store's file named, when it cannot be written.
    bool WriteSettings(std::string& file);
    bool HasUnsavedWork() const;
    // A dialog, a menu or a question runs its own event loop: the program is in the middle
    // of something that cannot be left at that point.
    static bool IsInDialog();
    // The settings and the bars' state, written while the program may be ending: a
    // failure goes to standard error, as nobody may be there to see a box.
    void StoreSettingsForEnd();
    // Names the project whose unsaved changes are not saved, on standard error.
    void ReportUnsavedWork(const std::string& why) const;
    [[noreturn]] void EndAtOnce(int signal);
    void OnCommitDataRequest(QSessionManager& manager);
    // Carries out a pending request to end once the program waits in its main loop.
    void ScheduleEnd();
    void EndWhenIdle();

    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CQuarvisDoc> m_pDoc;
    bool m_bSettingsLoaded = false;
    // The signal whose request to end is under way (waiting, or its question is up); 0 none.
    int m_nEndSignal = 0;
    bool m_bMainWindowGone = false;
    // Watches the event loop for its idle moment while a request to end waits.
    std::unique_ptr<QObject> m_pIdleWatch;
    bool m_bEndQueued = false;
};

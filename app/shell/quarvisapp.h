#pragma once

#include "app/shell/recentfilelist.h"
#include "model/appsettings.h"

#include <QStringList>

#include <memory>
#include <string>

class CMainFrame;
class CQuarvisDoc;
class QAction;
class QPrinter;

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

    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CQuarvisDoc> m_pDoc;
    bool m_bSettingsLoaded = false;
};

#pragma once

#include "model/appsettings.h"

#include <QStringList>

#include <memory>
#include <string>

class CMainFrame;
class CQuarvisDoc;

// The program: starts the main frame, holds the settings between start-up and exit,
// and handles the application-wide commands (New, Open). One document at a time.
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
    // Saves the open project under its name (or asks for one).
    void OnFileSave();
    // Tools > Change Palette: the palette editor on the application's palette; every
    // view redraws with what it leaves.
    void OnChangePalette();
    // Tools > Options: the settings through the Options sheet; after OK the open project
    // follows them (a changed data size closes it).
    void OnOptions();

    // Opens `path` as the project; null, with the document's message shown, when it fails.
    CQuarvisDoc* OpenDocumentFile(const std::string& path);

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    // The open project's document, or null.
    CQuarvisDoc* GetActiveDocument() const { return m_pDoc.get(); }

    AppSettings m_settings;
    std::string m_szStartDir;

private:
    // The warning before New and Open; false when the user keeps the open project.
    bool CloseActiveDocumentAfterWarning();
    void CloseDocument();

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CQuarvisDoc> m_pDoc;
    bool m_bSettingsLoaded = false;
};

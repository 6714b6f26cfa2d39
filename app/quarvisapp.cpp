#include "app/quarvisapp.h"

#include "app/aboutdlg.h"
#include "app/commandids.h"
#include "app/framedocument.h"
#include "app/mainframe.h"
#include "app/splashwnd.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/filedialog.h"
#include "platform/gui/guimessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QScreen>

namespace {

const char kProjectWillClose[] = "Current project will be closed!";
const char kProjectFilter[] = "Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||";

}  // namespace

CQuarvisApp::CQuarvisApp() = default;

CQuarvisApp::~CQuarvisApp()
{
    m_pDoc.reset();
    m_pMainWnd.reset();
}

int CQuarvisApp::InitInstance()
{
    CSplashWnd::EnableSplashScreen(ShowSplashFromCommandLine(QCoreApplication::arguments()));
    m_pMainWnd = std::make_unique<CMainFrame>(m_settings);
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return 0;
    }
    CMainFrame& frame = *m_pMainWnd;
    frame.Connect(ID_FILE_OPEN, [this] { OnFileOpen(); });
    frame.Connect(ID_FILE_SAVE, [this] { OnFileSave(); }, [this] { return m_pDoc != nullptr; });
    frame.Connect(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
    frame.Connect(ID_HELP_USER_MANUAL, [this] { m_pMainWnd->OnHelpUserManual(); });
    frame.Connect(ID_APP_ABOUT, [this] { OnAppAbout(); });
    frame.OnUpdateFrameTitle();

    m_szStartDir = QDir::currentPath().toStdString();
    LoadSettings();
    frame.OnUpdateDataPane();
    // Without a window manager maximising does nothing; start at the screen's size then.
    if (const QScreen* screen = frame.screen())
        frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    return 1;
}

bool CQuarvisApp::ShowSplashFromCommandLine(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.size() < 2 || (arg[0] != QLatin1Char('/') && arg[0] != QLatin1Char('-')))
            continue;
        const QString flag = arg.mid(1);
        if (flag.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
            flag.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

int CQuarvisApp::ExitInstance()
{
    CloseDocument();
    // Settings that were never loaded would overwrite the stored ones with defaults.
    if (m_bSettingsLoaded)
        SaveSettings();
    return 0;
}

void CQuarvisApp::LoadSettings()
{
    const platform::Settings store;
    m_settings.LoadSettings(store);
    m_bSettingsLoaded = true;
}

void CQuarvisApp::SaveSettings()
{
    platform::Settings store;
    if (!m_settings.SaveSettings(store))
        platform::MessageBox("The settings could not be saved to " + store.FileName() + ".", "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
}

bool CQuarvisApp::CloseActiveDocumentAfterWarning()
{
    if (!m_pDoc)
        return true;
    if (platform::MessageBox(kProjectWillClose, "Warning", platform::MB_OKCANCEL | platform::MB_ICONWARNING,
                             platform::HandleFromWidget(m_pMainWnd.get())) != platform::IDOK)
        return false;
    CloseDocument();
    return true;
}

void CQuarvisApp::CloseDocument()
{
    if (!m_pDoc)
        return;
    m_pDoc->OnCloseDocument();
    if (m_pMainWnd)
        m_pMainWnd->SetActiveDocument(nullptr);
    m_pDoc.reset();
}

void CQuarvisApp::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd.get());
    aboutDlg.exec();
}

void CQuarvisApp::OnFileNew()
{
    if (!CloseActiveDocumentAfterWarning())
        return;
    auto doc = std::make_unique<FrameDocument>(m_settings, *m_pMainWnd);
    if (!doc->OnNewDocument())
        return;
    m_pDoc = std::move(doc);
    m_pMainWnd->SetActiveDocument(m_pDoc.get());
}

void CQuarvisApp::OnFileOpen()
{
    if (!CloseActiveDocumentAfterWarning())
        return;
    std::string path;
    if (!platform::OpenFileDialog("", "", kProjectFilter, platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT,
                                  platform::HandleFromWidget(m_pMainWnd.get()), path))
        return;
    OpenDocumentFile(path);
}

void CQuarvisApp::OnFileSave()
{
    if (m_pDoc && m_pDoc->DoFileSave())
        m_pMainWnd->OnUpdateFrameTitle();
}

CQuarvisDoc* CQuarvisApp::OpenDocumentFile(const std::string& path)
{
    CloseDocument();
    auto doc = std::make_unique<FrameDocument>(m_settings, *m_pMainWnd);
    if (!doc->OnOpenDocument(path))
        return nullptr;
    m_pDoc = std::move(doc);
    m_pMainWnd->SetActiveDocument(m_pDoc.get());
    return m_pDoc.get();
}

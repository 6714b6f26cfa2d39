/*
 * The application object owns the main frame and at most one open project document, and routes the
 * frame's menu commands to the handlers here. InitInstance builds the frame, binds command ids to
 * lambdas, loads the settings and shows the window maximised. ExitInstance closes the document and
 * saves the settings only if they were loaded. New, open and a format change in Options each close
 * the current project through CloseDocument, which tears down the views, then the document, and
 * clears the frame's pointer before freeing it. OnOptions copies the settings into a property
 * sheet, copies them back on OK, then either closes the project or refreshes its views.
 */
#include "app/quarvisapp.h"

#include "app/aboutdlg.h"
#include "app/commandids.h"
#include "app/cmypropertysheet.h"
#include "app/framedocument.h"
#include "app/mainframe.h"
#include "app/quarvisview.h"
#include "app/splashwnd.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/filedialog.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/paletteeditdlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>

namespace {

const char kProjectWillClose[] = "Current project will be closed!";
const char kFormatChanged[] = "File format was changed. Opened project will be closed!";
const char kProjectFilter[] = "Quarvis project files (*.qvx)|*.qvx|All files (*.*)|*.*||";

}  // namespace

CQuarvisApp::CQuarvisApp() = default;

CQuarvisApp::~CQuarvisApp()
{
    // The frames go before the document they show.
    if (m_pMainWnd)
        m_pMainWnd->SetActiveDocument(nullptr);
    m_pDoc.reset();
    m_pMainWnd.reset();
}

int CQuarvisApp::InitInstance()
{
    // The splash is shown unless the command line carries an /Embedding or /Automation switch.
    CSplashWnd::EnableSplashScreen(ShowSplashFromCommandLine(QCoreApplication::arguments()));
    m_pMainWnd = std::make_unique<CMainFrame>(m_settings);
    // If the frame fails to load it is discarded and 0 is returned, leaving no main window.
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return 0;
    }
    CMainFrame& frame = *m_pMainWnd;
    frame.Connect(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // The second lambda is an enable predicate, so Save and Site map can only fire while a project
    // is open; the site map handler dereferences m_pDoc relying on that.
    frame.Connect(ID_FILE_SAVE, [this] { OnFileSave(); }, [this] { return m_pDoc != nullptr; });
    frame.Connect(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
    frame.Connect(ID_HELP_USER_MANUAL, [this] { m_pMainWnd->OnHelpUserManual(); });
    frame.Connect(ID_APP_ABOUT, [this] { OnAppAbout(); });
    frame.Connect(ID_OPTIONS, [this] { OnOptions(); });
    frame.Connect(ID_SITE_MAP, [this] { m_pDoc->OnSiteMap(); }, [this] { return m_pDoc != nullptr; });
    // With no document the check mark is cleared rather than querying a null document.
    frame.ConnectUpdate(ID_SITE_MAP,
                        [this](QAction& action) { action.setChecked(m_pDoc && m_pDoc->OnUpdateSiteMap()); });
    frame.Connect(ID_CHANGE_PALETTE, [this] { OnChangePalette(); });
    frame.OnUpdateFrameTitle();

    // Captured before anything else runs; the palette editor later starts from this directory.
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
    // Index 0 is the program path, so it is skipped. For example "-EMBEDDING" gives flag
    // "EMBEDDING", which matches case-insensitively and returns false; a bare "-" is skipped
    // because it is shorter than 2.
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
    // On failure the error names the settings file, so the user knows which file was not written.
    if (!m_settings.SaveSettings(store))
        platform::MessageBox("The settings could not be saved to " + store.FileName() + ".", "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
}

bool CQuarvisApp::CloseActiveDocumentAfterWarning()
{
    // With no project open there is nothing to lose, so the caller may go on.
    if (!m_pDoc)
        return true;
    // Cancel leaves the project open and returns false, and the caller must then stop.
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
    // The data view keeps its frame's place while the project is still open; the site map
    // goes first, so that "MapVisible" says whether it was open.
    if (CQuarvisView* view = m_pMainWnd ? m_pMainWnd->GetDataView() : nullptr) {
        m_pDoc->CloseOtherFrames(view);
        view->OnDestroy();
    }
    // This runs after the views are gone. The frame's pointer is cleared before the reset, so the
    // frame never holds a freed document.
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
    // The new document is adopted only if OnNewDocument succeeds; on failure the old project is
    // already closed and none is open.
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
    // Cancelling the dialog leaves no project open, since it was closed just before.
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
    // This closes without a warning; interactive callers ask first through
    // CloseActiveDocumentAfterWarning. On failure it returns nullptr with no document open.
    CloseDocument();
    auto doc = std::make_unique<FrameDocument>(m_settings, *m_pMainWnd);
    if (!doc->OnOpenDocument(path))
        return nullptr;
    m_pDoc = std::move(doc);
    m_pMainWnd->SetActiveDocument(m_pDoc.get());
    return m_pDoc.get();
}

void CQuarvisApp::OnChangePalette()
{
    CQuarvisDoc* doc = m_pDoc.get();
    // The palette is edited in place inside the settings, and then every view of an open project
    // is redrawn to use it.
    platform::PalEdit(&m_settings.m_palette, m_szStartDir.c_str());
    if (doc)
        doc->UpdateAllViews();
}

void CQuarvisApp::OnOptions()
{
    CMyPropertySheet sheet(m_settings, m_pMainWnd.get());
    CQuarvisDoc* doc = m_pDoc.get();
    KQuarvisProject* project = doc ? doc->m_pProject.get() : nullptr;
    // The coordinate system can be edited unless an open project has version 2.
    sheet.m_page2.m_bCoordSystemEditable = (!doc || !project || project->m_nVersion != 2) ? 1 : 0;

    CMyPropertyPage1& profiles = sheet.m_page1;
    profiles.m_nMaxProfile = m_settings.m_nMaxProfile;
    profiles.m_nZeroLevel = m_settings.m_nZeroLevel;
    profiles.m_nVertScale = m_settings.m_nVertScale;
    profiles.m_dVelocity = m_settings.m_dVelocity;
    profiles.m_nProfOrder = m_settings.m_nProfOrder;
    profiles.m_nProfSize = m_settings.m_nProfSize;
    CMyPropertyPage2& general = sheet.m_page2;
    general.m_nUnits = m_settings.m_nUnits;
    general.m_nTitleFlag = m_settings.m_nTitleFlag;
    general.m_strTitleText = m_settings.m_strTitleText;
    general.m_nOrientation = m_settings.m_nOrientation;
    general.m_nCoordOrder = m_settings.m_nCoordOrder;
    for (std::size_t i = 0; i < CMyPropertyPage3::kTypes; ++i)
        sheet.m_page3.m_strTypeName[i] = m_settings.m_strMarkerTypes[i];

    // Every profile shown of every set: the current channel's, in column order.
    auto forEachProfile = [project](const auto& visit) {
        if (!project)
            return;
        for (const auto& set : project->m_sets) {
            for (int column = 0; column < set->m_matrix.GetCount(); ++column)
                if (KRadarProfile* profile = set->m_matrix.GetProfile(column))
                    visit(*profile);
        }
    };
    profiles.m_dGpsHeight = 0.0;
    // The last visited profile's GPS height is shown, or 0 with no project or no profiles. With
    // heights 1.5 then 2.0 the page shows 2.0.
    forEachProfile([&](KRadarProfile& profile) { profiles.m_dGpsHeight = profile.m_header.m_gpsHeight; });

    if (sheet.DoModal() != platform::IDOK)
        return;

    m_settings.m_nMaxProfile = profiles.m_nMaxProfile;
    m_settings.m_nZeroLevel = profiles.m_nZeroLevel;
    m_settings.m_nVertScale = profiles.m_nVertScale;
    m_settings.m_dVelocity = profiles.m_dVelocity;
    m_settings.m_nProfOrder = profiles.m_nProfOrder;
    // Only a change in profile size counts as a format change: size 1 sets m_bData32 to 0, and any
    // other size sets it to 1.
    const bool formatChanged = profiles.m_nProfSize != m_settings.m_nProfSize;
    if (formatChanged) {
        m_settings.m_nProfSize = profiles.m_nProfSize;
        m_settings.m_bData32 = profiles.m_nProfSize == 1 ? 0 : 1;
    }
    m_settings.m_nUnits = general.m_nUnits;
    m_settings.m_nTitleFlag = general.m_nTitleFlag;
    m_settings.m_strTitleText = general.m_strTitleText;
    const bool orientationChanged = general.m_nOrientation != m_settings.m_nOrientation;
    if (orientationChanged)
        m_settings.m_nOrientation = general.m_nOrientation;
    m_settings.m_nCoordOrder = general.m_nCoordOrder;
    // Every visited profile gets the one edited height and has its header's Write called, even
    // when the height is unchanged.
    forEachProfile([&](KRadarProfile& profile) {
        profile.m_header.m_gpsHeight = profiles.m_dGpsHeight;
        profile.m_header.Write();
    });
    for (std::size_t i = 0; i < CMyPropertyPage3::kTypes; ++i)
        m_settings.m_strMarkerTypes[i] = sheet.m_page3.m_strTypeName[i];

    // A format change closes the open project after an error box. It then saves and reloads the
    // settings so that they take effect, and refreshes the data pane. The project refresh below is
    // skipped.
    if (formatChanged) {
        if (m_pDoc) {
            platform::MessageBox(kFormatChanged, "Warning", platform::MB_OK | platform::MB_ICONERROR,
                                 platform::HandleFromWidget(m_pMainWnd.get()));
            CloseDocument();
        }
        SaveSettings();
        LoadSettings();
        if (m_pMainWnd)
            m_pMainWnd->OnUpdateDataPane();
        return;
    }
    if (m_pDoc && project) {
        // Any nonzero profile order is passed as true. Offsets are recomputed before the data
        // views reload.
        m_pDoc->ApplyToAllProfiles(m_settings.m_nProfOrder != 0);
        m_pDoc->ComputeProfileOffsets(0, 0);
        m_pDoc->ReloadDataViews(1);
        // The second argument is 1 only when the orientation was changed in this dialog.
        m_pDoc->RedrawSiteMap(1, orientationChanged ? 1 : 0);
    }
}

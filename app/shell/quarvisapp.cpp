/*
 * Application object that owns the main frame, the one open project document, the settings, the
 * recent-file list and the printer. InitInstance creates the frame, connects the application and
 * document commands to it, loads the recent files and settings, then shows the frame. Opening,
 * creating and closing go through WarnBeforeClosing, then CloseDocument, then a new FrameDocument,
 * and m_pDoc is set only once the new one has opened. ExitInstance closes without asking and saves
 * the settings if they were loaded. OnOptions copies the settings into the property sheet and
 * back, writes the antenna height to profile headers, and closes the project when the data size
 * changes.
 */
#include "app/shell/quarvisapp.h"

#include "app/shell/aboutdlg.h"
#include "app/shell/commandids.h"
#include "app/options/mypropertysheet.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/dataview/quarvisview.h"
#include "app/shell/splashwnd.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/readablefile.h"
#include "platform/core/settings.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/paletteeditdlg.h"
#include "platform/gui/printableview.h"
#include "platform/gui/printsetupdlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QScreen>

namespace {

// Shown with OK and Cancel by WarnBeforeClosing; Cancel keeps the project.
const char kProjectWillClose[] = "Current project will be closed!";
// Shown with OK only by OnOptions, after which the project is closed, still with an offer to save
// it.
const char kFormatChanged[] = "File format was changed. Opened project will be closed!";

}  // namespace

CQuarvisApp::CQuarvisApp() = default;

CQuarvisApp::~CQuarvisApp()
{
    // The frames go before the document they show.
    if (m_pMainWnd)
        m_pMainWnd->SetActiveDocument(nullptr);
    // The document is destroyed before the frame, the reverse of the order they were created in.
    m_pDoc.reset();
    m_pMainWnd.reset();
}

int CQuarvisApp::InitInstance()
{
    // Whether to show the splash is decided from the command line before the frame exists.
    CSplashWnd::EnableSplashScreen(ShowSplashFromCommandLine(QCoreApplication::arguments()));
    // The frame is given m_settings before LoadSettings has filled them; the state and data-pane
    // updates below run after the load.
    m_pMainWnd = std::make_unique<CMainFrame>(m_settings);
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        // Zero tells the caller that start-up failed, and no frame is kept.
        return 0;
    }
    CMainFrame& frame = *m_pMainWnd;
    frame.Connect(ID_FILE_NEW, [this] { OnFileNew(); });
    frame.Connect(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // Commands whose condition tests m_pDoc stay disabled until a project is open.
    frame.Connect(ID_FILE_SAVE, [this] { OnFileSave(); }, [this] { return m_pDoc != nullptr; });
    frame.Connect(ID_PROJECT_MANAGER, [this] {
        if (m_pDoc)
            m_pDoc->OnProjectManager();
    }, [this] { return m_pDoc != nullptr; });
    frame.Connect(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
    frame.Connect(ID_HELP_USER_MANUAL, [this] { m_pMainWnd->OnHelpUserManual(); });
    frame.Connect(ID_APP_ABOUT, [this] { OnAppAbout(); });
    frame.Connect(ID_OPTIONS, [this] { OnOptions(); });
    // The handler uses m_pDoc without testing it, because ExecuteCommand checks the condition
    // again just before calling it.
    frame.Connect(ID_SITE_MAP, [this] { m_pDoc->OnSiteMap(); }, [this] { return m_pDoc != nullptr; });
    frame.ConnectUpdate(ID_SITE_MAP,
                        [this](QAction& action) { action.setChecked(m_pDoc && m_pDoc->OnUpdateSiteMap()); });
    frame.Connect(ID_CHANGE_PALETTE, [this] { OnChangePalette(); });
    // The document's exports and its conversion; Trackfold files need GPS positions.
    frame.Connect(ID_EXPORT_DXF, [this] { m_pDoc->ExportMarkers(0); }, [this] { return m_pDoc != nullptr; });
    frame.Connect(ID_EXPORT_ASCII, [this] { m_pDoc->ExportMarkers(1); }, [this] { return m_pDoc != nullptr; });
    frame.Connect(
        ID_EXPORT_TRACKFOLD, [this] { m_pDoc->ExportMarkers(2); },
        [this] { return m_pDoc && m_pDoc->CanExportTrackfold(); });
    frame.Connect(
        ID_CONVERT_BL_TO_GPS, [this] { m_pDoc->OnConvertBaseLineToGPS(); },
        [this] { return m_pDoc && m_pDoc->CanConvertBaseLineToGPS(); });
    // Printing: the printer is the program's, the pages the current view's.
    frame.Connect(ID_FILE_PAGE_SETUP, [this] { OnFilePrintSetup(); });
    // One condition serves three commands: printing needs a view that the frame can print.
    const auto canPrint = [this] { return m_pMainWnd->GetPrintView() != nullptr; };
    frame.Connect(ID_FILE_PRINT, [this] { OnFilePrint(false); }, canPrint);
    frame.Connect(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); }, canPrint);
    frame.Connect(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); }, canPrint);
    ConnectDocumentCommands();
    frame.OnUpdateFrameTitle();

    // The working directory at start-up is kept, and OnChangePalette passes it to the palette
    // editor.
    m_szStartDir = QDir::currentPath().toStdString();
    m_recentFiles.ReadList();
    LoadSettings();
    // Recomputed once the recent-file list and settings are loaded, since the recent-file entries
    // depend on the list.
    frame.UpdateCommandStates();
    frame.OnUpdateDataPane();
    // Without a window manager maximising does nothing; start at the screen's size then.
    if (const QScreen* screen = frame.screen())
        frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    return 1;
}

// Returns false when any argument after the program name is Embedding or Automation after a / or
// -, in any letter case; e.g. "-automation" gives false, while "-Embed" or a lone "-" is passed
// over.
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

void CQuarvisApp::ConnectDocumentCommands()
{
    CMainFrame& frame = *m_pMainWnd;
    // Each command of this group is enabled only while a project is open, and the filter list
    // needs a further test by the document.
    const auto hasDoc = [this] { return m_pDoc != nullptr; };
    frame.Connect(ID_FILE_CLOSE, [this] { OnFileClose(); }, hasDoc);
    frame.Connect(ID_FILE_SAVE_AS, [this] { m_pDoc->OnFileSaveAs(); }, hasDoc);
    frame.Connect(ID_ADD_PROJECT, [this] { m_pDoc->OnAddProject(); }, hasDoc);
    frame.Connect(ID_EDIT_FILTER_LIST, [this] { m_pDoc->EditProfileFilter(); },
                  [this] { return m_pDoc && m_pDoc->CanEditFilterList(); });
    frame.Connect(ID_MIGRATION, [this] { m_pDoc->OnMigration(); }, hasDoc);
    frame.ConnectUpdate(ID_MIGRATION, [this](QAction& action) { action.setChecked(m_pDoc && m_pDoc->m_bMigration); });
    frame.Connect(ID_SURFACE_MARKERS, [this] { m_pDoc->OnToggleSurfaceMarkers(); }, hasDoc);
    frame.ConnectUpdate(ID_SURFACE_MARKERS, [this](QAction& action) {
        if (const CQuarvisView* view = m_pMainWnd->GetDataView())
            view->OnUpdateSurfaceMarkers(action);
    });
    // Each recent-file slot is bound to its own index, so slot i opens whatever entry i of the
    // list is at the time of the click.
    for (int i = 0; i < kRecentFileCount; ++i) {
        frame.Connect(ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecentFile(i); });
        frame.ConnectUpdate(ID_FILE_MRU_FILE1 + i, [this, i](QAction& action) { OnUpdateRecentFile(i, action); });
    }
}

QPrinter& CQuarvisApp::GetPrinter()
{
    // Created on first use and then kept, so the choices made in Print Setup apply to later
    // prints.
    if (!m_pPrinter)
        m_pPrinter = platform::CreateApplicationPrinter();
    return *m_pPrinter;
}

void CQuarvisApp::OnFilePrintSetup()
{
    platform::FilePrintSetup(GetPrinter(), m_pMainWnd.get());
}

void CQuarvisApp::OnFilePrint(bool direct)
{
    QWidget* view = m_pMainWnd->GetPrintView();
    // A print view that is not a PrintableView makes the command do nothing.
    if (auto* printable = dynamic_cast<platform::PrintableView*>(view))
        ReportPrintResult(platform::FilePrint(*printable, GetPrinter(), view, direct));
}

void CQuarvisApp::OnFilePrintPreview()
{
    QWidget* view = m_pMainWnd->GetPrintView();
    if (auto* printable = dynamic_cast<platform::PrintableView*>(view))
        ReportPrintResult(platform::FilePrintPreview(*printable, GetPrinter(), view));
}

void CQuarvisApp::ReportPrintResult(const platform::PrintResult& result)
{
    // Only a failed print is reported; any other outcome stays silent.
    if (result.outcome != platform::PrintResult::kFailed)
        return;
    // A failure that names a path goes through the document's write-failure report; the others
    // show the error text alone.
    if (!result.path.empty())
        CQuarvisDoc::ReportWriteFailure(result.path, result.error);
    else
        platform::MessageBox(result.error, "Error", platform::MB_OK | platform::MB_ICONERROR);
}

void CQuarvisApp::OnUpdateRecentFile(int index, QAction& action) const
{
    // While a project is open the list shows only its placeholder, disabled.
    const bool listed = !m_pDoc && index < m_recentFiles.GetSize();
    action.setEnabled(listed);
    // Slot 0 is never hidden, so the menu always keeps one entry there.
    if (index == 0) {
        action.setText(listed ? QFile::decodeName(QByteArray::fromStdString(m_recentFiles.GetMenuText(0)))
                              : QStringLiteral("Recent File"));
        return;
    }
    action.setVisible(listed);
    if (listed)
        action.setText(QFile::decodeName(QByteArray::fromStdString(m_recentFiles.GetMenuText(index))));
}

int CQuarvisApp::ExitInstance()
{
    // The frame asked about unsaved changes as it closed.
    CloseDocument(false);
    // Settings that were never loaded would overwrite the stored ones with defaults.
    if (m_bSettingsLoaded)
        SaveSettings();
    return 0;
}

void CQuarvisApp::LoadSettings()
{
    const platform::Settings store;
    m_settings.LoadSettings(store);
    // Set only after a load, which ExitInstance checks before saving.
    m_bSettingsLoaded = true;
}

bool CQuarvisApp::WriteSettings(std::string& file)
{
    platform::Settings store;
    // The file name is filled in before the save, so a failure message can name it.
    file = store.FileName();
    return m_settings.SaveSettings(store);
}

void CQuarvisApp::SaveSettings()
{
    std::string file;
    if (!WriteSettings(file))
        platform::MessageBox("The settings could not be saved to " + file + ".", "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
}

bool CQuarvisApp::WarnBeforeClosing()
{
    if (!m_pDoc)
        return true;
    // Anything but OK, including closing the box, keeps the project open.
    return platform::MessageBox(kProjectWillClose, "Warning", platform::MB_OKCANCEL | platform::MB_ICONWARNING,
                                platform::HandleFromWidget(m_pMainWnd.get())) == platform::IDOK;
}

bool CQuarvisApp::CloseDocument(bool ask)
{
    if (!m_pDoc)
        return true;
    // Without asking, the modified flag is cleared first, so unsaved changes are given up.
    if (!ask)
        m_pDoc->SetModifiedFlag(false);
    // Cancel, or a save that failed, keeps the project and its windows as they are.
    if (!m_pDoc->SaveModified())
        return false;
    // The data view keeps its frame's place while the project is still open; the site map
    // goes first, so that "MapVisible" says whether it was open.
    if (CQuarvisView* view = m_pMainWnd ? m_pMainWnd->GetDataView() : nullptr) {
        m_pDoc->CloseOtherFrames(view);
        view->OnDestroy();
    }
    // The document closes only after its views have been torn down.
    m_pDoc->OnCloseDocument();
    // The frame lets go of the document before it is destroyed, as in the destructor.
    if (m_pMainWnd)
        m_pMainWnd->SetActiveDocument(nullptr);
    m_pDoc.reset();
    return true;
}

void CQuarvisApp::OnFileClose()
{
    CloseDocument(true);
}

void CQuarvisApp::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd.get());
    aboutDlg.exec();
}

void CQuarvisApp::OnFileNew()
{
    // The old project is closed before the new one is created; if OnNewDocument then fails, no
    // project is open.
    if (!WarnBeforeClosing() || !CloseDocument(true))
        return;
    auto doc = std::make_unique<FrameDocument>(m_settings, *m_pMainWnd, &m_recentFiles);
    if (!doc->OnNewDocument())
        return;
    m_pDoc = std::move(doc);
    m_pMainWnd->SetActiveDocument(m_pDoc.get());
}

void CQuarvisApp::OnFileOpen()
{
    // The warning comes before the dialog; the project closes only once a file is chosen.
    if (!WarnBeforeClosing())
        return;
    std::string path;
    if (!platform::OpenFileDialog("", "", kProjectFilter, platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT,
                                  platform::HandleFromWidget(m_pMainWnd.get()), path))
        return;
    // OpenDocumentFile only now asks about saving the open project, after a file has been chosen.
    OpenDocumentFile(path);
}

void CQuarvisApp::OnOpenRecentFile(int index)
{
    // An index the list no longer reaches is ignored.
    if (index < 0 || index >= m_recentFiles.GetSize())
        return;
    // Copied, since the entry may be removed below.
    const std::string path = m_recentFiles[index];
    if (!QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isFile()) {
        // Something other than a file in its place (a folder, a pipe) is named as what it is.
        const std::string what = platform::IsMissingPath(path) ? std::string() : platform::WhyNotReadableFile(path);
        const std::string why = what.empty() ? std::string("cannot be found") : "cannot be opened: " + what;
        platform::MessageBox("The project file\n" + path + "\n" + why + ". It is taken off the recent-file list.",
                             "Error", platform::MB_OK | platform::MB_ICONERROR,
                             platform::HandleFromWidget(m_pMainWnd.get()));
        m_recentFiles.Remove(index);
        // Recomputed at once so the menu drops the removed entry.
        m_pMainWnd->UpdateCommandStates();
        return;
    }
    // The file check comes before the warning, so a dead entry is removed without touching the
    // open project.
    if (!WarnBeforeClosing())
        return;
    OpenDocumentFile(path);
}

void CQuarvisApp::OnFileSave()
{
    // The title is refreshed only when the save succeeded.
    if (m_pDoc && m_pDoc->DoFileSave())
        m_pMainWnd->OnUpdateFrameTitle();
}

CQuarvisDoc* CQuarvisApp::OpenDocumentFile(const std::string& path)
{
    // Returns null when the user kept the open project or when the file would not open; in the
    // second case the old project is already closed.
    if (!CloseDocument(true))
        return nullptr;
    auto doc = std::make_unique<FrameDocument>(m_settings, *m_pMainWnd, &m_recentFiles);
    if (!doc->OnOpenDocument(path))
        return nullptr;
    m_pDoc = std::move(doc);
    m_pMainWnd->SetActiveDocument(m_pDoc.get());
    return m_pDoc.get();
}

void CQuarvisApp::OnChangePalette()
{
    CQuarvisDoc* doc = m_pDoc.get();
    // The palette is edited in place in the settings, and open views are redrawn afterwards to
    // show it.
    platform::PalEdit(&m_settings.m_palette, m_szStartDir.c_str());
    if (doc)
        doc->UpdateAllViews();
}

void CQuarvisApp::OnOptions()
{
    CMyPropertySheet sheet(m_settings, m_pMainWnd.get());
    CQuarvisDoc* doc = m_pDoc.get();
    KQuarvisProject* project = doc ? doc->m_pProject.get() : nullptr;
    // Coordinate-system editing is allowed unless the open project's m_nVersion is 2.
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
    // The field starts at 0.0 and ends with the height of the last profile visited; with heights
    // 1.2 then 1.5 the sheet shows 1.5.
    profiles.m_dGpsHeight = 0.0;
    forEachProfile([&](KRadarProfile& profile) { profiles.m_dGpsHeight = profile.m_header.m_gpsHeight; });

    // Cancel leaves the settings and profiles untouched.
    if (sheet.DoModal() != platform::IDOK)
        return;

    m_settings.m_nMaxProfile = profiles.m_nMaxProfile;
    m_settings.m_nZeroLevel = profiles.m_nZeroLevel;
    m_settings.m_nVertScale = profiles.m_nVertScale;
    m_settings.m_dVelocity = profiles.m_dVelocity;
    m_settings.m_nProfOrder = profiles.m_nProfOrder;
    // A change of profile data size is handled apart from the other settings, because the open
    // project has to close for it.
    bool formatChanged = profiles.m_nProfSize != m_settings.m_nProfSize;
    // The old values are kept so they can be put back if the project is not closed.
    const int oldProfSize = m_settings.m_nProfSize;
    const int oldData32 = m_settings.m_bData32;
    if (formatChanged) {
        m_settings.m_nProfSize = profiles.m_nProfSize;
        // Size 1 gives m_bData32 0, and any other size gives 1.
        m_settings.m_bData32 = profiles.m_nProfSize == 1 ? 0 : 1;
    }
    m_settings.m_nUnits = general.m_nUnits;
    m_settings.m_nTitleFlag = general.m_nTitleFlag;
    m_settings.m_strTitleText = general.m_strTitleText;
    const bool orientationChanged = general.m_nOrientation != m_settings.m_nOrientation;
    if (orientationChanged)
        m_settings.m_nOrientation = general.m_nOrientation;
    m_settings.m_nCoordOrder = general.m_nCoordOrder;
    // Only headers whose antenna height changes are written; each write is checked.
    std::string failedHeaders;
    forEachProfile([&](KRadarProfile& profile) {
        // Only a profile whose height differs from the field is written; since the field showed
        // the last profile's height, accepting without editing still gives every other profile
        // that height, e.g. 1.2 becomes 1.5.
        if (profile.m_header.m_gpsHeight == profiles.m_dGpsHeight)
            return;
        // No keeps the header another program wrote, and this profile its height.
        if (profile.m_header.IsChangedOnDisk() &&
            !CQuarvisDoc::MayReplaceChangedFile(platform::ResolvePathCase(profile.m_header.GetPathName())))
            return;
        profile.m_header.m_gpsHeight = profiles.m_dGpsHeight;
        if (!profile.m_header.Write())
            failedHeaders += "\n" + profile.m_header.GetPathName();
    });
    // All failures are collected and shown in one box, one path per line.
    if (!failedHeaders.empty())
        platform::MessageBox("The antenna height could not be written to:" + failedHeaders, "Error",
                             platform::MB_OK | platform::MB_ICONERROR, platform::HandleFromWidget(m_pMainWnd.get()));
    for (std::size_t i = 0; i < CMyPropertyPage3::kTypes; ++i)
        m_settings.m_strMarkerTypes[i] = sheet.m_page3.m_strTypeName[i];

    // The project must close for a new data size; cancelling at its save prompt undoes the size
    // change below.
    if (formatChanged && m_pDoc) {
        platform::MessageBox(kFormatChanged, "Warning", platform::MB_OK | platform::MB_ICONERROR,
                             platform::HandleFromWidget(m_pMainWnd.get()));
        if (!CloseDocument(true)) {
            // The project stays open, so the data size it was opened with stays too.
            m_settings.m_nProfSize = oldProfSize;
            m_settings.m_bData32 = oldData32;
            formatChanged = false;
        }
    }
    if (formatChanged) {
        // The new size is stored and read back before the data pane shows it; nothing
        // project-related follows, as no project is open.
        SaveSettings();
        LoadSettings();
        if (m_pMainWnd)
            m_pMainWnd->OnUpdateDataPane();
        return;
    }
    // project was read before the sheet opened, and it still belongs to m_pDoc here, because a
    // closed project has already returned above.
    if (m_pDoc && project) {
        m_pDoc->ApplyToAllProfiles(m_settings.m_nProfOrder != 0);
        m_pDoc->ComputeProfileOffsets(0, 0);
        m_pDoc->ReloadDataViews(1);
        m_pDoc->RedrawSiteMap(1, orientationChanged ? 1 : 0);
    }
}

/*
 * The Project Manager dialog edits the document's project in place: its name and folder, its
 * baselines and their profiles, and its project type. Opened on an existing project (mode 1), it
 * first writes a backup file and a snapshot of state held only in memory, so Cancel can rebuild
 * the project from them. OK checks the name and folder, offers to copy profiles from other folders
 * into the project folder, then sets the document's path and removes the backup. While the dialog
 * runs, the document's m_pProjMngr points at it, and Leave clears that when the dialog ends or is
 * destroyed. Run sets the dialog up, and the free functions at the end give access from outside.
 */
#include "app/project/projmngr.h"

#include "app/document/documentwindows.h"
#include "app/project/listrows.h"
#include "app/project/proflist.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/markerlist.h"
#include "model/pathhelpers.h"
#include "model/profilecopies.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/dirdlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <system_error>

#include <sys/stat.h>

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDRETRY;
using platform::IDYES;

using projectlists::ClearList;
using projectlists::SelectedRow;
using projectlists::SelectRow;

namespace {

// The project extension is added to backup names and document paths, and OnOK strips it from typed
// names.
const char kProjectExtension[] = ".qvx";
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// The name a list shows for a profile: its data file's title, without the channel
// suffix for sets of several channels.
std::string ListName(const KRadarProfile& profile, bool cutSuffix)
{
    std::string name = GetTitleOfPath(profile.GetDataPath());
    if (cutSuffix)
        name.resize(name.size() >= 2 ? name.size() - 2 : 0);
    return name;
}

bool IsGpsVersion(int version)
{
    // Versions 2 and 4 are GPS projects, 1 and 3 baseline projects; ReadProjectType makes 3 and 4
    // the dualspan ones.
    return version == 2 || version == 4;
}

}  // namespace

// The state of one profile that RestoreFromBackup takes from memory rather than from the backup
// file: its markers, and the direction for GPS profiles.
struct CProjMngr::ProfileState {
    KMarkerList markers;
    bool forward = true;
};

// Filled by TakeSnapshot just before the backup is written, and laid over the project
// RestoreFromBackup reads back.
struct CProjMngr::Snapshot {
    // Keyed by data path, so restored profiles are matched by file and not by position. When a
    // path occurs in several sets, the one visited last wins.
    std::map<std::string, ProfileState> profiles;  // by data file
    std::vector<int> channels;                     // current channel of each set
    CFilterList filters;
    int data32 = 1;
    bool modified = false;
};

CProjMngr::CProjMngr(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(Text("Project Manager"));

    auto* nameLabel = new QLabel(Text("Project Name"), this);
    m_editPath = new QLineEdit(this);
    // The edit is at least as wide as 56 'x' characters.
    m_editPath->setMinimumWidth(m_editPath->fontMetrics().horizontalAdvance(QString(56, QLatin1Char('x'))));
    nameLabel->setBuddy(m_editPath);
    m_btnFolder = new QPushButton(this);
    m_btnFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnFolder->setToolTip(Text("Choose directory"));

    auto* baselines = new QGroupBox(Text("Baselines"), this);
    m_listBaselines = new QListWidget(baselines);
    m_listBaselines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_btnAddBaseline = new QPushButton(Text("Add"), baselines);
    m_btnDeleteBaseline = new QPushButton(Text("Delete"), baselines);

    auto* profiles = new QGroupBox(Text("Profiles"), this);
    m_listProfiles = new CProfList(profiles);
    m_listProfiles->SetOwner(this, kProfileListId);
    m_btnAddProfiles = new QPushButton(Text("Add"), profiles);
    m_btnDeleteProfile = new QPushButton(Text("Delete"), profiles);

    auto* type = new QGroupBox(Text("Project Type"), this);
    m_radioBaseline = new QRadioButton(Text("Baseline"), type);
    m_radioGPS = new QRadioButton(Text("GPS support"), type);
    m_checkDualspan = new QCheckBox(Text("Dualspan"), type);

    auto* coordinates = new QGroupBox(Text("Coordinate settings"), this);
    m_btnGeneral = new QPushButton(Text("General"), coordinates);
    m_btnAdvanced = new QPushButton(Text("Advanced"), coordinates);

    m_btnOK = new QPushButton(Text("OK"), this);
    m_btnCancel = new QPushButton(Text("Cancel"), this);
    // Only OK is the default button, so Return presses OK even while another button has focus.
    for (QPushButton* button : {m_btnFolder, m_btnAddBaseline, m_btnDeleteBaseline, m_btnAddProfiles,
                                m_btnDeleteProfile, m_btnGeneral, m_btnAdvanced, m_btnCancel})
        button->setAutoDefault(false);
    m_btnOK->setDefault(true);

    // Layout after the template: name on top, the two lists side by side, kind,
    // coordinate buttons, OK and Cancel on the right.
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_editPath, 1);
    nameRow->addWidget(m_btnFolder);

    auto listGroup = [](QGroupBox* group, QListWidget* list, QPushButton* add, QPushButton* remove) {
        auto* layout = new QVBoxLayout(group);
        list->setMinimumSize(150, 170);
        layout->addWidget(list, 1);
        layout->addSpacing(6);
        layout->addWidget(add, 0, Qt::AlignLeft);
        layout->addSpacing(6);
        layout->addWidget(remove, 0, Qt::AlignLeft);
    };
    listGroup(baselines, m_listBaselines, m_btnAddBaseline, m_btnDeleteBaseline);
    listGroup(profiles, m_listProfiles, m_btnAddProfiles, m_btnDeleteProfile);

    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(m_radioBaseline);
    typeLayout->addWidget(m_radioGPS);
    typeLayout->addWidget(m_checkDualspan);
    auto* coordinateLayout = new QVBoxLayout(coordinates);
    coordinateLayout->addWidget(m_btnGeneral, 0, Qt::AlignHCenter);
    coordinateLayout->addWidget(m_btnAdvanced, 0, Qt::AlignHCenter);

    auto* right = new QVBoxLayout;
    right->addWidget(type);
    right->addSpacing(8);
    right->addWidget(coordinates);
    right->addStretch(1);
    right->addWidget(m_btnOK, 0, Qt::AlignRight);
    right->addSpacing(6);
    right->addWidget(m_btnCancel, 0, Qt::AlignRight);

    auto* body = new QHBoxLayout;
    body->addWidget(baselines);
    body->addSpacing(8);
    body->addWidget(profiles);
    body->addSpacing(8);
    body->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addSpacing(8);
    layout->addLayout(body, 1);

    connect(m_btnAddBaseline, &QPushButton::clicked, this, [this] { OnAddBaseline(); });
    connect(m_btnDeleteBaseline, &QPushButton::clicked, this, [this] { OnDeleteBaseline(); });
    connect(m_btnAddProfiles, &QPushButton::clicked, this, [this] { OnAddProfiles(); });
    connect(m_btnDeleteProfile, &QPushButton::clicked, this, [this] { OnDeleteProfile(); });
    connect(m_btnAdvanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
    connect(m_btnFolder, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
    connect(m_btnGeneral, &QPushButton::clicked, this, [this] { OnGeneral(); });
    connect(m_radioBaseline, &QRadioButton::clicked, this, [this] { OnProjectType(); });
    connect(m_radioGPS, &QRadioButton::clicked, this, [this] { OnProjectType(); });
    connect(m_checkDualspan, &QCheckBox::clicked, this, [this] {
        // The box is the program's to set: back to its state before the click.
        m_checkDualspan->setChecked(!m_checkDualspan->isChecked());
        // Because of the revert, OnDualspan sees the box in its state from before the click.
        OnDualspan();
    });
    connect(m_listBaselines, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeBaseline(); });
    connect(m_listProfiles, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeProfile(); });
    connect(m_listProfiles, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkProfile(); });
    connect(m_btnOK, &QPushButton::clicked, this, &CProjMngr::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CProjMngr::reject);
    m_listProfiles->installEventFilter(this);
}

CProjMngr::~CProjMngr()
{
    // The document's pointer is cleared here too, for a dialog destroyed without OK or Cancel.
    Leave();
}

void CProjMngr::Leave()
{
    // The pointer is cleared only while it still names this dialog, so a registration made by
    // another dialog survives.
    if (m_pDoc && m_pDoc->m_pProjMngr == this)
        m_pDoc->m_pProjMngr = nullptr;
}

int CProjMngr::Run(CQuarvisDoc& doc, QWidget* parent, int mode, const std::string& path, std::string& backupPath)
{
    CProjMngr dialog(parent);
    dialog.m_pDoc = &doc;
    dialog.m_strPath = path;
    // Mode 1 edits an existing project: its type is locked and its path cannot be edited.
    if (mode == 1) {
        dialog.m_nMode = 1;
        dialog.m_bTypeLocked = 1;
        dialog.m_bPathEditable = 0;
    }
    // InitDialog runs before DoModal, so a failed backup is known up front. In that case the
    // dialog is never shown and IDCANCEL is returned. backupPath receives m_strBackupPath in both
    // cases.
    dialog.InitDialog();
    const int result = dialog.BackupFailed() ? IDCANCEL : dialog.DoModal();
    backupPath = dialog.m_strBackupPath;
    return result;
}

KQuarvisProject& CProjMngr::Project() const
{
    return *m_pDoc->m_pProject;
}

KRadarProfileSet* CProjMngr::SetAt(int index) const
{
    const auto& sets = Project().m_sets;
    // Any index out of range, including -1 for "no selection", gives nullptr.
    if (index < 0 || static_cast<std::size_t>(index) >= sets.size())
        return nullptr;
    return sets[static_cast<std::size_t>(index)].get();
}

bool CProjMngr::IsBaselineChecked() const
{
    return m_radioBaseline->isChecked();
}

bool CProjMngr::IsDualspanChecked() const
{
    return m_checkDualspan->isChecked();
}

int CProjMngr::ProfileSetIndex() const
{
    // In GPS mode the profiles belong to set 0. In baseline mode they belong to the selected
    // baseline, which is -1 when none is selected.
    return IsBaselineChecked() ? SelectedRow(m_listBaselines) : 0;
}

int CProjMngr::Box(const std::string& text, const char* caption, unsigned flags)
{
    return platform::MessageBox(text, caption, flags, GetSafeHwnd());
}

void CProjMngr::FillProfileList(int setIndex, bool cutSuffix)
{
    ClearList(m_listProfiles);
    const KRadarProfileSet* set = SetAt(setIndex);
    // With no such set, or a set without channels, the list stays empty.
    if (!set || set->m_matrix.GetChannelCount() == 0)
        return;
    // ClearList blocks signals only while clearing, so the additions are blocked as well. Filling
    // the list then never runs the selection handlers.
    const QSignalBlocker blocker(m_listProfiles);
    for (int column = 0; column < set->m_matrix.GetCount(); ++column)
        m_listProfiles->addItem(platform::DecodeText(ListName(*set->m_matrix.GetProfile(column), cutSuffix)));
}

void CProjMngr::FillBaselineList()
{
    ClearList(m_listBaselines);
    const QSignalBlocker blocker(m_listBaselines);
    // Baselines are shown numbered from 1 in set order, so row i is set i.
    for (std::size_t i = 0; i < Project().m_sets.size(); ++i)
        m_listBaselines->addItem(QString::fromStdString(platform::Format("Baseline %zu", i + 1)));
}

void CProjMngr::RefreshViews(bool siteMap)
{
    // Offsets are recomputed before the views reload, and the site map is redrawn only on request.
    m_pDoc->ComputeProfileOffsets(0, 0);
    m_pDoc->ReloadDataViews(1);
    if (siteMap)
        m_pDoc->RedrawSiteMap(1, 0);
}

void CProjMngr::ForgetCursorProfile()
{
    // The profile view's cursor pointer is dropped, so it cannot point into profiles that this
    // dialog changes or replaces.
    if (CQuarvisView* view = m_pDoc->FindProfileView())
        view->m_pCursorProfile = nullptr;
}

void CProjMngr::ForgetCurrentMarker()
{
    m_pDoc->m_pCurMarker = nullptr;
    m_pDoc->m_nCurMarker = -1;
}

void CProjMngr::DoDataExchange(platform::DataExchange& dx)
{
    if (dx.IsSaving()) {
        // The path is kept as UTF-8 bytes and decoded again with DecodeText when shown.
        const QByteArray bytes = m_editPath->text().toUtf8();
        m_strPath.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else {
        m_editPath->setText(platform::DecodeText(m_strPath));
    }
}

bool CProjMngr::OnInitDialog()
{
    platform::DataDialog::OnInitDialog();
    CQuarvisDoc& doc = *m_pDoc;
    // Until it ends, what it changes is the user's work, and its backup is its own.
    doc.m_pProjMngr = this;
    KQuarvisProject& project = Project();
    // The current set and the first visible profile are saved so that OnCancel can give them back
    // to the document.
    m_nSavedCurSet = doc.m_nCurSet;
    m_nSavedFirstProfile = doc.m_nFirstVisibleProfile;
    ForgetCursorProfile();

    // A version outside 1 to 4 is shown as 1, which is baseline without dualspan. Version 3 checks
    // baseline and dualspan; version 4 checks GPS and dualspan.
    const int version = project.m_nVersion >= 1 && project.m_nVersion <= 4 ? project.m_nVersion : 1;
    m_radioBaseline->setChecked(!IsGpsVersion(version));
    m_radioGPS->setChecked(IsGpsVersion(version));
    m_checkDualspan->setChecked(version > 2);
    // Pairs have two channels; a version 4 file may have given more, which stay.
    if (project.m_nVersion > 2 && project.m_nChannels < 2)
        project.m_nChannels = 2;

    if (m_nMode == 1) {
        // Reads m_strPath from the edit, because WriteBackup names the backup after it.
        UpdateData(true);
        if (!WriteBackup()) {
            m_bBackupFailed = true;
            // The call still reports success; Run sees BackupFailed and never shows the dialog.
            return true;
        }
    }

    if (!project.m_sets.empty())
        m_bOrientationEnabled = 0;
    // The profile list starts with the document's current set. Channel suffixes are cut when the
    // project has more than one channel.
    FillProfileList(m_nSavedCurSet, project.m_nChannels > 1);
    if (!IsGpsVersion(version))
        FillBaselineList();

    const bool profilesListed = m_listProfiles->count() > 0;
    if (!IsGpsVersion(version)) {
        const bool baselinesListed = m_listBaselines->count() > 0;
        m_btnDeleteBaseline->setEnabled(true);
        m_btnAddProfiles->setEnabled(baselinesListed);
        m_btnDeleteProfile->setEnabled(profilesListed);
        m_btnAdvanced->setEnabled(profilesListed);
        m_btnGeneral->setEnabled(profilesListed);
        // With no baselines, only Add Baseline stays usable: adding and deleting profiles and OK
        // are all switched off.
        if (!baselinesListed) {
            m_btnDeleteBaseline->setEnabled(false);
            m_btnAddProfiles->setEnabled(false);
            m_btnDeleteProfile->setEnabled(false);
            m_btnOK->setEnabled(false);
        }
        // SelectRow sends no selection signals, so restoring the selections does not run
        // OnSelChangeBaseline or OnSelChangeProfile.
        if (m_nSavedCurSet >= 0)
            SelectRow(m_listBaselines, m_nSavedCurSet);
    } else {
        // A GPS project has no baselines: the baseline list and its buttons are off, and profiles
        // can always be added.
        m_btnDeleteProfile->setEnabled(profilesListed);
        m_btnAddProfiles->setEnabled(true);
        m_btnAdvanced->setEnabled(false);
        m_btnGeneral->setEnabled(false);
        m_listBaselines->setEnabled(false);
        m_btnAddBaseline->setEnabled(false);
        m_btnDeleteBaseline->setEnabled(false);
    }
    if (m_nSavedFirstProfile >= 0)
        SelectRow(m_listProfiles, m_nSavedFirstProfile);

    // The type controls and the path controls follow the flags that Run sets for mode 1.
    m_radioBaseline->setEnabled(!m_bTypeLocked);
    m_radioGPS->setEnabled(!m_bTypeLocked);
    m_checkDualspan->setEnabled(!m_bTypeLocked);
    m_editPath->setEnabled(m_bPathEditable != 0);
    m_btnFolder->setEnabled(m_bPathEditable != 0);
    return true;
}

bool CProjMngr::WriteBackup()
{
    const std::string title = GetTitleOfPath(m_strPath);
    // A backup needs a title to be named after, so a project without one cannot be changed here.
    if (m_strPath.empty() || title.empty()) {
        Box("The Project Manager cannot change a project that has no file name.", "Error",
            platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // The snapshot is taken right before the file is written, so both describe the same moment.
    TakeSnapshot();
    // Every session keeps a backup of its own, under a temporary name of this process
    // that no other file has: another session's backup, another program's file or the
    // user's is never written, read or removed here. One that a killed session left is
    // removed the next time a project in that folder is read.
    const std::string folder = GetFolderOfPath(m_strPath);
    // The name passed is "~" plus the title plus ".qvx". The path actually written comes back in
    // m_strBackupPath, which both restore and delete use.
    if (Project().WriteTemporaryProjectFile(folder, "~" + title + kProjectExtension, m_strBackupPath)) {
        // The flag gates both DeleteBackup and the restore on Cancel.
        m_bBackupWritten = true;
        return true;
    }
    Box(platform::Format("The Project Manager cannot change the project: its backup\n%s\ncould not be written.\n%s",
                         Project().GetError().file.c_str(), Project().GetError().message.c_str()),
        "Error", platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

void CProjMngr::TakeSnapshot()
{
    m_snapshot = std::make_unique<Snapshot>();
    // Channels are recorded one per set in set order, and restore applies them by index only when
    // the set counts agree.
    for (const auto& set : Project().m_sets) {
        m_snapshot->channels.push_back(set->m_matrix.m_nCurChannel);
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row) {
                ProfileState& state = m_snapshot->profiles[profile->GetDataPath()];
                state.markers = profile->m_markerList;
                if (const auto* gps = dynamic_cast<const KGPSProfile*>(profile.get()))
                    state.forward = gps->m_bForward;
            }
    }
    // The global filter list and the data-width setting are saved because reading a project can
    // change them.
    m_snapshot->filters = g_filterList;
    m_snapshot->data32 = m_pDoc->GetSettings().m_bData32;
    m_snapshot->modified = m_pDoc->IsModified();
}

bool CProjMngr::RestoreFromBackup()
{
    CQuarvisDoc& doc = *m_pDoc;
    AppSettings& settings = doc.GetSettings();
    // The project is read into a new object, so the document's project stays untouched until the
    // swap and any failure before it leaves the project unchanged.
    auto restored = std::make_unique<KQuarvisProject>(settings);
    // Only this session's own file, under its own name: never one of another case.
    const std::string& backup = m_strBackupPath;
    struct stat st {};
    // When the backup path does not exist, the restore stops before any reading or change of
    // state.
    if (::lstat(backup.c_str(), &st) != 0)
        return false;
    // What reading the project told at open is not told again.
    const bool read = restored->Read(backup, platform::RereadReporter());
    // Reading loads the filter list and may set the data width: both go back as they were.
    if (m_snapshot) {
        // This runs whether or not the read succeeded, so a failed restore still leaves the
        // filters and the data width as they were.
        g_filterList = m_snapshot->filters;
        settings.m_bData32 = m_snapshot->data32;
    }
    if (!read)
        return false;

    // The backup holds the file's part of the project; markers not yet saved and the
    // shown channel come from memory.
    if (m_snapshot) {
        for (std::size_t s = 0; s < restored->m_sets.size(); ++s) {
            KProfileMatrix& matrix = restored->m_sets[s]->m_matrix;
            for (KProfileMatrix::Row& row : matrix.m_channels)
                for (auto& profile : row) {
                    const auto it = m_snapshot->profiles.find(profile->GetDataPath());
                    if (it == m_snapshot->profiles.end())
                        continue;
                    profile->m_markerList = it->second.markers;
                    if (auto* gps = dynamic_cast<KGPSProfile*>(profile.get()))
                        gps->m_bForward = it->second.forward;
                }
            // The shown channel is restored only when the set counts agree and the index is in
            // range. For example, a snapshot of 3 sets against 2 restored sets leaves every
            // channel as read.
            if (restored->m_sets.size() == m_snapshot->channels.size() && m_snapshot->channels[s] >= 0 &&
                m_snapshot->channels[s] < matrix.GetChannelCount())
                matrix.m_nCurChannel = m_snapshot->channels[s];
        }
    }
    // The restored project takes the current project's base path and file stamps, since the backup
    // has its own name and stamps.
    restored->m_strBasePath = Project().GetPathName();
    // What another program wrote since the project was opened is still asked about.
    restored->TakeFileStamps(Project());
    // The current marker points into the old project, so it is cleared before the swap destroys
    // that project.
    ForgetCurrentMarker();
    doc.m_pProject.swap(restored);
    // Profile settings are applied to the restored project as for the other projects, with the
    // profile order taken from the settings.
    doc.ApplyToAllProfiles(settings.m_nProfOrder != 0);
    if (m_snapshot)
        doc.SetModifiedFlag(m_snapshot->modified);
    return true;
}

void CProjMngr::DeleteBackup()
{
    if (!m_bBackupWritten)
        return;
    std::error_code ec;
    // Its own name exactly: a file of another case is not this session's.
    std::filesystem::remove(m_strBackupPath, ec);
    m_bBackupWritten = false;
}

void CProjMngr::OnBrowseFolder()
{
    UpdateData(true);
    platform::CDirDialog chooser;
    chooser.m_strCaption = "Choose directory";
    chooser.m_strStartFolder = GetFolderOfPath(m_strPath);
    if (!chooser.DoBrowse(GetSafeHwnd()))
        return;
    std::string folder = chooser.m_strFolder;
    // A folder without a trailing slash gets one. For example, "D:/surveys" becomes "D:/surveys/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    const int n = NextFreeFileNumber(folder, "Project", kProjectExtension);
    // The chosen path has no extension. With n = 3 it reads "D:/surveys/Project3".
    m_strPath = platform::Format("%sProject%d", folder.c_str(), n);
    UpdateData(false);
}

void CProjMngr::OnOK()
{
    // A refused exchange keeps the dialog open.
    if (!UpdateData(true))
        return;
    std::string path = m_strPath;
    // A name typed with the project file's extension names the same project.
    if (path.size() > 4 && platform::EqualsNoCase(path.substr(path.size() - 4), kProjectExtension))
        path.resize(path.size() - 4);
    const std::string folder = GetFolderOfPath(path);
    const std::string name = GetTitleOfPath(path);
    if (path.empty() || name.empty()) {
        Box("You have to set Project Name!", "ERROR", platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    const std::string base = folder + GetNameExtOfPath(path);
    if (!IsExistingFolder(folder)) {
        if (Box("Project path does not exist. Do you want to create path?", "ERROR",
                platform::MB_YESNO | platform::MB_ICONERROR) != IDYES)
            return;
        if (!CreateFolder(base, true)) {
            Box("The folder " + folder + " could not be created.", "ERROR", platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
    }
    // Copying was cancelled or declined, so the dialog stays open.
    if (!BringProfilesIntoFolder(folder)) {
        // What was copied or removed so far stays: the lists show the project as it is.
        const int setIndex = ProfileSetIndex();
        FillProfileList(setIndex, Project().m_nChannels > 1);
        // The old first visible row is clamped to the refilled list, and an empty list gives -1,
        // which selects nothing.
        SelectRow(m_listProfiles, std::min(m_pDoc->m_nFirstVisibleProfile, m_listProfiles->count() - 1));
        RefreshViews(true);
        return;
    }

    CQuarvisDoc& doc = *m_pDoc;
    m_strPath = base;
    Project().m_strBasePath = base;
    // The document's path gets the extension that base does not have.
    doc.SetPathName(base + kProjectExtension, false);
    // The backup goes only once OK has succeeded; every earlier return keeps it for Cancel.
    DeleteBackup();
    ForgetCursorProfile();
    if (m_bModified)
        doc.SetModifiedFlag(true);
    Leave();
    EndDialog(IDOK);
}

bool CProjMngr::BringProfilesIntoFolder(const std::string& folder)
{
    KQuarvisProject& project = Project();
    auto isOutside = [&](const KRadarProfile& profile) {
        // A profile is outside when the folder of its header file is not the target folder.
        return !IsSameFolder(GetFolderOfPath(profile.m_header.GetPathName()), folder);
    };
    int total = 0;
    int outside = 0;
    for (const auto& set : project.m_sets) {
        // Every set's current channel goes back to 0, even when no profile is outside.
        set->m_matrix.m_nCurChannel = 0;
        if (set->m_matrix.GetChannelCount() == 0)
            continue;
        // For example, sets of 5 and 3 columns with 2 profiles outside ask about 2 of 8.
        total += set->m_matrix.GetCount();
        for (int column = 0; column < set->m_matrix.GetCount(); ++column)
            if (isOutside(*set->m_matrix.GetProfile(column)))
                ++outside;
    }
    if (outside == 0)
        return true;
    const int answer = Box(platform::Format(kProfilesOutsideQuestion, outside, total),
                           "Warning", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // Yes copies the outside profiles into the folder, and No removes their columns from the
    // project.
    const bool copy = answer == IDYES;

    // The copies take their places together once all are made, and only then do the
    // profiles move to them: Cancel in the progress dialog, or after a copy or the
    // placing failed, leaves every file of the folder as it was (also those the user let
    // be overwritten) and every profile where it was.
    platform::CopyProgressDlg progress(kCopyingProfiles, GetSafeHwnd());
    KProfileCopies copies(folder, GetTitleOfPath(m_strPath) + kProjectExtension);
    struct Moved {
        KRadarProfile* profile;
        std::string newBase;
    };
    std::vector<Moved> moved;
    // Returns true when the user picks Cancel, which stops the copying, and false for Retry.
    auto stopAfterFailure = [&](const std::string& name, const std::string& why) {
        // The reason the system gave ("No space left on device") follows.
        return Box(platform::Format(kProfileCopyFailed, name.c_str()) + (why.empty() ? std::string() : "\n" + why),
                   "Error", platform::MB_RETRYCANCEL | platform::MB_ICONERROR) != IDRETRY;
    };

    for (const auto& set : project.m_sets) {
        KProfileMatrix& matrix = set->m_matrix;
        // The column is advanced only when it stays, because RemoveProfile moves the later columns
        // down into its place.
        for (int column = 0; column < matrix.GetCount();) {
            bool removed = false;
            for (int channel = 0; channel < matrix.GetChannelCount() && !removed; ++channel) {
                // A channel with fewer columns than this one has nothing at this column and is
                // skipped.
                if (column >= static_cast<int>(matrix.m_channels[static_cast<std::size_t>(channel)].size()))
                    continue;
                KRadarProfile* profile = matrix.GetProfileAt(channel, column);
                if (!isOutside(*profile))
                    continue;
                // Without copying, the first outside channel removes the whole column.
                if (!copy) {
                    removed = true;
                    break;
                }
                const std::string header = profile->m_header.GetPathName();
                const std::string name = GetTitleOfPath(header);
                const std::string source = GetFolderOfPath(header);
                bool skip = true;
                for (;;) {
                    std::string why;
                    // As handled here, result 1 means the target exists and the user is asked, and
                    // 2 is a failure or a cancel in the progress dialog. Any other result records
                    // the copy.
                    const int result = copies.CopyFiles(name, source, skip, &why);
                    if (result == 2 && progress.IsCancelled()) {
                        matrix.m_nCurChannel = 0;
                        return false;
                    }
                    if (result == 1) {
                        const int overwrite =
                            Box(platform::Format(kProfileExistsQuestion, name.c_str()),
                                "Warning", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
                        // Yes asks for the same copy again, now allowed to overwrite.
                        if (overwrite == IDYES) {
                            skip = false;
                            continue;
                        }
                        // No drops the column from the project instead of copying it.
                        if (overwrite == IDNO) {
                            removed = true;
                            break;
                        }
                        // Cancel stops before Commit, so none of the copies take their places.
                        matrix.m_nCurChannel = 0;
                        return false;
                    }
                    if (result == 2) {
                        if (!stopAfterFailure(name, why))
                            continue;
                        matrix.m_nCurChannel = 0;
                        return false;
                    }
                    // A copy's new base is the folder plus the profile's title.
                    moved.push_back({profile, folder + name});
                    break;
                }
            }
            matrix.m_nCurChannel = 0;
            if (removed) {
                // A channel of this column may have been copied before.
                for (int channel = 0; channel < matrix.GetChannelCount(); ++channel) {
                    const auto& row = matrix.m_channels[static_cast<std::size_t>(channel)];
                    if (column >= static_cast<int>(row.size()))
                        continue;
                    const KRadarProfile* gone = row[static_cast<std::size_t>(column)].get();
                    // Copies already recorded for channels of this column are dropped, so LoadCopy
                    // never targets a removed profile.
                    std::erase_if(moved, [gone](const Moved& m) { return m.profile == gone; });
                }
                set->RemoveProfile(column);
                ForgetCurrentMarker();
                // m_bModified lets OK and a failed Cancel mark the document as changed.
                m_bModified = 1;
            } else {
                ++column;
            }
        }
    }
    // Commit is tried again for as long as the user picks Retry. Cancel returns false before any
    // profile is moved.
    for (std::string why; !copies.Commit(&why);)
        if (stopAfterFailure(GetTitleOfPath(copies.FailedTarget()), why))
            return false;
    // The profiles now refer to their copies. Markers not yet saved stay; a copy that
    // does not load has said why, and the profile stays in the list.
    for (const Moved& m : moved)
        static_cast<void>(m.profile->LoadCopy(m.newBase, platform::RereadReporter()));
    // Keep is reached only after the commit and the loading of every copy.
    copies.Keep();
    return true;
}

void CProjMngr::OnCancel()
{
    CQuarvisDoc& doc = *m_pDoc;
    // An existing project is rebuilt from its backup; a new project instead loses all its sets.
    if (m_nMode == 1) {
        if (m_bBackupWritten) {
            if (RestoreFromBackup()) {
                DeleteBackup();
                ForgetCursorProfile();
            } else {
                // Only what is true of the file is said: another program may have removed it.
                const std::string& backup = m_strBackupPath;
                struct stat st {};
                // The file is checked again, so the message says whether the backup is still
                // there.
                const bool kept = ::lstat(backup.c_str(), &st) == 0;
                Box(platform::Format(kept ? "The project could not be restored from its backup file\n%s\nThe backup "
                                            "file is kept; the project stays as the Project Manager left it."
                                          : "The project could not be restored from its backup file\n%s\nThe backup "
                                            "file is gone; the project stays as the Project Manager left it.",
                                     backup.c_str()),
                    "Error", platform::MB_OK | platform::MB_ICONERROR);
                // The project stays as edited, so any change made during the session marks the
                // document as modified.
                if (m_bModified)
                    doc.SetModifiedFlag(true);
            }
        }
    } else {
        // A new project that was not accepted goes with its document.
        ForgetCurrentMarker();
        Project().m_sets.clear();
    }
    // In both modes the document gets back the current set and first visible profile it had when
    // the dialog opened.
    doc.m_nCurSet = m_nSavedCurSet;
    doc.m_nFirstVisibleProfile = m_nSavedFirstProfile;
    if (m_nMode == 1)
        RefreshViews(true);  // the views let go of the profiles that were replaced
    Leave();
    EndDialog(IDCANCEL);
}

void CProjMngr::ReadProjectType()
{
    const bool baseline = IsBaselineChecked();
    const bool pairs = IsDualspanChecked();
    // Baseline gives 1 and with dualspan 3; GPS gives 2 and with dualspan 4.
    Project().m_nVersion = baseline ? (pairs ? 3 : 1) : (pairs ? 4 : 2);
}

void CProjMngr::UpdateButtons()
{
    const bool baselines = m_listBaselines->count() > 0;
    const bool profiles = m_listProfiles->count() > 0;
    // The choice of buttons follows the project's version, not the radio buttons.
    if (!IsGpsVersion(Project().m_nVersion)) {
        m_btnAddBaseline->setEnabled(true);
        m_btnDeleteBaseline->setEnabled(baselines);
        m_btnAddProfiles->setEnabled(baselines);
        m_btnDeleteProfile->setEnabled(profiles);
    } else {
        m_btnAddBaseline->setEnabled(false);
        m_btnDeleteBaseline->setEnabled(false);
        m_btnAddProfiles->setEnabled(true);
        m_btnDeleteProfile->setEnabled(profiles);
    }
    // Advanced and General are enabled whenever the profile list has rows.
    m_btnAdvanced->setEnabled(profiles);
    m_btnGeneral->setEnabled(profiles);
}

int RunProjectManagerDialog(CQuarvisDoc& doc, int mode, const std::string& path, std::string& backupPath)
{
    // The dialog runs without a parent widget.
    return CProjMngr::Run(doc, nullptr, mode, path, backupPath);
}

bool ProjectManagerHasChanges(const CProjMngr& dialog)
{
    // Any nonzero m_bModified counts as a change.
    return dialog.m_bModified != 0;
}

void ProjectManagerRemoveBackup(CProjMngr& dialog)
{
    dialog.DeleteBackup();
}

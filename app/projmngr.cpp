/*
 * The Project Manager dialog edits a document's project in place: its baseline sets or its single
 * GPS set, the profiles in each set, the project kind, pair (Dualspan) mode, and the project's
 * folder and name. Run sets the mode and lock flags, and OnInitDialog records the document's
 * current set and first visible profile; in mode 1 it also writes a backup project file and a
 * snapshot of in-memory state before any control can change anything. Each handler changes the
 * project at once, keeps the two lists and the buttons in step with it, and asks the document to
 * redraw. OK brings profiles into the chosen folder, sets the new path and drops the backup;
 * Cancel in mode 1 rebuilds the project from the backup and snapshot, and otherwise empties the
 * sets.
 */
#include "app/projmngr.h"

#include "app/advdlg.h"
#include "app/advwarning.h"
#include "app/proflist.h"
#include "app/quarvisdoc.h"
#include "app/quarvisview.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/markerlist.h"
#include "model/pathhelpers.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/dirdlg.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/guimessagebox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDRETRY;
using platform::IDYES;

namespace {

// Description and pattern pairs separated by '|' and closed by '||', handed unchanged to the file
// dialog request in OnAddProfiles.
const char kProfileFilter[] = "Kavrel (*.rd3)|*.rd3|Kavrel (*.rd7)|*.rd7|All files (*.*)|*.*||";
// Base paths in this dialog carry no extension; this is appended when the document's path is set
// and when the backup is read or removed, and OnOK strips it (in any letter case) from a typed
// name.
const char kProjectExtension[] = ".qvx";

// Latin-1 conversion for the dialog's fixed ASCII captions; file and path names go through
// platform::DecodeText instead.
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// Row of the first selected item, or -1 when nothing is selected; callers treat -1 as "no
// baseline" or "no profile".
int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.front());
}

// Selects a row as the program does: without the notification a user's click gives.
void SelectRow(QListWidget* list, int row)
{
    // Blocking signals keeps itemSelectionChanged from reaching OnSelChangeBaseline or
    // OnSelChangeProfile, which would reset the document's indices and reload the views; callers
    // that use this update the document themselves.
    const QSignalBlocker blocker(list);
    // An out-of-range row, such as -1 after the only row was deleted, clears both the selection
    // and the current row, so SelectedRow then reports -1.
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(row);
}

void ClearList(QListWidget* list)
{
    // Clearing a list changes its selection too; blocked so the change handlers never run against
    // a half-emptied list.
    const QSignalBlocker blocker(list);
    list->clear();
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    // Case-sensitive suffix test; a text shorter than the suffix never matches, so no negative
    // offset reaches compare.
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The name a list shows for a profile: its data file's title, without the channel
// suffix for sets of several channels.
std::string ListName(const KRadarProfile& profile, bool cutSuffix)
{
    // Title of the data file path; for a pair it still ends in the channel suffix, e.g. "Line7_1".
    std::string name = GetTitleOfPath(profile.GetDataPath());
    // Callers pass true when the project has more than one channel; dropping two characters turns
    // "Line7_1" into "Line7". A title shorter than two characters becomes empty instead of
    // underflowing the size.
    if (cutSuffix)
        name.resize(name.size() >= 2 ? name.size() - 2 : 0);
    return name;
}

bool IsGpsVersion(int version)
{
    // ReadProjectType assigns 1 and 3 to baseline projects and 2 and 4 to GPS projects, single and
    // pairs respectively; this tests for the GPS pair of values.
    return version == 2 || version == 4;
}

// Both paths name one file: the same spelling as the disk resolves it, or the same file.
bool SameFile(const std::string& a, const std::string& b)
{
    // Both paths are resolved first so that two spellings the disk treats as one compare equal as
    // plain strings.
    const std::string ra = platform::ResolvePathCase(a);
    const std::string rb = platform::ResolvePathCase(b);
    if (ra == rb)
        return true;
    // The error_code overload of equivalent does not throw; a missing file or any other error
    // gives false.
    std::error_code ec;
    return std::filesystem::equivalent(ra, rb, ec) && !ec;
}

}  // namespace

// What a profile carries that the backup file does not: its marker list and, for GPS profiles, the
// direction flag. Entries are matched back by data path in RestoreFromBackup.
struct CProjMngr::ProfileState {
    KMarkerList markers;
    bool forward = true;
};

// Taken by TakeSnapshot when the backup is written. RestoreFromBackup uses it to put back what
// reading the backup alone would lose or change: markers, GPS directions, each set's current
// channel, the global filter list, the data-width setting and the document's modified flag.
struct CProjMngr::Snapshot {
    std::map<std::string, ProfileState> profiles;  // by data file
    std::vector<int> channels;                     // current channel of each set
    CFilterList filters;
    int data32 = 1;
    bool modified = false;
};

// Builds the widgets and layouts and connects the signals only; no project data is read here,
// because m_pDoc is set by Run after construction and before InitDialog.
CProjMngr::CProjMngr(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(Text("Project Manager"));

    auto* nameLabel = new QLabel(Text("Project Name"), this);
    m_editPath = new QLineEdit(this);
    // Minimum width of about 56 'x' characters in the edit's current font, so long paths stay
    // readable.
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
    // The list is given the dialog and kProfileListId; OnProfileBeginDrag and OnDrop act only on
    // messages whose lParam carries that id in its low 16 bits.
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
    // Every other button is kept from becoming the default when focused, and OK is made default,
    // so Enter in the path edit or a list accepts the dialog rather than pressing a focused
    // button.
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

    // Same arrangement for both groups: the list stretches, the Add and Delete buttons sit
    // left-aligned below it.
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
        // OnDualspan then reads the box in its pre-click state, asks about clearing a non-empty
        // project, and checks or unchecks the box itself only when the change goes ahead; a
        // refusal leaves it as it was.
        OnDualspan();
    });
    connect(m_listBaselines, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeBaseline(); });
    connect(m_listProfiles, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeProfile(); });
    // Double-click opens the per-profile properties through OnAdvanced, for baseline projects
    // only.
    connect(m_listProfiles, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkProfile(); });
    connect(m_btnOK, &QPushButton::clicked, this, &CProjMngr::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CProjMngr::reject);
    // Key presses on the profile list reach eventFilter before the list, where Delete removes the
    // selected profile.
    m_listProfiles->installEventFilter(this);
}

CProjMngr::~CProjMngr() = default;

// Static entry point. Mode 1 edits an existing project: the kind and Dualspan controls are locked
// and the path edit and folder button are disabled. Any other mode leaves m_nMode and both flags
// at their member defaults.
int CProjMngr::Run(CQuarvisDoc& doc, QWidget* parent, int mode, const std::string& path, std::string& backupPath)
{
    CProjMngr dialog(parent);
    dialog.m_pDoc = &doc;
    dialog.m_strPath = path;
    if (mode == 1) {
        dialog.m_nMode = 1;
        dialog.m_bTypeLocked = 1;
        dialog.m_bPathEditable = 0;
    }
    // InitDialog runs before DoModal so BackupFailed can be tested; when the mode 1 backup could
    // not be written the dialog is never shown and Run returns IDCANCEL.
    dialog.InitDialog();
    const int result = dialog.BackupFailed() ? IDCANCEL : dialog.DoModal();
    // Handed back in every case: the backup base path WriteBackup chose (without extension), even
    // when writing it failed, or empty if no backup was attempted.
    backupPath = dialog.m_strBackupPath;
    return result;
}

KQuarvisProject& CProjMngr::Project() const
{
    // The document must own a project; the handlers dereference it without a check.
    return *m_pDoc->m_pProject;
}

// Bounds-checked lookup: -1 from an empty selection, or an index past the last set, yields
// nullptr, and callers test for it before use.
KRadarProfileSet* CProjMngr::SetAt(int index) const
{
    const auto& sets = Project().m_sets;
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
    // GPS projects have a single set at index 0; baseline projects use the selected baseline row,
    // which is -1 when nothing is selected.
    return IsBaselineChecked() ? SelectedRow(m_listBaselines) : 0;
}

// Message boxes are owned by this dialog; the return value is the IDYES/IDNO/IDOK/IDCANCEL/IDRETRY
// code compared by callers.
int CProjMngr::Box(const std::string& text, const char* caption, unsigned flags)
{
    return platform::MessageBox(text, caption, flags, GetSafeHwnd());
}

void CProjMngr::FillProfileList(int setIndex, bool cutSuffix)
{
    ClearList(m_listProfiles);
    const KRadarProfileSet* set = SetAt(setIndex);
    if (!set || set->m_matrix.GetChannelCount() == 0)
        return;
    // Additions must not fire selection handlers while the list is being rebuilt.
    const QSignalBlocker blocker(m_listProfiles);
    for (int column = 0; column < set->m_matrix.GetCount(); ++column)
        m_listProfiles->addItem(platform::DecodeText(ListName(*set->m_matrix.GetProfile(column), cutSuffix)));
}

// Rows are named by 1-based position, so row i always stands for m_sets[i]; OnDeleteBaseline
// renumbers to keep this true.
void CProjMngr::FillBaselineList()
{
    ClearList(m_listBaselines);
    const QSignalBlocker blocker(m_listBaselines);
    for (std::size_t i = 0; i < Project().m_sets.size(); ++i)
        m_listBaselines->addItem(QString::fromStdString(platform::Format("Baseline %zu", i + 1)));
}

void CProjMngr::RefreshViews(bool siteMap)
{
    // Offsets are recomputed before the data views reload; the site map is redrawn only when the
    // caller asks, e.g. after positions or the current set changed.
    m_pDoc->ComputeProfileOffsets(0, 0);
    m_pDoc->ReloadDataViews(1);
    if (siteMap)
        m_pDoc->RedrawSiteMap(1, 0);
}

void CProjMngr::ForgetCursorProfile()
{
    // The profile view's cursor pointer may refer to a profile removed or replaced here, so it is
    // cleared at the start and whenever the dialog ends with the project changed.
    if (CQuarvisView* view = m_pDoc->FindProfileView())
        view->m_pCursorProfile = nullptr;
}

void CProjMngr::ForgetCurrentMarker()
{
    // Called after any removal or replacement of profiles, since both the pointer and the index
    // may refer to a marker of a profile that no longer exists.
    m_pDoc->m_pCurMarker = nullptr;
    m_pDoc->m_nCurMarker = -1;
}

void CProjMngr::DoDataExchange(platform::DataExchange& dx)
{
    // Only the project path moves between the edit and m_strPath: saving copies the edit's UTF-8
    // bytes as they are, loading decodes them back for display.
    if (dx.IsSaving()) {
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
    KQuarvisProject& project = Project();
    // Saved so OnCancel can put the document's selection back exactly as it was.
    m_nSavedCurSet = doc.m_nCurSet;
    m_nSavedFirstProfile = doc.m_nFirstVisibleProfile;
    ForgetCursorProfile();

    // A stored version outside 1..4 is shown as 1, a single-channel baseline project; the stored
    // value itself is left for ReadProjectType to overwrite.
    const int version = project.m_nVersion >= 1 && project.m_nVersion <= 4 ? project.m_nVersion : 1;
    m_radioBaseline->setChecked(!IsGpsVersion(version));
    m_radioGPS->setChecked(IsGpsVersion(version));
    m_checkDualspan->setChecked(version > 2);
    // Pairs have two channels; a version 4 file may have given more, which stay.
    if (project.m_nVersion > 2 && project.m_nChannels < 2)
        project.m_nChannels = 2;

    // Mode 1 backs up before any control can change the project; on failure the method returns
    // early with m_bBackupFailed set, and Run cancels without showing the dialog.
    if (m_nMode == 1) {
        // Takes the path from the edit into m_strPath first, because the backup's name is derived
        // from it.
        UpdateData(true);
        if (!WriteBackup()) {
            m_bBackupFailed = true;
            return true;
        }
    }

    // Once a project has sets, the orientation options in the General dialog stay disabled for
    // this run.
    if (!project.m_sets.empty())
        m_bOrientationEnabled = 0;
    // Lists the profiles of the saved current set; a saved -1 makes SetAt return null and the list
    // stays empty.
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
        // With no baseline at all only Add Baseline is useful, and OK stays disabled until one is
        // added.
        if (!baselinesListed) {
            m_btnDeleteBaseline->setEnabled(false);
            m_btnAddProfiles->setEnabled(false);
            m_btnDeleteProfile->setEnabled(false);
            m_btnOK->setEnabled(false);
        }
        if (m_nSavedCurSet >= 0)
            SelectRow(m_listBaselines, m_nSavedCurSet);
    } else {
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

    // A locked type (mode 1) keeps the kind and Dualspan controls read-only for the whole run.
    m_radioBaseline->setEnabled(!m_bTypeLocked);
    m_radioGPS->setEnabled(!m_bTypeLocked);
    m_checkDualspan->setEnabled(!m_bTypeLocked);
    m_editPath->setEnabled(m_bPathEditable != 0);
    m_btnFolder->setEnabled(m_bPathEditable != 0);
    return true;
}

// Writes the project file under the same folder with "~" before the title, e.g. base "/data/Site"
// gives "/data/~Site" plus the project extension, and takes the in-memory snapshot. Returns false,
// after telling the user, when the path has no name or the write fails.
bool CProjMngr::WriteBackup()
{
    const std::string title = GetTitleOfPath(m_strPath);
    if (m_strPath.empty() || title.empty()) {
        Box("The Project Manager cannot change a project that has no file name.", "Error",
            platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    m_strBackupPath = GetFolderOfPath(m_strPath) + "~" + title;
    // Snapshot taken before the write so both describe the same moment.
    TakeSnapshot();
    if (!Project().WriteProjectFile(m_strBackupPath)) {
        const std::string& error = Project().GetError().message;
        Box(platform::Format("The Project Manager cannot change the project: its backup\n%s%s\ncould not be "
                             "written.\n%s",
                             m_strBackupPath.c_str(), kProjectExtension, error.c_str()),
            "Error", platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // Only a written backup is ever restored from or deleted.
    m_bBackupWritten = true;
    return true;
}

void CProjMngr::TakeSnapshot()
{
    m_snapshot = std::make_unique<Snapshot>();
    // Keyed by data path; a file used in more than one place keeps the state of the last
    // occurrence seen.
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
    m_snapshot->filters = g_filterList;
    m_snapshot->data32 = m_pDoc->GetSettings().m_bData32;
    m_snapshot->modified = m_pDoc->IsModified();
}

bool CProjMngr::RestoreFromBackup()
{
    CQuarvisDoc& doc = *m_pDoc;
    AppSettings& settings = doc.GetSettings();
    // Reads the backup into a fresh project; the document's project is swapped only after a
    // successful read, so a failed read leaves it untouched.
    auto restored = std::make_unique<KQuarvisProject>(settings);
    const bool read = restored->Read(m_strBackupPath + kProjectExtension, platform::MessageBoxReporter());
    // Reading loads the filter list and may set the data width: both go back as they were.
    if (m_snapshot) {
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
            // The saved channel is reused only when the restored project has as many sets as the
            // snapshot and the index fits the restored matrix; otherwise the matrix keeps the
            // channel reading gave it.
            if (restored->m_sets.size() == m_snapshot->channels.size() && m_snapshot->channels[s] >= 0 &&
                m_snapshot->channels[s] < matrix.GetChannelCount())
                matrix.m_nCurChannel = m_snapshot->channels[s];
        }
    }
    // The project's base path is taken from the current project, so the "~" backup name never
    // becomes the project's own path.
    restored->m_strBasePath = Project().GetPathName();
    // Cleared before the swap, which frees the old project and the marker the document may still
    // point to.
    ForgetCurrentMarker();
    doc.m_pProject.swap(restored);
    // Settings are reapplied to every profile of the restored project, passing whether a profile
    // order is set.
    doc.ApplyToAllProfiles(settings.m_nProfOrder != 0);
    // The document regains the modified state it had before the dialog opened.
    if (m_snapshot)
        doc.SetModifiedFlag(m_snapshot->modified);
    return true;
}

void CProjMngr::DeleteBackup()
{
    // Removal errors are ignored; the flag is cleared so a second call, e.g. from OK then Cancel
    // paths, does nothing.
    if (!m_bBackupWritten)
        return;
    std::error_code ec;
    std::filesystem::remove(platform::ResolvePathCase(m_strBackupPath + kProjectExtension), ec);
    m_bBackupWritten = false;
}

void CProjMngr::OnAddBaseline()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int n = m_listBaselines->count();
    // The new set gets two channels in Dualspan mode and one otherwise, matching the project's
    // current kind.
    Project().m_sets.push_back(std::make_unique<KRadarProfileSet>(doc.GetSettings(), IsDualspanChecked() ? 2 : 1));
    {
        const QSignalBlocker blocker(m_listBaselines);
        // Named from the row count before the push, so with two baselines listed the new one is
        // "Baseline 3".
        m_listBaselines->addItem(QString::fromStdString(platform::Format("Baseline %d", n + 1)));
    }
    // Selection is made with signals blocked, so the document's current set and first profile are
    // updated by hand just below.
    SelectRow(m_listBaselines, n);
    doc.m_nCurSet = n;
    doc.m_nFirstVisibleProfile = 0;
    ClearList(m_listProfiles);
    m_btnAdvanced->setEnabled(false);
    m_btnGeneral->setEnabled(false);
    m_btnDeleteProfile->setEnabled(false);
    m_btnAddProfiles->setEnabled(true);
    m_btnDeleteBaseline->setEnabled(true);
    m_btnOK->setEnabled(true);
    m_bModified = 1;
    RefreshViews(false);
}

void CProjMngr::OnDeleteBaseline()
{
    const int i = SelectedRow(m_listBaselines);
    if (i >= 0) {
        // The set is removed from the project before its row, and the current marker is dropped
        // since it may have belonged to that set.
        Project().RemoveSet(i);
        ForgetCurrentMarker();
        {
            const QSignalBlocker blocker(m_listBaselines);
            delete m_listBaselines->takeItem(i);
            // The rows after it name their sets by number: renumber them.
            for (int row = 0; row < m_listBaselines->count(); ++row)
                m_listBaselines->item(row)->setText(QString::fromStdString(platform::Format("Baseline %d", row + 1)));
        }
        // Selects the row that moved into the deleted one's place, or the new last row; deleting
        // the only row passes -1, which clears the selection.
        SelectRow(m_listBaselines, i < m_listBaselines->count() ? i : i - 1);
        if (m_listBaselines->count() == 0) {
            m_btnAddProfiles->setEnabled(false);
            m_btnDeleteProfile->setEnabled(false);
        }
        m_bModified = 1;
    }
    // Runs even when nothing was deleted, so the document and the profile list always follow the
    // baseline selection, empty or not.
    OnSelChangeBaseline();
    if (m_listBaselines->count() == 0) {
        m_btnDeleteBaseline->setEnabled(false);
        m_btnAdvanced->setEnabled(false);
        m_btnGeneral->setEnabled(false);
        m_btnOK->setEnabled(false);
    }
}

void CProjMngr::OnSelChangeBaseline()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int s = SelectedRow(m_listBaselines);
    // -1 when nothing is selected; SetAt and FillProfileList then find no set.
    doc.m_nCurSet = s;
    // Never -1: the views index profiles from it.
    doc.m_nFirstVisibleProfile = 0;
    // Emptied first so a cleared selection shows no profiles; with a set selected the list is
    // refilled and its first profile selected.
    ClearList(m_listProfiles);
    if (s >= 0) {
        FillProfileList(s, Project().m_nChannels > 1);
        const bool listed = m_listProfiles->count() > 0;
        if (listed)
            SelectRow(m_listProfiles, 0);
        m_btnAdvanced->setEnabled(listed);
        m_btnGeneral->setEnabled(listed);
        m_btnDeleteProfile->setEnabled(listed);
    }
    RefreshViews(true);
}

void CProjMngr::OnSelChangeProfile()
{
    // An emptied selection is ignored, so the document keeps its last first-visible profile.
    const int row = SelectedRow(m_listProfiles);
    if (row < 0)
        return;
    m_pDoc->m_nFirstVisibleProfile = row;
    m_pDoc->ReloadDataViews(1);
    m_pDoc->RedrawSiteMap(1, 0);
}

void CProjMngr::OnDeleteProfile()
{
    CQuarvisDoc& doc = *m_pDoc;
    // Deletes the selected column from the set the current kind points to: the selected baseline,
    // or set 0 for GPS.
    const int r = SelectedRow(m_listProfiles);
    KRadarProfileSet* set = SetAt(ProfileSetIndex());
    bool deleted = false;
    // The row must fall inside the set's columns; a stale list row past them deletes nothing.
    if (r >= 0 && set && set->m_matrix.GetChannelCount() > 0 && r < set->m_matrix.GetCount()) {
        set->RemoveProfile(r);
        ForgetCurrentMarker();
        deleted = true;
        {
            const QSignalBlocker blocker(m_listProfiles);
            delete m_listProfiles->takeItem(r);
        }
        // E.g. deleting row 2 of three leaves two rows and selects row 1; deleting row 0 selects
        // the new row 0.
        const int selected = r < m_listProfiles->count() ? r : r - 1;
        SelectRow(m_listProfiles, selected);
        // With the last profile gone the first one shown is still 0, never -1.
        doc.m_nFirstVisibleProfile = std::max(selected, 0);
        doc.m_nCurProfile = std::max(selected, 0);
    }
    // Delete with nothing selected disables the profile buttons as well; in GPS projects OK is
    // disabled when no profile remains.
    if (m_listProfiles->count() == 0 || r < 0) {
        m_btnAdvanced->setEnabled(false);
        m_btnGeneral->setEnabled(false);
        m_btnDeleteProfile->setEnabled(false);
        if (!IsBaselineChecked())
            m_btnOK->setEnabled(false);
    }
    RefreshViews(false);
    // The project counts as changed only when a column was actually removed.
    if (deleted)
        m_bModified = 1;
}

void CProjMngr::OnDblClkProfile()
{
    // Only baseline projects have the per-profile properties dialog.
    if (!IsGpsVersion(Project().m_nVersion))
        OnAdvanced();
}

// Returns -2 for a handled Delete key and -1 for any other key, letting the list handle it; the
// second argument is not read.
int CProjMngr::OnVKeyToItem(int key, int)
{
    if (key != Qt::Key_Delete)
        return -1;
    OnDeleteProfile();
    return -2;
}

bool CProjMngr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listProfiles && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A handled Delete is consumed here; every other event goes on to the base class filter.
        if (OnVKeyToItem(key->key(), m_listProfiles->currentRow()) == -2)
            return true;
    }
    return platform::DataDialog::eventFilter(watched, event);
}

// Routes the profile list's drag messages; any other message returns 0.
platform::LRESULT CProjMngr::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg == UM_PROFILE_DRAG_BEGIN)
        return OnProfileBeginDrag(wParam, lParam);
    if (msg == UM_PROFILE_DROPPED)
        return OnDrop(wParam, lParam);
    return 0;
}

platform::LRESULT CProjMngr::OnProfileBeginDrag(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Ignores messages from any list but the profile list.
    if ((lParam & 0xFFFF) != kProfileListId)
        return 0;
    // wParam carries a screen point; it is mapped into the list viewport, and a start outside the
    // viewport leaves m_nDragSource as it was.
    const QPoint client = m_listProfiles->viewport()->mapFromGlobal(UnpackPoint(wParam));
    if (!m_listProfiles->viewport()->rect().contains(client))
        return 0;
    const int row = m_listProfiles->ItemFromPoint(client);
    // A row not below the current count is stored as -1, so such a drag moves nothing on drop.
    m_nDragSource = row < m_listProfiles->count() ? row : -1;
    return 0;
}

platform::LRESULT CProjMngr::OnDrop(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if ((lParam & 0xFFFF) != kProfileListId)
        return 0;
    // The source is consumed before any check, so every drop, accepted or refused, ends the drag.
    const int s = m_nDragSource;
    m_nDragSource = -1;
    const QPoint client = m_listProfiles->viewport()->mapFromGlobal(UnpackPoint(wParam));
    if (!m_listProfiles->viewport()->rect().contains(client))
        return 0;
    int t = m_listProfiles->ItemFromPoint(client);
    const int setIndex = ProfileSetIndex();
    KRadarProfileSet* set = SetAt(setIndex);
    if (s < 0 || t < 0 || !set || set->m_matrix.GetChannelCount() == 0)
        return 0;
    const int n = set->m_matrix.GetCount();
    if (s >= n)
        return 0;
    // A target past the end means after the last column.
    t = std::min(t, n);
    // Removing the source first shifts later positions down by one. E.g. n=5, s=1 dropped on row
    // 3: t becomes 2 and the order is 0,2,1,3,4, so the dragged column lands just before the row
    // it was dropped on.
    if (s < t)
        --t;
    if (t != s) {
        // Every channel of the column moves together.
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        order.erase(order.begin() + s);
        order.insert(order.begin() + t, s);
        // Columns are permuted in every channel at once, so pairs stay aligned.
        set->m_matrix.PermuteColumns(order);
        // The distances are then re-sorted against the new column order, so the set keeps its
        // distance order after the move.
        KeepOrderByDistance(*set);
        m_bModified = 1;
    }
    CQuarvisDoc& doc = *m_pDoc;
    doc.m_nFirstVisibleProfile = t;
    doc.m_nCurProfile = t;
    // The list shows the set as it now is, so the two never differ in order.
    FillProfileList(setIndex, Project().m_nChannels > 1);
    SelectRow(m_listProfiles, t);
    RefreshViews(false);
    return 0;
}

// Keeps distances in sort order along the columns without moving any column: the existing
// distances are sorted and handed back by position. E.g. distances 0,1,2 read 1,2,0 after column 0
// is dragged to the end; sorted they become 0,1,2 again, so the moved profile now has distance 2.
void CProjMngr::KeepOrderByDistance(KRadarProfileSet& set)
{
    KProfileMatrix& matrix = set.m_matrix;
    const int n = matrix.GetCount();
    std::vector<double> distances;
    for (int k = 0; k < n; ++k) {
        const auto* profile = dynamic_cast<const KBaseLineProfile*>(matrix.GetProfile(k));
        if (!profile)
            return;  // GPS sets keep the order they are given
        distances.push_back(profile->m_dDist2Base);
    }
    // The order the set sorts by: ascending (or descending), a distance that is no
    // number after every other.
    const bool descending = set.m_bDescending;
    // stable_sort keeps equal distances in their current column order.
    std::stable_sort(distances.begin(), distances.end(), [descending](double a, double b) {
        if (std::isnan(a) != std::isnan(b))
            return std::isnan(b);
        return descending ? a > b : a < b;
    });
    // Every channel of column k gets the k-th distance, so pairs stay together; rows shorter than
    // k are skipped.
    for (int k = 0; k < n; ++k)
        for (int row = 0; row < matrix.GetChannelCount(); ++row) {
            if (k >= static_cast<int>(matrix.m_channels[static_cast<std::size_t>(row)].size()))
                continue;
            if (auto* profile = dynamic_cast<KBaseLineProfile*>(matrix.GetProfileAt(row, k)))
                profile->m_dDist2Base = distances[static_cast<std::size_t>(k)];
        }
}

void CProjMngr::OnAdvanced()
{
    CQuarvisDoc& doc = *m_pDoc;
    // Both selections become the document's current set and first visible profile, which
    // EditProfileProperties then works on.
    const int baseline = SelectedRow(m_listBaselines);
    const int profile = SelectedRow(m_listProfiles);
    doc.m_nCurSet = baseline;
    doc.m_nFirstVisibleProfile = profile;
    // Either selection missing: nothing is edited and the document keeps 0, never -1, as first
    // visible profile.
    if (profile < 0 || baseline < 0) {
        doc.m_nFirstVisibleProfile = std::max(profile, 0);
        return;
    }
    platform::Settings store;
    // A non-zero stored flag shows the warning before editing; declining the warning edits
    // nothing.
    int showAgain = store.GetInt(AppSettings::kAdvWarnFlag, AppSettings::kAdvWarnFlagDefault);
    if (showAgain) {
        CAdvWarning warning(this);
        warning.m_bShowAgain = showAgain;
        if (RunAdvWarning(warning) != IDOK)
            return;
        // Taken back from the warning so its check box can turn the warning off for later runs.
        showAgain = warning.m_bShowAgain;
    }
    // Written whenever editing proceeds, even when the warning was not shown, in which case 0 is
    // stored again.
    store.WriteInt(AppSettings::kAdvWarnFlag, showAgain);
    store.Flush();

    if (doc.EditProfileProperties() != IDOK)
        return;
    // The dialog counts as changed as soon as the properties dialog returns IDOK.
    m_bModified = 1;
    // The new distance may have moved the profile: the list follows the set.
    const KRadarProfileSet* set = SetAt(baseline);
    // Suffix cutting here follows the set's own channel count rather than the project's.
    FillProfileList(baseline, set && set->m_matrix.GetChannelCount() > 1);
    SelectRow(m_listProfiles, profile);
}

int CProjMngr::RunAdvWarning(CAdvWarning& dialog)
{
    return dialog.DoModal();
}

int CProjMngr::RunGeneralDialog(CAdvDlg& dialog)
{
    return dialog.DoModal();
}

// Lays out every profile of the current set along one line using options stored in the settings:
// equal spacing, right or left direction, and reversed odd columns. Sets with no channels or
// columns are left alone.
void CProjMngr::OnGeneral()
{
    CQuarvisDoc& doc = *m_pDoc;
    KRadarProfileSet* set = SetAt(doc.m_nCurSet);
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int n = matrix.GetCount();
    const AppSettings& settings = doc.GetSettings();

    platform::Settings store;
    // Bit 1 is equal interval, 2 right, 4 left, 8 opposite; the same encoding is written back
    // after OK.
    const int state = store.GetInt(AppSettings::kAdvState, AppSettings::kAdvStateDefault);
    double distance = 0.0;  // text that is no number reads as 0
    platform::ParseDouble(store.GetString(AppSettings::kAdvDist, AppSettings::kAdvDistDefault), distance);
    CAdvDlg dialog(this);
    dialog.m_strUnit = settings.GetUnitName();
    dialog.m_bEqualInterval = (state & 1) ? 1 : 0;
    dialog.m_bRight = (state & 2) ? 1 : 0;
    dialog.m_bLeft = (state & 4) ? 1 : 0;
    dialog.m_bOpposite = (state & 8) ? 1 : 0;
    dialog.m_dDistance = distance;
    dialog.m_bOrientationEnabled = m_bOrientationEnabled;
    if (RunGeneralDialog(dialog) != IDOK)
        return;

    // The dialog's distance is in display units and is converted to metres before use.
    const double d = settings.ToMetres(dialog.m_dDistance);
    // Every profile's end lies at (n-1) spacings, or at one spacing for a single column; e.g. 5
    // columns 2 m apart give 8 m.
    const float length = n > 1 ? static_cast<float>(n - 1) * static_cast<float>(d) : static_cast<float>(d);
    // Every channel of a column lies where the column lies.
    for (int row = 0; row < matrix.GetChannelCount(); ++row) {
        const KProfileMatrix::Row& profiles = matrix.m_channels[static_cast<std::size_t>(row)];
        KBaseLineProfile* previous = nullptr;
        // Channels shorter than n stop early, and non-baseline profiles are skipped without
        // becoming the previous profile.
        for (int k = 0; k < n && k < static_cast<int>(profiles.size()); ++k) {
            auto* p = dynamic_cast<KBaseLineProfile*>(profiles[static_cast<std::size_t>(k)].get());
            if (!p)
                continue;
            // Columns 1, 3, 5 and so on are the ones reversed when Opposite is set.
            const bool odd = k % 2 == 1;
            // A reversed profile is offset by its full length: last trace times the trace
            // interval.
            const double reversedLength = p->m_header.m_lastTrace * p->m_header.GetTraceInterval();
            // Equal interval: column 0 keeps its own distance and each later one is the previous
            // plus d; e.g. 10 m with d=2 gives 10, 12, 14.
            if (dialog.m_bEqualInterval && k > 0 && previous)
                p->m_dDist2Base = previous->m_dDist2Base + d;
            // Right runs along +x at 270 degrees, reversed columns at 90; with both Right and Left
            // set, Left is applied second and wins.
            if (dialog.m_bRight) {
                const bool opposite = dialog.m_bOpposite && odd;
                p->m_dAngle = opposite ? 90.0 : 270.0;
                p->m_dLength = opposite ? reversedLength : 0.0;
                p->m_start = point3D(0.0, 0.0, 0.0);
                p->m_end = point3D(length, 0.0, 0.0);
            }
            // Left mirrors Right: 90 degrees normally, 270 reversed, ending at -length on the x
            // axis.
            if (dialog.m_bLeft) {
                const bool opposite = dialog.m_bOpposite && odd;
                p->m_dAngle = opposite ? 270.0 : 90.0;
                p->m_dLength = opposite ? reversedLength : 0.0;
                p->m_start = point3D(0.0, 0.0, 0.0);
                p->m_end = point3D(-length, 0.0, 0.0);
            }
            previous = p;
        }
    }

    const int newState = (dialog.m_bEqualInterval ? 1 : 0) | (dialog.m_bRight ? 2 : 0) | (dialog.m_bLeft ? 4 : 0) |
                         (dialog.m_bOpposite ? 8 : 0);
    store.WriteInt(AppSettings::kAdvState, newState);
    // Stored as "%4.1f" text, so one decimal survives; 12.34 comes back as 12.3.
    store.WriteString(AppSettings::kAdvDist, platform::Format("%4.1f", dialog.m_dDistance));
    store.Flush();
    m_bModified = 1;
    RefreshViews(true);
}

void CProjMngr::OnBrowseFolder()
{
    // The edit's current text supplies the start folder.
    UpdateData(true);
    platform::CDirDialog chooser;
    chooser.m_strCaption = "Choose directory";
    chooser.m_strStartFolder = GetFolderOfPath(m_strPath);
    if (!chooser.DoBrowse(GetSafeHwnd()))
        return;
    std::string folder = chooser.m_strFolder;
    // A separator is appended so the folder and file name join correctly.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    // Proposes "ProjectN" in the chosen folder, N being the next number for which no project file
    // exists; the path carries no extension.
    const int n = NextFreeFileNumber(folder, "Project", kProjectExtension);
    m_strPath = platform::Format("%sProject%d", folder.c_str(), n);
    UpdateData(false);
}

// Validates the name, makes sure the folder exists, brings profiles into it, then sets the
// document's path and ends with IDOK; every refusal or failure keeps the dialog open.
void CProjMngr::OnOK()
{
    if (!UpdateData(true))
        return;
    std::string path = m_strPath;
    // A name typed with the project file's extension names the same project.
    if (path.size() > 4 && platform::EqualsNoCase(path.substr(path.size() - 4), kProjectExtension))
        path.resize(path.size() - 4);
    const std::string folder = GetFolderOfPath(path);
    const std::string name = GetTitleOfPath(path);
    // Example: "/data/" or "/data/.qvx" has no title and is refused.
    if (path.empty() || name.empty()) {
        Box("You have to set Project Name!", "ERROR", platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // The base path is the folder plus the trimmed name, e.g. "/data/Site.qvx" typed gives
    // "/data/Site".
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
    if (!BringProfilesIntoFolder(folder)) {
        // What was copied or removed so far stays: the lists show the project as it is.
        const int setIndex = ProfileSetIndex();
        FillProfileList(setIndex, Project().m_nChannels > 1);
        // The saved first-visible profile is clamped to the last row; an empty list gives -1,
        // which clears the selection.
        SelectRow(m_listProfiles, std::min(m_pDoc->m_nFirstVisibleProfile, m_listProfiles->count() - 1));
        RefreshViews(true);
        return;
    }

    CQuarvisDoc& doc = *m_pDoc;
    // The project keeps the base without extension; the document's path name gets the project
    // extension.
    m_strPath = base;
    Project().m_strBasePath = base;
    doc.SetPathName(base + kProjectExtension, false);
    // The backup is removed only now that OK has succeeded; a later Cancel cannot reach it.
    DeleteBackup();
    ForgetCursorProfile();
    // A modified dialog marks the document modified; an untouched one leaves the flag as it was.
    if (m_bModified)
        doc.SetModifiedFlag(true);
    EndDialog(IDOK);
}

// Counts columns whose profile header lies outside folder, then asks once: Yes copies those
// profiles in and reloads them from the copies, No removes them from their sets, Cancel changes
// nothing. Returns false on Cancel or when a copy is given up.
bool CProjMngr::BringProfilesIntoFolder(const std::string& folder)
{
    KQuarvisProject& project = Project();
    auto isOutside = [&](const KRadarProfile& profile) {
        return !IsSameFolder(GetFolderOfPath(profile.m_header.GetPathName()), folder);
    };
    int total = 0;
    int outside = 0;
    for (const auto& set : project.m_sets) {
        // Each set's current channel is set to 0 before the column count, and again after every
        // column below.
        set->m_matrix.m_nCurChannel = 0;
        if (set->m_matrix.GetChannelCount() == 0)
            continue;
        total += set->m_matrix.GetCount();
        for (int column = 0; column < set->m_matrix.GetCount(); ++column)
            if (isOutside(*set->m_matrix.GetProfile(column)))
                ++outside;
    }
    // Nothing outside the folder: no question is asked.
    if (outside == 0)
        return true;
    const int answer = Box(platform::Format(kProfilesOutsideQuestion, outside, total),
                           "Warning", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    const bool copy = answer == IDYES;

    for (const auto& set : project.m_sets) {
        KProfileMatrix& matrix = set->m_matrix;
        // column advances only when nothing was removed, because RemoveProfile shifts the later
        // columns down into its place.
        for (int column = 0; column < matrix.GetCount();) {
            bool removed = false;
            // With No, the first outside channel of a column removes the whole column.
            for (int channel = 0; channel < matrix.GetChannelCount() && !removed; ++channel) {
                if (column >= static_cast<int>(matrix.m_channels[static_cast<std::size_t>(channel)].size()))
                    continue;
                KRadarProfile* profile = matrix.GetProfileAt(channel, column);
                if (!isOutside(*profile))
                    continue;
                if (!copy) {
                    removed = true;
                    break;
                }
                const std::string header = profile->m_header.GetPathName();
                const std::string name = GetTitleOfPath(header);
                const std::string source = GetFolderOfPath(header);
                // The first attempt runs with skip true; result 1 is treated as an existing
                // profile: Yes retries with skip false, No removes the column, Cancel stops with
                // what was done so far kept.
                bool skip = true;
                for (;;) {
                    std::string why;
                    const int result = KRadarProfile::CopyFiles(name, source, folder, skip, nullptr, &why);
                    if (result == 1) {
                        const int overwrite =
                            Box(platform::Format(kProfileExistsQuestion, name.c_str()),
                                "Warning", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
                        if (overwrite == IDYES) {
                            skip = false;
                            continue;
                        }
                        if (overwrite == IDNO) {
                            removed = true;
                            break;
                        }
                        matrix.m_nCurChannel = 0;
                        return false;
                    }
                    if (result == 2) {
                        // The reason the system gave ("No space left on device") follows.
                        if (Box(platform::Format(kProfileCopyFailed, name.c_str()) +
                                    (why.empty() ? std::string() : "\n" + why),
                                "Error", platform::MB_RETRYCANCEL | platform::MB_ICONERROR) == IDRETRY)
                            continue;
                        matrix.m_nCurChannel = 0;
                        return false;
                    }
                    // The profile now refers to its copy; markers not yet saved stay.
                    const std::vector<KMarker> markers = profile->m_markerList.m_markers;
                    // The data is closed before loading the copy, so the profile holds only the
                    // file in the project folder.
                    profile->CloseData();
                    // A copy that does not load has said why; the profile stays in the list.
                    static_cast<void>(profile->Load(folder + name, platform::MessageBoxReporter()));
                    profile->m_markerList.m_markers = markers;
                    break;
                }
            }
            // Reset after each column, whatever happened to it.
            matrix.m_nCurChannel = 0;
            if (removed) {
                set->RemoveProfile(column);
                ForgetCurrentMarker();
                m_bModified = 1;
            } else {
                ++column;
            }
        }
    }
    return true;
}

// Mode 1: the project is rebuilt from the backup if one was written; if that fails the backup file
// stays and the document is marked modified when edits were made. Other modes discard every set of
// the unaccepted project.
void CProjMngr::OnCancel()
{
    CQuarvisDoc& doc = *m_pDoc;
    if (m_nMode == 1) {
        if (m_bBackupWritten) {
            if (RestoreFromBackup()) {
                DeleteBackup();
                ForgetCursorProfile();
            } else {
                Box(platform::Format("The project could not be restored from its backup file\n%s%s\nThe backup file "
                                     "is kept; the project stays as the Project Manager left it.",
                                     m_strBackupPath.c_str(), kProjectExtension),
                    "Error", platform::MB_OK | platform::MB_ICONERROR);
                if (m_bModified)
                    doc.SetModifiedFlag(true);
            }
        }
    } else {
        // A new project that was not accepted goes with its document.
        ForgetCurrentMarker();
        Project().m_sets.clear();
    }
    // The document's selection returns to what OnInitDialog saved.
    doc.m_nCurSet = m_nSavedCurSet;
    doc.m_nFirstVisibleProfile = m_nSavedFirstProfile;
    if (m_nMode == 1)
        RefreshViews(true);  // the views let go of the profiles that were replaced
    EndDialog(IDCANCEL);
}

// Sets the version from the controls: baseline 1, GPS 2, baseline pairs 3, GPS pairs 4; e.g. GPS
// with Dualspan gives 4.
void CProjMngr::ReadProjectType()
{
    const bool baseline = IsBaselineChecked();
    const bool pairs = IsDualspanChecked();
    Project().m_nVersion = baseline ? (pairs ? 3 : 1) : (pairs ? 4 : 2);
}

void CProjMngr::UpdateButtons()
{
    // Enables each button from the current row counts, by the project's stored kind; used after
    // the lists were rebuilt from scratch.
    const bool baselines = m_listBaselines->count() > 0;
    const bool profiles = m_listProfiles->count() > 0;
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
    m_btnAdvanced->setEnabled(profiles);
    m_btnGeneral->setEnabled(profiles);
}

// Baseline only: spaces the current set's columns one unit apart from column 0's existing
// distance, all at 270 degrees with length 0 and end (n-1,0,0), or (1,0,0) for one column; e.g.
// column 0 at 5.0 gives 5, 6, 7.
void CProjMngr::ArrangeProfilesEqually()
{
    if (!IsBaselineChecked())
        return;
    KRadarProfileSet* set = SetAt(m_pDoc->m_nCurSet);
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int n = matrix.GetCount();
    const float length = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    // Each channel is made current while its profile is changed; the set's own channel is put back
    // afterwards.
    const int saved = matrix.m_nCurChannel;
    float x0 = 0.0f;
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < matrix.GetChannelCount(); ++c) {
            if (k >= static_cast<int>(matrix.m_channels[static_cast<std::size_t>(c)].size()))
                continue;
            matrix.m_nCurChannel = c;
            auto* p = dynamic_cast<KBaseLineProfile*>(matrix.GetProfileAt(c, k));
            if (!p)
                continue;
            if (k == 0 && c == 0)
                x0 = static_cast<float>(p->m_dDist2Base);
            p->m_dLength = 0.0;
            p->m_dDist2Base = static_cast<float>(k) + x0;
            p->m_dAngle = 270.0;
            p->m_start = point3D(0.0, 0.0, 0.0);
            p->m_end = point3D(length, 0.0, 0.0);
        }
    matrix.m_nCurChannel = saved;
}

// Lets the user pick data files, reduces them to line names (pairs need both channel files), sorts
// them, skips files already in the set or clashing by name, and adds the rest to the target set as
// baseline or GPS profiles.
void CProjMngr::OnAddProfiles()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    AppSettings& settings = doc.GetSettings();
    const bool baseline = IsBaselineChecked();
    const bool pairs = IsDualspanChecked();
    // Baseline projects with no baseline selected add nothing; GPS projects always add to set 0.
    const int target = baseline ? SelectedRow(m_listBaselines) : 0;
    if (target < 0)
        return;

    // Where the new profiles stand: after the set's last one, or at the start.
    point3D start(0.0, 0.0, 0.0);
    point3D end(0.0, 0.0, 0.0);
    const double length = 0.0;
    const double angle = 90.0;
    double distance = 0.0;
    if (const KRadarProfileSet* set = SetAt(target);
        baseline && set && set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0) {
        if (const auto* last = dynamic_cast<const KBaseLineProfile*>(set->m_matrix.GetProfile(set->m_matrix.GetLastIndex()))) {
            start = last->m_start;
            end = last->m_end;
            // New profiles start one unit past the last baseline profile's distance, with its
            // start and end points.
            distance = last->m_dDist2Base + 1.0;
        }
    }

    UpdateData(true);
    platform::FileDialogRequest request;
    // The default extension follows the data-width setting.
    request.defaultExtension = settings.m_bData32 ? "rd7" : "rd3";
    request.filter = kProfileFilter;
    request.flags = platform::OFN_ALLOWMULTISELECT | platform::OFN_FILEMUSTEXIST;
    request.initialFolder = GetFolderOfPath(m_strPath);
    request.owner = GetSafeHwnd();
    std::vector<std::string> chosen;
    if (!platform::RunFileDialog(request, chosen))
        return;

    std::vector<std::string> candidates;
    for (const std::string& path : chosen) {
        std::string folder, name, extension;
        SplitPath(path, nullptr, &folder, &name, &extension);
        if (!pairs) {
            // Single channel: the candidate is folder plus name without extension.
            candidates.push_back(folder + name);
            continue;
        }
        // A channel of a pair ends in "_1" or "_2"; the suffix says which one the partner is.
        const bool first = EndsWith(name, "_1");
        // A name that is only the suffix, e.g. "_1", is refused too; any refusal ends the whole
        // addition.
        if ((!first && !EndsWith(name, "_2")) || name.size() <= 2) {
            Box(platform::Format("Dualspan is selected. %s is not a valid profile.", name.c_str()), "Error",
                platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        // E.g. "Line7_2" gives line "Line7" and partner "Line7_1", which must exist with the same
        // extension.
        const std::string line = name.substr(0, name.size() - 2);
        const std::string other = line + (first ? "_2" : "_1");
        if (!IsExistingFile(folder + other + extension)) {
            Box(platform::Format("Dualspan is selected. corrensondent profile channel %s was not found.", other.c_str()),
                "Error", platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        const std::string candidate = folder + line;
        // Choosing both channels of one pair yields a single candidate.
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    // Sorted by full path string, so e.g. "Line10" comes before "Line2".
    std::sort(candidates.begin(), candidates.end());

    // A project with no set gets its first one here, and its version from the current controls.
    if (project.m_sets.empty()) {
        project.m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, pairs ? 2 : 1));
        ReadProjectType();
    }
    KRadarProfileSet* set = SetAt(target);
    if (!set || set->m_matrix.GetChannelCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int channels = matrix.GetChannelCount();
    const int savedChannel = matrix.m_nCurChannel;
    // Channel 0 is current while candidates are compared against existing columns.
    matrix.m_nCurChannel = 0;
    for (const std::string& candidate : candidates) {
        // The header path the candidate would have, e.g. "/d/Line7_1.rad" for a pair, compared
        // with each column's header file.
        const std::string header = candidate + (pairs ? "_1" : "") + ".rad";
        const std::string title = GetTitleOfPath(candidate);
        bool drop = false;
        bool stop = false;
        for (int column = 0; column < matrix.GetCount(); ++column) {
            const std::string rad = matrix.GetProfile(column)->m_header.GetPathName();
            if (SameFile(header, rad)) {
                drop = true;  // already in the set
                break;
            }
            std::string radTitle = GetTitleOfPath(rad);
            if (pairs)
                radTitle.resize(radTitle.size() >= 2 ? radTitle.size() - 2 : 0);
            // Names that differ only in case would share one file in the project folder.
            if (platform::EqualsNoCase(radTitle, title)) {
                // OK in the box skips this candidate and goes on; Cancel stops adding the
                // remaining ones.
                stop = Box(platform::Format("profile %s already exist. Can't be added", radTitle.c_str()), "Error",
                           platform::MB_OKCANCEL | platform::MB_ICONERROR) == IDCANCEL;
                drop = true;
                break;
            }
        }
        if (stop)
            break;
        if (drop)
            continue;
        if (!baseline) {
            // GPS loads report a load failure and a missing coordinate file separately; other
            // results add the profile.
            const int result = pairs ? set->AddGPSChannels(channels, candidate, platform::MessageBoxReporter())
                               : set->AddGPSProfile(candidate, platform::MessageBoxReporter());
            if (result == KRadarProfileSet::kLoadFailed)
                Box(platform::Format("Unable to open profile %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
            else if (result == KRadarProfileSet::kNoCoordinates)
                Box(platform::Format("Unable to open coordinate file for %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
        } else {
            platform::FileErrorReporter& report = platform::MessageBoxReporter();
            const bool added =
                pairs ? set->AddBaseLineChannels(channels, candidate, start, end, length, angle, distance, report)
                      : set->AddBaseLineProfile(candidate, start, end, length, angle, distance, report);
            if (!added)
                Box(platform::Format("Unable to open profile %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
        }
    }
    // The set's current channel is put back before the list is rebuilt.
    matrix.m_nCurChannel = savedChannel;

    FillProfileList(target, channels > 1);
    const int last = m_listProfiles->count() - 1;
    SelectRow(m_listProfiles, last);
    doc.m_nCurSet = target;
    // The newest row becomes the first visible profile, or 0 when the list stays empty.
    doc.m_nFirstVisibleProfile = std::max(last, 0);
    if (last >= 0) {
        if (baseline) {
            m_btnAdvanced->setEnabled(true);
            m_btnGeneral->setEnabled(true);
        } else {
            m_btnOK->setEnabled(true);
        }
        m_btnDeleteProfile->setEnabled(true);
    }
    // Works on doc.m_nCurSet, just set to target; in baseline projects it replaces the start, end
    // and distances given above with equal spacing.
    ArrangeProfilesEqually();
    RefreshViews(true);
    m_bModified = 1;
}

// Rebuilds set 0 with the other kind of profile from the same data files. A load failure is
// reported and returns false with the project untouched; a missing or channel-less set 0 counts as
// success.
bool CProjMngr::ConvertProfiles(bool toBaseline)
{
    KRadarProfileSet* source = SetAt(0);
    if (!source || source->m_matrix.GetChannelCount() == 0)
        return true;
    AppSettings& settings = m_pDoc->GetSettings();
    KProfileMatrix& old = source->m_matrix;
    const int rows = old.GetChannelCount();
    // Column count is read from channel 0's row.
    const int n = static_cast<int>(old.m_channels[0].size());
    // The new kind is made beside the old one: the project changes only when all of it loaded.
    KRadarProfileSet converted(settings, rows);
    converted.SetDescendingOrder(source->m_bDescending);
    // Only used in the GPS failure messages.
    const std::string defaultExtension = settings.m_bData32 ? KRadarProfile::kExtension32 : KRadarProfile::kExtension16;
    for (int column = 0; column < n; ++column) {
        const KRadarProfile* profile = old.GetProfileAt(0, column);
        std::string base = GetPathWithoutExtension(profile->GetDataPath());
        if (rows > 1)
            base.resize(base.size() >= 2 ? base.size() - 2 : 0);  // the line of "<line>_1"
        const point3D origin(0.0, 0.0, 0.0);
        if (toBaseline) {
            platform::FileErrorReporter& report = platform::MessageBoxReporter();
            const bool added = rows > 1 ? converted.AddBaseLineChannels(rows, base, origin, origin, 0.0, 90.0, 0.0, report)
                                        : converted.AddBaseLineProfile(base, origin, origin, 0.0, 90.0, 0.0, report);
            if (!added) {
                Box("Quarvis cannot open datafile " + base + profile->m_strDataExt, "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
                return false;
            }
        } else {
            platform::FileErrorReporter& report = platform::MessageBoxReporter();
            const int result =
                rows > 1 ? converted.AddGPSChannels(rows, base, report) : converted.AddGPSProfile(base, report);
            if (result == KRadarProfileSet::kLoadFailed)
                Box("Error opening file " + base + defaultExtension, "Error", platform::MB_OK | platform::MB_ICONERROR);
            else if (result == KRadarProfileSet::kNoCoordinates)
                Box("3 Can not find file with coordinates for " + base + defaultExtension, "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
            // Anything but kAdded, including a missing coordinate file, abandons the conversion.
            if (result != KRadarProfileSet::kAdded)
                return false;
        }
    }
    // The same files: markers not yet saved go along.
    for (int row = 0; row < rows; ++row) {
        const KProfileMatrix::Row& before = old.m_channels[static_cast<std::size_t>(row)];
        KProfileMatrix::Row& after = converted.m_matrix.m_channels[static_cast<std::size_t>(row)];
        for (std::size_t c = 0; c < before.size() && c < after.size(); ++c)
            after[c]->m_markerList = before[c]->m_markerList;
    }
    // Only the channel rows are exchanged; the set object and its other fields stay, and the old
    // rows are freed with converted.
    std::swap(old.m_channels, converted.m_matrix.m_channels);
    ForgetCurrentMarker();
    return true;
}

void CProjMngr::OnProjectType()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    const bool baseline = IsBaselineChecked();
    // The kind the project has now, from its stored version; a click on the radio that is already
    // current returns here.
    const bool wasBaseline = !IsGpsVersion(project.m_nVersion);
    if (baseline == wasBaseline)
        return;  // the project is of that kind already
    auto restoreKind = [&] {
        m_radioBaseline->setChecked(wasBaseline);
        m_radioGPS->setChecked(!wasBaseline);
    };
    const int b = m_listBaselines->count();
    // Leaving baseline for GPS with baselines listed asks first; any answer but Yes puts the radio
    // buttons back.
    if (!baseline && b >= 1 &&
        Box("You already have one or more baselines in this project! Do you want to continue?", "Warning!",
            platform::MB_YESNO | platform::MB_ICONWARNING) != IDYES) {
        restoreKind();
        return;
    }
    // Converted first: a profile that fails leaves the project, kind and version as they were.
    if (!ConvertProfiles(baseline)) {
        restoreKind();
        RefreshViews(true);
        return;
    }
    if (!baseline) {
        ClearList(m_listBaselines);
        m_btnDeleteBaseline->setEnabled(false);
        m_btnAddProfiles->setEnabled(true);
        // A GPS project keeps only set 0; the later sets are removed from the end.
        while (project.m_sets.size() > 1)
            project.RemoveSet(static_cast<int>(project.m_sets.size()) - 1);
        ForgetCurrentMarker();
    }
    doc.m_nCurSet = 0;
    const KRadarProfileSet* set0 = SetAt(0);
    const int p = set0 && set0->m_matrix.GetChannelCount() > 0 ? set0->m_matrix.GetCount() : 0;
    m_btnAddBaseline->setEnabled(baseline);
    m_btnAddProfiles->setEnabled(!(baseline && m_listBaselines->count() == 0));
    m_btnGeneral->setEnabled(baseline && p > 0);
    m_btnAdvanced->setEnabled(baseline && p > 0);
    m_listBaselines->setEnabled(baseline);
    // Switching to baseline with sets but no rows listed fills the baseline list and selects its
    // first row.
    if (baseline && m_listBaselines->count() == 0 && !project.m_sets.empty()) {
        FillBaselineList();
        m_btnDeleteBaseline->setEnabled(true);
        m_btnAddProfiles->setEnabled(true);
        SelectRow(m_listBaselines, 0);
    }
    doc.m_nFirstVisibleProfile = 0;

    // The converted profiles by file name.
    ClearList(m_listProfiles);
    if (set0 && set0->m_matrix.GetChannelCount() > 0) {
        const QSignalBlocker blocker(m_listProfiles);
        // Here rows show the data file's name with extension, unlike FillProfileList's titles.
        for (int column = 0; column < set0->m_matrix.GetCount(); ++column)
            m_listProfiles->addItem(
                platform::DecodeText(GetFileNameFromPath(set0->m_matrix.GetProfile(column)->GetDataPath())));
    }
    if (p > 0)
        SelectRow(m_listProfiles, 0);
    m_btnDeleteProfile->setEnabled(p > 0);
    // The version changes only after the conversion succeeded.
    ReadProjectType();
    m_bModified = 1;
    RefreshViews(true);
}

// Toggles pair mode. A project holding profiles must be cleared first, with the user's consent.
// All sets are then dropped; a baseline project that had sets gets one fresh empty set with the
// new channel count.
void CProjMngr::OnDualspan()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    // This is the state before the click, since the click handler already reverted the box.
    const bool wasChecked = IsDualspanChecked();
    int profiles = 0;
    for (const auto& set : project.m_sets) {
        set->m_matrix.m_nCurChannel = 0;
        profiles += set->m_matrix.GetCount();
    }
    if (profiles > 0) {
        if (Box("Project is not empty. Do you want to clear project?", "Warning",
                platform::MB_YESNO | platform::MB_ICONWARNING) != IDYES)
            return;
        for (const auto& set : project.m_sets)
            set->m_matrix.DeleteAll();
    }
    const bool baseline = IsBaselineChecked();
    // E.g. baseline with Dualspan turned on becomes version 3 with 2 channels; turned off, version
    // 1 with 1 channel.
    if (wasChecked) {
        project.m_nVersion = baseline ? 1 : 2;
        project.m_nChannels = 1;
        m_checkDualspan->setChecked(false);
    } else {
        project.m_nVersion = baseline ? 3 : 4;
        project.m_nChannels = 2;
        m_checkDualspan->setChecked(true);
    }
    // Tested before the sets are cleared: a project that never had a set stays without one.
    const bool hadSets = !project.m_sets.empty();
    ClearList(m_listBaselines);
    ClearList(m_listProfiles);
    ForgetCurrentMarker();
    project.m_sets.clear();
    doc.m_nCurSet = 0;
    doc.m_nFirstVisibleProfile = 0;
    if (hadSets && baseline) {
        project.m_sets.push_back(std::make_unique<KRadarProfileSet>(doc.GetSettings(), project.m_nChannels));
        FillBaselineList();
        SelectRow(m_listBaselines, 0);
    }
    // Buttons follow the emptied or freshly filled lists.
    UpdateButtons();
    m_bModified = 1;
    RefreshViews(true);
}

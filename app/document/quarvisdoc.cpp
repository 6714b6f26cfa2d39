#include "app/document/quarvisdoc.h"

#include "app/document/documentwindows.h"
#include "app/document/filewarndlg.h"
#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/filterlist.h"
#include "model/pathhelpers.h"
#include "model/profilecopies.h"
#include "model/projectheader.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/atomicfile.h"
#include "platform/core/fileidentity.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "platform/core/textnumbers.h"
#include "platform/core/settings.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/filedlg.h"

#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace {

const char kSaveQuestion[] = "Save changes to the current project?";
const char kOpenFailed[] = "Cannot open project file.";
const char kSaveFailed[] = "The project could not be saved.";
const char kAddToItself[] = "It is not possible to add a project to itself.";
const char kOtherVersion[] = "It is not possible to combine projects of different types (version numbers).";
const char kReplaceOwnMarkers[] =
    "The other channel has markers of its own. Replace them with the markers of this channel?";
const char kFileWarnOff[] = "FileWarnOff";  // "Don't show this warning in the future."
const char kChangedElsewhere[] = " was changed by another program since it was opened. Replace it?";
const char kAlreadyExists[] = " already exists. Replace it?";
const char kReplaceProfileFiles[] = "The project folder already holds files of the profile %s:";
const char kReplaceThem[] = "Replace them with the files of the added project?";
const char kLeftOut[] = "These profiles of %s were not added:";
const char kLeftOutHeld[] = " (the project already holds this profile)";
const char kLeftOutKept[] = " (its files in the project folder were kept)";
const char kLeftOutRepeated[] = " (named twice in that project)";
const char kUnreadMarkers[] = " holds markers this program cannot read. Replace it with the markers of this profile?";
const char kUnreadFilters[] = " holds filters this program cannot read. Replace it?";
const char kNotSavedElsewhere[] =
    "The project was not saved under the new name.\nA project's profiles have to lie in its folder.";

// The message, then the file and what is wrong in it as its reader holds them.
std::string WithReason(const std::string& text, const platform::FileError& why)
{
    std::string out = text;
    if (!why.file.empty())
        out += "\n" + why.file;
    if (!why.IsEmpty())
        out += "\n" + why.Reason();
    return out;
}

int AppBox(const std::string& text, unsigned flags)
{
    return platform::MessageBox(text, platform::Settings::kApplication, flags);
}

// Asks whether a file that another program wrote, or that this one could not read, may be
// replaced: its path, then `question` (" ... Replace it?"). Enter keeps the file; true for
// Yes.
bool MayReplace(const std::string& path, const char* question)
{
    return AppBox(path + question, platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}

// Before Add Project replaces files in the project folder that belong to no profile of
// the project: Yes replaces them with the added profile's.
bool MayReplaceProfileFiles(const std::string& name, const std::vector<std::string>& files)
{
    std::string text = platform::Format(kReplaceProfileFiles, name.c_str());
    for (const std::string& path : files)
        text += "\n" + path;
    text += "\n";
    text += kReplaceThem;
    return AppBox(text, platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) == platform::IDYES;
}

std::string DescribeLeftOut(const std::string& file, const KQuarvisProject::MergeLeftOut& leftOut)
{
    std::string text = platform::Format(kLeftOut, file.c_str());
    for (const std::string& name : leftOut.held)
        text += "\n" + name + kLeftOutHeld;
    for (const std::string& name : leftOut.kept)
        text += "\n" + name + kLeftOutKept;
    for (const std::string& name : leftOut.repeated)
        text += "\n" + name + kLeftOutRepeated;
    return text;
}

}  // namespace

CQuarvisDoc::CQuarvisDoc(AppSettings& settings)
    : m_pProject(std::make_unique<KQuarvisProject>(settings)), m_pSettings(&settings)
{
}

CQuarvisDoc::~CQuarvisDoc()
{
    // No frame may outlive the document it shows.
    delete MapFrameWindow(m_pMapFrame);
    m_pCurMarker = nullptr;
    m_pProject.reset();
    FillMarkerList(nullptr);
}

void CQuarvisDoc::FillMarkerList(const CQuarvisDoc* doc)
{
    platform::SendMessage(m_pMarkerList, UM_FILL_MARKER_LIST, 0, reinterpret_cast<platform::LPARAM>(doc));
}

void CQuarvisDoc::SetPathName(const std::string& path, bool addToRecent)
{
    m_strPathName = path;
    if (addToRecent)
        AddToRecentFileList(path);
}

KRadarProfileSet* CQuarvisDoc::GetCurrentSet() const
{
    if (m_nCurSet < 0 || static_cast<std::size_t>(m_nCurSet) >= m_pProject->m_sets.size())
        return nullptr;
    return m_pProject->m_sets[static_cast<std::size_t>(m_nCurSet)].get();
}

KRadarProfile* CQuarvisDoc::GetCurrentProfile() const
{
    KRadarProfileSet* set = GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0 || m_nCurProfile < 0 ||
        m_nCurProfile >= set->m_matrix.GetCount())
        return nullptr;
    return set->m_matrix.GetProfile(m_nCurProfile);
}

void CQuarvisDoc::ResetNavigation()
{
    m_nFirstVisibleTrace = 0;
    m_nFirstVisibleSample = 0;
    m_nCurMarker = -1;
    m_pCurMarker = nullptr;
    m_nDragProfile = 0;
    m_nCurSet = 0;
    m_nCurProfile = 0;
    m_nFirstVisibleProfile = 0;
}

void CQuarvisDoc::ClampNavigation()
{
    const int sets = static_cast<int>(m_pProject->m_sets.size());
    if (m_nCurSet >= sets || m_nCurSet < 0) {
        m_nCurSet = std::max(sets - 1, 0);
        m_nFirstVisibleTrace = 0;
        m_nFirstVisibleProfile = 0;
        m_nCurProfile = 0;
    }
    const KRadarProfileSet* set = GetCurrentSet();
    const int profiles = set && set->m_matrix.GetChannelCount() > 0 ? set->m_matrix.GetCount() : 0;
    const int last = std::max(profiles - 1, 0);
    m_nCurProfile = std::clamp(m_nCurProfile, 0, last);
    m_nFirstVisibleProfile = std::clamp(m_nFirstVisibleProfile, 0, last);
    m_nDragProfile = std::max(m_nDragProfile, 0);
    // The current marker keeps its address; its row may have moved or gone.
    m_nCurMarker = m_pCurMarker ? ::GetMarkerIndex(*m_pProject, m_pCurMarker) : -1;
    if (m_nCurMarker < 0)
        m_pCurMarker = nullptr;
}

bool CQuarvisDoc::MayCopyMarkersToOtherChannel(bool allSets)
{
    if (m_nReplaceOwnMarkers == platform::IDNO)
        return false;
    if (!m_pProject || m_pProject->m_nChannels < 2)
        return true;
    bool own = false;
    if (allSets) {
        for (const auto& set : m_pProject->m_sets)
            own = own || set->m_matrix.OtherChannelHasOwnMarkers();
    } else if (const KRadarProfileSet* set = GetCurrentSet()) {
        own = set->m_matrix.OtherChannelHasOwnMarkers();
    }
    if (!own || m_nReplaceOwnMarkers == platform::IDYES)
        return true;
    // Only another program writes a channel's own markers: Enter keeps them.
    const int answer =
        AppBox(kReplaceOwnMarkers, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    m_nReplaceOwnMarkers = answer == platform::IDYES ? platform::IDYES : platform::IDNO;
    return answer == platform::IDYES;
}

void CQuarvisDoc::MirrorChannelsForWrite()
{
    // Mirrored before the save asks about the files: it asks about what it writes, and
    // the write then finds the channels alike.
    if (KRadarProfileSet* set = GetCurrentSet(); set && MayCopyMarkersToOtherChannel(false))
        set->m_matrix.CopyMarkersToOtherChannel();
}

bool CQuarvisDoc::MayReplaceChangedFile(const std::string& path)
{
    return MayReplace(path, kChangedElsewhere);
}

bool CQuarvisDoc::MayReplaceUnknownProjectFile(const std::string& basePath) const
{
    // A new project named like one beside it (File > New with "Site" where Site.qvx
    // lies), or a file that appeared since: the other project's file is not replaced
    // unasked.
    const std::string file = m_pProject->GetUnknownProjectFile(basePath);
    return file.empty() || MayReplace(file, kAlreadyExists);
}

std::vector<std::string> CQuarvisDoc::ChangedFilesToKeep(const std::string& basePath, bool saveAs) const
{
    // Two programs that do not share a lock (two users, two machines, two sessions)
    // may have the project open at once: what the other one saved is not replaced
    // unasked. Nor are markers this program could not read, nor another project's
    // filter list in this folder. A file kept keeps the marker files of its line's other
    // channels (the save leaves them too): they are not asked about any more. Each file
    // is asked about once.
    std::vector<std::string> keep;
    std::vector<std::string> asked;
    auto ask = [&](const std::string& path, const char* question) {
        if (path.empty() || std::find(asked.begin(), asked.end(), path) != asked.end() ||
            std::find(keep.begin(), keep.end(), path) != keep.end())
            return;
        asked.push_back(path);
        if (!MayReplace(path, question))
            for (const std::string& kept : m_pProject->WithChannelPartners({path}))
                if (std::find(keep.begin(), keep.end(), kept) == keep.end())
                    keep.push_back(kept);
    };
    for (const std::string& path : m_pProject->GetChangedFiles(basePath))
        ask(path, kChangedElsewhere);
    for (const std::string& path : m_pProject->GetUnreadMarkerFiles())
        ask(path, kUnreadMarkers);
    ask(m_pProject->GetUnreadFilterList(basePath), kUnreadFilters);
    // Save As has asked about it with the profiles it copies there.
    if (!saveAs)
        ask(m_pProject->GetUnknownFilterList(basePath), kAlreadyExists);
    return keep;
}

bool CQuarvisDoc::WriteProject(const std::string* saveAsBase, bool* keptChanged)
{
    MirrorChannelsForWrite();
    const std::vector<std::string> keep =
        ChangedFilesToKeep(saveAsBase ? *saveAsBase : m_pProject->GetPathName(), saveAsBase != nullptr);
    if (keptChanged)
        *keptChanged = !keep.empty();
    const bool ok = saveAsBase ? m_pProject->SaveAs(*saveAsBase, -1, keep) : m_pProject->Write(-1, keep);
    if (!ok && !m_pProject->GetReadOnlyFiles().empty()) {
        // Refused as the exports refuse a read-only file; nothing was written.
        platform::MessageBoxBatch oneBox;
        for (const std::string& path : m_pProject->GetReadOnlyFiles())
            ReportWriteFailure(path, platform::kReadOnlyReason);
    } else if (!ok) {
        std::string text = kSaveFailed;
        if (!m_pProject->GetError().IsEmpty())
            text += "\n" + m_pProject->GetError().message;
        platform::MessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
    }
    return ok;
}

std::string CQuarvisDoc::ProposeNewProjectPath()
{
    std::string& curDir = m_pSettings->m_strCurDir;
    if (curDir.empty()) {
        const std::string documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        curDir = documents + "/qvx projects/";
    }
    curDir = GetFolderOfPath(curDir);
    const int n = NextFreeFileNumber(curDir, "Project", ".qvx");
    return curDir + "Project" + std::to_string(n);
}

int CQuarvisDoc::OnNewDocument()
{
    const std::string path = ProposeNewProjectPath();
    m_pProject->m_strBasePath = path;
    std::string backupPath;
    if (RunProjectManager(0, path, backupPath) != platform::IDOK)
        return 0;
    ApplyToAllProfiles(m_pSettings->m_nProfOrder != 0);
    if (!ComputeProfileOffsets(0, 0))
        return 0;
    m_bProjectOpen = 1;
    SetModifiedFlag(true);
    // The new project's folder (the dialog keeps a backup only of an open project).
    m_pSettings->m_strCurDir = GetFolderOfPath(m_pProject->GetPathName());
    return 1;
}

int CQuarvisDoc::OnOpenDocument(const std::string& path)
{
    // A profile that fails says why; with the project's own message that is one box.
    platform::MessageBoxBatch oneBox;
    // Read into a project of its own: a file that fails leaves the open one untouched.
    auto project = std::make_unique<KQuarvisProject>(*m_pSettings);
    const int savedData32 = m_pSettings->m_bData32;
    CFilterList savedFilters;
    savedFilters = g_filterList;

    const bool read = project->Read(path, platform::MessageBoxReporter());
    m_pSettings->m_strCurDir = GetFolderOfPath(path);
    if (!read) {
        m_pSettings->m_bData32 = savedData32;
        platform::MessageBox(WithReason(kOpenFailed, project->GetError()), "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    ::ApplyToAllProfiles(*project, m_pSettings->m_nProfOrder != 0);
    std::vector<std::int32_t> setOffsets;
    std::vector<std::vector<std::int32_t>> profileOffsets;
    if (!::ComputeProfileOffsets(*project, 0, m_bBaselineFromEnd != 0, m_bGpsAlignRight != 0, setOffsets,
                                 profileOffsets)) {
        m_pSettings->m_bData32 = savedData32;
        g_filterList = savedFilters;
        return 0;
    }

    m_pCurMarker = nullptr;
    m_pProject = std::move(project);
    m_nReplaceOwnMarkers = 0;
    m_setOffsets = std::move(setOffsets);
    m_profileOffsets = std::move(profileOffsets);
    ResetNavigation();
    m_bProjectOpen = 1;
    SetPathName(path, true);
    SetModifiedFlag(false);
    FillMarkerList(this);
    return 1;
}

int CQuarvisDoc::OnSaveDocument(const std::string& path)
{
    const std::string base = GetPathWithoutExtension(path);
    if (base.empty()) {
        platform::MessageBox(std::string(kSaveFailed) + "\nThe project has no file name.", "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    // No: nothing is written, and the project stays unsaved.
    if (!MayReplaceUnknownProjectFile(base))
        return 0;
    m_pProject->m_strBasePath = base;
    bool keptChanged = false;
    if (!WriteProject(nullptr, &keptChanged))
        return 0;
    // A file kept as it was (as another program left it, or with markers this program
    // cannot read) holds none of this project's changes: the project stays modified,
    // and a close that saves does not go on.
    if (keptChanged)
        return 0;
    SetModifiedFlag(false);
    return 1;
}

void CQuarvisDoc::OnFileSaveAs()
{
    std::string path;
    if (!platform::SaveFileDialog("qvx", m_pProject->GetPathName(), "",
                                  platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, nullptr, path))
        return;
    // Only the project extension goes: "north.field" is saved as "north.field.qvx".
    std::string base = path;
    if (platform::EqualsNoCase(GetExtensionOfPath(path), ".qvx"))
        base = GetPathWithoutExtension(path);
    // The dialog has asked only about the very name chosen: "site.qvx" replaces the
    // "Site.qvx" there unasked by it.
    if (platform::ResolvePathCase(base + ".qvx") != path && !MayReplaceUnknownProjectFile(base))
        return;
    std::vector<MovedProfile> moved;
    KProfileCopies copies(GetFolderOfPath(base), GetNameExtOfPath(base) + ".qvx");
    if (!MoveProfilesToFolder(GetFolderOfPath(base), m_pProject->GetUnknownFilterList(base), moved, copies))
        return;
    if (!WriteProject(&base)) {
        // The document stays as it was, with its profiles where they were, and every
        // file of the other folder as it was before the copies.
        RestoreProfiles(moved);
        copies.Revert();
        return;
    }
    copies.Keep();
    m_pProject->m_strBasePath = base;
    SetPathName(platform::ResolvePathCase(base + ".qvx"), true);
    UpdateFrameTitle();
}

std::vector<KRadarProfile*> CQuarvisDoc::AllProfiles() const
{
    std::vector<KRadarProfile*> profiles;
    for (const auto& set : m_pProject->m_sets)
        for (const KProfileMatrix::Row& row : set->m_matrix.m_channels)
            for (const auto& profile : row)
                if (profile)
                    profiles.push_back(profile.get());
    return profiles;
}

bool CQuarvisDoc::RelocateProfile(KRadarProfile& profile, const std::string& base)
{
    // Markers as they are now, unsaved changes included, move along with the profile.
    return profile.LoadCopy(base, platform::RereadReporter());
}

void CQuarvisDoc::RestoreProfiles(const std::vector<MovedProfile>& moved)
{
    for (const MovedProfile& m : moved)
        RelocateProfile(*m.profile, m.oldBase);
}

bool CQuarvisDoc::MoveProfilesToFolder(const std::string& folder, const std::string& otherFilterList,
                                       std::vector<MovedProfile>& moved, KProfileCopies& copies)
{
    // One filter list serves a folder: another project's is one more file replaced there.
    auto mayReplaceFilterList = [&] {
        return otherFilterList.empty() ||
               platform::MessageBox(
                   platform::Format(kFilterListExistsQuestion, GetNameExtOfPath(otherFilterList).c_str()), "Warning",
                   platform::MB_YESNOCANCEL | platform::MB_ICONWARNING) == platform::IDYES;
    };
    // A project file names its profiles, which lie beside it: saved into another
    // folder, the project takes copies of its profiles' files along.
    const std::vector<KRadarProfile*> profiles = AllProfiles();
    std::vector<KRadarProfile*> outside;
    for (KRadarProfile* profile : profiles)
        if (!IsSameFolder(GetFolderOfPath(profile->GetDataPath()), folder))
            outside.push_back(profile);
    if (outside.empty())
        return mayReplaceFilterList();

    const int answer = platform::MessageBox(
        platform::Format(kProfilesOutsideQuestion, static_cast<int>(outside.size()), static_cast<int>(profiles.size())),
        "Warning", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDNO)
        platform::MessageBox(kNotSavedElsewhere, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
    if (answer != platform::IDYES)
        return false;
    // Every question first, so that a No leaves nothing behind.
    for (KRadarProfile* profile : outside) {
        const std::string name = GetTitleOfPath(profile->GetDataPath());
        if (IsExistingFile(folder + name + ".rad") &&
            platform::MessageBox(platform::Format(kProfileExistsQuestion, name.c_str()), "Warning",
                                 platform::MB_YESNOCANCEL | platform::MB_ICONWARNING) != platform::IDYES)
            return false;
    }
    if (!mayReplaceFilterList())
        return false;
    // The copies take their places together once all are made: a copy that stops
    // (Cancel in the progress dialog or after a failure, or a profile that does not load
    // from its copy) leaves every file of the folder as it was, also those the user let
    // it replace.
    platform::CopyProgressDlg progress(kCopyingProfiles);
    for (KRadarProfile* profile : outside) {
        const std::string name = GetTitleOfPath(profile->GetDataPath());
        std::string why;
        while (copies.CopyFiles(name, GetFolderOfPath(profile->GetDataPath()), false, &why) != 0) {
            if (progress.IsCancelled())
                return false;
            if (!MayRetryProfileCopy(name, why))
                return false;
        }
    }
    for (std::string why; !copies.Commit(&why);)
        if (!MayRetryProfileCopy(GetTitleOfPath(copies.FailedTarget()), why))
            return false;
    for (KRadarProfile* profile : outside) {
        moved.push_back({profile, GetPathWithoutExtension(profile->GetDataPath())});
        if (!RelocateProfile(*profile, folder + GetTitleOfPath(profile->GetDataPath()))) {
            RestoreProfiles(moved);
            moved.clear();
            copies.Revert();
            return false;
        }
    }
    return true;
}

bool CQuarvisDoc::MayRetryProfileCopy(const std::string& name, const std::string& why)
{
    const std::string text =
        platform::Format(kProfileCopyFailed, name.c_str()) + (why.empty() ? std::string() : "\n" + why);
    return platform::MessageBox(text, "Error", platform::MB_RETRYCANCEL | platform::MB_ICONERROR) ==
           platform::IDRETRY;
}

int CQuarvisDoc::DoFileSave()
{
    std::string path = m_strPathName;
    // The save asks before it replaces a project file there, which the dialog would ask
    // only about the very name typed: not about "site.qvx" for "Site.qvx", nor about the
    // "Site.qvx" that "Site.2024" is saved as.
    if (path.empty() &&
        !platform::SaveFileDialog("qvx", m_pProject->GetPathName(), "", platform::OFN_HIDEREADONLY, nullptr, path))
        return 0;
    if (!OnSaveDocument(path))
        return 0;
    if (m_strPathName != path)
        SetPathName(path, true);
    return 1;
}

int CQuarvisDoc::AskToSave()
{
    if (!IsModified())
        return 1;
    switch (AppBox(kSaveQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDCANCEL:
        return 0;
    case platform::IDYES:
        if (!DoFileSave())
            return 0;
        SetModifiedFlag(false);
        return 1;
    default:
        return 1;
    }
}

int CQuarvisDoc::SaveModified()
{
    if (!AskToSave())
        return 0;
    // No drops the changes: the project closes next.
    SetModifiedFlag(false);
    return 1;
}

int CQuarvisDoc::OnCloseDocument()
{
    // Cancel, or a save that failed, keeps the project open and modified.
    if (!SaveModified())
        return 0;
    FillMarkerList(this);
    // The site map goes with the project (its placement written while the project is open).
    if (m_pMapFrame)
        CloseOtherFrames(ProfileViewWindow(FindProfileView()));
    m_pSettings->m_bData32 = 1;
    // The document stays, empty, for the frames that still hold it.
    m_pCurMarker = nullptr;
    m_pProject = std::make_unique<KQuarvisProject>(*m_pSettings);
    m_nReplaceOwnMarkers = 0;
    m_setOffsets.clear();
    m_profileOffsets.clear();
    ResetNavigation();
    m_bProjectOpen = 0;
    m_bModified = false;
    m_strPathName.clear();
    FillMarkerList(nullptr);
    return 1;
}

void CQuarvisDoc::OnAddProject()
{
    if (RunFileWarnDialog() != platform::IDOK)
        return;
    const std::string base = m_pProject->GetPathName();
    const std::size_t setsBefore = m_pProject->m_sets.size();
    std::string file;
    if (!platform::OpenFileDialog("qvx", base, kProjectFilter,
                                  platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, nullptr, file))
        return;
    if (GetPathWithoutExtension(file) == base || platform::IsSameFile(file, base + ".qvx")) {
        AppBox(kAddToItself, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    KProjectHeader header(file.c_str());
    if (!header.GetError().IsEmpty()) {
        platform::MessageBox(std::string(kOpenFailed) + "\n" + header.GetError().message, "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    if (header.GetVersion() != m_pProject->m_nVersion) {
        AppBox(kOtherVersion, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const bool versionWrites = m_pProject->m_nVersion == 3;
    // A merge of channel pairs writes the project file at once.
    if (versionWrites && !MayReplaceUnknownProjectFile(base))
        return;
    platform::MessageBoxBatch oneBox;
    MirrorChannelsForWrite();
    // A merge of channel pairs writes the project as Save does, and asks as Save asks.
    const std::vector<std::string> keep = versionWrites ? ChangedFilesToKeep(base) : std::vector<std::string>();
    bool merged = false;
    KQuarvisProject::MergeLeftOut leftOut;
    {
        // Cancel takes back what was copied; the project stays as it was.
        platform::CopyProgressDlg progress(kCopyingProfiles);
        merged = m_pProject->Merge(file, platform::MessageBoxReporter(), -1, keep, MayReplaceProfileFiles, &leftOut);
    }
    if (merged && !leftOut.IsEmpty())
        AppBox(DescribeLeftOut(file, leftOut), platform::MB_OK | platform::MB_ICONWARNING);
    if (!merged || m_pProject->m_sets.size() == setsBefore) {
        ClampNavigation();
        return;
    }
    // Modified also after a write: a file kept as another program left it holds none
    // of this project's changes.
    SetModifiedFlag(true);
    // A merge of channel pairs writes the project at once; a failed write is no success.
    if (versionWrites && !m_pProject->GetError().IsEmpty())
        platform::MessageBox(std::string(kSaveFailed) + "\n" + m_pProject->GetError().message, "Error",
                             platform::MB_OK | platform::MB_ICONERROR);
    ComputeProfileOffsets(static_cast<int>(setsBefore), 0);
    UpdateAllViews();
}

bool CQuarvisDoc::HasUnsavedWork() const
{
    return IsModified() || (m_pProjMngr && ProjectManagerHasChanges(*m_pProjMngr));
}

void CQuarvisDoc::RemoveSessionFiles()
{
    if (m_pProjMngr)
        ProjectManagerRemoveBackup(*m_pProjMngr);
}

void CQuarvisDoc::OnProjectManager()
{
    std::string backupPath;
    if (RunProjectManager(1, m_pProject->GetPathName(), backupPath) == platform::IDOK) {
        // The folder of the backup, which is the project's: the backup's own name is a
        // temporary one.
        m_pSettings->m_strCurDir = GetFolderOfPath(backupPath);
        UpdateFrameTitle();
    }
    // A cancelled dialog has put the project back as it was: its offsets too.
    if (!ComputeProfileOffsets(0, 0))
        ClampNavigation();
    ReloadDataViews(1);
    RedrawSiteMap(1, 0);
}

void CQuarvisDoc::OnToggleFilters()
{
    ToggleViewFilters();
    ReloadDataViews(1);
}

void CQuarvisDoc::OnMigration()
{
    m_bMigration = !m_bMigration;
    ReloadProfileView();
}

void CQuarvisDoc::OnToggleSurfaceMarkers()
{
    ToggleViewSurfaceMarkers();
    ReloadDataViews(1);
}

bool CQuarvisDoc::CanEditFilterList() const
{
    const KRadarProfileSet* set = GetCurrentSet();
    return set && set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0;
}

bool CQuarvisDoc::CanConvertBaseLineToGPS() const
{
    return m_pProject->m_nVersion == 1;
}

void CQuarvisDoc::EditProfileFilter()
{
    KRadarProfile* profile = GetCurrentProfile();
    if (!profile)
        return;
    const bool changed = EditFilters(*profile);
    ReportChangedDataFiles();
    if (changed) {
        SetModifiedFlag(true);
        ReloadDataViews(1);
    }
}

int CQuarvisDoc::ReportChangedDataFiles()
{
    platform::MessageBoxBatch oneBox;
    int told = 0;
    for (KRadarProfile* profile : AllProfiles()) {
        platform::FileError notice;
        if (profile->TakeDataFileChange(notice)) {
            platform::MessageBoxReporter().Warning(notice.message, notice.file);
            ++told;
        }
    }
    return told;
}

bool CQuarvisDoc::HasUntoldDataFileChanges() const
{
    for (const KRadarProfile* profile : AllProfiles())
        if (profile->HasUntoldDataFileChange())
            return true;
    return false;
}

void CQuarvisDoc::ApplyToAllProfiles(int descending)
{
    ::ApplyToAllProfiles(*m_pProject, descending != 0);
}

int CQuarvisDoc::ComputeProfileOffsets(int firstSet, int)
{
    if (!::ComputeProfileOffsets(*m_pProject, firstSet, m_bBaselineFromEnd != 0, m_bGpsAlignRight != 0, m_setOffsets,
                                 m_profileOffsets))
        return 0;
    ClampNavigation();
    FillMarkerList(this);
    return 1;
}

int CQuarvisDoc::IsProfileForward(const KRadarProfile* profile) const
{
    return profile && ::IsProfileForward(*profile, m_bBaselineFromEnd != 0) ? 1 : 0;
}

int CQuarvisDoc::GetVisibleProfileCount() const
{
    return ::GetVisibleProfileCount(*m_pProject, m_nCurSet, m_nFirstVisibleProfile, m_pSettings->m_nMaxProfile);
}

int CQuarvisDoc::GetMarkerIndexOffset() const
{
    return ::GetMarkerIndexOffset(*m_pProject, m_nCurSet, m_nFirstVisibleProfile);
}

int CQuarvisDoc::GetMarkerIndex(const KMarker* marker) const
{
    return ::GetMarkerIndex(*m_pProject, marker);
}

KMarker* CQuarvisDoc::GetMarkerAt(int index) const
{
    return ::GetMarkerAt(*m_pProject, index);
}

int CQuarvisDoc::ReloadDataViews(int)
{
    return 1;
}

std::string CQuarvisDoc::GetPrintTitle() const
{
    return m_strPathName.empty() ? std::string("Quarvis") : GetNameExtOfPath(m_strPathName);
}

std::string CQuarvisDoc::GetPdfPath(const std::string& suffix) const
{
    if (m_strPathName.empty())
        return {};
    return GetFolderOfPath(m_strPathName) + GetTitleOfPath(m_strPathName) + suffix + ".pdf";
}

CMapView* CQuarvisDoc::FindMapView() const
{
    return m_pMapFrame ? MapFrameView(*m_pMapFrame) : nullptr;
}

CQuarvisView* CQuarvisDoc::FindProfileView() const
{
    return nullptr;
}

QMdiArea* CQuarvisDoc::GetMdiArea() const
{
    return nullptr;
}

void CQuarvisDoc::TileWindowsVertically() {}

void CQuarvisDoc::CreateMapFrame()
{
    if (m_pMapFrame)
        return;
    CMapFrame* frame = NewMapFrame(*this);
    m_pMapFrame = frame;
    if (!CreateMapFrameForDocument(*frame, GetMdiArea())) {
        delete MapFrameWindow(frame);
        m_pMapFrame = nullptr;
        return;
    }
    m_bMapShown = 1;
}

int CQuarvisDoc::CreateSiteMapIfVisible()
{
    const platform::Settings store;
    m_bMapVisible = store.GetInt(AppSettings::kMapVisible, AppSettings::kMapVisibleDefault) != 0 ? 1 : 0;
    if (!m_bMapVisible)
        return 1;
    CreateMapFrame();
    // Without a placement of its own the map goes beside the data view.
    if (m_pMapFrame && !MapViewPlacementRestored(*MapFrameView(*m_pMapFrame)))
        TileWindowsVertically();
    return 1;
}

void CQuarvisDoc::OnSiteMap()
{
    if (m_pMapFrame) {
        m_bMapShown = !m_bMapShown;
        if (!m_bMapShown) {
            MapFrameWindow(m_pMapFrame)->hide();
            return;
        }
        MapFrameWindow(m_pMapFrame)->show();
    } else {
        CreateMapFrame();
        if (!m_pMapFrame)
            return;
    }
    TileWindowsVertically();
}

void CQuarvisDoc::CloseOtherFrames(const QWidget* keep)
{
    m_bMapVisible = 0;
    const QWidget* views[] = {ProfileViewWindow(FindProfileView()), MapViewWindow(FindMapView())};
    for (const QWidget* view : views) {
        if (!view || view == keep)
            continue;
        if (view == MapViewWindow(FindMapView())) {
            m_bMapVisible = 1;
            // Closed at once: the frame must not outlive this call's caller.
            QWidget* frame = MapFrameWindow(m_pMapFrame);
            frame->close();
            delete frame;
        } else if (QWidget* frame = view->parentWidget()) {
            frame->close();
        }
        return;
    }
}

void CQuarvisDoc::RedrawSiteMap(int, int reinit)
{
    if (CMapView* map = FindMapView()) {
        if (reinit)
            MapViewInitialUpdate(*map);
        MapViewWindow(map)->update();
    }
    if (reinit)
        if (CQuarvisView* view = FindProfileView())
            ProfileViewInitialUpdate(*view);
}

void CQuarvisDoc::UpdateAllViews()
{
    if (CMapView* map = FindMapView())
        MapViewWindow(map)->update();
}
void CQuarvisDoc::UpdateFrameTitle() {}
void CQuarvisDoc::AddToRecentFileList(const std::string&) {}
void CQuarvisDoc::ToggleViewFilters() {}
void CQuarvisDoc::ToggleViewSurfaceMarkers() {}
void CQuarvisDoc::ReloadProfileView() {}

int CQuarvisDoc::RunFileWarnDialog()
{
    // Once the user said so, the warning stays away (kept with the settings).
    platform::Settings store;
    if (store.GetInt(kFileWarnOff, 0) != 0)
        return platform::IDOK;
    CFileWarnDlg dialog;
    const int result = dialog.DoModal();
    if (result == platform::IDOK && dialog.m_bDontShowAgain)
        store.WriteInt(kFileWarnOff, 1);
    return result;
}

int CQuarvisDoc::RunProjectManager(int mode, const std::string& path, std::string& backupPath)
{
    return RunProjectManagerDialog(*this, mode, path, backupPath);
}

bool CQuarvisDoc::EditFilters(KRadarProfile& profile)
{
    return profile.EditFilters();
}

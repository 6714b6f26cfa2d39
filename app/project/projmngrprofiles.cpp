// The Project Manager's profiles: adding data files, the kind of project (baseline or
// GPS) and dual-span, and converting the profiles between them.

#include "app/project/projmngr.h"

#include "app/document/quarvisdoc.h"
#include "app/project/listrows.h"
#include "app/project/proflist.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/pathhelpers.h"
#include "model/projectfiles.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/filedlg.h"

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
#include <numeric>

using platform::IDCANCEL;
using platform::IDYES;

using projectlists::ClearList;
using projectlists::SelectedRow;
using projectlists::SelectRow;

namespace {

// Description and pattern pairs separated by bars and ended by a double bar; this filter is used
// when the settings fix the data width, so rd3 and rd7 files are listed as separate kinds.
const char kProfileFilter[] = "Kavrel (*.rd3)|*.rd3|Kavrel (*.rd7)|*.rd7|All files (*.*)|*.*||";
// With the width detected from the files the dialog starts on both kinds.
const char kProfileFilterBothWidths[] =
    "Kavrel (*.rd3;*.rd7)|*.rd3;*.rd7|Kavrel (*.rd3)|*.rd3|Kavrel (*.rd7)|*.rd7|All files (*.*)|*.*||";

// Returns true when text finishes with suffix. A suffix longer than text gives false, so the
// compare never starts before the first character. For example, "A_1" with "_1" has size 3 >= 2
// and is compared from offset 1.
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Versions 2 and 4 are the GPS kinds: OnDualspan sets 2 for a single channel and 4 for two. Every
// other version counts as baseline in OnProjectType.
bool IsGpsVersion(int version)
{
    return version == 2 || version == 4;
}

}  // namespace

// Asks for data files and turns them into candidate paths without extension; for dual-span there
// is one candidate per line shared by its _1 and _2 pair. It skips any candidate the project
// already holds and adds the rest to the selected baseline's set, or to set 0 for GPS. Then it
// rebuilds the profile list, the buttons and the views.
void CProjMngr::OnAddProfiles()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    AppSettings& settings = doc.GetSettings();
    const bool baseline = IsBaselineChecked();
    const bool pairs = IsDualspanChecked();
    // A GPS project always adds to set 0. In baseline mode, having no selected baseline (row -1)
    // ends the Add before any dialog opens.
    const int target = baseline ? SelectedRow(m_listBaselines) : 0;
    if (target < 0)
        return;

    // Where the new profiles stand: after the set's last one, or at the start.
    point3D start(0.0, 0.0, 0.0);
    point3D end(0.0, 0.0, 0.0);
    const double length = 0.0;
    const double angle = 90.0;
    double distance = 0.0;
    // New baseline profiles continue from the set's last profile: they share its start and end
    // points and sit one unit further from the base. For example, a last distance of 4.0 gives
    // 5.0. An empty or GPS set starts at the origin with distance 0.
    if (const KRadarProfileSet* set = SetAt(target);
        baseline && set && set->m_matrix.GetChannelCount() > 0 && set->m_matrix.GetCount() > 0) {
        if (const auto* last = dynamic_cast<const KBaseLineProfile*>(set->m_matrix.GetProfile(set->m_matrix.GetLastIndex()))) {
            start = last->m_start;
            end = last->m_end;
            distance = last->m_dDist2Base + 1.0;
        }
    }

    // Reads the controls into the members before m_strPath gives the dialog its starting folder.
    UpdateData(true);
    platform::FileDialogRequest request;
    // The dialog starts on the filter of its default extension (the first that takes it):
    // a fixed data width lists its own kind, an autodetected one both.
    const bool data32 = settings.m_nProfSize == 0 ? settings.m_bData32 != 0 : settings.m_nProfSize == 2;
    request.defaultExtension = data32 ? "rd7" : "rd3";
    request.filter = settings.m_nProfSize == 0 ? kProfileFilterBothWidths : kProfileFilter;
    request.flags = platform::OFN_ALLOWMULTISELECT | platform::OFN_FILEMUSTEXIST;
    request.initialFolder = GetFolderOfPath(m_strPath);
    request.owner = GetSafeHwnd();
    std::vector<std::string> chosen;
    if (!platform::RunFileDialog(request, chosen))
        return;

    // Paths without extension. A pair contributes its shared line name only once, even when both
    // of its channels were picked.
    std::vector<std::string> candidates;
    for (const std::string& path : chosen) {
        std::string folder, name, extension;
        SplitPath(path, nullptr, &folder, &name, &extension);
        if (!pairs) {
            candidates.push_back(folder + name);
            continue;
        }
        // A channel of a pair ends in "_1" or "_2"; the suffix says which one the partner is.
        const bool first = EndsWith(name, "_1");
        // The length check rejects a bare "_1" or "_2", which would leave an empty line name. Any
        // invalid name ends the whole Add before anything is loaded.
        if ((!first && !EndsWith(name, "_2")) || name.size() <= 2) {
            Box(platform::Format("Dualspan is selected. %s is not a valid profile.", name.c_str()), "Error",
                platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        const std::string line = name.substr(0, name.size() - 2);
        const std::string other = line + (first ? "_2" : "_1");
        // The partner must sit in the same folder with the same extension. For example, choosing
        // A_2.rd3 requires A_1.rd3.
        if (!IsExistingFile(folder + other + extension)) {
            Box(platform::Format("Dualspan is selected. corrensondent profile channel %s was not found.", other.c_str()),
                "Error", platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        const std::string candidate = folder + line;
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    // Sorting adds the profiles in name order, whatever order the files were picked in.
    std::sort(candidates.begin(), candidates.end());

    // An empty project gets its first set here, with two channels for dual-span and one otherwise.
    if (project.m_sets.empty()) {
        project.m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, pairs ? 2 : 1));
        ReadProjectType();
    }
    KRadarProfileSet* set = SetAt(target);
    if (!set || set->m_matrix.GetChannelCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int channels = matrix.GetChannelCount();
    // Channel 0 is current while the profiles load, and the caller's channel is put back after the
    // loop.
    const int savedChannel = matrix.m_nCurChannel;
    matrix.m_nCurChannel = 0;
    // The profiles of every set, and those this Add takes: a project names each profile
    // once, whether it is chosen again as the same file, under a name of another case
    // or through links to its files.
    KProjectFiles held(project);
    // Counts the successful loads. Comparing it with before tells whether the current candidate
    // must be recorded in held.
    int added = 0;
    for (const std::string& candidate : candidates) {
        const std::string title = GetTitleOfPath(candidate);
        std::vector<std::string> files;
        // Collects the files on disk for this candidate, both channels for a pair, so held can
        // match it by its files as well as by its title.
        for (const std::string& name : pairs ? std::vector<std::string>{title + "_1", title + "_2"}
                                             : std::vector<std::string>{title}) {
            const std::vector<std::string> found = ProfileFilesIn(GetFolderOfPath(candidate), name);
            files.insert(files.end(), found.begin(), found.end());
        }
        // Named as the project holds it; one held through its files, as chosen.
        std::string heldAs;
        // OK skips only this candidate. Cancel stops the loop and keeps whatever was added before
        // it.
        if (held.Holds(title, files, &heldAs)) {
            if (Box(platform::Format("profile %s already exist. Can't be added",
                                     (heldAs.empty() ? title : heldAs).c_str()),
                    "Error", platform::MB_OKCANCEL | platform::MB_ICONERROR) == IDCANCEL)
                break;
            continue;
        }
        const int before = added;
        if (!baseline) {
            // Only kAdded, kLoadFailed and kNoCoordinates are handled; any other result is neither
            // reported nor counted.
            const int result = pairs ? set->AddGPSChannels(channels, candidate, platform::MessageBoxReporter())
                               : set->AddGPSProfile(candidate, platform::MessageBoxReporter());
            if (result == KRadarProfileSet::kLoadFailed)
                Box(platform::Format("Unable to open profile %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
            else if (result == KRadarProfileSet::kNoCoordinates)
                Box(platform::Format("Unable to open coordinate file for %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
            else if (result == KRadarProfileSet::kAdded)
                ++added;
        } else {
            // Every baseline profile of this Add gets the same start, end, zero length, 90 degree
            // angle and distance. ArrangeProfilesEqually later lays them out.
            platform::FileErrorReporter& report = platform::MessageBoxReporter();
            const bool loaded =
                pairs ? set->AddBaseLineChannels(channels, candidate, start, end, length, angle, distance, report)
                      : set->AddBaseLineProfile(candidate, start, end, length, angle, distance, report);
            if (!loaded)
                Box(platform::Format("Unable to open profile %s", candidate.c_str()), "Error",
                    platform::MB_OK | platform::MB_ICONERROR);
            else
                ++added;
        }
        // Recording each loaded candidate lets a later candidate that reaches the same files be
        // refused within this same Add.
        if (added > before)
            held.Add(title, files);
    }
    matrix.m_nCurChannel = savedChannel;

    // Rebuilds the list for the target set and selects its last row, which also becomes the first
    // visible profile.
    FillProfileList(target, channels > 1);
    const int last = m_listProfiles->count() - 1;
    SelectRow(m_listProfiles, last);
    doc.m_nCurSet = target;
    // An empty list gives last = -1, which is clamped to 0.
    doc.m_nFirstVisibleProfile = std::max(last, 0);
    // These buttons are only enabled here, never disabled; with no rows they keep their current
    // state.
    if (last >= 0) {
        if (baseline) {
            m_btnAdvanced->setEnabled(true);
            m_btnGeneral->setEnabled(true);
        } else {
            m_btnOK->setEnabled(true);
        }
        m_btnDeleteProfile->setEnabled(true);
    }
    // Only an Add that added a profile lays the set out anew: one that added nothing
    // leaves every placement as it was.
    if (added > 0) {
        ArrangeProfilesEqually();
        m_bModified = 1;
    }
    RefreshViews(true);
}

// Rebuilds set 0's profiles as the other kind from the same files, then swaps the new channel rows
// into the old matrix. It returns false after a message when any file fails, and the set stays
// untouched. A missing set, or one without channels, counts as success.
bool CProjMngr::ConvertProfiles(bool toBaseline)
{
    KRadarProfileSet* source = SetAt(0);
    if (!source || source->m_matrix.GetChannelCount() == 0)
        return true;
    AppSettings& settings = m_pDoc->GetSettings();
    KProfileMatrix& old = source->m_matrix;
    const int rows = old.GetChannelCount();
    // n is the profile count of channel 0. Each loop pass converts one column, with all of its
    // channels.
    const int n = static_cast<int>(old.m_channels[0].size());
    // The new kind is made beside the old one: the project changes only when all of it loaded.
    KRadarProfileSet converted(settings, rows);
    converted.SetDescendingOrder(source->m_bDescending);
    const std::string defaultExtension = settings.m_bData32 ? KRadarProfile::kExtension32 : KRadarProfile::kExtension16;
    for (int column = 0; column < n; ++column) {
        const KRadarProfile* profile = old.GetProfileAt(0, column);
        std::string base = GetPathWithoutExtension(profile->GetDataPath());
        // For a pair, dropping the last two characters of the _1 path gives the line name that the
        // channel loaders take. For example, ".../A_1" becomes ".../A". A path shorter than two
        // characters becomes empty.
        if (rows > 1)
            base.resize(base.size() >= 2 ? base.size() - 2 : 0);  // the line of "<line>_1"
        const point3D origin(0.0, 0.0, 0.0);
        if (toBaseline) {
            platform::FileErrorReporter& report = platform::MessageBoxReporter();
            // Converted baseline profiles all start at the origin, with a 90 degree angle and zero
            // distance; nothing is carried over from their old placement.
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
            if (result != KRadarProfileSet::kAdded)
                return false;
        }
    }
    // The same files: markers not yet saved go along.
    for (int row = 0; row < rows; ++row) {
        const KProfileMatrix::Row& before = old.m_channels[static_cast<std::size_t>(row)];
        KProfileMatrix::Row& after = converted.m_matrix.m_channels[static_cast<std::size_t>(row)];
        // Markers are copied by matching row and column. When the rows differ in length, columns
        // past the shorter one get no markers.
        for (std::size_t c = 0; c < before.size() && c < after.size(); ++c)
            after[c]->m_markerList = before[c]->m_markerList;
    }
    // Swapping only the channel rows keeps the set object, its settings and its order in place.
    // The old rows end up in converted, which is discarded on return.
    std::swap(old.m_channels, converted.m_matrix.m_channels);
    // The current marker belonged to the replaced profiles.
    ForgetCurrentMarker();
    return true;
}

// Handles the baseline/GPS radio. It converts set 0 first. A switch to GPS also drops the baseline
// list and every set but the first. Then it rebuilds the buttons, both lists and the project type.
void CProjMngr::OnProjectType()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    const bool baseline = IsBaselineChecked();
    // The stored version tells the current kind, not the radio, which already shows the user's new
    // choice.
    const bool wasBaseline = !IsGpsVersion(project.m_nVersion);
    if (baseline == wasBaseline)
        return;  // the project is of that kind already
    // Puts the radios back to the project's kind after a refusal or a failed conversion.
    auto restoreKind = [&] {
        m_radioBaseline->setChecked(wasBaseline);
        m_radioGPS->setChecked(!wasBaseline);
    };
    const int b = m_listBaselines->count();
    // Only a switch to GPS with baselines listed asks first. Answering No changes nothing but the
    // radios.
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
        // Removes sets from the back until only set 0 is left.
        while (project.m_sets.size() > 1)
            project.RemoveSet(static_cast<int>(project.m_sets.size()) - 1);
        ForgetCurrentMarker();
    }
    doc.m_nCurSet = 0;
    const KRadarProfileSet* set0 = SetAt(0);
    // p is set 0's profile count, or 0 for a missing set or one without channels. It drives the
    // General, Advanced and Delete Profile buttons.
    const int p = set0 && set0->m_matrix.GetChannelCount() > 0 ? set0->m_matrix.GetCount() : 0;
    m_btnAddBaseline->setEnabled(baseline);
    m_btnAddProfiles->setEnabled(!(baseline && m_listBaselines->count() == 0));
    m_btnGeneral->setEnabled(baseline && p > 0);
    m_btnAdvanced->setEnabled(baseline && p > 0);
    m_listBaselines->setEnabled(baseline);
    // A switch to baseline with an empty baseline list refills the list from the sets and selects
    // the first baseline.
    if (baseline && m_listBaselines->count() == 0 && !project.m_sets.empty()) {
        FillBaselineList();
        m_btnDeleteBaseline->setEnabled(true);
        m_btnAddProfiles->setEnabled(true);
        SelectRow(m_listBaselines, 0);
    }
    doc.m_nFirstVisibleProfile = 0;

    // The converted profiles by file name.
    ClearList(m_listProfiles);
    // Blocking signals keeps the row handlers from firing while each file name is added.
    if (set0 && set0->m_matrix.GetChannelCount() > 0) {
        const QSignalBlocker blocker(m_listProfiles);
        for (int column = 0; column < set0->m_matrix.GetCount(); ++column)
            m_listProfiles->addItem(
                platform::DecodeText(GetFileNameFromPath(set0->m_matrix.GetProfile(column)->GetDataPath())));
    }
    if (p > 0)
        SelectRow(m_listProfiles, 0);
    m_btnDeleteProfile->setEnabled(p > 0);
    ReadProjectType();
    m_bModified = 1;
    RefreshViews(true);
}

// Toggles dual-span. A project that holds profiles must be cleared first, and No leaves everything
// unchanged. Every set is then dropped, and only a baseline project that had sets restarts with
// one empty set of the new channel count.
void CProjMngr::OnDualspan()
{
    CQuarvisDoc& doc = *m_pDoc;
    KQuarvisProject& project = Project();
    // The new mode is the opposite of this state, and the box is set to it explicitly below.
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
    if (wasChecked) {
        // Versions: 1 is single baseline, 2 single GPS, 3 dual baseline and 4 dual GPS, in line
        // with IsGpsVersion.
        project.m_nVersion = baseline ? 1 : 2;
        project.m_nChannels = 1;
        m_checkDualspan->setChecked(false);
    } else {
        project.m_nVersion = baseline ? 3 : 4;
        project.m_nChannels = 2;
        m_checkDualspan->setChecked(true);
    }
    const bool hadSets = !project.m_sets.empty();
    ClearList(m_listBaselines);
    ClearList(m_listProfiles);
    ForgetCurrentMarker();
    project.m_sets.clear();
    doc.m_nCurSet = 0;
    doc.m_nFirstVisibleProfile = 0;
    // A GPS project, or one that had no sets, is left without any; the next Add creates set 0.
    if (hadSets && baseline) {
        project.m_sets.push_back(std::make_unique<KRadarProfileSet>(doc.GetSettings(), project.m_nChannels));
        FillBaselineList();
        SelectRow(m_listBaselines, 0);
    }
    UpdateButtons();
    m_bModified = 1;
    RefreshViews(true);
}

// The document's marker commands: insert, edit, delete, show/hide and select.

#include "app/quarvisdoc.h"

#include "app/cmrkdlg.h"
#include "app/cpropdlg.h"
#include "app/dxfobject.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "views/formatdms.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Prompts of the delete command: the first is used only when exactly one marker is selected, the
// second for two or more.
const char kDeleteOne[] = "Do you want to delete the marker?";
const char kDeleteMany[] = "Do you want to delete the selected markers?";
// Asked only when the edited profile's distance changed and later profiles exist; Yes shifts each
// following profile's distance by the same difference.
const char kDistanceQuestion[] =
    "Distance to baseline start point was changed. \nDo you want to change it for all following profiles?";
// The bit of the stored AdvState value that keeps the dialog's opposite-direction choice from one
// run to the next.
constexpr int kOppositeBit = 1 << 3;  // of "AdvState"

// Rounds to three decimals for the properties dialog: 12.34567 becomes 12345.67, rounds to 12346,
// and comes back as 12.346.
double Round3(double x)
{
    return std::round(x * 1000.0) / 1000.0;
}

// Every marker of the project with its profile, in global index order; stops when
// visit returns true.
void ForEachMarker(const KQuarvisProject& project, const std::function<bool(KRadarProfile&, std::size_t)>& visit)
{
    // Sets whose matrix has no channel are skipped entirely, as are null profiles; i is the
    // marker's place within its own profile, and callers count the global index themselves by
    // adding one per visit, which is the number the selection queries take.
    for (const auto& set : project.m_sets) {
        const int count = set->m_matrix.GetChannelCount() > 0 ? set->m_matrix.GetCount() : 0;
        for (int column = 0; column < count; ++column) {
            KRadarProfile* profile = set->m_matrix.GetProfile(column);
            if (!profile)
                continue;
            for (std::size_t i = 0; i < profile->m_markerList.m_markers.size(); ++i)
                if (visit(*profile, i))
                    return;
        }
    }
}

// Strips trailing spaces only, such as those the left-justified %-8.2f field leaves before the
// unit is appended.
std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// "Coordinate" text of the marker dialog: the marker's place and depth.
std::string PositionText(const KRadarProfile& profile, const KMarker& marker, const AppSettings& settings)
{
    // Depth is (sample minus zero level) times half the velocity per sample interval: with
    // velocity 0.1, frequency 1, sample 120 and zero level 20, factor is 0.05 and depth is 5
    // before conversion to display units. A zero frequency gives depth 0 instead of a division.
    const double frequency = profile.m_header.GetSamplingFrequency();
    const double factor = frequency != 0.0 ? settings.m_dVelocity * 0.5 / frequency : 0.0;
    const double depth = settings.ToDisplayUnits((marker.m_nSample - settings.m_nZeroLevel) * factor);
    const std::string unit = settings.GetUnitName();
    // The place is the profile's first point at the marker's trace; when the profile returns none,
    // the origin is shown.
    std::vector<point3D> points;
    point3D p(0.0, 0.0, 0.0);
    if (profile.GetPoints(points, marker.m_nTrace, 1) > 0 && !points.empty())
        p = points.front();
    // GPS profiles show both coordinates through FormatDMS with no display-unit conversion; other
    // profiles convert X and Y to display units.
    if (profile.GetTypeName() == "GPSProfile") {
        const std::string x = FormatDMS(p.x);
        const std::string y = FormatDMS(p.y);
        return TrimRight(platform::Format("%s / %s Depth:%-8.2f", x.c_str(), y.c_str(), depth)) + " " + unit;
    }
    return platform::Format("X:%-8.2f  Y:%-8.2f  Z:%-8.2f  %s", settings.ToDisplayUnits(p.x),
                            settings.ToDisplayUnits(p.y), depth, unit.c_str());
}

}  // namespace

// Asks the main frame, which holds the marker list's selection, whether the marker at this global
// index is selected; any nonzero reply means yes.
bool CQuarvisDoc::IsMarkerSelected(int index) const
{
    return platform::SendMessage(m_pMainFrame, UM_IS_MARKER_SELECTED, static_cast<platform::WPARAM>(index), 1) != 0;
}

// Returns the dialog's result code; EditMarker acts only on IDOK.
int CQuarvisDoc::RunMarkerDialog(CMrkDlg& dialog)
{
    return dialog.DoModal();
}

// Adds a marker of the given type to the profile shown at visible row `row`; nothing happens
// without a current set with channels, with a negative row or first visible profile, or when the
// row lies past the set's profiles.
void CQuarvisDoc::InsertMarker(std::uint8_t type, int row, int trace, int sample)
{
    KRadarProfileSet* set = GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0 || row < 0)
        return;
    const int column = m_nFirstVisibleProfile + row;
    if (m_nFirstVisibleProfile < 0 || column < m_nFirstVisibleProfile || column >= set->m_matrix.GetCount())
        return;
    KRadarProfile* profile = set->m_matrix.GetProfile(column);
    if (!profile)
        return;
    // A reversed profile is drawn right to left, so the screen trace is mirrored into the file's:
    // with a last trace of 500, screen trace 0 becomes 499.
    if (!IsProfileForward(profile))
        trace = profile->m_header.m_lastTrace - trace - 1;
    KMarker marker;
    marker.m_nTrace = trace;
    marker.m_nSample = sample;
    marker.m_nType = type;
    marker.m_bVisible = 1;
    KMarkerList& list = profile->m_markerList;
    list.Add(marker);
    list.MarkChanged();
    m_nLastMarkerType = type;
    // The append may have moved the list's markers: the current one is the new one.
    m_pCurMarker = &list.m_markers.back();
    m_nCurMarker = GetMarkerIndex(m_pCurMarker);
    // The list is rebuilt because every global index after the new marker moves up by one.
    FillMarkerList(this);
    UpdateAllViews();
    SetModifiedFlag(true);
}

// Opens the marker dialog on the current marker; with more than one marker selected, OK writes
// only the comment to every selected marker, otherwise trace, sample, type and comment go to the
// current one.
void CQuarvisDoc::EditMarker()
{
    int selected = 0;
    int index = 0;
    KRadarProfile* curProfile = nullptr;
    KMarker* current = nullptr;
    // One pass counts the selection and finds the current marker by its global index; without a
    // current marker nothing opens.
    ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
        if (IsMarkerSelected(index))
            ++selected;
        if (index == m_nCurMarker) {
            curProfile = &profile;
            current = &profile.m_markerList.m_markers[i];
        }
        ++index;
        return false;
    });
    if (!current)
        return;

    CMrkDlg dialog(GetSettings());
    dialog.m_strProfile = GetFileNameFromPath(curProfile->GetDataPath());
    dialog.m_nTrace = current->m_nTrace;
    dialog.m_nSample = current->m_nSample;
    dialog.m_strComment = current->m_strComment;
    dialog.m_nType = current->m_nType;
    dialog.m_nMaxTrace = curProfile->m_header.m_lastTrace;
    dialog.m_nMaxSample = curProfile->m_header.GetSamples();
    // The same count decides, after OK, whether one marker or all selected ones are written.
    dialog.m_nSelected = selected;
    dialog.m_strPosition = PositionText(*curProfile, *current, GetSettings());
    if (RunMarkerDialog(dialog) != platform::IDOK)
        return;

    // Every edited row of the marker list shows its new values.
    std::vector<int> editedRows;
    if (selected > 1) {
        index = 0;
        ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
            if (IsMarkerSelected(index)) {
                KMarker& m = profile.m_markerList.m_markers[i];
                m.m_strComment = dialog.m_strComment;
                profile.m_markerList.MarkChanged();
                // The last selected marker in walk order becomes the current one.
                current = &m;
                editedRows.push_back(index);
            }
            ++index;
            return false;
        });
    } else {
        current->m_nTrace = dialog.m_nTrace;
        current->m_nSample = dialog.m_nSample;
        current->m_nType = static_cast<std::int16_t>(dialog.m_nType);
        current->m_strComment = dialog.m_strComment;
        curProfile->m_markerList.MarkChanged();
        editedRows.push_back(m_nCurMarker);
    }
    m_pCurMarker = current;
    m_nCurMarker = GetMarkerIndex(current);
    // The list's fill message takes the row number plus one, so row 0 is sent as 1.
    for (const int row : editedRows)
        platform::SendMessage(m_pMarkerList, UM_FILL_MARKER_LIST, static_cast<platform::WPARAM>(row + 1), 0);
    UpdateAllViews();
    SetModifiedFlag(true);
}

// Deletes every selected marker after one confirmation; returns at once without a current marker,
// and clears the current marker when there are no sets or nothing is selected.
void CQuarvisDoc::DeleteMarkers()
{
    if (m_nCurMarker == -1)
        return;
    if (m_pProject->m_sets.empty()) {
        m_nCurMarker = -1;
        m_pCurMarker = nullptr;
        return;
    }
    // The selection as it stood before anything goes.
    std::vector<bool> chosen;
    int count = 0;
    ForEachMarker(*m_pProject, [&](KRadarProfile&, std::size_t) {
        const bool sel = IsMarkerSelected(static_cast<int>(chosen.size()));
        chosen.push_back(sel);
        count += sel ? 1 : 0;
        return false;
    });
    if (count == 0) {
        m_nCurMarker = -1;
        m_pCurMarker = nullptr;
        return;
    }
    // Any answer but Yes keeps every marker and the current one.
    if (platform::MessageBox(count == 1 ? kDeleteOne : kDeleteMany, "Warning",
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;

    // Profile by profile, keeping the unselected markers in their order.
    std::size_t index = 0;
    // Walks in the same order as ForEachMarker so `index` lines up with `chosen`: with markers A,
    // B and C in one profile and only B selected, chosen is {false, true, false} and A and C
    // remain in that order.
    for (const auto& set : m_pProject->m_sets) {
        const int columns = set->m_matrix.GetChannelCount() > 0 ? set->m_matrix.GetCount() : 0;
        for (int column = 0; column < columns; ++column) {
            KRadarProfile* profile = set->m_matrix.GetProfile(column);
            if (!profile)
                continue;
            std::vector<KMarker>& markers = profile->m_markerList.m_markers;
            std::vector<KMarker> kept;
            bool removed = false;
            for (KMarker& m : markers) {
                if (index < chosen.size() && chosen[index])
                    removed = true;
                else
                    kept.push_back(std::move(m));
                ++index;
            }
            // Only a profile that lost a marker is marked changed; an untouched list is moved back
            // whole.
            if (removed) {
                markers = std::move(kept);
                profile->m_markerList.MarkChanged();
            } else {
                markers = std::move(kept);
            }
        }
    }
    // Global indexes have shifted, so no marker stays current and the list is rebuilt.
    m_nCurMarker = -1;
    m_pCurMarker = nullptr;
    FillMarkerList(this);
    UpdateAllViews();
    SetModifiedFlag(true);
}

// Makes the marker current; only when its place differs are trace and sample written, its list row
// refreshed (row plus one, with the document as parameter) and the document marked modified.
void CQuarvisDoc::MoveMarker(KRadarProfile& profile, KMarker& marker, int trace, int sample)
{
    m_pCurMarker = &marker;
    m_nCurMarker = GetMarkerIndex(&marker);
    if (marker.m_nTrace == trace && marker.m_nSample == sample)
        return;
    marker.m_nTrace = trace;
    marker.m_nSample = sample;
    profile.m_markerList.MarkChanged();
    platform::SendMessage(m_pMarkerList, UM_FILL_MARKER_LIST, static_cast<platform::WPARAM>(m_nCurMarker + 1),
                          reinterpret_cast<platform::LPARAM>(this));
    SetModifiedFlag(true);
}

// Mode 0 sets the selected markers, 1 every marker of the current marker's type (nothing without a
// current marker), 2 all markers; views are not redrawn here.
void CQuarvisDoc::ShowMarkers(int mode, int visible)
{
    int curType = -1;
    if (mode == 1) {
        const KMarker* current = GetMarkerAt(m_nCurMarker);
        if (!current)
            return;
        curType = current->m_nType;
    }
    int index = 0;
    ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
        KMarker& m = profile.m_markerList.m_markers[i];
        if ((mode == 0 && IsMarkerSelected(index)) || (mode == 1 && m.m_nType == curType) || mode == 2)
            m.m_bVisible = visible;
        ++index;
        return false;
    });
}

// Asks the main frame to select each marker by its global index and returns how many markers the
// project holds.
int CQuarvisDoc::SelectAllMarkers()
{
    int index = 0;
    ForEachMarker(*m_pProject, [&](KRadarProfile&, std::size_t) {
        platform::SendMessage(m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(index), 1);
        ++index;
        return false;
    });
    return index;
}

// With `all` nonzero selects every marker; otherwise every marker sharing the current marker's
// type, or none when there is no current marker.
void CQuarvisDoc::SelectMarkersByType(int all)
{
    int curType = -1;
    if (!all) {
        const KMarker* current = GetMarkerAt(m_nCurMarker);
        if (!current)
            return;
        curType = current->m_nType;
    }
    int index = 0;
    ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
        if (all || profile.m_markerList.m_markers[i].m_nType == curType)
            platform::SendMessage(m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(index), 1);
        ++index;
        return false;
    });
}

// The visitor's true stops the walk at the first match, so `found` keeps that match; 1 when found,
// else 0.
int CQuarvisDoc::HasMarkersOfType(int type) const
{
    bool found = false;
    ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
        found = profile.m_markerList.m_markers[i].m_nType == type;
        return found;
    });
    return found ? 1 : 0;
}

int CQuarvisDoc::RunPropertiesDialog(CPropDlg& dialog)
{
    return dialog.DoModal();
}

// Edits the baseline geometry of the first visible profile of the current set, then gives every
// baseline profile of the set the same start and end points; returns the dialog's code, or
// IDCANCEL when there is no such profile.
int CQuarvisDoc::EditProfileProperties()
{
    KRadarProfileSet* set = GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0)
        return platform::IDCANCEL;
    const int count = set->m_matrix.GetCount();
    const int edited = m_nFirstVisibleProfile;
    if (edited < 0 || edited >= count)
        return platform::IDCANCEL;
    auto* profile = dynamic_cast<KBaseLineProfile*>(set->m_matrix.GetProfile(edited));
    if (!profile)
        return platform::IDCANCEL;  // GPS profiles have no baseline geometry

    const AppSettings& settings = GetSettings();
    // Lengths are shown in display units rounded to three decimals; the angle is passed
    // unconverted.
    auto shown = [&](double metres) { return Round3(settings.ToDisplayUnits(metres)); };
    CPropDlg dialog;
    dialog.m_dStartX = shown(profile->m_start.x);
    dialog.m_dStartY = shown(profile->m_start.y);
    dialog.m_dEndX = shown(profile->m_end.x);
    dialog.m_dEndY = shown(profile->m_end.y);
    dialog.m_fDistToStart = static_cast<float>(shown(profile->m_dDist2Base));
    dialog.m_fAngle = static_cast<float>(profile->m_dAngle);
    dialog.m_fDistToCrossing = static_cast<float>(shown(profile->m_dLength));
    for (std::string& unit : dialog.m_strUnits)
        unit = settings.GetUnitName();
    dialog.m_strProfile = "PROFILE: " + GetFileNameFromPath(profile->GetDataPath());
    dialog.m_strSamples = platform::Format("Samples: %d", profile->m_header.GetSamples());
    dialog.m_strTraces = platform::Format("Traces: %d", profile->m_header.m_lastTrace);
    // The opposite-direction choice is read from this stored bit and written back after OK.
    int advState = platform::Settings().GetInt(AppSettings::kAdvState, AppSettings::kAdvStateDefault);
    dialog.m_bOpposite = (advState & kOppositeBit) != 0 ? 1 : 0;
    // Kept to detect whether the distance was changed, compared as the same float the dialog was
    // given.
    const float oldDist = dialog.m_fDistToStart;

    const int result = RunPropertiesDialog(dialog);
    if (result != platform::IDOK)
        return result;

    double change = 0.0;
    // Asked only for a changed distance when profiles follow the edited one, else `change` stays
    // 0: a shown 10 changed to 12 gives a change of 2 display units, converted to metres.
    if (dialog.m_fDistToStart != oldDist && edited < count - 1 &&
        platform::MessageBox(kDistanceQuestion, "Question", platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDYES)
        change = settings.ToMetres(static_cast<double>(dialog.m_fDistToStart) - oldDist);

    profile->m_dDist2Base = settings.ToMetres(dialog.m_fDistToStart);
    profile->m_dAngle = dialog.m_fAngle;
    profile->m_dLength = settings.ToMetres(dialog.m_fDistToCrossing);
    const point3D start(settings.ToMetres(dialog.m_dStartX), settings.ToMetres(dialog.m_dStartY), 0.0);
    const point3D end(settings.ToMetres(dialog.m_dEndX), settings.ToMetres(dialog.m_dEndY), 0.0);
    // Cast once per column; GPS profiles give null and are skipped below.
    std::vector<KBaseLineProfile*> profiles;
    for (int k = 0; k < count; ++k)
        profiles.push_back(dynamic_cast<KBaseLineProfile*>(set->m_matrix.GetProfile(k)));
    // Only profiles after the edited one shift their distance by `change`.
    for (int k = 0; k < count; ++k) {
        KBaseLineProfile* p = profiles[static_cast<std::size_t>(k)];
        if (!p)
            continue;
        p->m_start.x = start.x;
        p->m_start.y = start.y;
        p->m_end.x = end.x;
        p->m_end.y = end.y;
        if (k > edited)
            p->m_dDist2Base += change;
    }
    // Profiles 1 onwards copy the first profile's angle and length; with the opposite option, odd
    // ones (1, 3, ...) turn round: angle 30 becomes 210, 270 becomes 90, and length becomes the
    // profile's last trace times its trace interval minus the first's length.
    if (dialog.m_bRecalcDirections && profiles.front()) {
        const double a0 = profiles.front()->m_dAngle;
        const double l0 = profiles.front()->m_dLength;
        for (int k = 1; k < count; ++k) {
            KBaseLineProfile* p = profiles[static_cast<std::size_t>(k)];
            if (!p)
                continue;
            if (dialog.m_bOpposite && k % 2 == 1) {
                p->m_dAngle = a0 + 180.0 >= 360.0 ? a0 - 180.0 : a0 + 180.0;
                p->m_dLength = p->m_header.m_lastTrace * p->m_header.GetTraceInterval() - l0;
            } else {
                p->m_dAngle = a0;
                p->m_dLength = l0;
            }
        }
    }
    // Sets or clears only this bit, keeping the others of AdvState.
    advState = dialog.m_bOpposite ? (advState | kOppositeBit) : (advState & ~kOppositeBit);
    platform::Settings store;
    store.WriteInt(AppSettings::kAdvState, advState);
    store.Flush();

    // Profiles are arranged and offsets recomputed before the views reload, since positions depend
    // on the changed geometry.
    set->ArrangeProfiles();
    ComputeProfileOffsets(0, 0);
    ReloadDataViews(1);
    RedrawSiteMap(1, 0);
    SetModifiedFlag(true);
    return result;
}

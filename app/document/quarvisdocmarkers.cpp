// The document's marker commands: insert, edit, delete, show/hide and select.

#include "app/document/quarvisdoc.h"

#include "app/export/dxfobject.h"
#include "app/markers/mrkdlg.h"
#include "app/project/propdlg.h"
#include "model/appsettings.h"
#include "model/baselineedit.h"
#include "model/baselineprofile.h"
#include "model/markeredits.h"
#include "model/profileorder.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Prompts DeleteMarkers picks by selection count, and the question EditProfileProperties asks when
// a profile's distance to the baseline start changes.
const char kDeleteOne[] = "Do you want to delete the marker?";
const char kDeleteMany[] = "Do you want to delete the selected markers?";
const char kDistanceQuestion[] =
    "Distance to baseline start point was changed. \nDo you want to change it for all following profiles?";
// Bit 3, value 8, of the stored AdvState setting keeps the dialog's opposite-direction choice
// between runs.
constexpr int kOppositeBit = 1 << 3;  // of "AdvState"

// Rounds to three decimals for display, so 12.34567 shows as 12.346.
double Round3(double x)
{
    return std::round(x * 1000.0) / 1000.0;
}

}  // namespace

bool CQuarvisDoc::IsMarkerSelected(int index) const
{
    // index is the marker's running position over all profiles; the main frame answers, and any
    // non-zero reply counts as selected.
    return platform::SendMessage(m_pMainFrame, UM_IS_MARKER_SELECTED, static_cast<platform::WPARAM>(index), 1) != 0;
}

int CQuarvisDoc::RunMarkerDialog(CMrkDlg& dialog)
{
    return dialog.DoModal();
}

void CQuarvisDoc::InsertMarker(std::uint8_t type, int row, int trace, int sample)
{
    KRadarProfileSet* set = GetCurrentSet();
    if (!set || set->m_matrix.GetChannelCount() == 0 || row < 0)
        return;
    // row counts from the first visible profile: first visible 4 and row 2 put the marker in
    // profile 6, which must lie below the set's profile count.
    const int column = m_nFirstVisibleProfile + row;
    if (m_nFirstVisibleProfile < 0 || column < m_nFirstVisibleProfile || column >= set->m_matrix.GetCount())
        return;
    KRadarProfile* profile = set->m_matrix.GetProfile(column);
    if (!profile)
        return;
    // The new marker becomes current and its running index is looked up afresh; the whole list is
    // then rebuilt.
    KMarker& added = AddMarker(*profile, IsProfileForward(profile) != 0, type, trace, sample);
    m_nLastMarkerType = type;
    m_pCurMarker = &added;
    m_nCurMarker = GetMarkerIndex(m_pCurMarker);
    FillMarkerList(this);
    UpdateAllViews();
    SetModifiedFlag(true);
}

void CQuarvisDoc::EditMarker()
{
    // The first walk counts selected markers and finds the current one by its running index
    // m_nCurMarker; with no match nothing is edited.
    int selected = 0;
    int index = 0;
    KRadarProfile* curProfile = nullptr;
    KMarker* current = nullptr;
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
    dialog.m_nSelected = selected;
    dialog.m_strPosition = MarkerPositionText(*curProfile, *current, GetSettings());
    if (RunMarkerDialog(dialog) != platform::IDOK)
        return;

    // Every edited row of the marker list shows its new values.
    std::vector<int> editedRows;
    // With several markers selected only the comment is copied, to each selected marker, and the
    // dialog's trace, sample and type are dropped; the current marker becomes the last selected
    // one walked.
    if (selected > 1) {
        index = 0;
        ForEachMarker(*m_pProject, [&](KRadarProfile& profile, std::size_t i) {
            if (IsMarkerSelected(index)) {
                KMarker& m = profile.m_markerList.m_markers[i];
                m.m_strComment = dialog.m_strComment;
                current = &m;
                editedRows.push_back(index);
            }
            ++index;
            return false;
        });
    } else {
        // With one or no marker selected the current marker takes all four fields, whether or not
        // it is itself selected.
        current->m_nTrace = dialog.m_nTrace;
        current->m_nSample = dialog.m_nSample;
        current->m_nType = static_cast<std::int16_t>(dialog.m_nType);
        current->m_strComment = dialog.m_strComment;
        editedRows.push_back(m_nCurMarker);
    }
    m_pCurMarker = current;
    m_nCurMarker = GetMarkerIndex(current);
    // Each edited row is refreshed on its own; the list message takes the row index plus one.
    for (const int row : editedRows)
        platform::SendMessage(m_pMarkerList, UM_FILL_MARKER_LIST, static_cast<platform::WPARAM>(row + 1), 0);
    UpdateAllViews();
    SetModifiedFlag(true);
}

void CQuarvisDoc::DeleteMarkers()
{
    // Nothing happens without a current marker, even when markers are selected.
    if (m_nCurMarker == -1)
        return;
    if (m_pProject->m_sets.empty()) {
        m_nCurMarker = -1;
        m_pCurMarker = nullptr;
        return;
    }
    // The selection as it stood before anything goes.
    int count = 0;
    const std::vector<bool> chosen = CollectSelection(&count);
    // With nothing selected the current marker is cleared and no prompt appears.
    if (count == 0) {
        m_nCurMarker = -1;
        m_pCurMarker = nullptr;
        return;
    }
    if (platform::MessageBox(count == 1 ? kDeleteOne : kDeleteMany, "Warning",
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // The running indices no longer match after removal, so the current marker is cleared and the
    // list rebuilt.
    RemoveMarkers(*m_pProject, chosen);
    m_nCurMarker = -1;
    m_pCurMarker = nullptr;
    FillMarkerList(this);
    UpdateAllViews();
    SetModifiedFlag(true);
}

// The marker becomes current even when it does not move; only a real move refreshes its list row
// and marks the document modified.
void CQuarvisDoc::MoveMarker(KRadarProfile& /*profile*/, KMarker& marker, int trace, int sample)
{
    m_pCurMarker = &marker;
    m_nCurMarker = GetMarkerIndex(&marker);
    if (marker.m_nTrace == trace && marker.m_nSample == sample)
        return;
    marker.m_nTrace = trace;
    marker.m_nSample = sample;
    platform::SendMessage(m_pMarkerList, UM_FILL_MARKER_LIST, static_cast<platform::WPARAM>(m_nCurMarker + 1),
                          reinterpret_cast<platform::LPARAM>(this));
    SetModifiedFlag(true);
}

// mode 0 covers selected markers, 1 those of the current marker's type, 2 every marker; mode 1
// without a current marker changes nothing.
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

// Sends a select message for each marker index in turn and returns the marker count; nothing is
// deselected.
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

// all non-zero selects every marker; zero selects those sharing the current marker's type, adding
// to the selection without clearing it.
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

// Edits the first visible profile of the current set; with no set, no channels, no such profile or
// no baseline geometry it returns IDCANCEL, otherwise the dialog's result.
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
    // Lengths are shown in display units rounded to three decimals; the angle goes out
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
    // The opposite box starts from the stored AdvState bit, so the last choice is offered again.
    int advState = platform::Settings().GetInt(AppSettings::kAdvState, AppSettings::kAdvStateDefault);
    dialog.m_bOpposite = (advState & kOppositeBit) != 0 ? 1 : 0;
    // Kept as the very float the dialog received, so an untouched field compares equal below.
    const float oldDist = dialog.m_fDistToStart;

    const int result = RunPropertiesDialog(dialog);
    if (result != platform::IDOK)
        return result;

    double change = 0.0;
    // Following profiles shift only when the distance changed, the edited profile is not the last
    // and the user agrees; 10.000 changed to 12.500 gives 2.5 display units, converted to metres,
    // otherwise 0.
    if (dialog.m_fDistToStart != oldDist && edited < count - 1 &&
        platform::MessageBox(kDistanceQuestion, "Question", platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDYES)
        change = settings.ToMetres(static_cast<double>(dialog.m_fDistToStart) - oldDist);

    // Every dialog length goes back to metres before ApplyBaselineEdit applies it to the set.
    BaselineEdit edit;
    edit.edited = edited;
    edit.distToStart = settings.ToMetres(dialog.m_fDistToStart);
    edit.angle = dialog.m_fAngle;
    edit.distToCrossing = settings.ToMetres(dialog.m_fDistToCrossing);
    edit.start = point3D(settings.ToMetres(dialog.m_dStartX), settings.ToMetres(dialog.m_dStartY), 0.0);
    edit.end = point3D(settings.ToMetres(dialog.m_dEndX), settings.ToMetres(dialog.m_dEndY), 0.0);
    edit.shiftFollowing = change;
    edit.recalcDirections = dialog.m_bRecalcDirections != 0;
    edit.opposite = dialog.m_bOpposite != 0;
    ApplyBaselineEdit(*set, edit);
    // Only bit 3 of AdvState changes; the other bits are written back as read.
    advState = dialog.m_bOpposite ? (advState | kOppositeBit) : (advState & ~kOppositeBit);
    platform::Settings store;
    store.WriteInt(AppSettings::kAdvState, advState);
    store.Flush();

    // After the geometry changes the profiles are rearranged, offsets recomputed, then data views
    // and site map redrawn.
    set->ArrangeProfiles();
    ComputeProfileOffsets(0, 0);
    ReloadDataViews(1);
    RedrawSiteMap(1, 0);
    SetModifiedFlag(true);
    return result;
}

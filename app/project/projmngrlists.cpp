// The Project Manager's baseline and profile lists: adding and deleting, selecting, keys,
// dragging profiles into a new order, and the layout of a baseline's profiles (Advanced,
// General).

#include "app/project/projmngr.h"

#include "app/project/advdlg.h"
#include "app/project/advwarning.h"
#include "app/project/listrows.h"
#include "app/project/proflist.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"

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

using platform::IDOK;

using projectlists::ClearList;
using projectlists::SelectedRow;
using projectlists::SelectRow;

namespace {

// True for the two project versions this dialog treats as GPS projects. A double click on a
// profile in such a project opens no Advanced dialog.
bool IsGpsVersion(int version)
{
    return version == 2 || version == 4;
}

}  // namespace

// Appends an empty set to the project and a matching list row, then makes it the document's
// current set. With two baselines the new row reads "Baseline 3" at index 2. Buttons that need
// profiles are disabled because the new set has none, and OK is enabled because the project now
// has a baseline.
void CProjMngr::OnAddBaseline()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int n = m_listBaselines->count();
    // The set's second constructor argument is 2 when Dualspan is checked, else 1.
    Project().m_sets.push_back(std::make_unique<KRadarProfileSet>(doc.GetSettings(), IsDualspanChecked() ? 2 : 1));
    {
        // The blocker keeps the list from reporting a selection change while its row count is
        // growing.
        const QSignalBlocker blocker(m_listBaselines);
        m_listBaselines->addItem(QString::fromStdString(platform::Format("Baseline %d", n + 1)));
    }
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

// The set leaves the project before its row leaves the list, so row and set indices agree again
// once both are gone. OnSelChangeBaseline runs even when nothing was selected, so the document's
// current set and the profile list match the list's selection.
void CProjMngr::OnDeleteBaseline()
{
    const int i = SelectedRow(m_listBaselines);
    if (i >= 0) {
        Project().RemoveSet(i);
        ForgetCurrentMarker();
        {
            const QSignalBlocker blocker(m_listBaselines);
            delete m_listBaselines->takeItem(i);
            // The rows after it name their sets by number: renumber them.
            for (int row = 0; row < m_listBaselines->count(); ++row)
                m_listBaselines->item(row)->setText(QString::fromStdString(platform::Format("Baseline %d", row + 1)));
        }
        // The same row index now holds the next set. If the last row was deleted, the one before
        // it is selected: deleting row 2 of 3 selects row 1, and deleting the only row selects -1.
        SelectRow(m_listBaselines, i < m_listBaselines->count() ? i : i - 1);
        if (m_listBaselines->count() == 0) {
            m_btnAddProfiles->setEnabled(false);
            m_btnDeleteProfile->setEnabled(false);
        }
        m_bModified = 1;
    }
    OnSelChangeBaseline();
    if (m_listBaselines->count() == 0) {
        m_btnDeleteBaseline->setEnabled(false);
        m_btnAdvanced->setEnabled(false);
        m_btnGeneral->setEnabled(false);
        m_btnOK->setEnabled(false);
    }
}

// With no row selected, s is -1 and becomes the current set. The profile list then stays empty and
// the profile buttons keep their state.
void CProjMngr::OnSelChangeBaseline()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int s = SelectedRow(m_listBaselines);
    doc.m_nCurSet = s;
    // Never -1: the views index profiles from it.
    doc.m_nFirstVisibleProfile = 0;
    ClearList(m_listProfiles);
    if (s >= 0) {
        // The channel suffix is cut from the titles only when the project has more than one
        // channel.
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

// The selected profile becomes the first one the data views show. With no selection, nothing
// changes.
void CProjMngr::OnSelChangeProfile()
{
    const int row = SelectedRow(m_listProfiles);
    if (row < 0)
        return;
    m_pDoc->m_nFirstVisibleProfile = row;
    m_pDoc->ReloadDataViews(1);
    m_pDoc->RedrawSiteMap(1, 0);
}

// Removes the selected column from the set the profile buttons work on. The row must lie inside
// the set's column count, and the set must have channels.
void CProjMngr::OnDeleteProfile()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int r = SelectedRow(m_listProfiles);
    KRadarProfileSet* set = SetAt(ProfileSetIndex());
    bool deleted = false;
    if (r >= 0 && set && set->m_matrix.GetChannelCount() > 0 && r < set->m_matrix.GetCount()) {
        set->RemoveProfile(r);
        ForgetCurrentMarker();
        deleted = true;
        {
            const QSignalBlocker blocker(m_listProfiles);
            delete m_listProfiles->takeItem(r);
        }
        // The selection stays on the same row index, or moves back one when the last row went:
        // deleting row 4 of 5 selects row 3.
        const int selected = r < m_listProfiles->count() ? r : r - 1;
        SelectRow(m_listProfiles, selected);
        // With the last profile gone the first one shown is still 0, never -1.
        doc.m_nFirstVisibleProfile = std::max(selected, 0);
        doc.m_nCurProfile = std::max(selected, 0);
    }
    // When the kind is not baseline, an empty list also disables OK; a baseline project keeps OK
    // enabled.
    if (m_listProfiles->count() == 0 || r < 0) {
        m_btnAdvanced->setEnabled(false);
        m_btnGeneral->setEnabled(false);
        m_btnDeleteProfile->setEnabled(false);
        if (!IsBaselineChecked())
            m_btnOK->setEnabled(false);
    }
    RefreshViews(false);
    if (deleted)
        m_bModified = 1;
}

void CProjMngr::OnDblClkProfile()
{
    if (!IsGpsVersion(Project().m_nVersion))
        OnAdvanced();
}

// The index is ignored; the selected row decides which profile is deleted.
int CProjMngr::OnVKeyToItem(int key, int)
{
    if (key != Qt::Key_Delete)
        return -1;
    OnDeleteProfile();
    return -2;
}

bool CProjMngr::eventFilter(QObject* watched, QEvent* event)
{
    // Consumes a key press only when OnVKeyToItem handled it (the Delete key). Every other event
    // goes to the base dialog.
    if (watched == m_listProfiles && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (OnVKeyToItem(key->key(), m_listProfiles->currentRow()) == -2)
            return true;
    }
    return platform::DataDialog::eventFilter(watched, event);
}

platform::LRESULT CProjMngr::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Only the list's drag messages are handled; any other message returns 0.
    if (msg == UM_PROFILE_DRAG_BEGIN)
        return OnProfileBeginDrag(wParam, lParam);
    if (msg == UM_PROFILE_DROPPED)
        return OnDrop(wParam, lParam);
    return 0;
}

platform::LRESULT CProjMngr::OnProfileBeginDrag(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The low 16 bits of lParam carry the control id, so only drags in the profile list count.
    // wParam packs a screen point, which is mapped to the list's viewport.
    if ((lParam & 0xFFFF) != kProfileListId)
        return 0;
    const QPoint client = m_listProfiles->viewport()->mapFromGlobal(UnpackPoint(wParam));
    if (!m_listProfiles->viewport()->rect().contains(client))
        return 0;
    const int row = m_listProfiles->ItemFromPoint(client);
    // A point below the last row gives no drag source (-1). A press outside the viewport leaves
    // m_nDragSource as it was.
    m_nDragSource = row < m_listProfiles->count() ? row : -1;
    return 0;
}

platform::LRESULT CProjMngr::OnDrop(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if ((lParam & 0xFFFF) != kProfileListId)
        return 0;
    // Once the id matches, the drag source is used up, so a later drop without a new drag does
    // nothing.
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
    // Target rows past the end clamp to n, which means after the last column. When the source lies
    // before the target, t drops by one because removing s shifts later rows up. Dragging row 1
    // onto row 3 of 5 gives t = 2 and order 0,2,1,3,4. Dragging row 0 past the end of 3 gives t =
    // 2 and order 1,2,0.
    t = std::min(t, n);
    if (s < t)
        --t;
    if (t != s) {
        // Every channel of the column moves together.
        std::vector<int> order(static_cast<std::size_t>(n));
        // order lists the old column indices in their new sequence.
        std::iota(order.begin(), order.end(), 0);
        order.erase(order.begin() + s);
        order.insert(order.begin() + t, s);
        set->m_matrix.PermuteColumns(order);
        KeepOrderByDistance(*set);
        m_bModified = 1;
    }
    CQuarvisDoc& doc = *m_pDoc;
    // Even when t equals s and nothing moved, the document, list and views are reset to row t.
    doc.m_nFirstVisibleProfile = t;
    doc.m_nCurProfile = t;
    // The list shows the set as it now is, so the two never differ in order.
    FillProfileList(setIndex, Project().m_nChannels > 1);
    SelectRow(m_listProfiles, t);
    RefreshViews(false);
    return 0;
}

// The set's distances are sorted into its own sort order and written back to the columns in their
// new order. Distances 10,20,30 become 20,30,10 after column 0 moves to the end, and are then
// reassigned 10,20,30 by position. If any column is not a baseline profile, no distance changes.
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
    std::stable_sort(distances.begin(), distances.end(), [descending](double a, double b) {
        // When exactly one of the two is not a number, the other comes first. The stable sort
        // keeps equal distances in their column order.
        if (std::isnan(a) != std::isnan(b))
            return std::isnan(b);
        return descending ? a > b : a < b;
    });
    for (int k = 0; k < n; ++k)
        for (int row = 0; row < matrix.GetChannelCount(); ++row) {
            // A channel row shorter than the set skips the columns it lacks.
            if (k >= static_cast<int>(matrix.m_channels[static_cast<std::size_t>(row)].size()))
                continue;
            if (auto* profile = dynamic_cast<KBaseLineProfile*>(matrix.GetProfileAt(row, k)))
                profile->m_dDist2Base = distances[static_cast<std::size_t>(k)];
        }
}

void CProjMngr::OnAdvanced()
{
    CQuarvisDoc& doc = *m_pDoc;
    const int baseline = SelectedRow(m_listBaselines);
    const int profile = SelectedRow(m_listProfiles);
    // The document takes the selections before the check. When nothing is selected, the first
    // visible profile is still clamped to 0 or more.
    doc.m_nCurSet = baseline;
    doc.m_nFirstVisibleProfile = profile;
    if (profile < 0 || baseline < 0) {
        doc.m_nFirstVisibleProfile = std::max(profile, 0);
        return;
    }
    platform::Settings store;
    int showAgain = store.GetInt(AppSettings::kAdvWarnFlag, AppSettings::kAdvWarnFlagDefault);
    // The warning appears while the stored flag is non-zero, and Cancel leaves the flag unwritten.
    // Otherwise the flag is written back, possibly cleared by the warning's checkbox, even when no
    // warning was shown.
    if (showAgain) {
        CAdvWarning warning(this);
        warning.m_bShowAgain = showAgain;
        if (RunAdvWarning(warning) != IDOK)
            return;
        showAgain = warning.m_bShowAgain;
    }
    store.WriteInt(AppSettings::kAdvWarnFlag, showAgain);
    store.Flush();

    if (doc.EditProfileProperties() != IDOK)
        return;
    m_bModified = 1;
    // The new distance may have moved the profile: the list follows the set.
    const KRadarProfileSet* set = SetAt(baseline);
    // Here the suffix depends on the set's channel count, and the same row index is selected
    // again.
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

void CProjMngr::OnGeneral()
{
    CQuarvisDoc& doc = *m_pDoc;
    // Works on the document's current set and needs at least one column in a set with channels.
    KRadarProfileSet* set = SetAt(doc.m_nCurSet);
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int n = matrix.GetCount();
    const AppSettings& settings = doc.GetSettings();

    platform::Settings store;
    // Stored state bits: 1 equal interval, 2 right, 4 left, 8 opposite. The stored distance is
    // text in the user's unit.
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

    const double d = settings.ToMetres(dialog.m_dDistance);
    // The baseline spans n - 1 intervals, or one interval for a single profile. Five profiles at 2
    // m end at x = 8, or at x = -8 for left.
    const float length = n > 1 ? static_cast<float>(n - 1) * static_cast<float>(d) : static_cast<float>(d);
    // Every channel of a column lies where the column lies.
    for (int row = 0; row < matrix.GetChannelCount(); ++row) {
        const KProfileMatrix::Row& profiles = matrix.m_channels[static_cast<std::size_t>(row)];
        KBaseLineProfile* previous = nullptr;
        for (int k = 0; k < n && k < static_cast<int>(profiles.size()); ++k) {
            auto* p = dynamic_cast<KBaseLineProfile*>(profiles[static_cast<std::size_t>(k)].get());
            if (!p)
                continue;
            const bool odd = k % 2 == 1;
            const double reversedLength = p->m_header.m_lastTrace * p->m_header.GetTraceInterval();
            // Each column after the first lies d beyond the baseline profile before it in the same
            // channel row, and the first keeps its own distance. A first distance of 3 with d = 2
            // gives 3, 5, 7.
            if (dialog.m_bEqualInterval && k > 0 && previous)
                p->m_dDist2Base = previous->m_dDist2Base + d;
            if (dialog.m_bRight) {
                // With Opposite, odd columns point the other way and take the header's length,
                // last trace times trace interval. Because left is applied after right, left wins
                // when both are checked.
                const bool opposite = dialog.m_bOpposite && odd;
                p->m_dAngle = opposite ? 90.0 : 270.0;
                p->m_dLength = opposite ? reversedLength : 0.0;
                p->m_start = point3D(0.0, 0.0, 0.0);
                p->m_end = point3D(length, 0.0, 0.0);
            }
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
    // The distance is stored in the user's unit with one decimal place, padded to four characters:
    // 2 is stored as " 2.0".
    store.WriteString(AppSettings::kAdvDist, platform::Format("%4.1f", dialog.m_dDistance));
    store.Flush();
    m_bModified = 1;
    RefreshViews(true);
}

// Returns without change unless the baseline kind is checked and the current set has columns.
void CProjMngr::ArrangeProfilesEqually()
{
    if (!IsBaselineChecked())
        return;
    KRadarProfileSet* set = SetAt(m_pDoc->m_nCurSet);
    if (!set || set->m_matrix.GetChannelCount() == 0 || set->m_matrix.GetCount() == 0)
        return;
    KProfileMatrix& matrix = set->m_matrix;
    const int n = matrix.GetCount();
    // Columns lie one unit apart starting from column 0's distance in channel 0, or from 0 when
    // that profile is not a baseline profile. A first distance of 2.5 over three columns gives
    // 2.5, 3.5, 4.5, with the baseline ending at x = 2.
    const float length = n > 1 ? static_cast<float>(n - 1) : 1.0f;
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
    // The matrix's current channel, set to each channel in turn inside the loop, is restored to
    // what the caller had.
    matrix.m_nCurChannel = saved;
}

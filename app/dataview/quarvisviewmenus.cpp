// The data view's context menus: markers, profile order and GPS, and the hyperbola.

#include "app/dataview/quarvisview.h"

#include "app/document/quarvisdoc.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "model/appsettings.h"
#include "platform/core/filetext.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/popupmenu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace {

// Commands of the hyperbola's context menu.
enum HyperbolaCommand : int {
    // Each id here is returned by TrackPopupMenu and handled by the switch in ShowHyperbolaMenu.
    // kHyperbolaVelocity through kHyperbolaAngle are mapped onto slider modes by adding an offset,
    // so these three must stay consecutive and in the same order as the slider bar's modes.
    kHyperbolaColor = 1,
    kHyperbolaVelocity = 2,
    kHyperbolaRadius = 3,
    kHyperbolaAngle = 4,
    kHyperbolaSetVelocity = 5,
};
// Commands of the marker context menu.
enum MarkerMenuCommand : int {
    // Single-type ids sit between the two insert ranges. Any id that matches neither insert range
    // nor a case in OnMarkerMenuCommand does nothing.
    kMenuEditMarker = 2,
    kMenuDeleteMarker = 3,
    kMenuFilters = 4,
    kMenuInsertFirst = 10,  // marker types 0..6
    kMenuGpsHorizontal = 21,
    kMenuGpsVertical = 22,
    kMenuGpsLeft = 23,
    kMenuGpsRight = 24,
    kMenuBaselineStart = 25,
    kMenuBaselineEnd = 26,
    kMenuInsertMore = 30,  // marker types 7..13, clear of the profile-order ids
};
// kMenuInsertFirst covers types 0..6. Types 7..13 map to kMenuInsertMore + (type - 7), which is
// 30..36. Example: type 9 gets id 32, and OnMarkerMenuCommand turns 32 back into 32 - 30 + 7 = 9.
constexpr int kMarkerTypeCount = 14;
constexpr int kFirstTypesWithIds = 7;

// Packs red into the low byte, green into the next byte and blue into the third; the top byte
// stays 0. Example: QColor(255, 128, 0) becomes 0x0080FF. FromColorRef is the exact inverse for
// the low three bytes.
std::uint32_t ColorRefFrom(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

QColor FromColorRef(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A checked value of -1 leaves the entry non-checkable. Passing 0 or 1 makes it checkable and sets
// its state, which is how the radio-like submenus below mark the active option.
QAction* AddEntry(QMenu& menu, const QString& text, int id, bool enabled = true, int checked = -1)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    if (checked >= 0) {
        action->setCheckable(true);
        action->setChecked(checked != 0);
    }
    return action;
}

}  // namespace

void CQuarvisView::ShowMarkerMenu(QPoint point, const DataViewTransform& v)
{
    CQuarvisDoc& doc = *m_pDoc;
    const std::vector<RadargramRow> rows = CollectRows();
    // Trace and sample are computed once, at the click position, and passed on to
    // OnMarkerMenuCommand. An inserted marker therefore lands where the menu was opened, not where
    // the chosen entry sits.
    const int k = RowAtClick(v, point);
    if (k < 0 || k >= static_cast<int>(rows.size()))
        return;
    const int trace = TraceAt(v, k, point);
    const int sample = SampleAt(v, k, point);
    // The click counts as on a trace only for indices 0 up to, but not including, the profile's
    // m_lastTrace. Outside that range the whole Insert submenu is disabled instead of each entry.
    const bool onTrace = trace >= 0 && trace < rows[static_cast<std::size_t>(k)].profile->m_header.m_lastTrace;
    const AppSettings& settings = doc.GetSettings();

    QMenu menu(this);
    QMenu* insert = menu.addMenu(QStringLiteral("Insert marker"));
    for (int type = 0; type < kMarkerTypeCount; ++type) {
        const std::string& name = settings.m_strMarkerTypes[static_cast<std::size_t>(type)];
        // An empty configured name falls back to a 1-based label, so type 0 shows as "Marker 1".
        const QString text = name.empty() ? QStringLiteral("Marker %1").arg(type + 1) : platform::DecodeText(name);
        const int id = type < kFirstTypesWithIds ? kMenuInsertFirst + type : kMenuInsertMore + type - kFirstTypesWithIds;
        AddEntry(*insert, text, id);
    }
    insert->menuAction()->setEnabled(onTrace);
    const bool current = doc.m_nCurMarker != -1;
    AddEntry(menu, QStringLiteral("Edit marker"), kMenuEditMarker, current);
    AddEntry(menu, QStringLiteral("Delete marker"), kMenuDeleteMarker, current);
    menu.addSeparator();
    AddEntry(menu, QStringLiteral("Filters"), kMenuFilters);
    // Without a project the version is taken as 1. Only versions 2 and 4 get the GPS direction and
    // alignment submenus; every other value, including no project, gets the baseline order
    // submenu.
    const int version = doc.m_pProject ? doc.m_pProject->m_nVersion : 1;
    if (version == 2 || version == 4) {
        QMenu* direction = menu.addMenu(QStringLiteral("Direction for GPS profiles"));
        AddEntry(*direction, QStringLiteral("Horizontal projection"), kMenuGpsHorizontal, true,
                 doc.m_bGpsVerticalProjection ? 0 : 1);
        AddEntry(*direction, QStringLiteral("Vertical projection"), kMenuGpsVertical, true,
                 doc.m_bGpsVerticalProjection ? 1 : 0);
        QMenu* alignment = menu.addMenu(QStringLiteral("Horizontal alignment for GPS profiles"));
        AddEntry(*alignment, QStringLiteral("Left"), kMenuGpsLeft, true, doc.m_bGpsAlignRight ? 0 : 1);
        AddEntry(*alignment, QStringLiteral("Right"), kMenuGpsRight, true, doc.m_bGpsAlignRight ? 1 : 0);
    } else {
        QMenu* order = menu.addMenu(QStringLiteral("Order for baseline profiles"));
        AddEntry(*order, QStringLiteral("From baseline start"), kMenuBaselineStart, true,
                 doc.m_bBaselineFromEnd ? 0 : 1);
        AddEntry(*order, QStringLiteral("From baseline end"), kMenuBaselineEnd, true, doc.m_bBaselineFromEnd ? 1 : 0);
    }
    const int id = platform::TrackPopupMenu(menu, mapToGlobal(point));
    OnMarkerMenuCommand(id, k, trace, sample);
}

// The two range checks come before the switch because insert ids are computed rather than listed.
// Their upper bounds, 17 and 37, exclude every single-command id.
void CQuarvisView::OnMarkerMenuCommand(int id, int row, int trace, int sample)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (id >= kMenuInsertFirst && id < kMenuInsertFirst + kFirstTypesWithIds) {
        doc.InsertMarker(static_cast<std::uint8_t>(id - kMenuInsertFirst), row, trace, sample);
        return;
    }
    if (id >= kMenuInsertMore && id < kMenuInsertMore + kMarkerTypeCount - kFirstTypesWithIds) {
        doc.InsertMarker(static_cast<std::uint8_t>(id - kMenuInsertMore + kFirstTypesWithIds), row, trace, sample);
        return;
    }
    switch (id) {
    case kMenuEditMarker: doc.EditMarker(); break;
    case kMenuDeleteMarker: doc.DeleteMarkers(); break;
    case kMenuFilters: doc.EditProfileFilter(); break;
    case kMenuGpsHorizontal:
    case kMenuGpsVertical:
        // Changing the projection reloads the trace window before OnUpdate, so the redraw uses
        // traces in the new direction.
        doc.m_bGpsVerticalProjection = id == kMenuGpsVertical ? 1 : 0;
        LoadTraceWindow();
        OnUpdate();
        doc.RedrawSiteMap(1, 0);  // the shown section turns with the profiles
        break;
    case kMenuGpsLeft:
    case kMenuGpsRight:
        doc.m_bGpsAlignRight = id == kMenuGpsRight ? 1 : 0;
        // Alignment and baseline order both change where each profile starts. Profile offsets must
        // therefore be recomputed before the trace window is reloaded, or the reload would use the
        // old offsets.
        doc.ComputeProfileOffsets(0, 0);
        LoadTraceWindow();
        doc.UpdateAllViews();
        break;
    case kMenuBaselineStart:
    case kMenuBaselineEnd:
        doc.m_bBaselineFromEnd = id == kMenuBaselineEnd ? 1 : 0;
        doc.ComputeProfileOffsets(0, 0);
        LoadTraceWindow();
        OnUpdate();
        doc.RedrawSiteMap(1, 0);
        break;
    default: break;
    }
}

// Picks the hyperbola field that matches mode; any mode other than velocity or radius reads angle.
// The float is clamped to 0..65535 and truncated, so 12.7 becomes 12, -3 becomes 0, and NaN or
// infinity become 0.
platform::WPARAM CQuarvisView::SliderValue(int mode) const
{
    const float value = mode == CRemoteSliderDialogBar::kVelocity ? m_pHyperbola->velocity
                        : mode == CRemoteSliderDialogBar::kRadius ? m_pHyperbola->radius
                                                                  : m_pHyperbola->angle;
    // The bar reads the low 16 bits.
    return static_cast<platform::WPARAM>(std::isfinite(value) ? std::clamp(value, 0.0f, 65535.0f) : 0.0f);
}

void CQuarvisView::ShowHyperbolaMenu(QPoint point)
{
    CQuarvisDoc& doc = *m_pDoc;
    HyperbolaInfo& record = *m_pHyperbola;
    QMenu menu(this);
    AddEntry(menu, QStringLiteral("Change color"), kHyperbolaColor);
    // Each mode entry is shown checked while its slider is the active one.
    AddEntry(menu, QStringLiteral("Change velocity"), kHyperbolaVelocity, true,
             m_nSliderMode == CRemoteSliderDialogBar::kVelocity ? 1 : 0);
    AddEntry(menu, QStringLiteral("Change raduis"), kHyperbolaRadius, true,
             m_nSliderMode == CRemoteSliderDialogBar::kRadius ? 1 : 0);
    AddEntry(menu, QStringLiteral("Change angle (0-90)"), kHyperbolaAngle, true,
             m_nSliderMode == CRemoteSliderDialogBar::kAngle ? 1 : 0);
    menu.addSeparator();
    AddEntry(menu, QStringLiteral("Set current velocity"), kHyperbolaSetVelocity);
    const int id = platform::TrackPopupMenu(menu, mapToGlobal(point));
    switch (id) {
    case kHyperbolaColor: {
        QColor chosen;
        if (platform::RunColorDialog(FromColorRef(record.color), platform::HandleFromWidget(this), chosen)) {
            record.color = ColorRefFrom(chosen);
            update();
        }
        break;
    }
    case kHyperbolaVelocity:
    case kHyperbolaRadius:
    case kHyperbolaAngle: {
        // Choosing the mode that is already active sets m_nSliderMode to 0. In the mouse handlers,
        // mode 0 is what lets the hyperbola follow the mouse again.
        const int wanted = id - kHyperbolaVelocity + CRemoteSliderDialogBar::kVelocity;
        m_nSliderMode = m_nSliderMode == wanted ? 0 : wanted;
        platform::SendMessage(doc.m_pMainFrame, UM_SHOW_SLIDER_BAR, SliderValue(wanted), m_nSliderMode);
        break;
    }
    case kHyperbolaSetVelocity:
        // Copies the hyperbola's velocity into the settings every view reads.
        doc.GetSettings().m_dVelocity = record.velocity;
        // The depth axis follows at once, migrated traces at their next load.
        if (doc.m_bMigration)
            LoadTraceWindow();
        doc.UpdateAllViews();
        break;
    default: break;
    }
}

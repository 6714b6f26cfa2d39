// The site map's context menu and its commands.

#include "app/sitemap/mapview.h"

#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Builds a fresh menu on each call, so enabled and checked states follow the document at that
// moment. Properties needs a non-GPS map with profiles, and the Export submenu needs profiles. A
// non-GPS map gets only the items up to Export. Each action carries its command id in its data.
std::unique_ptr<QMenu> CMapView::CreateContextMenu()
{
    CQuarvisDoc& doc = *m_pDoc;
    const bool gps = IsGps();
    const KRadarProfileSet* set = doc.GetCurrentSet();
    const bool hasProfiles = set && set->m_matrix.GetCount() > 0;
    auto menu = std::make_unique<QMenu>(this);
    auto add = [](QMenu& m, const char* text, int id, bool enabled = true) {
        QAction* action = m.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    add(*menu, "Edit marker", ID_MAP_EDIT_MARKER, doc.m_nCurMarker != -1);
    add(*menu, "Properties", ID_MAP_PROPERTIES, !gps && hasProfiles);
    menu->addSeparator();
    QMenu* exports = menu->addMenu(QStringLiteral("Export"));
    exports->menuAction()->setEnabled(hasProfiles);
    add(*exports, "DXF", ID_MAP_EXPORT_DXF);
    add(*exports, "ASCII", ID_MAP_EXPORT_ASCII);
    // Trackfold export is offered only on a GPS map.
    if (gps)
        add(*exports, "Trackfold", ID_MAP_EXPORT_TRACKFOLD);
    if (!gps)
        return menu;

    menu->addSeparator();
    // The direction of the current channel's profile: the channel stays as it is.
    const KRadarProfile* profile = doc.GetCurrentProfile();
    QAction* reverse = add(*menu, "Reverse profile", ID_MAP_REVERSE_PROFILE, profile != nullptr);
    reverse->setCheckable(true);
    // Checked when the current profile runs backward; with no current profile the item is
    // unchecked and disabled.
    reverse->setChecked(profile && !doc.IsProfileForward(profile));
    menu->addSeparator();
    QMenu* google = menu->addMenu(QStringLiteral("Google Map"));
    QMenu* types = google->addMenu(QStringLiteral("Map type"));
    const char* typeNames[] = {"Roadmap", "Satellite", "Terrain", "Hybrid"};
    for (int t = 0; t < 4; ++t) {
        // Ids count up from the roadmap id by type index, the same index the background keeps as
        // its map type and the handler subtracts back.
        QAction* action = add(*types, typeNames[t], ID_MAP_TYPE_ROADMAP + t);
        action->setCheckable(true);
        action->setChecked(m_background.m_nMapType == t);
    }
    QMenu* opacity = google->addMenu(QStringLiteral("Opaqity"));
    // Integer division picks the item: an opacity of 70 gives 70 / 20 = 3, three ids above Off,
    // the 60% item. A disabled background checks Off.
    const int checked = m_background.m_bEnabled ? ID_MAP_OPACITY_OFF + m_background.GetOpacityPercent() / 20
                                                : ID_MAP_OPACITY_OFF;
    const char* opacityNames[] = {"100%", "80%", "60%", "40%", "20%", "Off"};
    for (int k = 0; k < 6; ++k) {
        // Labels run from 100% down, so ids fall by one from the 100% id to the Off id.
        const int id = ID_MAP_OPACITY_100 - k;
        QAction* action = add(*opacity, opacityNames[k], id);
        action->setCheckable(true);
        action->setChecked(id == checked);
    }
    return menu;
}

// Sets every channel's profile in the current column to the opposite of the current profile's
// direction, so all channels end up pointing the same way even if they differed before. Only GPS
// profiles carry the flag; the rest are left as they are. Does nothing without a current set or
// profile.
void CMapView::ReverseCurrentProfile()
{
    CQuarvisDoc& doc = *m_pDoc;
    KRadarProfileSet* set = doc.GetCurrentSet();
    const KRadarProfile* current = doc.GetCurrentProfile();
    if (!set || !current)
        return;
    const bool forward = doc.IsProfileForward(current) != 0;
    KProfileMatrix& matrix = set->m_matrix;
    for (int row = 0; row < matrix.GetChannelCount(); ++row) {
        KRadarProfile* profile = nullptr;
        try {
            profile = matrix.GetProfileAt(row, doc.m_nCurProfile);
        } catch (const std::out_of_range&) {
            continue;  // a channel without this column
        }
        if (auto* gps = dynamic_cast<KGPSProfile*>(profile))
            gps->m_bForward = !forward;
    }
}

// Fixed commands go through the switch, and the map type and opacity ranges are then tested by id
// arithmetic. An id outside all of them does nothing.
void CMapView::OnContextCommand(int id)
{
    CQuarvisDoc& doc = *m_pDoc;
    switch (id) {
    case ID_MAP_EDIT_MARKER: doc.EditMarker(); break;
    case ID_MAP_PROPERTIES:
        if (doc.EditProfileProperties() == platform::IDOK)
            doc.SetModifiedFlag(true);
        break;
    case ID_MAP_EXPORT_DXF:
    case ID_MAP_EXPORT_ASCII:
    // The offset from the DXF id selects the format, with 0 for DXF.
    case ID_MAP_EXPORT_TRACKFOLD: doc.ExportMarkers(id - ID_MAP_EXPORT_DXF); break;
    case ID_MAP_REVERSE_PROFILE:
        ReverseCurrentProfile();
        // The data views reload and the map redraws so the new direction shows.
        doc.ReloadDataViews(1);
        Redraw();
        break;
    default: break;
    }
    if (id >= ID_MAP_TYPE_ROADMAP && id <= ID_MAP_TYPE_HYBRID) {
        const int type = id - ID_MAP_TYPE_ROADMAP;
        doc.GetSettings().m_nMapType = type;  // kept for the next map
        // The background changes and redraws only when the type differs from the one shown.
        if (type != m_background.m_nMapType) {
            m_background.SetMapType(type);  // the new image is fetched after the next paint
            Redraw();
        }
    } else if (id >= ID_MAP_OPACITY_OFF && id <= ID_MAP_OPACITY_100) {
        m_bBackgroundOff = id == ID_MAP_OPACITY_OFF;
        m_background.Enable(!m_bBackgroundOff);
        // Percent comes from the id at 20 per step, so id 16 gives 100 and id 12 gives 20. Off
        // stores 0 and leaves the background's own opacity as it was.
        const int percent = m_bBackgroundOff ? 0 : id * 20 - 220;
        if (!m_bBackgroundOff)
            m_background.SetOpacityPercent(static_cast<std::uint8_t>(percent));
        doc.GetSettings().m_nMapOpacity = percent;
        Redraw();
    }
}

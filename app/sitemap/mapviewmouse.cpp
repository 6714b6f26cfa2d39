// The site map's mouse and keys: zooming and picking with the mouse, the tips and the
// status panes that follow it, and the keyboard.

#include "app/sitemap/mapview.h"

#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "model/utm.h"
#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/popupmenu.h"
#include "model/formatdms.h"
#include "views/mappickbuffer.h"
#include "views/mercatorprojection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Truncation toward zero into the int range; 0 for NaN.
int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Clamping before the cast matters, because converting a double outside the int range to int
    // is undefined; 1e12 becomes INT_MAX here.
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int ProfilesOf(const KRadarProfileSet& set)
{
    // A matrix with no channels counts as empty even when its count is not zero.
    return set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
}

}  // namespace

// Escape returns to the default view, the plain arrows move the view, and * and / zoom. With
// Shift, Left and Right step the first visible profile by one instead. The data views reload and
// the map redraws even when the step hit a limit.
void CMapView::OnKeyDown(int key, bool shift)
{
    CQuarvisDoc& doc = *m_pDoc;
    switch (key) {
    case Qt::Key_Escape: OnDefaultView(); break;
    case Qt::Key_Left:
        if (shift) {
            if (doc.m_nFirstVisibleProfile > 0)
                --doc.m_nFirstVisibleProfile;
            doc.ReloadDataViews(1);
            Redraw();
        } else {
            OnMoveLeft();
        }
        break;
    case Qt::Key_Right:
        if (shift) {
            const KRadarProfileSet* set = doc.GetCurrentSet();
            const int count = set ? ProfilesOf(*set) : 0;
            // The step stops at the last profile: with 5 profiles the first visible one goes no
            // higher than 4, and with none it never moves.
            if (doc.m_nFirstVisibleProfile < count - 1)
                ++doc.m_nFirstVisibleProfile;
            doc.ReloadDataViews(1);
            Redraw();
        } else {
            OnMoveRight();
        }
        break;
    case Qt::Key_Up: OnMoveUp(); break;
    case Qt::Key_Down: OnMoveDown(); break;
    case Qt::Key_Asterisk: OnZoomIn(); break;
    case Qt::Key_Slash: OnZoomOut(); break;
    default: break;
    }
}

// Without scales the whole widget counts as map. The inner rectangle includes its left and top
// edges but not its right and bottom ones.
bool CMapView::IsOutsideMap(QPoint point) const
{
    if (!m_bShowScales)
        return false;
    const AxisRect inner = BuildState().InnerRect();
    return point.x() < inner.left || point.x() >= inner.right || point.y() < inner.top || point.y() >= inner.bottom;
}

void CMapView::OnLButtonDown(QPoint point, bool ctrl)
{
    // Cleared on each press, so a double click edits a marker only when its own first press picked
    // one.
    m_bMarkerPicked = 0;
    if (IsOutsideMap(point) || !m_pDoc->m_pProject)
        return;
    // Zoom tool 0 selects; 1 zooms in, and any other value zooms out around the click.
    if (m_nZoomTool == 0) {
        CQuarvisDoc& doc = *m_pDoc;
        // Ctrl adds to the marker selection; a plain click starts it anew.
        if (!ctrl) {
            doc.m_nCurMarker = -1;
            doc.m_pCurMarker = nullptr;
            // Index -1 tells the main frame to drop its marker selection as well.
            platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 0);
        }
        // Views reload and redraw only when something was hit.
        if (PickAt(point, true) != CMapPickBuffer::kNothing) {
            doc.ReloadDataViews(1);
            Redraw();
        }
        return;
    }

    const bool gps = IsGps();
    const bool in = m_nZoomTool == 1;
    const double old = m_dZoom;
    // Each click doubles or halves the zoom; a step past either limit is dropped with nothing
    // changed.
    const double zoom = in ? old * 2.0 : old * 0.5;
    if (zoom > kMaxZoom || zoom < kMinZoom)
        return;
    // The map image must follow the zoom step, or it would no longer match the picture.
    if (gps && !m_background.ChangeZoom(in ? 1 : -1))
        return;
    m_dZoom = zoom;
    m_bDefaultView = false;
    // The zoom is sent as a ratio to the default zoom, for example 4 at four times the default.
    SendZoomText(static_cast<float>(zoom / m_dDefaultZoom));

    const int x = point.x();
    const int y = point.y();
    if (!gps) {
        const double bottom = height();
        // The offsets scale so the world point under the click stays under the cursor: offset 100,
        // x 50 and a doubling give (100 + 50) × 2 − 50 = 250. Y is measured from the bottom edge,
        // so the same rule uses bottom − y.
        m_nOffsetX = TruncToInt((static_cast<double>(m_nOffsetX) + x) * zoom / old - x);
        m_nOffsetY = TruncToInt((static_cast<double>(m_nOffsetY) - y + bottom) * zoom / old - (bottom - y));
    } else {
        // At least 1, so a window no larger than its frame cannot divide by zero.
        const double innerW = std::max(width() - 2 * kFrame, 1);
        const double innerH = std::max(height() - 2 * kFrame, 1);
        // fx and fy are the click's fractions across the inner area, fy from the top, so 1 − fy
        // counts from the south edge when finding the place c under the click.
        const double fx = std::max(x - kFrame, 0) / innerW;
        const double fy = std::max(y - kFrame, 0) / innerH;
        const LatLngRect b = m_background.GetBounds();
        const LatLng sw = b.GetSouthWest();
        const LatLng c(sw.lat + (b.lat1 - b.lat2) * (1.0 - fy), sw.lng + (b.lng2 - b.lng1) * fx);
        MercatorProjection projection;
        projection.SetSize(static_cast<int>(innerW), static_cast<int>(innerH));
        LatLngRect image;
        // The bounds of an image around c at the new zoom give the new span, and the centre moves
        // so c lands at the same fractions. A click at 0.5, 0.5 keeps c as the centre. If no
        // bounds are found, the centre stays.
        if (projection.GetBoundsForCenter(c, &image, m_background.GetZoom())) {
            m_background.SetCenter(LatLng(c.lat - (image.lat1 - image.lat2) * (0.5 - fy),
                                          c.lng + (image.lng2 - image.lng1) * (0.5 - fx)));
        }
        ClampViewToBounds(m_background.GetBounds());
        OffsetsFromBackground();
    }
    RecalcLayout();
    Redraw();
}

// Hit-tests by rendering every set into a pick buffer with the same inner rectangle and screen
// transform as the picture. A hit makes its set and profile current and sets the first visible
// profile to that profile. A marker hit also selects the marker, and only the left button marks it
// picked for the double click. Returns the hit kind, or kNothing for no project or no hit.
int CMapView::PickAt(QPoint point, bool leftButton)
{
    CQuarvisDoc& doc = *m_pDoc;
    if (!doc.m_pProject)
        return CMapPickBuffer::kNothing;
    const MapState state = BuildState();
    CMapPickBuffer buffer(state.InnerRect(), MapRenderer::ScreenTransform(state), doc.m_pProject->m_sets);
    buffer.Render();
    if (!buffer.HitTest(point.x(), point.y()))
        return CMapPickBuffer::kNothing;
    if (buffer.m_nHitKind == CMapPickBuffer::kMarker) {
        platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER,
                              static_cast<platform::WPARAM>(buffer.m_nHitMarkerIndex), 0);
        doc.m_nCurMarker = buffer.m_nHitMarkerIndex;
        doc.m_pCurMarker = buffer.m_pHitMarker;
        if (leftButton)
            m_bMarkerPicked = 1;
    }
    doc.m_nCurSet = buffer.m_nHitSet;
    doc.m_nFirstVisibleProfile = doc.m_nCurProfile = buffer.m_nHitProfile;
    emit StatusChanged();
    return buffer.m_nHitKind;
}

// On a selection double click, edits the marker the first press picked. Otherwise, on a non-GPS
// map with profiles, it opens the profile properties and marks the document modified when they are
// accepted.
void CMapView::OnLButtonDblClk(QPoint point)
{
    if (IsOutsideMap(point))
        return;
    CQuarvisDoc& doc = *m_pDoc;
    if (m_nZoomTool == 0 && doc.m_pProject) {
        if (m_bMarkerPicked) {
            doc.EditMarker();
        } else if (!IsGps()) {
            const KRadarProfileSet* set = doc.GetCurrentSet();
            if (set && set->m_matrix.GetCount() > 0 && doc.EditProfileProperties() == platform::IDOK)
                doc.SetModifiedFlag(true);
        }
    }
    // Cleared so a later double click needs a fresh pick.
    m_bMarkerPicked = 0;
}

void CMapView::OnRButtonDown(QPoint point)
{
    if (IsOutsideMap(point) || !m_pDoc->m_pProject)
        return;
    // Picks first, without marking a marker picked, so the menu built below reflects the new
    // selection.
    PickAt(point, false);
    m_pDoc->ReloadDataViews(1);
    Redraw();
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    const int id = platform::TrackPopupMenu(*menu, mapToGlobal(point));
    // The menu is destroyed before its command runs.
    menu.reset();
    OnContextCommand(id);
    // Runs after the command, so the left click that closed the menu does not pick on the map.
    DropPendingLeftClicks();
}

void CMapView::DropPendingLeftClicks()
{
    // The click that closed the menu would otherwise pick on the map; every other
    // waiting event goes its way.
    struct LeftClickFilter : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                type != QEvent::MouseButtonDblClick)
                return false;
            // Returning true swallows left-button presses, releases and double clicks; every other
            // event goes through.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        }
    } filter;
    // Installed on the application so events for every object pass the filter. It is removed
    // before the local filter goes out of scope; otherwise the application would hold a pointer to
    // a destroyed object.
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
}

void CMapView::OnRButtonUp(QPoint)
{
    // Only the selection tool resets the cursor; the zoom tools keep their own.
    if (m_nZoomTool == 0)
        unsetCursor();
}

void CMapView::OnLButtonUp(QPoint point)
{
    // A release refreshes the cursor, tips and status as a move would.
    OnMouseMove(point);
}

void CMapView::OnMouseMove(QPoint point)
{
    // Kept for the position pane, which reads the place under the last mouse point.
    m_ptMouse = point;
    // Outside the map no tips are looked for, but the status still updates.
    if (IsOutsideMap(point)) {
        unsetCursor();
        emit StatusChanged();
        return;
    }
    if (m_nZoomTool == 0)
        unsetCursor();
    else
        setCursor(m_nZoomTool == 1 ? m_hZoomInCursor : m_hZoomOutCursor);
    UpdateTips(point);
    emit StatusChanged();
}

void CMapView::UpdateTips(QPoint point)
{
    const int previous = m_nTipMarker;
    const MapHoverHit hit = m_hover.Find(BuildState(), point);
    // The noted profile changes only when the mouse is over one, so the pane keeps the last
    // profile after the mouse leaves it.
    if (hit.noteSet >= 0) {
        m_nNoteSet = hit.noteSet;
        m_nNoteProfile = hit.noteProfile;
    }
    m_nTipMarker = hit.tipMarker;
    std::vector<Tip> tips;
    for (const MapHoverHit::Tip& tip : hit.tips)
        tips.push_back({tip.point, platform::DecodeText(tip.marker->m_strComment).toUpper()});
    // A repaint is asked for when the tipped marker or the number of tips changed, or whenever any
    // tips show. m_bTipsPending makes paintEvent keep the tips instead of clearing them as it does
    // for any other paint.
    const bool changed = m_nTipMarker != previous || tips.size() != m_tips.size();
    m_tips = std::move(tips);
    if (changed || !m_tips.empty()) {
        m_bTipsPending = true;
        update();
    }
}

// Notes the current set and profile, so the position pane without scales shows that profile until
// the mouse is over another. Returns the current profile's file name with 32 or 16 bits taken from
// the settings, or empty text without a current profile.
QString CMapView::OnUpdateProfilePane()
{
    const CQuarvisDoc& doc = *m_pDoc;
    m_nNoteSet = doc.m_nCurSet;
    m_nNoteProfile = doc.m_nCurProfile;
    const KRadarProfile* profile = doc.GetCurrentProfile();
    if (!profile)
        return {};
    const std::string name = GetFileNameFromPath(profile->GetDataPath());
    return platform::DecodeText("Profile: " + name + (doc.GetSettings().m_bData32 ? " (32 bits)" : " (16 bits)"));
}

QString CMapView::OnUpdatePositionPane() const
{
    const CQuarvisDoc& doc = *m_pDoc;
    const KQuarvisProject* project = doc.m_pProject.get();
    if (!project)
        return {};
    if (m_bShowScales) {
        const AppSettings& settings = doc.GetSettings();
        if (!IsGps()) {
            // Non-GPS maps show world coordinates in the display unit with one decimal, and
            // negative zero is printed without its sign.
            const point3D p = ScreenToWorld(m_ptMouse.x(), m_ptMouse.y());
            const std::string unit = settings.GetUnitName();
            return QString::fromStdString(platform::Format(
                "x = %4.1f %s : y = %4.1f %s", platform::WithoutNegativeZero(settings.ToDisplayUnits(p.x), 1),
                unit.c_str(), platform::WithoutNegativeZero(settings.ToDisplayUnits(p.y), 1), unit.c_str()));
        }
        // A GPS place is read through the mapping that draws the fixes: longitude and
        // latitude each with their own pixels per degree.
        const LatLng place = MapRenderer::ScreenTransform(BuildState()).ToLatLng(m_ptMouse);
        const point3D p(place.lng * GPS_POSITION_SCALE, place.lat * GPS_POSITION_SCALE, 0.0);
        // In UTM mode the latitude and longitude are passed to ConvertLatLongToUtm in the
        // variables that are then printed as northing and easting, truncated to whole numbers,
        // beside the zone it returns.
        if (m_bUtmMode) {
            double northing = place.lat;
            double easting = place.lng;
            const std::string zone = ConvertLatLongToUtm(northing, easting);
            return QString::fromStdString(platform::Format("Zone: %s | Northing: %d | Easting: %d", zone.c_str(),
                                                           TruncToInt(northing), TruncToInt(easting)));
        }
        // Otherwise longitude and latitude are scaled by GPS_POSITION_SCALE and written by
        // FormatDMS.
        return platform::DecodeText("Longitude = " + FormatDMS(p.x) + " : Latitude = " + FormatDMS(p.y));
    }
    // Without scales: the size of the profile last noted under the mouse or as current.
    if (m_nNoteSet < 0 || m_nNoteProfile < 0 || static_cast<std::size_t>(m_nNoteSet) >= project->m_sets.size())
        return {};
    // Both indices are checked against the project before use; any index out of range gives an
    // empty pane.
    const KProfileMatrix& matrix = project->m_sets[static_cast<std::size_t>(m_nNoteSet)]->m_matrix;
    if (m_nNoteProfile >= matrix.GetCount())
        return {};
    const KRadarProfile* profile = matrix.GetProfile(m_nNoteProfile);
    if (!profile)
        return {};
    // Shows the noted profile's sample count and its last trace number.
    return QString::fromStdString(platform::Format("Samples [%d] : Traces [%d]", profile->m_header.GetSamples(),
                                                   profile->m_header.m_lastTrace));
}

// Escape and the arrows are always handled here, while * and / are handled only from the numeric
// pad. Every other key, and a * or / from the main keyboard, goes to QWidget. Shift is passed on
// for the arrows.
void CMapView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool pad = (event->modifiers() & Qt::KeypadModifier) != 0;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    case Qt::Key_Asterisk:
    case Qt::Key_Slash:
        if (pad)  // only the numeric pad's * and / zoom
            break;
        // A * or / off the pad falls through to the default handling.
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    OnKeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0);
    event->accept();
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Left presses carry Ctrl so it can add to the marker selection; other buttons are only
    // accepted.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(at, (event->modifiers() & Qt::ControlModifier) != 0);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(at);
    event->accept();
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(at);
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(at);
    // The release also goes on to QWidget after it is handled.
    QWidget::mouseReleaseEvent(event);
}

void CMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click only edits: it picks nothing again.
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
    event->accept();
}

void CMapView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

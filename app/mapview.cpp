/*
 * Shows a project's profile positions or GPS fixes as a site map, with an optional downloaded map
 * image behind the GPS ones. Users can scroll, zoom and pick profiles and markers with the mouse
 * and keys. ComputeExtent measures the data, ApplyFit turns it into a zoom and into the offsets
 * m_nOffsetX/m_nOffsetY, and RecalcLayout turns it into ranges for the scroll bars (m_hInfo,
 * m_vInfo). The scroll, key and mouse handlers change the offsets, the zoom or the background's
 * centre, then call Redraw. paintEvent renders a fresh picture from BuildState's snapshot and then
 * asks for the map image. IsGps chooses between the two coordinate paths.
 */
#include "app/mapview.h"

#include "app/dxfobject.h"
#include "app/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "model/utm.h"
#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/waitcursor.h"
#include "platform/gui/windowplacement.h"
#include "model/formatdms.h"
#include "views/mappickbuffer.h"
#include "views/mercatorprojection.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Used by RecalcLayout and ApplyGpsScroll for both axes, independently of GPS_POSITION_SCALE: a
// span of 0.01 degrees is 100000 scroll units.
constexpr double kTenMillion = 1.0e7;  // scroll-bar units of GPS projects per degree

// Truncation toward zero into the int range; 0 for NaN.
int TruncToInt(double v)
{
    // std::clamp passes a NaN through and a NaN cast to int is undefined, so NaN is caught before
    // the clamp.
    if (std::isnan(v))
        return 0;
    // Clamped before the cast because an out-of-range double cast to int is undefined: 3e9 gives
    // INT_MAX and -2.7 gives -2.
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Sums of two ints are done in 64 bits by the callers and saturated here, so they never overflow
// the int offsets and scroll positions.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// A page size from a span in degrees times ten million: zero, negative and NaN spans give 0 (the
// negated test also catches NaN), and huge ones stop at UINT_MAX.
unsigned ToPage(double v)
{
    if (!(v > 0.0))
        return 0;
    return static_cast<unsigned>(std::min(std::trunc(v), static_cast<double>(UINT_MAX)));
}

// A matrix with no channels counts as holding no profiles, so the loops over GetProfile(j) skip
// it.
int ProfilesOf(const KRadarProfileSet& set)
{
    return set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
}

// The position of a single trace, fetched as a one-point request; false when nothing comes back or
// the position is not finite, so extents never take in an infinite or NaN point.
bool TracePosition(const KRadarProfile& profile, int trace, point3D& out)
{
    std::vector<point3D> points;
    if (profile.GetPoints(points, trace, 1) < 1 || points.empty())
        return false;
    out = points.front();
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// A magnifier with a plus or a minus, its hot spot in the middle of the glass.
QCursor ZoomCursor(bool in)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The thick white strokes go down first and the thin black ones over them, which leaves a
    // white rim that shows on dark and light pictures alike.
    p.setPen(QPen(Qt::white, 5));
    p.drawLine(17, 17, 27, 27);
    p.drawEllipse(QPoint(11, 11), 8, 8);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(17, 17, 27, 27);
    // A half-transparent white (alpha 160) fills the glass; the black pen is still set for the
    // ring and the bars.
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPoint(11, 11), 8, 8);
    // The horizontal bar alone is the minus; the vertical one added below turns it into the plus.
    p.drawLine(7, 11, 15, 11);
    if (in)
        p.drawLine(11, 7, 11, 15);
    p.end();
    return QCursor(pixmap, 11, 11);
}

}  // namespace

// Builds both cursors once. Step actions of the bars go through OnBarAction, so the designed steps
// replace Qt's own, and a released thumb reports its final place as SB_THUMBPOSITION. The bars are
// children placed by PlaceScrollBars.
CMapView::CMapView(CQuarvisDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the client area
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a pressed button too, which the tips and the position pane need.
    setMouseTracking(true);
    m_hZoomInCursor = ZoomCursor(true);
    m_hZoomOutCursor = ZoomCursor(false);
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    m_wndHScroll->setObjectName(QStringLiteral("mapHScroll10"));
    m_wndVScroll->setObjectName(QStringLiteral("mapVScroll11"));
    connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(true, a); });
    connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(false, a); });
    connect(m_wndHScroll, &QAbstractSlider::sliderReleased, this,
            [this] { OnHScroll(SB_THUMBPOSITION, m_wndHScroll->sliderPosition()); });
    connect(m_wndVScroll, &QAbstractSlider::sliderReleased, this,
            [this] { OnVScroll(SB_THUMBPOSITION, m_wndVScroll->sliderPosition()); });
    // The background as the user last chose it.
    const AppSettings& settings = doc.GetSettings();
    m_background.SetMapType(settings.m_nMapType);
    // An opacity of 0 in the settings means the map image is off; only a non-zero opacity is
    // handed to the background.
    m_bBackgroundOff = settings.m_nMapOpacity == 0;
    if (!m_bBackgroundOff)
        m_background.SetOpacityPercent(static_cast<std::uint8_t>(settings.m_nMapOpacity));
}

CMapView::~CMapView()
{
    // OnDestroy sets m_bDestroyed, so a call before this one makes this call do nothing.
    OnDestroy();
}

bool CMapView::IsGps() const
{
    // Only project versions 2 and 4 take the GPS path; without a project the view behaves as a
    // non-GPS one.
    const KQuarvisProject* project = m_pDoc->m_pProject.get();
    return project && (project->m_nVersion == 2 || project->m_nVersion == 4);
}

QWidget* CMapView::FrameWidget() const
{
    // Climbs to the enclosing MDI subwindow; null when the view has none, and every caller checks
    // for null.
    QWidget* frame = parentWidget();
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    return frame;
}

// The data's extent as left, top, right, bottom, where top holds the smaller y. Non-GPS extents
// are in world units; GPS extents are in degrees times GPS_POSITION_SCALE and are the map image's
// bounds rather than the fixes'. With setOrigin the offsets are moved to the extent's corner, and
// for GPS the background is fitted to the fixes and m_dataRect is set.
CMapView::Extent CMapView::ComputeExtent(bool setOrigin)
{
    const KQuarvisProject* project = m_pDoc->m_pProject.get();
    Extent out;
    // Laid out as min x, max x, min y, max y, as the reads below show; ExtendExtent grows it and
    // receives the swap flag.
    std::array<double, 4> box{0.0, 0.0, 0.0, 0.0};
    bool first = true;
    // Points that are not finite are skipped, and the first finite one seeds the box through the
    // first flag.
    auto add = [&](const point3D& p, bool swap) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        ExtendExtent(box, p, first, swap);
        first = false;
    };

    if (!IsGps()) {
        // The swap flag is set only for orientation setting 1 and goes to every ExtendExtent call
        // of the non-GPS path.
        const bool swap = m_pDoc->GetSettings().m_nOrientation == 1;
        if (project) {
            for (const auto& set : project->m_sets) {
                const int n = ProfilesOf(*set);
                if (n == 0)
                    continue;
                // A set whose first profile is a baseline adds the baseline's start and end too.
                if (const auto* bl = dynamic_cast<const KBaseLineProfile*>(set->m_matrix.GetProfile(0))) {
                    add(bl->m_start, swap);
                    add(bl->m_end, swap);
                }
                // Each profile adds only its first and last traces, which is enough for straight
                // profiles and keeps the pass short.
                for (int j = 0; j < n; ++j) {
                    const KRadarProfile* profile = set->m_matrix.GetProfile(j);
                    // m_lastTrace serves as the trace count, and a missing profile counts as none.
                    const int traces = profile ? profile->m_header.m_lastTrace : 0;
                    point3D p;
                    if (traces > 0 && TracePosition(*profile, 0, p)) {
                        add(p, swap);
                        if (TracePosition(*profile, traces - 1, p))
                            add(p, swap);
                    }
                }
            }
        }
        // Grown by 2 units, so that the zooms never divide by zero.
        auto grown = [](double v, int by) { return ClampToInt(static_cast<std::int64_t>(TruncToInt(v)) + by); };
        // Example: x from 10.6 to 50.2 gives left 8 and right 52 (truncated, then 2 further out).
        // An empty project leaves the box at zero and gives -2 to 2.
        out = {grown(box[0], -2), grown(box[2], -2), grown(box[1], 2), grown(box[3], 2)};
        if (setOrigin) {
            m_nOffsetX = out.left;
            m_nOffsetY = out.top;
        }
        // Non-GPS projects have no map image.
        m_background.Enable(false);
        return out;
    }

    // GPS: the fixes of the first set's current channel.
    if (project && !project->m_sets.empty()) {
        // Only the first set is read, and within it only the KGPSProfile entries; each fix enters
        // as x = longitude, y = latitude.
        const KRadarProfileSet& set = *project->m_sets.front();
        const int n = ProfilesOf(set);
        for (int j = 0; j < n; ++j)
            if (const auto* gps = dynamic_cast<const KGPSProfile*>(set.m_matrix.GetProfile(j)))
                for (const CCoord& fix : gps->m_coords)
                    add(point3D(fix.longitude, fix.latitude, 0.0), true);
    }
    if (first) {
        // Nothing to show: an empty extent and no request for a map.
        m_background.Enable(false);
        if (setOrigin)
            m_nOffsetX = m_nOffsetY = 0;
        return out;
    }
    double west = box[0], east = box[1], south = box[2], north = box[3];
    if (setOrigin) {
        // The background comes back on here unless the user switched it off, which is why OnSize
        // keeps a switched-off state by hand.
        m_background.Enable(!m_bBackgroundOff);
        // LatLngRect takes north, west, south, east, so lat1 is the upper edge and lng1 the left
        // one, and lat1 - lat2 is the height.
        const LatLngRect data(north, west, south, east);
        m_dataRect = data;
        // m_dataRect, the range RecalcLayout's bars cover and that ClampViewToBounds keeps the
        // view in, is the fixes' rectangle passed to Inflate with half its latitude span and half
        // its longitude span.
        m_dataRect.Inflate((data.lat1 - data.lat2) / 2.0, (data.lng2 - data.lng1) / 2.0);
        m_background.ZoomToBounds(data);
        m_background.SetCenter(data.Center());
        // From here on the extent is the image's bounds after ZoomToBounds and SetCenter, so the
        // offsets start at the image's corner and the fixes line up with it.
        const LatLngRect& b = m_background.GetBounds();
        north = b.lat1;
        west = b.lng1;
        south = b.lat2;
        east = b.lng2;
    }
    // Degrees scaled by GPS_POSITION_SCALE and truncated; south becomes top, the smaller value.
    out = {TruncToInt(west * GPS_POSITION_SCALE), TruncToInt(south * GPS_POSITION_SCALE),
           TruncToInt(east * GPS_POSITION_SCALE), TruncToInt(north * GPS_POSITION_SCALE)};
    if (setOrigin) {
        m_nOffsetX = out.left;
        m_nOffsetY = out.top;
    }
    return out;
}

QPoint CMapView::WorldToScreen(const point3D& p) const
{
    // The same transform the screen picture uses; the vertical shift is m_nPrintOffsetY, which
    // RenderPicture resets to 0.
    KMapTransform t = MapRenderer::ScreenTransform(BuildState());
    t.m_nShiftY = m_nPrintOffsetY;
    return t.WorldToDevice(p);
}

point3D CMapView::ScreenToWorld(int x, int y) const
{
    // Inverse of WorldToScreen with the same transform, so both agree for any mouse point.
    KMapTransform t = MapRenderer::ScreenTransform(BuildState());
    t.m_nShiftY = m_nPrintOffsetY;
    return t.DeviceToWorld(QPoint(x, y));
}

// Stores the info in m_hInfo or m_vInfo, with nMax as the last covered unit, and maps it onto a
// QScrollBar whose maximum is the last position of the thumb's start. Example: nMin 0, nMax 100,
// page 30 gives the range 0 to 71.
void CMapView::SetScrollInfo(bool horizontal, const ScrollInfo& info)
{
    (horizontal ? m_hInfo : m_vInfo) = info;
    QScrollBar* bar = horizontal ? m_wndHScroll : m_wndVScroll;
    const std::int64_t page = std::max<std::int64_t>(info.nPage, 1);
    const int top = ClampToInt(std::max<std::int64_t>(info.nMin, static_cast<std::int64_t>(info.nMax) - (page - 1)));
    // OnBarAction ignores bar actions while this flag is set, so changes made here never come back
    // as scrolls.
    m_bSettingBars = true;
    bar->setRange(info.nMin, top);
    bar->setPageStep(ClampToInt(page));
    // Arrow steps are 10 units for a non-GPS map (the same as OnHScroll's line step) and a quarter
    // page for GPS, at least 1.
    bar->setSingleStep(IsGps() ? std::max(ClampToInt(page / 4), 1) : 10);
    bar->setValue(info.nPos);
    m_bSettingBars = false;
}

void CMapView::SetScrollPos(bool horizontal, int pos)
{
    // The whole stored info is applied again with only the position changed, so range and page
    // stay as RecalcLayout left them.
    ScrollInfo info = horizontal ? m_hInfo : m_vInfo;
    info.nPos = pos;
    SetScrollInfo(horizontal, info);
}

void CMapView::RecalcLayout()
{
    // Without a project the bars keep whatever they last showed.
    if (!m_pDoc->m_pProject)
        return;
    const Extent e = ComputeExtent(false);
    ScrollInfo h;
    ScrollInfo v;
    if (!IsGps()) {
        // Non-GPS ranges are in zoomed world units with a fixed page of 30; the vertical range
        // reaches 50 below the data and 150 above it.
        h.nMin = TruncToInt(e.left * m_dZoom);
        h.nMax = TruncToInt(e.right * m_dZoom);
        h.nPage = 30;
        h.nPos = ClampToInt(static_cast<std::int64_t>(width() / 2) + m_nOffsetX - 100);
        v.nMin = TruncToInt(e.top * m_dZoom - 50.0);
        v.nMax = TruncToInt(e.bottom * m_dZoom + 150.0);
        v.nPage = 30;
        // The vertical bar counts downward while world y grows upward, so the position is
        // mirrored: nMin 0, nMax 400 and offset 100 give 300.
        v.nPos = ClampToInt(static_cast<std::int64_t>(v.nMin) + v.nMax - m_nOffsetY);
    } else {
        const LatLngRect& d = m_dataRect;
        const LatLngRect& b = m_background.GetBounds();
        // GPS bars span m_dataRect in ten-millionths of a degree; the page is the image's width or
        // height, and the horizontal position is the image's west edge.
        h.nMin = TruncToInt(d.lng1 * kTenMillion);
        h.nMax = TruncToInt(d.lng2 * kTenMillion);
        h.nPage = ToPage((b.lng2 - b.lng1) * kTenMillion);
        h.nPos = TruncToInt(b.lng1 * kTenMillion);
        v.nMin = TruncToInt(d.lat2 * kTenMillion);
        v.nMax = TruncToInt(d.lat1 * kTenMillion);
        v.nPage = ToPage((b.lat1 - b.lat2) * kTenMillion);
        const std::int64_t range = static_cast<std::int64_t>(v.nMax) - v.nMin;
        // The vertical position mirrors the image's north edge. When the whole range fits in a
        // page it is centred: lat2 45.0 and lat1 45.1 give 450000000 and 451000000, and a page of
        // 2000000 gives 450500000.
        v.nPos = range < static_cast<std::int64_t>(v.nPage)
                     ? ClampToInt((static_cast<std::int64_t>(v.nMin) + v.nMax) / 2)
                     : ClampToInt(static_cast<std::int64_t>(v.nMin) + v.nMax - TruncToInt(b.lat1 * kTenMillion));
    }
    SetScrollInfo(true, h);
    SetScrollInfo(false, v);
}

// The ratio travels by its address in lParam and is a zoom relative to m_dDefaultZoom, so a fresh
// fit reports 1.
void CMapView::SendZoomText(float ratio)
{
    platform::SendMessage(m_pZoomTarget, UM_SET_ZOOM_TEXT, 0, reinterpret_cast<platform::LPARAM>(&ratio));
}

// Turns the extent into a zoom that leaves 100 pixels of the client free and stores it as both the
// current and the default zoom. The extent's corner, scaled by that zoom and moved out by kFrame,
// becomes the offsets. Example: width 600 and span 250 give 2.0 across; height 400 and span 100
// give 3.0 down; Fit::Default takes 2.0.
void CMapView::ApplyFit(Fit fit, bool zoomText)
{
    // Any zoom tool ends with a fit, and the emitted signal lets the command states follow.
    m_nZoomTool = 0;
    const Extent e = ComputeExtent(true);
    const int w = width();
    const int h = height();
    // Spans of at least one unit: an extent of one point divides by nothing.
    const double spanX = std::max<double>(static_cast<double>(e.right) - e.left, 1.0);
    const double spanY = std::max<double>(static_cast<double>(e.bottom) - e.top, 1.0);
    double zoomX = (w - 100.0) / spanX;
    double zoomY = (h - 100.0) / spanY;
    if (zoomText) {
        // The commands compute in single precision, the initial update in double.
        zoomX = static_cast<float>(w - 100) / static_cast<float>(spanX);
        zoomY = static_cast<float>(h - 100) / static_cast<float>(spanY);
    }
    // Fit::Default takes the smaller zoom, so both spans fit.
    double zoom = fit == Fit::Horizontal ? zoomX : fit == Fit::Vertical ? zoomY : std::min(zoomY, zoomX);
    // A client of 100 pixels or less leaves no room: the smallest zoom, never zero.
    if (!(zoom >= kMinZoom))
        zoom = kMinZoom;
    zoom = std::min(zoom, kMaxZoom);
    // Later zoom steps and the zoom text are measured against m_dDefaultZoom.
    m_dZoom = m_dDefaultZoom = zoom;
    m_nOffsetX = ClampToInt(static_cast<std::int64_t>(TruncToInt(m_nOffsetX * zoom)) - kFrame);
    m_nOffsetY = ClampToInt(static_cast<std::int64_t>(TruncToInt(m_nOffsetY * zoom)) - kFrame);
    // Only the default fit follows later resizes (see OnSize); horizontal and vertical fits keep
    // their zoom.
    m_bDefaultView = fit == Fit::Default;
    if (zoomText)
        SendZoomText(1.0f);
    emit CommandStatesChanged();
}

void CMapView::OnInitialUpdate()
{
    if (!m_pDoc->m_pProject)
        return;
    // The stored placement once, when the frame first shows; a later re-initialisation
    // (the orientation changed) leaves the frame where the user has it.
    if (!m_bPlaced) {
        m_bPlaced = true;
        // The placement is applied only when the stored bytes exist and decode;
        // m_bPlacementRestored records whether Apply succeeded.
        const platform::Settings store;
        std::string bytes;
        platform::WindowPlacement placement;
        QWidget* frame = FrameWidget();
        if (frame && store.GetBinary(AppSettings::kMapView, bytes) && placement.FromBytes(bytes))
            m_bPlacementRestored = placement.Apply(*frame);
    }

    // The image is sized to the client less kFrame on each side, and only when both sides leave
    // room.
    if (IsGps() && width() > 2 * kFrame && height() > 2 * kFrame)
        m_background.SetSize(width() - 2 * kFrame, height() - 2 * kFrame);
    PlaceScrollBars();
    // The fit comes before RecalcLayout because the layout reads the zoom, the offsets and, for
    // GPS, m_dataRect that ComputeExtent(true) sets.
    ApplyFit(Fit::Default, false);
    RecalcLayout();
    // The scale axis takes the bounds of the fitted image.
    m_scaleAxis.m_bounds = m_background.GetBounds();
    Redraw();
}

void CMapView::OnDefaultView()
{
    m_background.ForgetFailure();  // the user asks for the map again
    // The Escape key also comes here; the zoom text is reset to 1.
    ApplyFit(Fit::Default, true);
    RecalcLayout();
    Redraw();
}

void CMapView::OnHorizontalFit()
{
    // The fit's zoom becomes the new default zoom, but the view is no longer marked as default, so
    // a resize keeps it.
    ApplyFit(Fit::Horizontal, true);
    RecalcLayout();
    Redraw();
}

void CMapView::OnVerticalFit()
{
    ApplyFit(Fit::Vertical, true);
    RecalcLayout();
    Redraw();
}

// The offsets are derived from the image's south-west corner in the same way ApplyFit derives them
// from the extent, so the drawing stays on the image after the background moved. The corner is
// truncated in scaled units, then again after the zoom.
void CMapView::OffsetsFromBackground()
{
    const LatLng sw = m_background.GetBounds().GetSouthWest();
    m_nOffsetX = ClampToInt(static_cast<std::int64_t>(TruncToInt(TruncToInt(sw.lng * GPS_POSITION_SCALE) * m_dZoom)) -
                            kFrame);
    m_nOffsetY = ClampToInt(static_cast<std::int64_t>(TruncToInt(TruncToInt(sw.lat * GPS_POSITION_SCALE) * m_dZoom)) -
                            kFrame);
}

// Moves a GPS view so that it stays within m_dataRect. In each direction, a view smaller than the
// data is moved inside it, and a larger one is moved to cover it. s is the latitude shift, t the
// longitude shift.
void CMapView::ClampViewToBounds(const LatLngRect& r)
{
    if (!IsGps())
        return;
    const LatLngRect d = m_dataRect;
    if (d.Contains(r))
        return;
    double s = 0.0;
    if (r.lat1 - r.lat2 <= d.lat1 - d.lat2)
        s = r.lat1 > d.lat1 ? d.lat1 - r.lat1 : r.lat2 < d.lat2 ? d.lat2 - r.lat2 : 0.0;
    else
        s = r.lat1 < d.lat1 ? d.lat1 - r.lat1 : r.lat2 > d.lat2 ? d.lat2 - r.lat2 : 0.0;
    double t = 0.0;
    if (r.lng2 - r.lng1 <= d.lng2 - d.lng1)
        t = r.lng1 < d.lng1 ? d.lng1 - r.lng1 : r.lng2 > d.lng2 ? d.lng2 - r.lng2 : 0.0;
    else
        t = r.lng1 > d.lng1 ? d.lng1 - r.lng1 : r.lng2 < d.lng2 ? d.lng2 - r.lng2 : 0.0;
    const LatLng c = m_background.GetCenter();
    // SetCenter returns the centre the background actually took, and the pixel step below is
    // measured there.
    const LatLng centre = m_background.SetCenter(LatLng(c.lat + s, c.lng + t));
    LatLngRect bounds = m_background.GetBounds();
    // Only a view taller than the data that still misses one of its edges goes on to the walk
    // below.
    if (d.Contains(bounds) || !(bounds.lat1 - bounds.lat2 > d.lat1 - d.lat2))
        return;

    // One pixel of the image in degrees of latitude.
    const MercatorProjection& projection = m_background.m_projection;
    MercatorProjection::Point p = projection.LatLngToPoint(centre);
    const double pixel = std::ldexp(1.0, -projection.m_nZoom);
    p.x += pixel;
    p.y += pixel;
    const double step = std::fabs((projection.PointToLatLng(p) - centre).lat);
    // A zero or non-finite step would make the walks below move nothing, so they are skipped.
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    LatLng current = bounds.Center();
    const double lng = current.lng;
    // Each pass moves k more pixels than the previous one, so after k passes the centre has moved
    // k(k+1)/2 steps; 999 passes at most, with the longitude held. The first walk goes north until
    // the data's north edge is inside, the second south until its south edge is.
    for (int k = 1; d.lat1 > bounds.lat1 && k < 1000; ++k) {
        current = m_background.SetCenter(LatLng(current.lat + k * step, lng));
        bounds = m_background.GetBounds();
    }
    for (int k = 1; bounds.lat2 > d.lat2 && k < 1000; ++k) {
        current = m_background.SetCenter(LatLng(current.lat - k * step, lng));
        bounds = m_background.GetBounds();
    }
}

void CMapView::PlaceScrollBars()
{
    const int cx = width();
    const int cy = height();
    // The bars run along the bottom and right edges and stop kScrollBarSize short of the corner,
    // which paintEvent fills; a small client gives them zero length, never a negative one.
    m_wndHScroll->setGeometry(0, cy - kScrollBarSize, std::max(cx - kScrollBarSize, 0), kScrollBarSize);
    m_wndVScroll->setGeometry(cx - kScrollBarSize, 0, kScrollBarSize, std::max(cy - kScrollBarSize, 0));
}

void CMapView::OnSize(int cx, int cy)
{
    // A zero size, as while minimised, would leave no room for the image and is ignored.
    if (cx <= 0 || cy <= 0)
        return;
    const bool gps = IsGps();
    if (gps) {
        // The view is clamped right after the resize because a new size changes the image's bounds
        // around the same centre.
        m_background.SetSize(cx - 2 * kFrame, cy - 2 * kFrame);  // refused while there is no room
        ClampViewToBounds(m_background.GetBounds());
    }
    PlaceScrollBars();
    if (m_bDefaultView && m_pDoc->m_pProject) {
        // Still the default view: it follows the new size (the user's own switch of the
        // static map stays as it was).
        const bool enabled = m_background.m_bEnabled != 0;
        ApplyFit(Fit::Default, false);
        if (gps && !enabled)
            m_background.Enable(false);
    } else if (gps) {
        // A moved view keeps its zoom and centre; only the offsets follow the new image bounds.
        OffsetsFromBackground();
    }
    RecalcLayout();
}

void CMapView::OnDestroy()
{
    // The first call does the work; the destructor's call after an earlier one does nothing.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    CQuarvisDoc& doc = *m_pDoc;
    // The frame's placement is saved only while a project is open, and OnInitialUpdate reads it
    // back under the same key.
    if (doc.m_bProjectOpen) {
        if (QWidget* frame = FrameWidget()) {
            platform::Settings store;
            store.WriteBinary(AppSettings::kMapView, platform::WindowPlacement::Get(*frame).ToBytes());
        }
    }
    // The document's links to the map are cleared so nothing reaches this view after it is gone.
    doc.m_pMapFrame = nullptr;
    doc.m_bMapShown = 0;
}

void CMapView::Redraw()
{
    // A new picture has no tips; the next mouse move brings them back.
    m_tips.clear();
    update();
}

void CMapView::MoveHorizontal(int newPos)
{
    // The offset moves by the same amount as the bar: from 100 to 110 the picture shifts 10 units;
    // the view stops being the default one, so a resize won't refit it.
    m_nOffsetX = ClampToInt(static_cast<std::int64_t>(m_nOffsetX) + newPos - m_hInfo.nPos);
    m_bDefaultView = false;
    SetScrollPos(true, newPos);
    Redraw();
}

void CMapView::MoveVertical(int newPos)
{
    // The vertical bar counts downward, the world upward.
    m_nOffsetY = ClampToInt(static_cast<std::int64_t>(m_nOffsetY) + m_vInfo.nPos - newPos);
    m_bDefaultView = false;
    SetScrollPos(false, newPos);
    Redraw();
}

void CMapView::OnMoveRight()
{
    // GPS maps step by a quarter page through GpsScroll.
    if (IsGps())
        return OnHScroll(SB_LINEDOWN);
    const ScrollInfo& i = m_hInfo;
    // Ten units right, not below nMin; within 10 of a non-negative nMax the position snaps to
    // nMax: with nMax 200, 185 becomes 200 instead of 195.
    std::int64_t n = std::max<std::int64_t>(static_cast<std::int64_t>(i.nPos) + 10, i.nMin);
    if (n + 10 > i.nMax && i.nMax >= 0)
        n = i.nMax;
    MoveHorizontal(ClampToInt(n));
}

void CMapView::OnMoveLeft()
{
    if (IsGps())
        return OnHScroll(SB_LINEUP);
    const ScrollInfo& i = m_hInfo;
    // Ten units left, not below nMin.
    std::int64_t n = std::max<std::int64_t>(static_cast<std::int64_t>(i.nPos) - 10, i.nMin);
    if (n - 10 > i.nMax && i.nMax >= 0)
        n = i.nMax;
    MoveHorizontal(ClampToInt(n));
}

void CMapView::OnMoveDown()
{
    if (IsGps())
        return OnVScroll(SB_LINEDOWN);
    const ScrollInfo& i = m_vInfo;
    // Ten units down, capped at nMax when nMax is not negative.
    std::int64_t n = static_cast<std::int64_t>(i.nPos) + 10;
    if (i.nMax >= 0)
        n = std::min<std::int64_t>(n, i.nMax);
    MoveVertical(ClampToInt(n));
}

void CMapView::OnMoveUp()
{
    if (IsGps())
        return OnVScroll(SB_LINEUP);
    const ScrollInfo& i = m_vInfo;
    MoveVertical(ClampToInt(std::max<std::int64_t>(static_cast<std::int64_t>(i.nPos) - 10, i.nMin)));
}

// Turns a thumb position into the image's centre: the position is the view's west or top edge, and
// half a page further is the centre. Latitude is mirrored. Example: nMin 450000000, nMax
// 452000000, page 1000000, position 450500000 gives 45.1 degrees. The other coordinate of the
// centre stays.
void CMapView::ApplyGpsScroll(bool horizontal, int pos)
{
    const ScrollInfo& i = horizontal ? m_hInfo : m_vInfo;
    const std::int64_t half = i.nPage / 2;
    LatLng c = m_background.GetCenter();
    if (horizontal)
        c.lng = static_cast<double>(pos + half) / kTenMillion;
    else
        c.lat = static_cast<double>(static_cast<std::int64_t>(i.nMin) + i.nMax - half - pos) / kTenMillion;
    m_background.SetCenter(LatLng(c.lat, c.lng));
    m_bDefaultView = false;
    SetScrollPos(horizontal, pos);
    // The offsets are derived from the moved image so the drawing follows it.
    OffsetsFromBackground();
    Redraw();
}

// GPS steps: a line is a quarter page and a page half of one, kept between nMin and nMax minus a
// page. A dragged thumb only moves the slider; the map moves when the thumb is released.
void CMapView::GpsScroll(bool horizontal, ScrollCode code, int trackPos)
{
    const ScrollInfo& i = horizontal ? m_hInfo : m_vInfo;
    const std::int64_t old = i.nPos;
    const std::int64_t page = i.nPage;
    // A page that covers the whole range leaves nothing to step through.
    const bool full = page - 1 >= static_cast<std::int64_t>(i.nMax) - i.nMin;
    std::int64_t n = old;
    switch (code) {
    case SB_LINEUP:
        if (full)
            return;
        n = std::max<std::int64_t>(old - page / 4, i.nMin);
        break;
    case SB_LINEDOWN:
        if (full)
            return;
        n = std::min<std::int64_t>(old + page / 4, i.nMax - page);
        break;
    case SB_PAGEUP: n = std::max<std::int64_t>(old - page / 2, i.nMin); break;
    case SB_PAGEDOWN: n = std::min<std::int64_t>(old + page / 2, i.nMax - page); break;
    case SB_THUMBTRACK: (horizontal ? m_wndHScroll : m_wndVScroll)->setSliderPosition(trackPos); return;
    case SB_THUMBPOSITION: n = trackPos; break;
    default: return;
    }
    ApplyGpsScroll(horizontal, ClampToInt(n));
}

void CMapView::OnHScroll(ScrollCode code, int trackPos)
{
    // SB_ENDSCROLL and the unknown actions OnBarAction maps to it end here without moving.
    if (!m_pDoc->m_pProject || code == SB_ENDSCROLL)
        return;
    const ScrollInfo& i = m_hInfo;
    const std::int64_t old = i.nPos;
    if (IsGps()) {
        GpsScroll(true, code, trackPos);
        return;
    }
    // Non-GPS: lines are 10 units and pages 50; SB_TOP and SB_BOTTOM also step 50 rather than
    // jumping to an end; a thumb steps by its distance from the old position.
    std::int64_t step = 0;
    switch (code) {
    case SB_LINEUP: step = -10; break;
    case SB_LINEDOWN: step = 10; break;
    case SB_PAGEDOWN:
    case SB_BOTTOM: step = 50; break;
    case SB_PAGEUP:
    case SB_TOP: step = -50; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: step = static_cast<std::int64_t>(trackPos) - old; break;
    default: break;
    }
    std::int64_t n = std::max<std::int64_t>(old + step, i.nMin);
    // A next step that would pass a non-negative nMax snaps the position to nMax.
    if (i.nMax < n + step && i.nMax >= 0)
        n = i.nMax;
    MoveHorizontal(ClampToInt(n));
}

void CMapView::OnVScroll(ScrollCode code, int trackPos)
{
    if (!m_pDoc->m_pProject || code == SB_ENDSCROLL)
        return;
    const ScrollInfo& i = m_vInfo;
    const std::int64_t old = i.nPos;
    if (IsGps()) {
        GpsScroll(false, code, trackPos);
        return;
    }
    // The cap applies only to a non-negative nMax; a move down is capped at nMax and a move up is
    // held at nMin.
    auto limited = [&i](std::int64_t v) { return i.nMax >= 0 ? std::min<std::int64_t>(v, i.nMax) : v; };
    std::int64_t n = old;
    switch (code) {
    case SB_LINEUP: n = std::max<std::int64_t>(old - 10, i.nMin); break;
    case SB_LINEDOWN: n = limited(old + 10); break;
    case SB_PAGEUP:
    case SB_TOP: n = std::max<std::int64_t>(old - 50, i.nMin); break;
    case SB_PAGEDOWN:
    case SB_BOTTOM: n = limited(old + 50); break;
    case SB_THUMBPOSITION:
    // A thumb moved forward is capped at nMax and one moved back is held at nMin.
    case SB_THUMBTRACK: n = trackPos >= old ? limited(trackPos) : std::max<std::int64_t>(trackPos, i.nMin); break;
    default: n = limited(old); break;
    }
    MoveVertical(ClampToInt(n));
}

// Turns Qt's slider actions into the scroll codes OnHScroll and OnVScroll handle; any other action
// becomes SB_ENDSCROLL and moves nothing.
void CMapView::OnBarAction(bool horizontal, int action)
{
    if (m_bSettingBars)
        return;
    ScrollCode code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: break;
    }
    QScrollBar* bar = horizontal ? m_wndHScroll : m_wndVScroll;
    // When actionTriggered fires, sliderPosition already holds where Qt's own action would put the
    // thumb; for a drag it is the thumb's place.
    const int track = bar->sliderPosition();
    if (horizontal)
        OnHScroll(code, track);
    else
        OnVScroll(code, track);
    // The designed step replaces the bar's own; a GPS thumb stays where it is dragged.
    if (!(code == SB_THUMBTRACK && IsGps()))
        bar->setSliderPosition((horizontal ? m_hInfo : m_vInfo).nPos);
}

void CMapView::OnZoomIn()
{
    // m_nZoomTool is 0 for none, 1 for zoom in and 2 for zoom out; choosing the active tool again
    // turns it off, choosing the other switches straight over.
    m_nZoomTool = m_nZoomTool == 1 ? 0 : 1;
    emit CommandStatesChanged();
}

void CMapView::OnZoomOut()
{
    m_nZoomTool = m_nZoomTool == 2 ? 0 : 2;
    emit CommandStatesChanged();
}

void CMapView::OnShowScales()
{
    m_bShowScales = !m_bShowScales;
    Redraw();
    emit CommandStatesChanged();
}

void CMapView::OnShowGrid()
{
    // The grid can be toggled only while the scales show.
    if (!m_bShowScales)
        return;
    m_bShowGrid = !m_bShowGrid;
    Redraw();
    emit CommandStatesChanged();
}

void CMapView::OnCoordinateMode()
{
    // Switches the GPS position pane between UTM and degrees; the flag also reaches the renderer
    // through BuildState.
    m_bUtmMode = !m_bUtmMode;
    Redraw();
    emit CommandStatesChanged();
}

void CMapView::OnKeyDown(int key, bool shift)
{
    CQuarvisDoc& doc = *m_pDoc;
    switch (key) {
    case Qt::Key_Escape: OnDefaultView(); break;
    case Qt::Key_Left:
        if (shift) {
            // Shift+Left moves the first visible profile back, not below 0; the data views reload
            // even when nothing changed.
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
            // Shift+Right stops at the last profile: with 5 profiles the index goes no further
            // than 4.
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

bool CMapView::IsOutsideMap(QPoint point) const
{
    // Only the scales take room from the map, so without them every point is inside; the right and
    // bottom edges of the inner rectangle are outside.
    if (!m_bShowScales)
        return false;
    const AxisRect inner = BuildState().InnerRect();
    return point.x() < inner.left || point.x() >= inner.right || point.y() < inner.top || point.y() >= inner.bottom;
}

void CMapView::OnLButtonDown(QPoint point, bool ctrl)
{
    // A double click edits a marker only when this press picked one.
    m_bMarkerPicked = 0;
    if (IsOutsideMap(point) || !m_pDoc->m_pProject)
        return;
    if (m_nZoomTool == 0) {
        CQuarvisDoc& doc = *m_pDoc;
        // Ctrl adds to the marker selection; a plain click starts it anew.
        if (!ctrl) {
            doc.m_nCurMarker = -1;
            doc.m_pCurMarker = nullptr;
            platform::SendMessage(doc.m_pMainFrame, UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 0);
        }
        if (PickAt(point, true) != CMapPickBuffer::kNothing) {
            doc.ReloadDataViews(1);
            Redraw();
        }
        return;
    }

    const bool gps = IsGps();
    const bool in = m_nZoomTool == 1;
    const double old = m_dZoom;
    // A zoom step doubles or halves the zoom and is refused outside kMinZoom to kMaxZoom.
    const double zoom = in ? old * 2.0 : old * 0.5;
    if (zoom > kMaxZoom || zoom < kMinZoom)
        return;
    // The map image must follow the zoom step, or it would no longer match the picture.
    if (gps && !m_background.ChangeZoom(in ? 1 : -1))
        return;
    m_dZoom = zoom;
    m_bDefaultView = false;
    // Example: default zoom 2.0 and two zoom-ins give 8.0, reported as 4.
    SendZoomText(static_cast<float>(zoom / m_dDefaultZoom));

    const int x = point.x();
    const int y = point.y();
    if (!gps) {
        const double bottom = height();
        // Keeps the world point under the mouse in place. Offset 100, x 200 and zoom 1 to 2 give
        // (100 + 200) * 2 - 200 = 400, and screen x 200 is world 300 before and after. Y is
        // measured from the bottom because world y grows upward.
        m_nOffsetX = TruncToInt((static_cast<double>(m_nOffsetX) + x) * zoom / old - x);
        m_nOffsetY = TruncToInt((static_cast<double>(m_nOffsetY) - y + bottom) * zoom / old - (bottom - y));
    } else {
        const double innerW = std::max(width() - 2 * kFrame, 1);
        const double innerH = std::max(height() - 2 * kFrame, 1);
        // The click's fractions across and down the image, measured inside the frame.
        const double fx = std::max(x - kFrame, 0) / innerW;
        const double fy = std::max(y - kFrame, 0) / innerH;
        const LatLngRect b = m_background.GetBounds();
        const LatLng sw = b.GetSouthWest();
        // The place under the mouse, taken from the image's bounds before the zoom step.
        const LatLng c(sw.lat + (b.lat1 - b.lat2) * (1.0 - fy), sw.lng + (b.lng2 - b.lng1) * fx);
        MercatorProjection projection;
        projection.SetSize(static_cast<int>(innerW), static_cast<int>(innerH));
        LatLngRect image;
        if (projection.GetBoundsForCenter(c, &image, m_background.GetZoom())) {
            // The new centre puts that place at the same fractions of the new image: fy 0 gives
            // c.lat minus half the height, so the place lies on the top edge.
            m_background.SetCenter(LatLng(c.lat - (image.lat1 - image.lat2) * (0.5 - fy),
                                          c.lng + (image.lng2 - image.lng1) * (0.5 - fx)));
        }
        ClampViewToBounds(m_background.GetBounds());
        OffsetsFromBackground();
    }
    RecalcLayout();
    Redraw();
}

// Renders a pick buffer of the whole current state and hit-tests the point. A marker hit selects
// that marker in the main frame's list and in the document. Any hit makes the hit set and profile
// current, and the first visible profile too. Only a left button marks the marker as picked for
// the double click. Returns the hit kind.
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

void CMapView::OnLButtonDblClk(QPoint point)
{
    if (IsOutsideMap(point))
        return;
    CQuarvisDoc& doc = *m_pDoc;
    if (m_nZoomTool == 0 && doc.m_pProject) {
        // The marker picked by the first press is edited; otherwise a non-GPS map with profiles
        // opens the properties, and only OK marks the document modified.
        if (m_bMarkerPicked) {
            doc.EditMarker();
        } else if (!IsGps()) {
            const KRadarProfileSet* set = doc.GetCurrentSet();
            if (set && set->m_matrix.GetCount() > 0 && doc.EditProfileProperties() == platform::IDOK)
                doc.SetModifiedFlag(true);
        }
    }
    m_bMarkerPicked = 0;
}

void CMapView::OnRButtonDown(QPoint point)
{
    if (IsOutsideMap(point) || !m_pDoc->m_pProject)
        return;
    // A right click picks like a left one but never marks a marker for a double click.
    PickAt(point, false);
    m_pDoc->ReloadDataViews(1);
    Redraw();
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    const int id = platform::TrackPopupMenu(*menu, mapToGlobal(point));
    // The menu is destroyed before the chosen command runs.
    menu.reset();
    OnContextCommand(id);
    DropPendingLeftClicks();
}

// Installs the filter on the whole application for a single processEvents pass; returning true
// swallows left presses, releases and double clicks. The filter lives on the stack and is removed
// before it goes out of scope.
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
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        }
    } filter;
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
}

void CMapView::OnRButtonUp(QPoint)
{
    // With a zoom tool the magnifier cursor stays.
    if (m_nZoomTool == 0)
        unsetCursor();
}

// Each action carries its command id in its data. Edit marker needs a current marker, and
// Properties a non-GPS map with profiles. Export is disabled without profiles, and Trackfold
// appears only for GPS. A non-GPS menu ends after Export.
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
    if (gps)
        add(*exports, "Trackfold", ID_MAP_EXPORT_TRACKFOLD);
    if (!gps)
        return menu;

    menu->addSeparator();
    // The direction of the current channel's profile: the channel stays as it is.
    const KRadarProfile* profile = doc.GetCurrentProfile();
    QAction* reverse = add(*menu, "Reverse profile", ID_MAP_REVERSE_PROFILE, profile != nullptr);
    reverse->setCheckable(true);
    // Checked while the current profile does not run forward.
    reverse->setChecked(profile && !doc.IsProfileForward(profile));
    menu->addSeparator();
    QMenu* google = menu->addMenu(QStringLiteral("Google Map"));
    QMenu* types = google->addMenu(QStringLiteral("Map type"));
    const char* typeNames[] = {"Roadmap", "Satellite", "Terrain", "Hybrid"};
    for (int t = 0; t < 4; ++t) {
        // Map type ids run consecutively from ID_MAP_TYPE_ROADMAP; the checked one matches the
        // background's type index 0 to 3.
        QAction* action = add(*types, typeNames[t], ID_MAP_TYPE_ROADMAP + t);
        action->setCheckable(true);
        action->setChecked(m_background.m_nMapType == t);
    }
    QMenu* opacity = google->addMenu(QStringLiteral("Opaqity"));
    // The loop gives the ids as ID_MAP_OPACITY_100 minus k, with Off at k = 5, so each id above
    // Off adds 20 percent and the checked id is Off plus the opacity divided by 20; a disabled
    // background checks Off.
    const int checked = m_background.m_bEnabled ? ID_MAP_OPACITY_OFF + m_background.GetOpacityPercent() / 20
                                                : ID_MAP_OPACITY_OFF;
    const char* opacityNames[] = {"100%", "80%", "60%", "40%", "20%", "Off"};
    for (int k = 0; k < 6; ++k) {
        const int id = ID_MAP_OPACITY_100 - k;
        QAction* action = add(*opacity, opacityNames[k], id);
        action->setCheckable(true);
        action->setChecked(id == checked);
    }
    return menu;
}

// Sets every channel's profile in the current column to the opposite of the current profile's
// direction, so all channels agree afterwards. Only KGPSProfile entries change; a channel without
// that column is skipped, since GetProfileAt reports it with out_of_range.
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
    // The export kind is the offset from ID_MAP_EXPORT_DXF, in the order of the menu's entries.
    case ID_MAP_EXPORT_TRACKFOLD: doc.ExportMarkers(id - ID_MAP_EXPORT_DXF); break;
    case ID_MAP_REVERSE_PROFILE:
        ReverseCurrentProfile();
        doc.ReloadDataViews(1);
        Redraw();
        break;
    default: break;
    }
    // The settings take the chosen type even when it is already shown; only a change reaches the
    // background.
    if (id >= ID_MAP_TYPE_ROADMAP && id <= ID_MAP_TYPE_HYBRID) {
        const int type = id - ID_MAP_TYPE_ROADMAP;
        doc.GetSettings().m_nMapType = type;  // kept for the next map
        if (type != m_background.m_nMapType) {
            m_background.SetMapType(type);  // the new image is fetched after the next paint
            Redraw();
        }
    } else if (id >= ID_MAP_OPACITY_OFF && id <= ID_MAP_OPACITY_100) {
        // Off is stored as opacity 0, which the constructor reads back as a map turned off.
        m_bBackgroundOff = id == ID_MAP_OPACITY_OFF;
        m_background.Enable(!m_bBackgroundOff);
        const int percent = m_bBackgroundOff ? 0 : id * 20 - 220;
        if (!m_bBackgroundOff)
            m_background.SetOpacityPercent(static_cast<std::uint8_t>(percent));
        doc.GetSettings().m_nMapOpacity = percent;
        Redraw();
    }
}

void CMapView::OnLButtonUp(QPoint point)
{
    // A release updates the cursor, tips and panes as a move would.
    OnMouseMove(point);
}

void CMapView::OnMouseMove(QPoint point)
{
    // Kept for the position pane, which maps it to world or GPS coordinates.
    m_ptMouse = point;
    // Outside the map the cursor resets and the tips stay as they are.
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

// Rebuilds the tips for a 10 by 10 pixel square around the mouse. For each profile it notes the
// first profile that has a trace in the square, for the position pane. It also takes the first
// visible marker with a comment in the square. m_nTipMarker is that marker's index counted over
// all markers of the earlier profiles.
void CMapView::UpdateTips(QPoint point)
{
    const KQuarvisProject* project = m_pDoc->m_pProject.get();
    const int previous = m_nTipMarker;
    m_nTipMarker = -1;
    std::vector<Tip> tips;
    if (project) {
        const KMapTransform t = MapRenderer::ScreenTransform(BuildState());
        const QRect square(point.x() - 5, point.y() - 5, 10, 10);
        int index = 0;  // global marker index
        for (std::size_t s = 0; s < project->m_sets.size(); ++s) {
            const KProfileMatrix& matrix = project->m_sets[s]->m_matrix;
            const int n = matrix.GetCount();
            for (int j = 0; j < n; ++j) {
                const KRadarProfile* profile = matrix.GetProfile(j);
                if (!profile)
                    continue;
                std::vector<point3D> positions;
                const int traces = profile->m_header.m_lastTrace;
                // A baseline profile is a straight line: far from the mouse it has no
                // trace under it, and its traces need not be placed one by one.
                if (!dynamic_cast<const KGPSProfile*>(profile) && profile->GetPoints(positions, 0, 1) == 1 &&
                    traces > 0) {
                    const QPoint a = t.TraceToDevice(*profile, positions.front());
                    profile->GetPoints(positions, traces - 1, 1);
                    const QPoint b = t.TraceToDevice(*profile, positions.front());
                    // The box between a baseline profile's first and last traces, grown by one
                    // pixel; only when it meets the square are all traces fetched.
                    if (!QRect(a, b).normalized().adjusted(-1, -1, 1, 1).intersects(square))
                        positions.clear();
                    else
                        profile->GetPoints(positions, 0, traces);
                } else {
                    profile->GetPoints(positions, 0, traces);
                }
                for (const point3D& p : positions) {
                    if (square.contains(t.TraceToDevice(*profile, p))) {
                        m_nNoteSet = static_cast<int>(s);
                        m_nNoteProfile = j;
                        break;
                    }
                }
                const auto& markers = profile->m_markerList.m_markers;
                for (std::size_t k = 0; k < markers.size(); ++k) {
                    const KMarker& m = markers[k];
                    QPoint at;
                    if (m.m_bVisible && !m.m_strComment.empty() && t.MarkerPoint(*profile, m, at) &&
                        square.contains(at)) {
                        // One tip per profile.
                        tips.push_back({at + QPoint(10, 10), platform::DecodeText(m.m_strComment).toUpper()});
                        m_nTipMarker = index + static_cast<int>(k);
                        break;
                    }
                }
                index += static_cast<int>(markers.size());
            }
        }
    }
    const bool changed = m_nTipMarker != previous || tips.size() != m_tips.size();
    m_tips = std::move(tips);
    // A repaint follows when the tipped marker or the tip count changed, and always while tips
    // show, since their text may be new.
    if (changed || !m_tips.empty())
        update();
}

QString CMapView::OnUpdateProfilePane()
{
    const CQuarvisDoc& doc = *m_pDoc;
    // Resets the noted profile to the current one, which the position pane shows without scales
    // until the next mouse move notes another.
    m_nNoteSet = doc.m_nCurSet;
    m_nNoteProfile = doc.m_nCurProfile;
    const KRadarProfile* profile = doc.GetCurrentProfile();
    if (!profile)
        return {};
    const std::string name = GetFileNameFromPath(profile->GetDataPath());
    // For example "Profile: name (16 bits)", with the bits taken from m_bData32.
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
            const point3D p = ScreenToWorld(m_ptMouse.x(), m_ptMouse.y());
            const std::string unit = settings.GetUnitName();
            // Non-GPS positions are world coordinates converted to the display unit.
            return QString::fromStdString(platform::Format("x = %4.1f %s : y = %4.1f %s", settings.ToDisplayUnits(p.x),
                                                           unit.c_str(), settings.ToDisplayUnits(p.y), unit.c_str()));
        }
        // A GPS place is read through the mapping that draws the fixes: longitude and
        // latitude each with their own pixels per degree.
        const LatLng place = MapRenderer::ScreenTransform(BuildState()).ToLatLng(m_ptMouse);
        const point3D p(place.lng * GPS_POSITION_SCALE, place.lat * GPS_POSITION_SCALE, 0.0);
        if (m_bUtmMode) {
            double northing = place.lat;
            double easting = place.lng;
            // The latitude and longitude go in through the variables printed afterwards as
            // northing and easting, both truncated to whole units.
            const std::string zone = ConvertLatLongToUtm(northing, easting);
            return QString::fromStdString(platform::Format("Zone: %s | Northing: %d | Easting: %d", zone.c_str(),
                                                           TruncToInt(northing), TruncToInt(easting)));
        }
        // Both coordinates are given to FormatDMS scaled by GPS_POSITION_SCALE.
        return platform::DecodeText("Longitude = " + FormatDMS(p.x) + " : Latitude = " + FormatDMS(p.y));
    }
    // Without scales: the size of the profile last noted under the mouse or as current.
    if (m_nNoteSet < 0 || m_nNoteProfile < 0 || static_cast<std::size_t>(m_nNoteSet) >= project->m_sets.size())
        return {};
    const KProfileMatrix& matrix = project->m_sets[static_cast<std::size_t>(m_nNoteSet)]->m_matrix;
    if (m_nNoteProfile >= matrix.GetCount())
        return {};
    const KRadarProfile* profile = matrix.GetProfile(m_nNoteProfile);
    if (!profile)
        return {};
    return QString::fromStdString(platform::Format("Samples [%d] : Traces [%d]", profile->m_header.GetSamples(),
                                                   profile->m_header.m_lastTrace));
}

// A snapshot of everything the renderer, the pick buffer and the transforms read. It points into
// the document and this view, so it is rebuilt for every use rather than kept. The callbacks
// capture the document pointer; without a main frame isMarkerSelected stays empty.
MapState CMapView::BuildState() const
{
    const CQuarvisDoc& doc = *m_pDoc;
    MapState s;
    s.project = doc.m_pProject.get();
    s.settings = &doc.GetSettings();
    s.background = &m_background;
    s.client = size();
    s.offset = QPoint(m_nOffsetX, m_nOffsetY);
    s.zoom = m_dZoom;
    s.showScales = m_bShowScales != 0;
    s.showGrid = m_bShowGrid != 0;
    s.utmMode = m_bUtmMode != 0;
    s.curSet = doc.m_nCurSet;
    s.firstVisibleProfile = doc.m_nFirstVisibleProfile;
    s.maxProfile = doc.GetSettings().m_nMaxProfile;
    s.firstVisibleTrace = doc.m_nFirstVisibleTrace;
    s.visibleTraces = doc.m_nVisibleTraces;
    s.profileOffsets = &doc.m_profileOffsets;
    const CQuarvisDoc* d = m_pDoc;
    s.isForward = [d](const KRadarProfile& p) { return d->IsProfileForward(&p) != 0; };
    if (doc.m_pMainFrame) {
        s.isMarkerSelected = [d](int index) {
            // Asks the main frame's marker list with UM_IS_MARKER_SELECTED, the global marker
            // index and lParam 1.
            return platform::SendMessage(d->m_pMainFrame, UM_IS_MARKER_SELECTED,
                                         static_cast<platform::WPARAM>(index), 1) != 0;
        };
    }
    return s;
}

QImage CMapView::RenderPicture()
{
    // The screen picture has no print shift, and WorldToScreen and ScreenToWorld read this same
    // member.
    m_nPrintOffsetY = 0;
    QImage picture = m_renderer.Render(BuildState(), m_scaleAxis);
    // Kept from the last screen render.
    m_nScaleMultiplier = m_renderer.m_nScaleMultiplier;
    return picture;
}

void CMapView::OnPreparePrinting(platform::PrintInfo& info)
{
    // The site map prints on a single page.
    info.m_nMaxPage = 1;
}

void CMapView::OnPrint(QPainter& painter, const platform::PrintInfo& info)
{
    // A renderer and scales of the printout's own: the screen's keep their state.
    MapRenderer renderer;
    CScaleAxis axis;
    renderer.DrawPage(painter, BuildState(), axis, info, m_pDoc->GetPathName());
}

std::string CMapView::GetPrintTitle() const
{
    return m_pDoc->GetPrintTitle();
}

std::string CMapView::GetDefaultPdfPath() const
{
    // The document builds the path with " site map" appended.
    return m_pDoc->GetPdfPath(" site map");
}

// Runs after every paint: only for GPS and only when the image needs a download. A zero timer runs
// the fetch once the paint has returned, and the flag keeps more than one from being queued.
void CMapView::ScheduleBackground()
{
    if (m_bFetchScheduled || !IsGps() || !m_background.NeedsDownload())
        return;
    m_bFetchScheduled = true;
    QTimer::singleShot(0, this, [this] { FetchBackground(); });
}

void CMapView::FetchBackground()
{
    // Checked again because the project or the image may have changed before the timer fired.
    if (!IsGps() || !m_background.NeedsDownload()) {
        m_bFetchScheduled = false;
        return;
    }
    m_bFetchScheduled = true;  // also while the download waits: no second one meanwhile
    {
        const platform::WaitCursor wait;
        // The download runs inside this call, under a wait cursor; the repaint after it shows the
        // new image.
        m_background.Download();
    }
    m_bFetchScheduled = false;
    update();
}

void CMapView::paintEvent(QPaintEvent*)
{
    const QImage picture = RenderPicture();
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // The picture is rendered for the whole client, and only the part left of and above the scroll
    // bars is drawn.
    painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, w - kScrollBarSize, h - kScrollBarSize));
    // The square between the two scroll bars.
    painter.fillRect(w - kScrollBarSize, h - kScrollBarSize, kScrollBarSize, kScrollBarSize,
                     palette().color(QPalette::Inactive, QPalette::Window));
    // Tips go over the picture and are never part of it.
    for (const Tip& tip : m_tips)
        MapRenderer::DrawMarkerTip(painter, tip.point, tip.text, true);
    painter.end();
    // Requested after painting, so a paint without the image comes first and the repaint after the
    // download shows it.
    ScheduleBackground();
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CMapView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool pad = (event->modifiers() & Qt::KeypadModifier) != 0;
    // Escape and the arrows are always handled here; every other key goes to QWidget.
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
    // Only the left and right buttons do anything; every press is accepted.
    const QPoint at = event->position().toPoint();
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
    // The base class still receives the release.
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
    // Moves reach the base class after the tips and panes are updated.
    OnMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

/*
 * Implements the site map's geometry and scrolling: it finds the world extent of the project's
 * profiles (baseline points, or GPS fixes shown over the static background map), derives the zoom
 * and pixel offsets from it, and mirrors a designed ScrollInfo per axis onto two Qt scroll bars
 * through ScrollBarScale. A fit or default view runs ApplyFit, which sets zoom and offsets from
 * ComputeExtent(true); RecalcLayout then rebuilds both bars from ComputeExtent(false); Redraw
 * drops the tips and repaints. Bar actions enter through OnBarAction into OnHScroll or OnVScroll,
 * which step fixed amounts in baseline projects or recentre the background map in GPS projects.
 * m_bSettingBars keeps the bars' own signals from re-entering while their state is written.
 */
#include "app/sitemap/mapview.h"

#include "app/document/documentwindows.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/settings.h"
#include "platform/gui/scrollbarscale.h"
#include "platform/gui/windowplacement.h"
#include "views/mercatorprojection.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Used for the GPS scroll ranges, which are separate from the world units given by
// GPS_POSITION_SCALE.
constexpr double kTenMillion = 1.0e7;  // scroll-bar units of GPS projects per degree

// Truncation toward zero into the int range; 0 for NaN.
int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Infinities clamp as well: 3.9e9 gives INT_MAX, -2.7 gives -2.
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Offset sums are computed in 64 bits and narrowed here, so they saturate at the int limits
// instead of wrapping.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Page sizes are unsigned: zero, negative and NaN spans give 0 (the negated test also catches
// NaN), and 0.4e7 gives 4000000.
unsigned ToPage(double v)
{
    if (!(v > 0.0))
        return 0;
    return static_cast<unsigned>(std::min(std::trunc(v), static_cast<double>(UINT_MAX)));
}

// A set with no channels counts as having no profiles, whatever its matrix count says.
int ProfilesOf(const KRadarProfileSet& set)
{
    return set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
}

// Asks for one point starting at `trace`; a point with non-finite x or y still lands in `out` but
// reports false.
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
    p.setPen(QPen(Qt::white, 5));
    p.drawLine(17, 17, 27, 27);
    p.drawEllipse(QPoint(11, 11), 8, 8);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(17, 17, 27, 27);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPoint(11, 11), 8, 8);
    p.drawLine(7, 11, 15, 11);
    if (in)
        p.drawLine(11, 7, 11, 15);
    p.end();
    return QCursor(pixmap, 11, 11);
}

}  // namespace

CMapView::CMapView(CQuarvisDoc& doc, QWidget* parent) : QWidget(parent), m_pDoc(&doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the client area
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The two cursors are built once here and reused by the mouse handlers.
    m_hZoomInCursor = ZoomCursor(true);
    m_hZoomOutCursor = ZoomCursor(false);
    m_wndHScroll = new QScrollBar(Qt::Horizontal, this);
    m_wndVScroll = new QScrollBar(Qt::Vertical, this);
    m_wndHScroll->setObjectName(QStringLiteral("mapHScroll10"));
    m_wndVScroll->setObjectName(QStringLiteral("mapVScroll11"));
    m_hScale = platform::ScrollBarScale(m_wndHScroll);
    m_vScale = platform::ScrollBarScale(m_wndVScroll);
    // Every bar action goes through OnBarAction, which turns it into a scroll code; the release
    // below delivers the final thumb position, read back in designed units.
    connect(m_wndHScroll, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(true, a); });
    connect(m_wndVScroll, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(false, a); });
    connect(m_wndHScroll, &QAbstractSlider::sliderReleased, this,
            [this] { OnHScroll(SB_THUMBPOSITION, TrackPosition(true)); });
    connect(m_wndVScroll, &QAbstractSlider::sliderReleased, this,
            [this] { OnVScroll(SB_THUMBPOSITION, TrackPosition(false)); });
    // The background as the user last chose it.
    const AppSettings& settings = doc.GetSettings();
    // An opacity of 0 means the background is switched off, and m_bBackgroundOff then keeps a
    // later default view from switching it on.
    m_background.SetMapType(settings.m_nMapType);
    m_bBackgroundOff = settings.m_nMapOpacity == 0;
    if (!m_bBackgroundOff)
        m_background.SetOpacityPercent(static_cast<std::uint8_t>(settings.m_nMapOpacity));
}

CMapView::~CMapView()
{
    // OnDestroy guards itself with m_bDestroyed, so the destructor's call does nothing when it
    // already ran.
    OnDestroy();
}

bool CMapView::IsGps() const
{
    const KQuarvisProject* project = m_pDoc->m_pProject.get();
    // Only project versions 2 and 4 count as GPS; without a project the view is treated as
    // baseline.
    return project && (project->m_nVersion == 2 || project->m_nVersion == 4);
}

QWidget* CMapView::FrameWidget() const
{
    QWidget* frame = parentWidget();
    // Walks the ancestors to the first QMdiSubWindow; null when no ancestor is one.
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    return frame;
}

CMapView::Extent CMapView::ComputeExtent(bool setOrigin)
{
    const KQuarvisProject* project = m_pDoc->m_pProject.get();
    Extent out;
    // Read as [0] west/left, [1] east/right, [2] south/top, [3] north/bottom, as the extents below
    // take it; `first` lets ExtendExtent start from the first accepted point.
    std::array<double, 4> box{0.0, 0.0, 0.0, 0.0};
    bool first = true;
    auto add = [&](const point3D& p, bool swap) {
        // Non-finite points neither start nor widen the box.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        ExtendExtent(box, p, first, swap);
        first = false;
    };

    if (!IsGps()) {
        // The swap flag is passed through with every baseline point.
        const bool swap = m_pDoc->GetSettings().m_nOrientation == 1;
        if (project) {
            for (const auto& set : project->m_sets) {
                const int n = ProfilesOf(*set);
                if (n == 0)
                    continue;
                // Only the first profile of a set is checked for a baseline, whose start and end
                // both join the extent.
                if (const auto* bl = dynamic_cast<const KBaseLineProfile*>(set->m_matrix.GetProfile(0))) {
                    add(bl->m_start, swap);
                    add(bl->m_end, swap);
                }
                // Each profile adds its first and last trace positions; the last is tried only
                // when the first has a position.
                for (int j = 0; j < n; ++j) {
                    const KRadarProfile* profile = set->m_matrix.GetProfile(j);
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
        // E.g. a box of x -3.7 to 12.2 and y 0.5 to 8.9 gives left -5, top -2, right 14, bottom
        // 10; with no points at all the extent is -2 to 2 on both axes.
        out = {grown(box[0], -2), grown(box[2], -2), grown(box[1], 2), grown(box[3], 2)};
        if (setOrigin) {
            m_nOffsetX = out.left;
            m_nOffsetY = out.top;
        }
        // Baseline projects never request a static map.
        m_background.Enable(false);
        return out;
    }

    // GPS: the fixes of the first set's current channel.
    if (project && !project->m_sets.empty()) {
        // Only the first set contributes; each fix enters with longitude as x and latitude as y.
        const KRadarProfileSet& set = *project->m_sets.front();
        const int n = ProfilesOf(set);
        for (int j = 0; j < n; ++j)
            if (const auto* gps = dynamic_cast<const KGPSProfile*>(set.m_matrix.GetProfile(j)))
                for (const CCoord& fix : gps->m_coords)
                    add(point3D(fix.longitude, fix.latitude, 0.0), true);
    }
    // No finite fix was found.
    if (first) {
        // Nothing to show: an empty extent and no request for a map.
        m_background.Enable(false);
        if (setOrigin)
            m_nOffsetX = m_nOffsetY = 0;
        return out;
    }
    double west = box[0], east = box[1], south = box[2], north = box[3];
    // Only a fitting pass moves the map: the data rectangle kept for scrolling is the fixes' box
    // inflated by half its latitude and longitude spans (for lat 10 to 11, lng 20 to 22, Inflate
    // gets 0.5 and 1.0), and the map is zoomed to the fixes and centred on them.
    if (setOrigin) {
        m_background.Enable(!m_bBackgroundOff);
        const LatLngRect data(north, west, south, east);
        m_dataRect = data;
        m_dataRect.Inflate((data.lat1 - data.lat2) / 2.0, (data.lng2 - data.lng1) / 2.0);
        m_background.ZoomToBounds(data);
        m_background.SetCenter(data.Center());
        const LatLngRect& b = m_background.GetBounds();
        // From here the extent is the map's visible bounds, not the fixes' box; without setOrigin
        // it stays the fixes' box.
        north = b.lat1;
        west = b.lng1;
        south = b.lat2;
        east = b.lng2;
    }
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
    KMapTransform t = MapRenderer::ScreenTransform(BuildState());
    // The printing shift replaces the transform's own vertical shift, so the screen and a printed
    // page share these two mappings.
    t.m_nShiftY = m_nPrintOffsetY;
    return t.WorldToDevice(p);
}

point3D CMapView::ScreenToWorld(int x, int y) const
{
    KMapTransform t = MapRenderer::ScreenTransform(BuildState());
    t.m_nShiftY = m_nPrintOffsetY;
    return t.DeviceToWorld(QPoint(x, y));
}

void CMapView::SetScrollInfo(bool horizontal, const ScrollInfo& info)
{
    (horizontal ? m_hInfo : m_vInfo) = info;
    platform::ScrollBarScale& bar = horizontal ? m_hScale : m_vScale;
    // A zero page is treated as one unit, so the bar's maximum is never above nMax.
    const std::int64_t page = std::max<std::int64_t>(info.nPage, 1);
    // The widget bar runs to nMax - (page - 1), the last position at which the page still fits,
    // never below nMin; e.g. min 0, max 100, page 30 gives 71.
    const std::int64_t top = std::max<std::int64_t>(info.nMin, static_cast<std::int64_t>(info.nMax) - (page - 1));
    // The bar's own single step matches the handlers' line steps: a quarter page for GPS, 10 for
    // baseline.
    const std::int64_t step = IsGps() ? std::max<std::int64_t>(page / 4, 1) : 10;
    // A range too wide for the widget (a vast extent, a deep zoom, a page of the whole
    // world) is shown in coarser steps; the designed positions stay exact.
    m_bSettingBars = true;
    bar.SetRange(info.nMin, static_cast<int>(top), page, step);
    bar.SetValue(info.nPos);
    m_bSettingBars = false;
}

int CMapView::TrackPosition(bool horizontal) const
{
    return (horizontal ? m_hScale : m_vScale).SliderPosition();
}

void CMapView::ShowTrackPosition(bool horizontal, int pos)
{
    (horizontal ? m_hScale : m_vScale).ShowSliderPosition(pos);
}

void CMapView::SetScrollPos(bool horizontal, int pos)
{
    // The whole designed state is rewritten with the new position, so the widget bar gets range
    // and page again as well.
    ScrollInfo info = horizontal ? m_hInfo : m_vInfo;
    info.nPos = pos;
    SetScrollInfo(horizontal, info);
}

void CMapView::RecalcLayout()
{
    if (!m_pDoc->m_pProject)
        return;
    const Extent e = ComputeExtent(false);
    ScrollInfo h;
    ScrollInfo v;
    if (!IsGps()) {
        // Baseline bars count in pixels: the extent times the zoom, with a fixed page of 30.
        h.nMin = TruncToInt(e.left * m_dZoom);
        h.nMax = TruncToInt(e.right * m_dZoom);
        h.nPage = 30;
        // Horizontal position from half the client width plus the offset, less 100.
        h.nPos = ClampToInt(static_cast<std::int64_t>(width() / 2) + m_nOffsetX - 100);
        // The vertical range is widened by 50 above and 150 below the scaled extent.
        v.nMin = TruncToInt(e.top * m_dZoom - 50.0);
        v.nMax = TruncToInt(e.bottom * m_dZoom + 150.0);
        v.nPage = 30;
        // The vertical bar is mirrored: e.g. range -100 to 400 and offset 50 gives position 250.
        v.nPos = ClampToInt(static_cast<std::int64_t>(v.nMin) + v.nMax - m_nOffsetY);
    } else {
        // GPS bars count in 10^-7 degrees: the range is the inflated data rectangle, the page the
        // map's visible span, and the horizontal position the map's west edge.
        const LatLngRect& d = m_dataRect;
        const LatLngRect& b = m_background.GetBounds();
        h.nMin = TruncToInt(d.lng1 * kTenMillion);
        h.nMax = TruncToInt(d.lng2 * kTenMillion);
        h.nPage = ToPage((b.lng2 - b.lng1) * kTenMillion);
        h.nPos = TruncToInt(b.lng1 * kTenMillion);
        v.nMin = TruncToInt(d.lat2 * kTenMillion);
        v.nMax = TruncToInt(d.lat1 * kTenMillion);
        v.nPage = ToPage((b.lat1 - b.lat2) * kTenMillion);
        const std::int64_t range = static_cast<std::int64_t>(v.nMax) - v.nMin;
        // When the map shows more latitude than the range holds, the thumb sits at the range's
        // middle; otherwise it mirrors the map's north edge, e.g. range 95000000 to 115000000 and
        // north 11.0 gives 100000000.
        v.nPos = range < static_cast<std::int64_t>(v.nPage)
                     ? ClampToInt((static_cast<std::int64_t>(v.nMin) + v.nMax) / 2)
                     : ClampToInt(static_cast<std::int64_t>(v.nMin) + v.nMax - TruncToInt(b.lat1 * kTenMillion));
    }
    SetScrollInfo(true, h);
    SetScrollInfo(false, v);
}

void CMapView::SendZoomText(float ratio)
{
    // lParam carries the address of the parameter, which lives only for this call.
    platform::SendMessage(m_pZoomTarget, UM_SET_ZOOM_TEXT, 0, reinterpret_cast<platform::LPARAM>(&ratio));
}

void CMapView::ApplyFit(Fit fit, bool zoomText)
{
    // Any fit ends the zoom tool.
    m_nZoomTool = 0;
    // With setOrigin the offsets are first set to the extent's left and bottom edge in world
    // units; they are turned into pixels below.
    const Extent e = ComputeExtent(true);
    const int w = width();
    const int h = height();
    // Spans of at least one unit: an extent of one point divides by nothing.
    const double spanX = std::max<double>(static_cast<double>(e.right) - e.left, 1.0);
    const double spanY = std::max<double>(static_cast<double>(e.bottom) - e.top, 1.0);
    // 100 pixels are kept for the frame on both sides: a 600-pixel width and a span of 250 give
    // 2.0.
    double zoomX = (w - 100.0) / spanX;
    double zoomY = (h - 100.0) / spanY;
    if (zoomText) {
        // The commands compute in single precision, the initial update in double.
        zoomX = static_cast<float>(w - 100) / static_cast<float>(spanX);
        zoomY = static_cast<float>(h - 100) / static_cast<float>(spanY);
    }
    // The default view takes the smaller zoom so both axes fit.
    double zoom = fit == Fit::Horizontal ? zoomX : fit == Fit::Vertical ? zoomY : std::min(zoomY, zoomX);
    // A client of 100 pixels or less leaves no room: the smallest zoom, never zero.
    if (!(zoom >= kMinZoom))
        zoom = kMinZoom;
    zoom = std::min(zoom, kMaxZoom);
    m_dZoom = m_dDefaultZoom = zoom;
    // World offset to pixels, less the frame: a left of 10 at zoom 2.0 gives -30.
    m_nOffsetX = ClampToInt(static_cast<std::int64_t>(TruncToInt(m_nOffsetX * zoom)) - kFrame);
    m_nOffsetY = ClampToInt(static_cast<std::int64_t>(TruncToInt(m_nOffsetY * zoom)) - kFrame);
    // Only the default view is followed by later resizes.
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
        const platform::Settings store;
        std::string bytes;
        platform::WindowPlacement placement;
        QWidget* frame = FrameWidget();
        // The stored placement is applied only when the frame exists and the stored bytes parse.
        if (frame && store.GetBinary(AppSettings::kMapView, bytes) && placement.FromBytes(bytes))
            m_bPlacementRestored = placement.Apply(*frame);
    }

    // The map image is the client less the frame on each side (700 x 500 gives 600 x 400), and is
    // set only when room is left.
    if (IsGps() && width() > 2 * kFrame && height() > 2 * kFrame)
        m_background.SetSize(width() - 2 * kFrame, height() - 2 * kFrame);
    PlaceScrollBars();
    // The fit comes before RecalcLayout, whose bar ranges use the zoom and the map bounds it sets.
    ApplyFit(Fit::Default, false);
    RecalcLayout();
    // Copied after the fit, so the scale axis gets the bounds of the fitted map.
    m_scaleAxis.m_bounds = m_background.GetBounds();
    Redraw();
    // The panes speak of the project as it is now (degrees once it is a GPS project).
    emit StatusChanged();
}

void CMapView::OnDefaultView()
{
    m_background.ForgetFailure();  // the user asks for the map again
    ApplyFit(Fit::Default, true);
    RecalcLayout();
    Redraw();
}

void CMapView::OnHorizontalFit()
{
    // With zoomText the frame's zoom field shows 100 % for the new fit.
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

void CMapView::OffsetsFromBackground()
{
    const LatLng sw = m_background.GetBounds().GetSouthWest();
    // The map's south-west corner, truncated into world units, times the zoom, less the frame, so
    // that corner lands at the picture's corner.
    m_nOffsetX = ClampToInt(static_cast<std::int64_t>(TruncToInt(TruncToInt(sw.lng * GPS_POSITION_SCALE) * m_dZoom)) -
                            kFrame);
    m_nOffsetY = ClampToInt(static_cast<std::int64_t>(TruncToInt(TruncToInt(sw.lat * GPS_POSITION_SCALE) * m_dZoom)) -
                            kFrame);
}

void CMapView::ClampViewToBounds(const LatLngRect& r)
{
    if (!IsGps())
        return;
    // Works only on GPS projects, against the inflated data rectangle that RecalcLayout also uses
    // as the scroll range.
    const LatLngRect d = m_dataRect;
    if (d.Contains(r))
        return;
    double s = 0.0;
    // A view shorter than the data is pushed back inside it; a taller one is moved until it covers
    // the data. E.g. data 9.5 to 11.5, view 11.0 to 12.0: s is -0.5, moving the centre south.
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
    // The centre the map actually took is kept, as it may differ from the one asked for.
    const LatLng centre = m_background.SetCenter(LatLng(c.lat + s, c.lng + t));
    LatLngRect bounds = m_background.GetBounds();
    // Nothing more is done once the map lies inside the data, or when it is no taller than the
    // data.
    if (d.Contains(bounds) || !(bounds.lat1 - bounds.lat2 > d.lat1 - d.lat2))
        return;

    // One pixel of the image in degrees of latitude.
    const MercatorProjection& projection = m_background.m_projection;
    // The latitude change of moving one image pixel from the centre, measured through the
    // projection; a zero or non-finite step stops here.
    MercatorProjection::Point p = projection.LatLngToPoint(centre);
    const double pixel = std::ldexp(1.0, -projection.m_nZoom);
    p.x += pixel;
    p.y += pixel;
    const double step = std::fabs((projection.PointToLatLng(p) - centre).lat);
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    LatLng current = bounds.Center();
    const double lng = current.lng;
    // Each pass moves k steps further than the last (1, 2, 3 ...), at most 999 passes: first up
    // until the data's north edge is inside, then down until the south edge is.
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
    // Each bar is shortened by the other's width to leave the corner free; lengths stay at least 0
    // on a tiny client.
    m_wndHScroll->setGeometry(0, cy - kScrollBarSize, std::max(cx - kScrollBarSize, 0), kScrollBarSize);
    m_wndVScroll->setGeometry(cx - kScrollBarSize, 0, kScrollBarSize, std::max(cy - kScrollBarSize, 0));
}

void CMapView::OnSize(int cx, int cy)
{
    // A zero or negative size, as when minimised, changes nothing.
    if (cx <= 0 || cy <= 0)
        return;
    const bool gps = IsGps();
    if (gps) {
        m_background.SetSize(cx - 2 * kFrame, cy - 2 * kFrame);  // refused while there is no room
        // The resized map may now show more than the data: it is pulled back within the data
        // rectangle.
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
        // Outside the default view the zoom stays and the offsets follow the map's new bounds.
        OffsetsFromBackground();
    }
    RecalcLayout();
}

void CMapView::OnDestroy()
{
    if (m_bDestroyed)
        return;
    // Makes the call once-only, as both the destructor and the window's destruction can reach it.
    m_bDestroyed = true;
    CQuarvisDoc& doc = *m_pDoc;
    // The placement is written only while the document's project is open.
    if (doc.m_bProjectOpen) {
        if (QWidget* frame = FrameWidget()) {
            platform::Settings store;
            store.WriteBinary(AppSettings::kMapView, platform::WindowPlacement::Get(*frame).ToBytes());
        }
    }
    // From here the document no longer reaches this map.
    doc.m_pMapFrame = nullptr;
    doc.m_bMapShown = 0;
}

void CMapView::Redraw()
{
    // A new picture has no tips; the next mouse move brings them back.
    m_tips.clear();
    m_bTipsPending = false;
    // update() only schedules the paint.
    update();
    // What lies under the mouse, or how the pane names it, may have changed.
    emit StatusChanged();
}

void CMapView::RemoveTips()
{
    // Redraws only when tips are shown, so a frame move without tips does not repaint.
    if (!m_tips.empty())
        Redraw();
}

void CMapView::MoveHorizontal(int newPos)
{
    // Baseline bars count in pixels, so the offset moves by the bar's change: position 100 to 110
    // adds 10.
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
    // GPS projects move by the bar's quarter-page line step instead.
    if (IsGps())
        return OnHScroll(SB_LINEDOWN);
    const ScrollInfo& i = m_hInfo;
    // Ten pixels right, at least nMin; within 10 of a non-negative nMax it snaps there: max 95,
    // position 80 gives 95.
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
    // Capped at nMax only when nMax is non-negative.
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
    // Never below nMin.
    MoveVertical(ClampToInt(std::max<std::int64_t>(static_cast<std::int64_t>(i.nPos) - 10, i.nMin)));
}

void CMapView::ApplyGpsScroll(bool horizontal, int pos)
{
    // A GPS bar position is the map's west edge, or the mirrored north edge; the centre lies half
    // a page further.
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
    // The offsets follow the map's new bounds, so the picture moves with the background.
    OffsetsFromBackground();
    Redraw();
}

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
        // A line step is a quarter page and a page step half a page, kept between nMin and nMax -
        // page: page 20000000 from 100000000 steps down to 105000000.
        n = std::max<std::int64_t>(old - page / 4, i.nMin);
        break;
    case SB_LINEDOWN:
        if (full)
            return;
        n = std::min<std::int64_t>(old + page / 4, i.nMax - page);
        break;
    case SB_PAGEUP: n = std::max<std::int64_t>(old - page / 2, i.nMin); break;
    case SB_PAGEDOWN: n = std::min<std::int64_t>(old + page / 2, i.nMax - page); break;
    // While dragging only the thumb moves; the map recentres on release, through SB_THUMBPOSITION.
    case SB_THUMBTRACK: ShowTrackPosition(horizontal, trackPos); return;
    case SB_THUMBPOSITION: n = trackPos; break;
    default: return;
    }
    ApplyGpsScroll(horizontal, ClampToInt(n));
}

void CMapView::OnHScroll(ScrollCode code, int trackPos)
{
    // End-scroll only ends a drag and moves nothing.
    if (!m_pDoc->m_pProject || code == SB_ENDSCROLL)
        return;
    const ScrollInfo& i = m_hInfo;
    const std::int64_t old = i.nPos;
    if (IsGps()) {
        GpsScroll(true, code, trackPos);
        return;
    }
    std::int64_t step = 0;
    switch (code) {
    case SB_LINEUP: step = -10; break;
    case SB_LINEDOWN: step = 10; break;
    // Top and bottom move like page steps.
    case SB_PAGEDOWN:
    case SB_BOTTOM: step = 50; break;
    case SB_PAGEUP:
    case SB_TOP: step = -50; break;
    case SB_THUMBPOSITION:
    // The step is the distance from the current position to the thumb.
    case SB_THUMBTRACK: step = static_cast<std::int64_t>(trackPos) - old; break;
    default: break;
    }
    std::int64_t n = std::max<std::int64_t>(old + step, i.nMin);
    // Near a non-negative nMax the position snaps to it: max 400, position 390, line down gives
    // 400.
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
    // Downward moves are capped at nMax only when nMax is non-negative.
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
    // A thumb moved down is capped at nMax, one moved up kept at or above nMin.
    case SB_THUMBTRACK: n = trackPos >= old ? limited(trackPos) : std::max<std::int64_t>(trackPos, i.nMin); break;
    default: n = limited(old); break;
    }
    MoveVertical(ClampToInt(n));
}

void CMapView::OnBarAction(bool horizontal, int action)
{
    // The bar is being set from the designed state, not by the user.
    if (m_bSettingBars)
        return;
    // Actions without a scroll code become end-scroll, which both handlers ignore.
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
    const int track = TrackPosition(horizontal);
    if (horizontal)
        OnHScroll(code, track);
    else
        OnVScroll(code, track);
    // The designed step replaces the bar's own; a GPS thumb stays where it is dragged.
    if (!(code == SB_THUMBTRACK && IsGps()))
        ShowTrackPosition(horizontal, (horizontal ? m_hInfo : m_vInfo).nPos);
}

void CMapView::OnZoomIn()
{
    // The zoom tools are 0 none, 1 in, 2 out: the same command again turns the tool off, the other
    // command switches tools.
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
    // The grid toggles only while the scales are shown.
    if (!m_bShowScales)
        return;
    m_bShowGrid = !m_bShowGrid;
    Redraw();
    emit CommandStatesChanged();
}

void CMapView::OnCoordinateMode()
{
    m_bUtmMode = !m_bUtmMode;
    Redraw();
    emit CommandStatesChanged();
}

// Plain functions that reach the view, used by callers that go through free functions rather than
// the class.
QWidget* MapViewWindow(CMapView* view)
{
    return view;
}

bool MapViewPlacementRestored(const CMapView& view)
{
    return view.PlacementRestored();
}

void MapViewInitialUpdate(CMapView& view)
{
    view.OnInitialUpdate();
}

bool MapViewUtmMode(const CMapView& view)
{
    return view.m_bUtmMode != 0;
}

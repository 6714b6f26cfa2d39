/*
 * Maps survey positions onto the site map's device pixels in two ways and draws profiles, sections
 * and markers through them. Setup, SetPixelRect and SetBounds store the pixel rectangle and degree
 * bounds and then recompute the pixels-per-degree scales, so those members should change only
 * through them. World positions use zoom, offset, shift and a y flipped about FlipBase, while
 * degree positions use the bounds and scales. Drawing takes the degree mapping for a KGPSProfile,
 * and every device coordinate is clamped by SaturateToDevice.
 */
#include "maptransform.h"

#include "radargramrenderer.h"

#include "model/gpsprofile.h"
#include "model/marker.h"
#include "model/radarprofile.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <vector>

// Clamping before the cast keeps far-off points at high zoom from an out-of-range conversion. NaN
// fails both limit tests, so it is caught first. The cast truncates toward zero, so 2.7 gives 2
// and -2.7 gives -2.
int SaturateToDevice(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= KMapTransform::kSaturation)
        return KMapTransform::kSaturation;
    if (v <= -KMapTransform::kSaturation)
        return -KMapTransform::kSaturation;
    return static_cast<int>(v);
}

namespace {

// A rectangle as the device context draws it: right and bottom lie just outside.
void DrawRectangle(QPainter& painter, int left, int top, int right, int bottom)
{
    // Callers pass an exclusive right and bottom: (0, 0, 4, 4) becomes the inclusive QRect from
    // (0, 0) to (3, 3).
    painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

// One trace position through the profile's own mapping; false when it has none.
bool TracePosition(const KRadarProfile& profile, int trace, point3D& out)
{
    std::vector<point3D> points;
    // Asks for one point starting at the trace; a returned count below 1 or an empty vector means
    // the profile has no position there.
    if (profile.GetPoints(points, trace, 1) < 1 || points.empty())
        return false;
    out = points.front();
    return true;
}

}  // namespace

KMapTransform::KMapTransform(const AxisRect& pixels, const LatLngRect& bounds, QPoint offset, double zoom)
{
    Setup(pixels, bounds, offset, zoom);
}

void KMapTransform::Setup(const AxisRect& pixels, const LatLngRect& bounds, QPoint offset, double zoom)
{
    m_rcPixels = pixels;
    m_nOriginX = pixels.left;
    m_nOriginY = pixels.top;
    // m_nBaseTop is set only here. SetPixelRect moves the origin but keeps it, which shifts
    // FlipBase.
    m_nBaseTop = pixels.top;
    m_bounds = LatLngRect(bounds.lat1, bounds.lng1, bounds.lat2, bounds.lng2);
    SetOffsetAndZoom(offset, zoom);
    ComputeScales();
}

void KMapTransform::SetOffsetAndZoom(QPoint offset, double zoom)
{
    m_nOffsetX = offset.x();
    m_nOffsetY = offset.y();
    m_dZoom = zoom;
}

void KMapTransform::SetPixelRect(const AxisRect& pixels)
{
    m_rcPixels = pixels;
    m_nOriginX = pixels.left;
    m_nOriginY = pixels.top;
    ComputeScales();
}

void KMapTransform::SetBounds(const LatLngRect& bounds)
{
    m_bounds = LatLngRect(bounds.lat1, bounds.lng1, bounds.lat2, bounds.lng2);
    ComputeScales();
}

void KMapTransform::ComputeScales()
{
    // A rectangle without extent (a single fix) maps every place onto its corner.
    auto scale = [](double pixels, double degrees) {
        // Example: 800 pixels over 0.01 degrees of longitude gives 80000 pixels per degree; a zero
        // span or a non-finite quotient gives 0.
        const double s = pixels / degrees;
        return degrees != 0.0 && std::isfinite(s) ? s : 0.0;
    };
    m_dScaleX = scale(static_cast<double>(m_rcPixels.Width()), m_bounds.lng2 - m_bounds.lng1);
    m_dScaleY = scale(static_cast<double>(m_rcPixels.Height()), m_bounds.lat1 - m_bounds.lat2);
}

double KMapTransform::FlipBase() const
{
    if (IsPrinting())
        return m_nPrintHeight;
    // Example: a rectangle with top 50 and height 400 set by Setup gives a base of 400 + 50 + 50 =
    // 500.
    return static_cast<double>(m_rcPixels.Height()) + m_nBaseTop + m_nOriginY;
}

QPoint KMapTransform::WorldToDevice(const point3D& p) const
{
    const double u = m_bSwapAxes ? p.y : p.x;
    const double v = m_bSwapAxes ? p.x : p.y;
    // Example without swap: zoom 2, x 100, offset 50 and no shift give device x 150. A y of 100
    // with offset 0 gives yUp 200, and with base 500 that is device y 300.
    const double x = m_dZoom * u - m_nOffsetX + m_nShiftX;
    const double yUp = m_dZoom * v - m_nOffsetY + m_nShiftY;
    return QPoint(SaturateToDevice(x), SaturateToDevice(FlipBase() - yUp));
}

point3D KMapTransform::DeviceToWorld(QPoint device) const
{
    // Undoes WorldToDevice step by step: device (150, 300) with the numbers above returns (100,
    // 100). A round trip from world loses only what WorldToDevice truncated.
    const double yUp = FlipBase() - device.y();
    const double u = (static_cast<double>(device.x()) - m_nShiftX + m_nOffsetX) / m_dZoom;
    const double v = (yUp + m_nOffsetY - m_nShiftY) / m_dZoom;
    return m_bSwapAxes ? point3D(v, u, 0.0) : point3D(u, v, 0.0);
}

QPoint KMapTransform::ToScreen(const LatLng& p) const
{
    return ToScreen(point3D(p.lng, p.lat, 0.0));
}

QPoint KMapTransform::ToScreen(const CCoord& fix) const
{
    return ToScreen(point3D(fix.longitude, fix.latitude, 0.0));
}

QPoint KMapTransform::ToScreen(const point3D& lngLat) const
{
    // Truncated before the origin is added. Example: lng1 10.0, 80000 pixels per degree and
    // longitude 10.001 give 80 pixels right of the origin.
    const double x = std::trunc((lngLat.x - m_bounds.lng1) * m_dScaleX) + m_nOriginX;
    const double y = std::trunc((m_bounds.lat1 - lngLat.y) * m_dScaleY) + m_nOriginY;
    return QPoint(SaturateToDevice(x), SaturateToDevice(y));
}

LatLng KMapTransform::ToLatLng(QPoint device) const
{
    // Without an extent every place maps onto the corner, and the corner is all it names.
    const double lng = m_dScaleX != 0.0 ? m_bounds.lng1 + (device.x() - m_nOriginX + 0.5) / m_dScaleX : m_bounds.lng1;
    const double lat = m_dScaleY != 0.0 ? m_bounds.lat1 - (device.y() - m_nOriginY + 0.5) / m_dScaleY : m_bounds.lat1;
    return LatLng(lat, lng);
}

void KMapTransform::DrawSegment(QPainter& painter, const point3D& a, const point3D& b) const
{
    painter.drawLine(WorldToDevice(a), WorldToDevice(b));
}

void KMapTransform::DrawLatLngLine(QPainter& painter, const LatLng& a, const LatLng& b) const
{
    painter.drawLine(ToScreen(a), ToScreen(b));
}

void KMapTransform::DrawProfile(QPainter& painter, const KRadarProfile& profile) const
{
    if (const auto* gps = dynamic_cast<const KGPSProfile*>(&profile)) {
        // Fewer than two fixes draw nothing, not even the start square.
        if (gps->m_coords.size() < 2)
            return;
        const QPoint p0 = ToScreen(gps->m_coords.front());
        DrawRectangle(painter, p0.x() - 1, p0.y() - 2, p0.x() + 3, p0.y() + 2);
        QPolygon line;
        line.reserve(static_cast<qsizetype>(gps->m_coords.size()));
        for (const CCoord& fix : gps->m_coords)
            line << ToScreen(fix);
        painter.drawPolyline(line);
        return;
    }
    // Positions along a baseline profile are a straight line: its ends say it all.
    const int traces = profile.m_header.m_lastTrace;
    point3D first;
    point3D last;
    if (traces < 1 || !TracePosition(profile, 0, first) || !TracePosition(profile, traces - 1, last))
        return;
    DrawSegment(painter, first, last);
    const QPoint p = WorldToDevice(first);
    DrawRectangle(painter, p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
}

void KMapTransform::DrawProfileSection(QPainter& painter, const KRadarProfile& profile, int first, int last) const
{
    if (const auto* gps = dynamic_cast<const KGPSProfile*>(&profile)) {
        // Fixes number traces from 1.
        const int start = first == 0 ? 1 : first;
        QPolygon line;
        // The line starts and ends at the positions GetLatLongPosition gives for the end traces,
        // with the fixes between them in the middle, so the ends need not fall on fixes.
        line << ToScreen(gps->GetLatLongPosition(true, start));
        auto fix = gps->m_coords.begin();
        // The scan stops at the first fix beyond last, so it relies on fixes stored in ascending
        // trace order.
        while (fix != gps->m_coords.end() && fix->trace < start)
            ++fix;
        if (fix == gps->m_coords.end())
            return;
        for (; fix != gps->m_coords.end() && fix->trace <= last; ++fix)
            line << ToScreen(*fix);
        line << ToScreen(gps->GetLatLongPosition(true, last));
        painter.drawPolyline(line);
        return;
    }
    point3D a;
    point3D b;
    if (TracePosition(profile, first, a) && TracePosition(profile, last, b))
        DrawSegment(painter, a, b);
}

QPoint KMapTransform::TraceToDevice(const KRadarProfile& profile, const point3D& position) const
{
    if (dynamic_cast<const KGPSProfile*>(&profile))
        return ToScreen(point3D(position.x / GPS_POSITION_SCALE, position.y / GPS_POSITION_SCALE, 0.0));
    return WorldToDevice(position);
}

bool KMapTransform::MarkerPoint(const KRadarProfile& profile, const KMarker& marker, QPoint& out) const
{
    if (const auto* gps = dynamic_cast<const KGPSProfile*>(&profile)) {
        if (gps->m_coords.empty())
            return false;
        out = ToScreen(gps->GetLatLongPosition(true, marker.m_nTrace));
        return true;
    }
    point3D p;
    if (!TracePosition(profile, marker.m_nTrace, p))
        return false;
    out = WorldToDevice(p);
    return true;
}

void KMapTransform::DrawMarker(QPainter& painter, const KRadarProfile& profile, const KMarker& marker,
                               bool selected) const
{
    QPoint p;
    if (MarkerPoint(profile, marker, p))
        DrawMarkerSymbol(painter, p.x(), p.y(), marker.m_nType, selected, m_fSymbolSize);
}

void KMapTransform::DrawMarkerPick(QPainter& painter, const KRadarProfile& profile, const KMarker& marker,
                                   QRgb colour) const
{
    QPoint p;
    if (MarkerPoint(profile, marker, p))
        FillPickSquare(painter, p.x(), p.y(), colour);
}

void KMapTransform::DrawMarkerSymbol(QPainter& painter, int x, int y, int type, bool selected, float size) const
{
    RadargramRenderer::DrawMarkerSymbol(painter, x, y, type, size, IsPrinting());
    if (selected)
        DrawSelectionBox(painter, x, y);
}

void KMapTransform::DrawSelectionBox(QPainter& painter, int x, int y)
{
    // A closed polyline rather than drawRect, so the current brush never fills the 17 x 17 box
    // around the point.
    painter.drawPolyline(QPolygon(
        {QPoint(x - 8, y - 8), QPoint(x + 8, y - 8), QPoint(x + 8, y + 8), QPoint(x - 8, y + 8), QPoint(x - 8, y - 8)}));
}

void KMapTransform::FillPickSquare(QPainter& painter, int x, int y, QRgb colour)
{
    // QRect(x - 4, y - 4, 9, 9) covers x - 4 to x + 4, centred on the point. fillRect ignores the
    // pen, so only the pick colour lands in the buffer.
    painter.fillRect(QRect(x - 4, y - 4, 9, 9), QColor::fromRgb(colour));
}

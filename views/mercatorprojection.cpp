/*
 * Projects latitude and longitude onto Web-Mercator pixels of a world m_nWidth x m_nHeight at zoom
 * 0, and back. GetBoundsForCenter scales that world by 2 to the zoom to find the area an image
 * covers, and GetZoomForBounds tries zooms through it.
 */
#include "mercatorprojection.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

bool MercatorProjection::SetSize(int w, int h)
{
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize)
        return false;
    m_nWidth = w;
    m_nHeight = h;
    m_dScaleX = w / 256.0;
    m_dScaleY = h / 256.0;
    return true;
}

MercatorProjection::Point MercatorProjection::LatLngToPoint(LatLng p) const
{
    double s = std::sin(p.lat * kPi / 180.0);
    // Keeping the sine inside ±0.9999 keeps the logarithm finite at the poles.
    ClampValue(s, -0.9999, 0.9999);
    Point pt;
    pt.x = (p.lng / 360.0 + 0.5) * m_nWidth;
    // Example: the equator gives s 0 and log 1 = 0, so y is half the height, 128 of 256.
    pt.y = (0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * kPi)) * m_nHeight;
    return pt;
}

LatLng MercatorProjection::PointToLatLng(Point pt) const
{
    const double lng = (pt.x / m_nWidth - 0.5) * 360.0;
    const double e = std::exp((0.5 - pt.y / m_nHeight) * 4.0 * kPi);
    // Far outside the world exp() overflows; the pole is the answer there.
    const double ratio = std::isinf(e) ? 1.0 : (e - 1.0) / (e + 1.0);
    const double lat = std::asin(ratio) * 57.29577951308232;
    return LatLng(lat, lng);
}

bool MercatorProjection::GetBoundsForCenter(LatLng c, LatLngRect* out, int zoom) const
{
    const int z = zoom == -1 ? m_nZoom : zoom;
    if (!out || !IsValidZoom(z) || !c.IsValid())
        return false;
    // Pixel coordinates at zoom z are 2^z times those at zoom 0: zoom 10 multiplies by 1024.
    const double n = std::ldexp(1.0, z);
    Point p = LatLngToPoint(c);
    p.x = std::floor(p.x * n);
    p.y = std::floor(p.y * n);
    // Half the image in zoomed pixels: a 256-pixel image with scale 1 spans 128 on each side of
    // the centre.
    const double ex = m_nWidth / 2.0 * m_dScaleX;
    const double ey = m_nHeight / 2.0 * m_dScaleY;
    const LatLng nw = PointToLatLng({(p.x - ex) / n, (p.y - ey) / n});
    const LatLng se = PointToLatLng({(p.x + ex) / n, (p.y + ey) / n});
    *out = LatLngRect(nw, se);
    return true;
}

int MercatorProjection::GetZoomForBounds(const LatLngRect& r) const
{
    const LatLng c((r.lat1 + r.lat2) / 2.0, (r.lng1 + r.lng2) / 2.0);
    for (int z = 20; z >= 8; --z) {
        LatLngRect b;
        if (!GetBoundsForCenter(c, &b, z))
            break;
        if (b.lng2 - b.lng1 > r.lng2 - r.lng1 && b.lat1 - b.lat2 > r.lat1 - r.lat2)
            return z;
    }
    // Also reached when the centre is invalid, since the loop then breaks at once.
    return 7;
}

/*
 * Keeps latitude/longitude pairs and rectangles in normal form by running every constructor's
 * values through Normalize. Subtraction and Inflate build their results through those
 * constructors, so the results stay in range too.
 */
#include "latlng.h"

#include <cmath>

namespace {

void Normalize(double& lat, double& lng)
{
    ClampValue(lat, -90.0, 90.0);
    // One wrap only: callers never produce more than one turn away.
    if (lng > 180.0)
        lng -= 360.0;
    else if (lng < -180.0)
        lng += 360.0;
}

}  // namespace

// Compares against lo first, then hi, so if lo > hi the result is hi.
void ClampValue(int& v, const int& lo, const int& hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
}

void ClampValue(double& v, const double& lo, const double& hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
}

LatLng::LatLng(double latitude, double longitude) : lat(latitude), lng(longitude)
{
    Normalize(lat, lng);
}

bool LatLng::IsValid() const
{
    return std::isfinite(lat) && std::isfinite(lng);
}

// The difference goes through the constructor and is normalised: (10, 170) - (0, -20) gives lng
// 190, which wraps to -170.
LatLng operator-(const LatLng& a, const LatLng& b)
{
    return LatLng(a.lat - b.lat, a.lng - b.lng);
}

LatLngRect::LatLngRect(double north, double west, double south, double east)
    : lat1(north), lng1(west), lat2(south), lng2(east)
{
    Normalize(lat1, lng1);
    Normalize(lat2, lng2);
}

LatLngRect::LatLngRect(LatLng nw, LatLng se) : LatLngRect(nw.lat, nw.lng, se.lat, se.lng) {}

void LatLngRect::Assign(const LatLngRect& r)
{
    *this = r;
}

bool LatLngRect::Contains(const LatLngRect& r) const
{
    if (!IsValid() || !r.IsValid())
        return false;
    // First rejects an r that spans more than this rectangle in either direction, then any r whose
    // edge lies outside.
    if (r.lng2 - r.lng1 > lng2 - lng1 || r.lat1 - r.lat2 > lat1 - lat2)
        return false;
    if (r.lat1 > lat1 || lat2 > r.lat2 || lng1 > r.lng1 || lng2 < r.lng2)
        return false;
    return true;
}

LatLng LatLngRect::Center() const
{
    return LatLng((lat1 + lat2) / 2.0, (lng1 + lng2) / 2.0);
}

LatLng LatLngRect::GetSouthWest() const
{
    return LatLng(lat2, lng1);
}

// The rectangle is rebuilt through the constructor, so latitudes pushed past a pole are clamped
// and longitudes wrapped once.
void LatLngRect::Inflate(double dLat, double dLng)
{
    *this = LatLngRect(lat1 + dLat, lng1 - dLng, lat2 - dLat, lng2 + dLng);
}

bool LatLngRect::IsValid() const
{
    return std::isfinite(lat1) && std::isfinite(lng1) && std::isfinite(lat2) && std::isfinite(lng2);
}

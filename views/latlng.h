#pragma once

// Latitude/longitude values of the site map and its static map, always in normal form:
// latitude clamped to [-90, 90], longitude wrapped once into [-180, 180].

void ClampValue(int& v, const int& lo, const int& hi);
void ClampValue(double& v, const double& lo, const double& hi);

struct LatLng {
    double lat = 0.0;  // degrees
    double lng = 0.0;  // degrees

    LatLng() = default;
    LatLng(double latitude, double longitude);

    // Both values are finite numbers.
    bool IsValid() const;

    friend LatLng operator-(const LatLng& a, const LatLng& b);
    friend bool operator==(const LatLng&, const LatLng&) = default;
};

// North-west (lat1, lng1) and south-east (lat2, lng2) corners.
struct LatLngRect {
    double lat1 = 0.0;  // north
    double lng1 = 0.0;  // west
    double lat2 = 0.0;  // south
    double lng2 = 0.0;  // east

    LatLngRect() = default;
    LatLngRect(double north, double west, double south, double east);
    LatLngRect(LatLng nw, LatLng se);

    void Assign(const LatLngRect& r);
    // False when r is wider or taller than this rectangle or reaches outside it.
    bool Contains(const LatLngRect& r) const;
    // Midpoint of the latitudes and of the longitudes.
    LatLng Center() const;
    // The south latitude with the west longitude.
    LatLng GetSouthWest() const;
    // North and south move apart by dLat, west and east by dLng (negative: together).
    void Inflate(double dLat, double dLng);
    bool IsValid() const;

    friend bool operator==(const LatLngRect&, const LatLngRect&) = default;
};

#pragma once

#include "latlng.h"

// Web-Mercator geometry of one static map image: its centre, zoom level and size give
// the area it covers. The world is m_nWidth x m_nHeight pixels at zoom 0.
class MercatorProjection {
public:
    static constexpr int kMinZoom = 0;
    static constexpr int kMaxZoom = 21;
    static constexpr int kMaxSize = 4096;

    MercatorProjection() = default;

    // False (nothing changed) for a size outside 1..kMaxSize.
    bool SetSize(int w, int h);

    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    Point LatLngToPoint(LatLng p) const;
    LatLng PointToLatLng(Point pt) const;
    // zoom -1 means m_nZoom. False (out untouched) for a zoom outside kMinZoom..kMaxZoom
    // or a centre that is not a pair of finite numbers.
    bool GetBoundsForCenter(LatLng c, LatLngRect* out, int zoom = -1) const;
    // The highest zoom from 20 down to 8 whose image covers r, else 7.
    int GetZoomForBounds(const LatLngRect& r) const;

    static bool IsValidZoom(int z) { return z >= kMinZoom && z <= kMaxZoom; }

    int m_nZoom = 10;
    int m_nWidth = 256;
    int m_nHeight = 256;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
};

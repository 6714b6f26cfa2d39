#pragma once

#include "latlng.h"
#include "scaleaxis.h"

#include "model/coord.h"
#include "model/point3d.h"

#include <QPoint>
#include <QRgb>

class KMarker;
class KRadarProfile;
class QPainter;

// Positions of a survey to device pixels for the site map, and the drawing of profiles
// and markers with the painter's current pen and brush. Two mappings:
// - world (zoom and offset of the view): baseline positions in metres and every trace
//   position; y grows upward, so the device y is flipped against the pixel rectangle;
// - latitude/longitude: the bounds spread linearly over the pixel rectangle, for GPS
//   fixes and GPS marker positions, so that they lie on the static map image.
// The screen, the pick buffer and the printout each make one and draw through it.
class KMapTransform {
public:
    // Device coordinates saturate here instead of overflowing.
    static constexpr int kSaturation = 0xFFFFFF;

    KMapTransform() = default;
    KMapTransform(const AxisRect& pixels, const LatLngRect& bounds, QPoint offset, double zoom);

    void Setup(const AxisRect& pixels, const LatLngRect& bounds, QPoint offset, double zoom);
    void SetOffsetAndZoom(QPoint offset, double zoom);
    void SetPixelRect(const AxisRect& pixels);
    void SetBounds(const LatLngRect& bounds);
    // Baseline projects in the left-handed orientation show world y to the right and x up.
    void SetSwapAxes(bool swap) { m_bSwapAxes = swap; }
    // The page height in device pixels while printing (the flip base, and markers take
    // their type symbols); 0 on screen.
    void SetPrintHeight(int height) { m_nPrintHeight = height; }
    bool IsPrinting() const { return m_nPrintHeight > 0; }
    // Size factor of the marker symbols: 1 on screen, the printer's pixels per screen
    // pixel on paper, so that a symbol keeps its size there.
    void SetSymbolSize(float size) { m_fSymbolSize = size; }

    QPoint WorldToDevice(const point3D& p) const;
    // The inverse of WorldToDevice (z = 0).
    point3D DeviceToWorld(QPoint device) const;
    // Degrees to pixels: x is the longitude and y the latitude of a point3D.
    QPoint ToScreen(const point3D& lngLat) const;
    QPoint ToScreen(const CCoord& fix) const;
    QPoint ToScreen(const LatLng& p) const;
    // The place in the middle of a device pixel through the degree mapping: the pixel
    // where ToScreen draws a fix names that fix back, to within the pixel's size.
    LatLng ToLatLng(QPoint device) const;

    // The profile's line: a baseline profile from its first to its last trace with a
    // square at the first, a GPS profile through its fixes with a square at the first.
    void DrawProfile(QPainter& painter, const KRadarProfile& profile) const;
    // The part of the line from trace first to trace last.
    void DrawProfileSection(QPainter& painter, const KRadarProfile& profile, int first, int last) const;
    // A trace position of the profile (KRadarProfile::GetPoints) where the map draws it:
    // GPS positions (degrees x 100000) through the degree mapping, others through the
    // world mapping.
    QPoint TraceToDevice(const KRadarProfile& profile, const point3D& position) const;
    // Where a marker lies on the map; false when its profile has no position for it.
    bool MarkerPoint(const KRadarProfile& profile, const KMarker& marker, QPoint& out) const;
    void DrawMarker(QPainter& painter, const KRadarProfile& profile, const KMarker& marker, bool selected) const;
    // A 9 x 9 square in `colour` at the marker (pick buffers).
    void DrawMarkerPick(QPainter& painter, const KRadarProfile& profile, const KMarker& marker, QRgb colour) const;
    // A plus in the type's colour (on paper the type's shape), with the selection box.
    void DrawMarkerSymbol(QPainter& painter, int x, int y, int type, bool selected, float size) const;
    static void DrawSelectionBox(QPainter& painter, int x, int y);
    static void FillPickSquare(QPainter& painter, int x, int y, QRgb colour);
    void DrawSegment(QPainter& painter, const point3D& a, const point3D& b) const;
    void DrawLatLngLine(QPainter& painter, const LatLng& a, const LatLng& b) const;

    LatLngRect m_bounds;
    AxisRect m_rcPixels;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    double m_dScaleX = 0.0;  // pixels per degree of longitude
    double m_dScaleY = 0.0;  // pixels per degree of latitude
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    double m_dZoom = 0.0;  // pixels per world unit
    int m_nBaseTop = 0;
    int m_nShiftX = 0;  // 0 on screen, -(buffer origin) in a pick buffer
    int m_nShiftY = 0;  // the print offset while printing

private:
    void ComputeScales();
    // The device flip base: y' counted upward from it.
    double FlipBase() const;

    bool m_bSwapAxes = false;
    int m_nPrintHeight = 0;
    float m_fSymbolSize = 1.0f;
};

// Truncation toward zero into +-KMapTransform::kSaturation; 0 for NaN.
int SaturateToDevice(double v);

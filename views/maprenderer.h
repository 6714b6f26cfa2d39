#pragma once

#include "latlng.h"
#include "maptransform.h"
#include "scaleaxis.h"

#include "platform/core/printinfo.h"

#include <QBrush>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AppSettings;
class CBackgroundMap;
class KBaseLineProfile;
class KQuarvisProject;
class KRadarProfile;
class QPainter;

// Everything a paint of the site map needs, filled from the document and the view.
struct MapState {
    // The view's scroll bars cover this many pixels at the right and bottom of the client.
    static constexpr int kScrollBar = 16;

    const KQuarvisProject* project = nullptr;
    const AppSettings* settings = nullptr;  // units and orientation
    const CBackgroundMap* background = nullptr;  // GPS projects; its bounds place the fixes
    QSize client;                                // the view's client size
    QPoint offset;                               // device offset of the world origin
    double zoom = 1.0;                           // pixels per world unit
    bool showScales = true;
    bool showGrid = false;
    bool utmMode = false;
    // The data view's position: the current set and its first shown profile, how many
    // it shows, its first trace and how many traces it shows, and the trace offsets.
    int curSet = 0;
    int firstVisibleProfile = 0;
    int maxProfile = 0;
    int firstVisibleTrace = 0;
    int visibleTraces = 0;
    const std::vector<std::vector<std::int32_t>>* profileOffsets = nullptr;
    std::function<bool(const KRadarProfile&)> isForward;  // empty: every profile runs forward
    std::function<bool(int)> isMarkerSelected;            // by global marker index; empty: none is

    bool IsGps() const;
    // World y runs to the right and x up (baseline projects, left-handed orientation).
    bool SwapAxes() const;
    // The background's bounds, or those of an empty background.
    LatLngRect Bounds() const;
    // The client rectangle less the 50-pixel frame of the scales, always.
    AxisRect PictureRect() const;
    // Where the map shows: the picture rectangle with the scales, else the client.
    AxisRect InnerRect() const;
};

// Paints the site map for a given state: the background image, base lines, profiles,
// the part the data view shows, markers with the selected one boxed, and the scales
// with their grid around it. The screen, printing and tests use it alike; the pick
// buffer shares its transform.
class MapRenderer {
public:
    // The transform of a screen picture of the state.
    static KMapTransform ScreenTransform(const MapState& state);

    // The whole client picture (white where nothing is drawn).
    QImage Render(const MapState& state, CScaleAxis& axis);
    // Base lines, profiles, shown sections and markers through the transform. On screen
    // every marker is a plus in its type colour, a hidden one too (but never boxed). On
    // paper base lines are red, profiles black, only visible markers with their type
    // symbols, and no shown sections, base-line start squares or selection boxes.
    void DrawContent(QPainter& painter, const MapState& state, const KMapTransform& transform, bool printing) const;
    // The line of a base line with a disc at its start, the disc in `brush`.
    static void DrawBaseline(QPainter& painter, const KMapTransform& transform, const KBaseLineProfile& profile,
                             const QBrush& brush);
    // Parameters, factors and titles of the scales over `inner` showing `world` (device
    // pixels from the world origin); sizeScale enlarges ticks and fonts for paper. Sets
    // m_nScaleMultiplier. False when the zoom gives no usable scale.
    bool SetupScales(CScaleAxis& axis, const MapState& state, const AxisRect& inner, const AxisRect& world,
                     double sizeScale);
    // "Longitude"/"Latitude", or the distances with the unit and the multiplier.
    static void SetScaleTitles(CScaleAxis& axis, const MapState& state, int multiplier);
    // The site map on one page of paper: the screen's picture scaled to the page (the
    // state is the screen's; its zoom and offsets are scaled here, the view keeps its
    // own), with red base lines, black profiles and the visible markers with their type
    // symbols, the scales around the map area, and the header: "Site Map: " and the
    // project's path, or the user's title. A GPS map is spread over a rectangle of the
    // screen picture's proportions, and its latitude/longitude scales over the same one.
    void DrawPage(QPainter& painter, const MapState& state, CScaleAxis& axis, const platform::PrintInfo& info,
                  const std::string& documentPath);
    // Where a GPS printout puts the screen picture's area: as large as `page` allows
    // with the picture's proportions, centred across and at the top.
    static AxisRect GpsPageRect(const MapState& state, const AxisRect& page);
    // Profiles of the current channels of all sets.
    static int ProfileCount(const KQuarvisProject& project);
    // A marker's comment in a light-yellow rounded box: the lines of `text` (split at
    // line feeds) centred, the box from (x, y) down and right, or up and left to it,
    // grown by 5 pixels. Nothing for an empty text.
    static void DrawMarkerTip(QPainter& painter, QPoint point, const QString& text, bool belowRight);
    // The tip's box as DrawMarkerTip draws it (the outline included).
    static QRect MarkerTipRect(QPoint point, const QString& text, bool belowRight);

    // Divisor of the local scale labels chosen by the last SetupScales: 1, 1000, ...
    int m_nScaleMultiplier = 1;
};

// Colours of the site map (0xRRGGBB).
namespace mapcolors {
inline constexpr std::uint32_t kBaseline = 0xF76D09;         // orange
inline constexpr std::uint32_t kCurrentBaseline = 0xFF0000;  // red
inline constexpr std::uint32_t kProfile = 0x000000;
inline constexpr std::uint32_t kFirstVisibleProfile = 0xC06040;  // brown
inline constexpr std::uint32_t kFirstShownSection = 0x00FF00;    // green
inline constexpr std::uint32_t kShownSection = 0x00CCFF;         // sky blue
inline constexpr std::uint32_t kMarkerTip = 0xFFFFB3;            // light yellow
}  // namespace mapcolors

#pragma once

#include "radargramrenderer.h"
#include "scaleaxis.h"
#include "tracewindowcache.h"

#include "platform/core/printinfo.h"

#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class AppSettings;
class QPainter;

// What a printout of the data view takes from the screen: the displayed rows, the
// height of the data area (the strips keep their proportions on paper), the first
// sample, the set's offset line and how the traces are read.
struct RadargramPageState {
    std::vector<TraceWindowRow> rows;
    const AppSettings* settings = nullptr;
    int dataHeight = 0;   // H, screen pixels
    int firstSample = 0;
    int setOffset = 0;
    bool filtersEnabled = true;
    bool migration = false;
    // Traces of the screen's trace window (TraceWindowCache::WindowTraces): the pages
    // read their traces through the filters in windows of this size and alignment.
    int windowTraces = TraceWindowCache::kWindowTraces;
    // Traces across the screen's data area: the screen asks its window for this many
    // from its first trace on, which decides where the window lies. 0: a page's width.
    int screenTraces = 0;
    std::string documentPath;  // named in the header
};

// The data view on paper: pages that run along the display traces from trace 0, each
// showing the screen's strips for the next stretch of traces with axes, markers, profile
// names, separators and a header. The strips are coloured by the screen's pixel loop from
// the trace window the screen loads, at its own width, when it shows the page's traces
// from its left edge (read through the filters and migrated as a whole); a page wider
// than the screen takes each screen-wide stretch from the window the screen loads for
// it. Symbols, labels and axes are the screen's too.
class RadargramPage {
public:
    // The geometry of every page of one printer's paper (device pixels).
    struct Layout {
        double sizeScale = 1.0;  // s: printer pixels per screen pixel
        QRect page;              // P: the drawing rectangle
        QRect frame;             // F: P less an inch on every side
        QRect image;             // A: F less 5 screen pixels on every side; the strips
        int dataHeight = 0;      // H
        int rows = 0;            // n
        double stripHeight = 0.0;  // t = H / n, screen pixels
        double scaleY = 0.0;       // y: printer pixels per screen row
        double scaleX = 0.0;       // x: printer pixels per trace
        int tracesPerPage = 0;     // c; 0 when the page has no room for data
        bool HasData() const { return tracesPerPage > 0; }
    };

    static Layout ComputeLayout(const platform::PrintInfo& info, int dataHeight, int rows);
    // Pages from display trace 0 to the end of the longest row (with its offset); one
    // page (the header alone) when there is no data or no room for it.
    static int PageCount(const Layout& layout, const std::vector<TraceWindowRow>& rows);

    // Page info.m_nCurPage of the printout, drawn at the painter's origin.
    void Draw(QPainter& painter, const RadargramPageState& state, const platform::PrintInfo& info);
    // The axes of the last page drawn.
    const CScaleAxis& Axis() const { return m_axis; }
    // Frees the trace window the pages read from (at the end of a printout); the next
    // page loads its own again.
    void ReleaseWindow();

private:
    // What the window was loaded for: pages of one printout in the same window share it.
    struct WindowKey {
        std::vector<TraceWindowRow> rows;
        const AppSettings* settings = nullptr;
        bool data32 = false;
        bool filters = false;
        bool migration = false;
        int traces = 0;
        std::int64_t start = 0;
        friend bool operator==(const WindowKey&, const WindowKey&) = default;
    };
    // Loads (or keeps) the window the screen loads for display traces first .. first +
    // count - 1; false when the traces cannot be read through a window.
    bool LoadWindowFor(const RadargramPageState& state, std::int64_t first, int count);

    void DrawStrips(QPainter& painter, const RadargramPageState& state, const Layout& layout, std::int64_t first);
    // False (nothing drawn) without a displayed profile.
    bool DrawAxes(QPainter& painter, const RadargramPageState& state, const Layout& layout, std::int64_t first);
    static void DrawMarkers(QPainter& painter, const RadargramPageState& state, const Layout& layout,
                            std::int64_t first);
    // Each row's profile name beside its strip, right of the axis labels.
    void DrawNames(QPainter& painter, const RadargramPageState& state, const Layout& layout);
    static void DrawHeader(QPainter& painter, const RadargramPageState& state, const platform::PrintInfo& info);

    RadargramRenderer m_renderer;  // the screen's pixel loop and colour table
    CScaleAxis m_axis;
    // The page's traces as the screen's trace window holds them: filters that work
    // across traces then give the page what the screen shows in that window.
    TraceWindowCache m_windows;
    WindowKey m_windowKey;
    bool m_bWindowLoaded = false;
};

#pragma once

#include "dataviewtransform.h"
#include "hyperbolainfo.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AppSettings;
class CScaleAxis;
class KHeaderInfo;
class KMarker;
class KRadarProfile;
class QFont;
class QPainter;
class TraceWindowCache;
struct PaletteData;

// Colours of the marker types as COLORREF (0x00BBGGRR): black, red, green, blue, yellow,
// cyan, magenta, twice. Other types take entry 0.
inline constexpr std::array<std::uint32_t, 14> MarkerTypeColors = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF,
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF};

// One displayed profile of the data view, as the document reports it.
struct RadargramRow {
    const KRadarProfile* profile = nullptr;
    int offset = 0;
    bool forward = true;
};

// Everything a paint of the data view needs, filled from the document and the view.
struct RadargramState {
    // The view's scroll bars cover this many pixels at the right and bottom of the client.
    static constexpr int kScrollBar = 16;

    DataViewTransform view;  // data area and scroll position (already clamped)
    QSize client;            // size of the picture, the scroll bars included
    std::vector<RadargramRow> rows;
    bool hasSet = true;          // the document's current set exists
    int setOffset = 0;           // the set's offset line, in display traces
    int markerIndexOffset = 0;   // global index of the first marker of row 0
    std::function<bool(int)> isMarkerSelected;  // by global marker index; empty: none is
    const AppSettings* settings = nullptr;      // palette, sample width, units, scales
    const HyperbolaInfo* hyperbola = nullptr;   // the overlay, drawn last; null when off

    // The part of the client that the scroll bars leave.
    QRect Visible() const;
};

// Where a strip's pixels come from: the samples of the trace shown in the strip's first
// column, trace after trace, samplesPerTrace each, 16- or 32-bit. Without samples (both
// null) the strip takes the zero colour.
struct StripSource {
    const short* samples16 = nullptr;
    const int* samples32 = nullptr;
    int samplesPerTrace = 0;
};

// Which pixels of an image a strip fills: columns x0 .. x1 - 1 of the image rows top + y0
// .. top + y1 - 1, where image row top + y shows sample firstSample + y.
struct StripGeometry {
    int top = 0;
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    int firstSample = 0;
};

// Display units of the axes: per trace along the profile and per sample down it, and
// whether the horizontal axis is a distance (else a time).
struct AxisUnits {
    double perTrace = 0.0;
    double perSample = 0.0;
    bool distance = true;
};

// Paints the data view's picture for a given state: the radargram strips through the
// palette, markers and labels, profile names, separators, the set's offset line and
// the axes. Keeps the strip pixels of the last paint so that a scroll computes only
// the columns and rows it uncovered. Used by the widget, printing and tests alike.
class RadargramRenderer {
public:
    // Palette index of a sample: sample x contrast scaled to -32..+32 around entry 32,
    // truncated and clamped to 0..63. A 32-bit sample is 65536 times its 16-bit scale.
    static int ColorIndex16(short sample, float contrast);
    static int ColorIndex32(int sample, float contrast);
    // 0x00RRGGBB.
    static std::uint32_t ColorFromSample16(const PaletteData& palette, short sample);
    static std::uint32_t ColorFromSample32(const PaletteData& palette, int sample);
    // Whether 32-bit samples become palette indices in AVX2 (the default where the
    // processor has it) or in the SSE2 loop; both give the same indices. False when AVX2
    // is asked for and the processor lacks it. For tests and benchmarks.
    static bool UseAvx2Indices(bool avx2);
    // Whether 32-bit tiles are painted in AVX-512 (the default where the processor has it):
    // the same pixels. False when it is asked for and the processor lacks it.
    static bool UseAvx512Tiles(bool avx512);

    // Shape by type on a printer; a plus for every type on screen.
    static void DrawMarkerSymbol(QPainter& painter, int x, int y, int type, double scale, bool printer);
    // Light yellow box with the lines of `text` near (x, y), a point without the margins.
    static void DrawMarkerLabel(QPainter& painter, int x, int y, const std::string& text, int roomRight,
                                int roomBelow, double scale, int marginX, int marginY);
    static void SetAxisTitles(CScaleAxis& axis, bool distance, const AppSettings& settings);
    // The axes' units from the header of the last displayed profile: the trace interval
    // (rescaled to feet only when it is a distance) and nanoseconds, or the depth at the
    // velocity, per sample.
    static AxisUnits AxisUnitsOf(const KHeaderInfo& header, const AppSettings& settings);
    // The profile's data-file name (without folder), running downward from (x, y) with
    // its glyphs left of x, within `length` pixels: shortened in the middle when longer,
    // left out when not even that fits.
    static void DrawProfileName(QPainter& painter, const QFont& font, int x, int y, const KRadarProfile& profile,
                                int length);
    // A horizontal line at y from x0 to x1 in the painter's pen, broken `gap` pixels
    // either side of each box it would cross (the axis title beside the strips).
    static void DrawSeparator(QPainter& painter, int y, int x0, int x1, const std::vector<QRect>& around, int gap);
    // Pixels between the right-hand labels or zero marks and the profile names.
    static constexpr int kNameGap = 3;
    // Arial (or its stand-ins) of a pixel height, bold for profile names.
    static QFont TextFont(int pixelSize, bool bold);
    // Device point of a marker of displayed row `rowIndex`; false when the marker is hidden
    // or lies outside its strip (columns 0 .. width, strip rows 0 .. h - 2), where it is
    // neither drawn nor found under the mouse.
    static bool MarkerPoint(const DataViewTransform& view, const RadargramRow& row, int rowIndex,
                            const KMarker& marker, QPoint& point);
    // The hyperbola overlay: its points joined in the record's colour, one pixel wide.
    static void DrawHyperbola(QPainter& painter, const HyperbolaInfo& record, int zeroLevel);

    // The axes of the data area as Draw lays them out; false without a displayed profile.
    static bool SetUpAxes(const RadargramState& state, CScaleAxis& axis);
    // Pixels left of the data area that the axes' labels and title take.
    static int AxisLeftRoom(const RadargramState& state);
    // Pixels right of the data area that the axes' labels, the zero marks, the profile
    // names beside them and the vertical scroll bar take.
    static int RightRoom(const RadargramState& state);
    // The data area of state.client for state.rows (ComputeDataRect, the scroll position
    // clamped in place), its margins widened when wide time or depth labels leave the
    // usual 50 pixels too little room for the axis title, or the usual 70 on the right
    // too little for the labels, the zero marks and the profile names.
    static DataViewTransform LayOutDataArea(const RadargramState& state, int& firstTrace, int& firstSample,
                                            bool* clamped = nullptr);

    // The whole picture: white background of state.client, then everything above.
    void Draw(QPainter& painter, const RadargramState& state, TraceWindowCache& windows, CScaleAxis& axis);
    // Only the strip pixels (Pixels()), reusing those of the last paint after a scroll.
    void ComputePixels(const RadargramState& state, TraceWindowCache& windows);

    // The strip's pixels in `image` (Format_RGB32) through the palette: the screen's
    // trace windows and the printed pages both colour their strips here.
    void FillStrip(QImage& image, const StripGeometry& geometry, const StripSource& source,
                   const PaletteData& palette);

    const QImage& Pixels() const { return m_pixels; }
    // The scroll position of the last paint; set them to the current position to have
    // the next paint compute every pixel again (after a reload).
    int m_nLastFirstTrace = 0;
    int m_nLastFirstSample = 0;

private:
    // 0xFF000000 | colour of every 16-bit sample under the palette, kept until the
    // palette or contrast changes: one table read per pixel.
    const QRgb* Colours16(const PaletteData& palette);
    void ComputeRegion(const RadargramState& state, TraceWindowCache& windows, int x0, int x1, int y0, int y1);
    void DrawMarkers(QPainter& painter, const RadargramState& state);
    // Each name beside its strip, right of what the axes draw there.
    static void DrawProfileNames(QPainter& painter, const RadargramState& state, CScaleAxis& axis);
    // False (nothing drawn) without a displayed profile.
    bool DrawAxes(QPainter& painter, const RadargramState& state, CScaleAxis& axis);

    QImage m_pixels;
    std::vector<QRgb> m_colours16;
    std::array<unsigned char, 260> m_coloursOf{};  // the palette record m_colours16 was made for
};

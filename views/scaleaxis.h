#pragma once

#include "latlng.h"

#include <QRect>

#include <string>
#include <vector>

class QFont;
class QPainter;

// A rectangle with the Windows convention: right and bottom lie just outside it.
struct AxisRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    long long Width() const { return static_cast<long long>(right) - left; }
    long long Height() const { return static_cast<long long>(bottom) - top; }
};

// Frame, ticks, labels, titles and an optional grid around a drawing area. The tick
// layout is computed without any device; Draw paints it on any QPainter (screen,
// printer, image). World units are device pixels counted from the labelled origin;
// the factors turn them into display units.
class CScaleAxis {
public:
    // Larger areas, more strips or odd size scales are refused: nothing is laid out.
    static constexpr long long kMaxExtent = 100000;
    static constexpr int kMaxRows = 1000;
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 100.0;

    struct StripTick {
        int y = 0;
        std::string label;       // empty: unlabelled
        std::string labelRight;  // the label on the right side
    };

    CScaleAxis() = default;

    void SetParams(AxisRect axis, AxisRect world, double factorX, double factorY, int zeroLevel, int rows, int down,
                   int ticksPerLabel, int mode);
    void SetTitle(bool horizontal, const std::string& text);

    // Fills the tick vectors for the current mode; false (vectors empty) when the
    // parameters cannot be laid out.
    bool ComputeLayout();
    bool ComputeTicks();
    bool ComputeGridLabels();
    // The vertical ticks repeated in every strip, as Draw places them.
    std::vector<StripTick> StripTicks() const;

    // sides: 1 left, 2 right, 4 top, 8 bottom. Zero marks (m_bZeroMarks) only when not
    // printing. The frame is drawn whenever the rectangles are usable, ticks only where
    // a factor is. No text or mark covers another one, one of m_keepClear, or leaves
    // m_rcRoom: a label without room is left out, and a zero mark moves outward past
    // the labels beside it (or is left out).
    void Draw(QPainter& painter, int sides, bool printing = false);
    // Pixels left of the axis rectangle that Draw(sides) needs for frame, ticks, labels,
    // zero marks and a vertical title clear of them; lays the ticks out. 0 when nothing
    // is drawn.
    int LeftRoom(int sides);
    // Pixels right of the axis rectangle that the right-hand labels and zero marks of
    // Draw(sides) take; 0 when nothing stands there.
    int RightRoom(int sides);
    // Boxes of the titles, labels and zero marks of the last Draw.
    const std::vector<QRect>& DrawnBoxes() const { return m_drawn; }
    void DrawGrid(QPainter& painter) const;
    static void DrawXTick(QPainter& painter, int x, int y, int side, bool minor, double scale);
    static void DrawYTick(QPainter& painter, int x, int y, int side, bool minor, double scale);
    static void DrawTriangleMark(QPainter& painter, bool right, int x, int y, unsigned rgb);

    // Family list of the tick and title fonts.
    static const std::vector<std::string>& FontFamilies();

    AxisRect m_rcAxis;
    AxisRect m_rcWorld;
    double m_dFactorX = 0.0;
    double m_dFactorY = 0.0;
    std::string m_strTitleX;
    std::string m_strTitleY;
    std::string m_strFormatX;
    std::string m_strFormatY;
    int m_nZeroLevel = 0;
    int m_nRows = 0;
    int m_nTicksPerLabel = 0;
    double m_dScale = 1.0;
    double m_dGridLat1 = 0.0;
    double m_dGridLat2 = 0.0;
    double m_dGridLon1 = 0.0;
    double m_dGridLon2 = 0.0;
    int m_bDown = 0;
    int m_nMode = 0;
    int m_bGrid = 0;
    // Set by an owner whose frame around the area cannot grow (the site map's 50 pixels):
    // vertical labels too wide to stand upright beside the title are drawn rotated.
    int m_bFixedMargins = 0;
    // Set by the data view, whose vertical axis counts from a time zero: red marks point
    // at the zero level of every strip. Other owners have no zero to mark.
    int m_bZeroMarks = 0;
    // Where texts and marks may go (device pixels), such as the part of a window that its
    // scroll bars leave; an empty rectangle: anywhere.
    QRect m_rcRoom;
    // Lines and boxes drawn by the owner (strip separators) that labels keep clear of.
    std::vector<QRect> m_keepClear;
    std::vector<int> m_ticksY;
    std::vector<int> m_ticksX;
    std::vector<std::string> m_labelsY;
    std::vector<std::string> m_labelsX;
    // UTM grid: the labels of the right and top sides, which name other places than
    // those of the left and bottom sides; empty in the other modes (both sides alike).
    std::vector<std::string> m_labelsYRight;
    std::vector<std::string> m_labelsXTop;
    LatLngRect m_bounds;

private:
    // A text or zero mark as Draw places it, with the box it covers.
    struct Item {
        enum Kind { kTitleY, kTitleX, kLabel, kMark } kind = kLabel;
        int side = 0;           // 1 left, 2 right, 4 top, 8 bottom (labels and marks)
        bool verticalFont = false;
        bool rotated = false;   // reads upward
        int x = 0;
        int y = 0;
        int align = 0;          // 0 left, 1 centre, 2 right
        std::string text;
        QRect box;
    };
    // Places every text and mark of Draw(sides); `measuring` ignores m_rcRoom and lets
    // the vertical title leave the device, to find the room the axes need.
    std::vector<Item> LayOutItems(int sides, bool printing, bool measuring);

    bool Clear();
    static bool FactorUsable(double factor);
    bool AreaUsable() const;
    bool ParamsUsable() const;
    // Device x of the leftmost tick or label on the left side, the labels upright or rotated.
    int LeftLabelsEdge(int sides, const QFont& hFont, bool rotated) const;
    // Device x of the vertical title's left edge that just clears the left tick labels,
    // and the least x that keeps the title on the device.
    int TitleClearX(int sides, const QFont& hFont, const QFont& vFont, bool rotated) const;
    int TitleOnDeviceX(const QFont& vFont) const;
    // How far turned labels on the left move toward the area (not past its labelled
    // ticks) so that a vertical title, which fixed margins keep close, stays clear of them.
    int RotatedLabelsShift(const std::vector<StripTick>& ticks, const QFont& vFont) const;
    // Room between the vertical title and the labels beside it, upright or turned.
    int TitleGap(bool rotatedLabels) const;
    // The grid modes and very large values rotate the vertical labels; so does a lack of
    // room within fixed margins (m_bFixedMargins).
    bool LabelsRotatedByMode() const;
    bool VerticalLabelsRotated(int sides, const QFont& hFont, const QFont& vFont) const;
    AxisRect Frame() const;

    std::vector<QRect> m_drawn;
};

// "12°30' 00''" style label of a value in degrees; secondsFormat formats the seconds.
std::string FormatDegrees(double value, const char* secondsFormat);

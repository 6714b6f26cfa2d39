#include "scaleaxis.h"

#include "model/utm.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const char* StepFormat(double v)
{
    if (v < 0.01)
        return "%6.3f";
    if (v < 0.1)
        return "%5.2f";
    if (v < 1)
        return "%4.1f";
    return "%3.0f";
}

const char* SecondsFormat(float s)
{
    if (s < 0.1f)
        return "%05.3f";
    if (s < 1.0f)
        return "%04.2f";
    if (s < 10.0f)
        return "%03.1f";
    return "%02.0f";
}

const char* UtmFormat(double step)
{
    step = std::fabs(step);
    if (step < 0.02)
        return "%10.3f";
    if (step < 0.2)
        return "%9.2f";
    if (step < 2)
        return "%8.1f";
    return "%7.0f";
}

// Formats come from the fixed tables above, never from outside.
std::string FormatValue(const std::string& format, double value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return platform::Format(format.c_str(), value);
#pragma GCC diagnostic pop
}

QFont MakeFont(double pixelHeight)
{
    QFont font;
    QStringList families;
    for (const std::string& f : CScaleAxis::FontFamilies())
        families << QString::fromStdString(f);
    font.setFamilies(families);
    font.setPixelSize(std::max(1, static_cast<int>(pixelHeight)));
    return font;
}

enum class Align { Left, Center, Right };

// Text with its reference point at (x, y) on the top edge, as a device context places
// it. A rotated font reads upward; its top edge then faces left.
void TextOut(QPainter& p, const QFont& font, bool rotated, int x, int y, Align align, const std::string& text)
{
    if (text.empty())
        return;
    const QString s = platform::DecodeText(text);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(s);
    const int dx = align == Align::Left ? 0 : align == Align::Center ? -w / 2 : -w;
    if (!rotated) {
        p.drawText(x + dx, y + fm.ascent(), s);
        return;
    }
    p.save();
    p.translate(x, y);
    p.rotate(-90.0);
    p.drawText(dx, fm.ascent(), s);
    p.restore();
}

// The box a text covers as TextOut draws it: its ink upright, a line across turned
// (the blanks that pad the formats take no room). Empty for a blank text.
QRect TextBox(const QFont& font, bool rotated, int x, int y, Align align, const std::string& text)
{
    const QString s = platform::DecodeText(text);
    if (s.trimmed().isEmpty())
        return {};
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(s);
    const int dx = align == Align::Left ? 0 : align == Align::Center ? -w / 2 : -w;
    const QString visible = s.trimmed();
    const int blanks = fm.horizontalAdvance(s.left(s.indexOf(visible)));
    const QRect ink = fm.tightBoundingRect(visible);  // from the origin on the baseline
    const int left = dx + blanks + ink.left();
    const int right = dx + blanks + ink.right();
    if (!rotated)
        return QRect(QPoint(x + left, y + fm.ascent() + ink.top()), QPoint(x + right, y + fm.ascent() + ink.bottom()));
    return QRect(QPoint(x, y - right), QPoint(x + fm.height() - 1, y - left));
}

}  // namespace

const std::vector<std::string>& CScaleAxis::FontFamilies()
{
    static const std::vector<std::string> families = {"Arial", "Liberation Sans", "DejaVu Sans"};
    return families;
}

void CScaleAxis::SetParams(AxisRect axis, AxisRect world, double factorX, double factorY, int zeroLevel, int rows,
                           int down, int ticksPerLabel, int mode)
{
    m_rcAxis = axis;
    m_rcWorld = world;
    m_dFactorX = factorX;
    m_dFactorY = factorY;
    m_nZeroLevel = zeroLevel;
    m_nRows = rows;
    m_bDown = down;
    m_nTicksPerLabel = ticksPerLabel;
    m_nMode = mode;
    m_strTitleX = " ";
    m_strTitleY = " ";
}

void CScaleAxis::SetTitle(bool horizontal, const std::string& text)
{
    (horizontal ? m_strTitleX : m_strTitleY) = text;
}

bool CScaleAxis::Clear()
{
    m_ticksX.clear();
    m_ticksY.clear();
    m_labelsX.clear();
    m_labelsY.clear();
    m_labelsXTop.clear();
    m_labelsYRight.clear();
    return false;
}

bool CScaleAxis::FactorUsable(double factor)
{
    return std::isfinite(factor) && factor > 0.0 && std::isfinite(1.0 / factor);
}

bool CScaleAxis::AreaUsable() const
{
    auto rectOk = [](const AxisRect& r) {
        return r.Width() > 0 && r.Height() > 0 && r.Width() <= kMaxExtent && r.Height() <= kMaxExtent;
    };
    return rectOk(m_rcAxis) && rectOk(m_rcWorld) && m_nRows >= 1 && m_nRows <= kMaxRows && std::isfinite(m_dScale) &&
           m_dScale >= kMinScale && m_dScale <= kMaxScale;
}

bool CScaleAxis::ParamsUsable() const
{
    return FactorUsable(m_dFactorX) && FactorUsable(m_dFactorY) && AreaUsable();
}

AxisRect CScaleAxis::Frame() const
{
    return {m_rcAxis.left - 5, m_rcAxis.top - 5, m_rcAxis.right + 5, m_rcAxis.bottom + 5};
}

bool CScaleAxis::ComputeLayout()
{
    return m_nMode == 0 ? ComputeTicks() : ComputeGridLabels();
}

bool CScaleAxis::ComputeTicks()
{
    Clear();
    // An axis whose factor is unknown (a header without sampling, say) gets no ticks;
    // the other one is laid out as usual.
    const bool xUsable = FactorUsable(m_dFactorX);
    const bool yUsable = FactorUsable(m_dFactorY);
    if (!AreaUsable() || (!xUsable && !yUsable))
        return false;
    const double scale = m_dScale;
    const double worldLeft = m_rcWorld.left;
    const double worldTop = m_rcWorld.top;
    const double worldW = static_cast<double>(m_rcWorld.Width());
    const double worldH = static_cast<double>(m_rcWorld.Height());

    // Steps are powers of 5 of the display unit, between about 5 and 30 pixels. An
    // unusable factor runs on a unit step that is never drawn.
    double pX = xUsable ? 1.0 / m_dFactorX : 1.0, vX = 1.0;
    double pY = yUsable ? 1.0 / m_dFactorY : 1.0, vY = 1.0;
    while (pX > 30 * scale) {
        pX /= 5;
        vX /= 5;
    }
    while (pY > 30 * scale) {
        pY /= 5;
        vY /= 5;
    }
    const double mX = xUsable && std::trunc(worldLeft * m_dFactorX) > 999999 ? 6 * scale : 5 * scale;
    const double mY = yUsable && std::trunc(worldTop * m_dFactorY) > 999999 ? 6 * scale : 5 * scale;
    while (pX < mX) {
        pX *= 5;
        vX *= 5;
    }
    while (pY < mY) {
        pY *= 5;
        vY *= 5;
    }

    const double d = m_nRows < 2 ? m_nRows : m_nRows * 1.06;
    const double b = std::trunc(worldH / d + worldTop);

    const bool fine = pY > 9 && b / pY < 5;
    m_strFormatX = StepFormat(fine ? vX : 5 * vX);
    m_strFormatY = StepFormat(fine ? vY : 5 * vY);

    const bool labelEveryY = worldH / pY < 5 && pY > 9;
    const int perLabel = std::max(1, m_nTicksPerLabel);  // 0 would label nothing sensible
    auto addY = [&](double q, long long c, double value) {
        const double y = m_bDown ? m_rcAxis.top + q : m_rcAxis.bottom - q;
        m_ticksY.push_back(static_cast<int>(y));
        m_labelsY.push_back(c % 5 == 0 || labelEveryY ? FormatValue(m_strFormatY, value) : std::string());
    };
    auto addX = [&](double x, long long c, double value) {
        m_ticksX.push_back(static_cast<int>(std::trunc(x)));
        m_labelsX.push_back(c % perLabel == 0 ? FormatValue(m_strFormatX, value) : std::string());
    };

    // Vertical ticks, counted from the zero level both ways. Loops start at the first
    // tick that can be visible, so far-off origins cost nothing.
    const double z = static_cast<double>(m_nZeroLevel) - worldTop;
    bool zeroDone = false;
    if (z >= 0 && yUsable) {
        long long k = z >= worldH ? static_cast<long long>(std::ceil((z - worldH) / pY)) : 0;
        for (double q = z - k * pY; q >= 0; ++k, q = z - k * pY) {
            if (q < worldH) {
                addY(q, k, 0.0 - k * vY);
                zeroDone = zeroDone || k == 0;
            }
        }
    }
    const double stripEnd = b - worldTop;
    if (yUsable) {
        long long k = z < 0 ? static_cast<long long>(std::ceil(-z / pY)) : 0;
        if (k == 0 && zeroDone)
            k = 1;
        for (double q = z + k * pY; q < stripEnd; ++k, q = z + k * pY) {
            if (q >= 0)
                addY(q, k, k * vY);
        }
    }

    // Horizontal ticks from world x = 0.
    const double worldRight = m_rcWorld.right;
    if (!xUsable)
        return true;
    if (worldLeft < 0) {
        const double from = std::max(0.0, -worldRight);
        long long k = static_cast<long long>(std::floor(from / pX));
        for (double g = k * pX; g < -worldLeft; ++k, g = k * pX) {
            if (g > from)
                addX(m_rcAxis.left - g - worldLeft, k, 0.0 - k * vX);
        }
    }
    {
        long long k = worldLeft > 0 ? static_cast<long long>(std::ceil(worldLeft / pX)) : 0;
        for (double e = -worldLeft + k * pX; e < worldW; ++k, e = -worldLeft + k * pX) {
            if (e >= 0)
                addX(m_rcAxis.left + e, k, k * vX);
        }
    }
    return true;
}

std::string FormatDegrees(double value, const char* secondsFormat)
{
    const int d = static_cast<int>(value);
    const float sPrime = static_cast<float>((value - d) * 3600.0);
    const int m = static_cast<int>(sPrime / 60.0f);
    const float s = sPrime - 60.0f * static_cast<float>(m);
    const bool negative = value < 0 || d < 0 || m < 0 || s < 0;
    std::string text = platform::Format(negative ? "-%d" : "%d", std::abs(d));
    text += "\xC2\xB0";  // degree sign
    text += platform::Format("%02d' ", std::abs(m));
    text += FormatValue(secondsFormat, std::fabs(static_cast<double>(s)));
    text += "''";
    return text;
}

bool CScaleAxis::ComputeGridLabels()
{
    Clear();
    if (!ParamsUsable() || !m_bounds.IsValid())
        return false;
    const double north = m_bounds.lat1;
    const double west = m_bounds.lng1;
    const double south = m_bounds.lat2;
    const double east = m_bounds.lng2;
    const double spanLng = east - west;
    const double spanLat = north - south;
    if (!(spanLng > 0) || !(spanLat > 0))
        return false;
    // Each axis has its own degree step, a fifth of its span, so that each shows lines
    // a fifth of its length apart: the map spreads the bounds over the area with a
    // pixels-per-degree of each axis (away from the equator a degree of longitude covers
    // fewer pixels than one of latitude), and one step for both would leave a wide map
    // far north with one latitude line or none.
    const double stepLat = spanLat / 5.0;
    const double stepLng = spanLng / 5.0;
    const double pixY = stepLat * static_cast<double>(m_rcAxis.Height()) / spanLat;
    const double pixX = stepLng * static_cast<double>(m_rcAxis.Width()) / spanLng;
    if (!(pixX >= 1) || !(pixY >= 1))
        return false;
    auto secondsOf = [](double step) { return SecondsFormat(static_cast<float>((step - std::trunc(step)) * 3600.0)); };
    const char* secFormatY = secondsOf(stepLat);
    const char* secFormatX = secondsOf(stepLng);

    // Each line where the map draws its latitude or longitude.
    std::vector<double> lats;
    std::vector<double> lngs;
    long long i = 0;
    for (double y = m_rcAxis.bottom; y > m_rcAxis.top; ++i, y = m_rcAxis.bottom - static_cast<double>(i) * pixY) {
        const double lat = south + static_cast<double>(i) * stepLat;
        lats.push_back(lat);
        m_ticksY.push_back(static_cast<int>(y));
        m_labelsY.push_back(FormatDegrees(lat, secFormatY));
    }
    i = 0;
    for (double x = m_rcAxis.left; x < m_rcAxis.right; ++i, x = m_rcAxis.left + static_cast<double>(i) * pixX) {
        const double lng = west + static_cast<double>(i) * stepLng;
        lngs.push_back(lng);
        m_ticksX.push_back(static_cast<int>(x));
        m_labelsX.push_back(FormatDegrees(lng, secFormatX));
    }
    m_dGridLat1 = lats.front();
    m_dGridLat2 = lats.back();
    m_dGridLon1 = lngs.front();
    m_dGridLon2 = lngs.back();

    if (m_nMode == 2) {
        double n2 = m_dGridLat2, e2 = m_dGridLon2;
        const std::string zone = ConvertLatLongToUtm(n2, e2);
        m_strTitleX = "UTM Zone: " + zone + "   Easting";
        m_strTitleY = "Northing";
        // A label names the place where it stands: the northing of a latitude line
        // changes along it (grid north is not true north) and the easting of a
        // longitude line from south to north, so the left labels give the northings
        // at the west edge, the right ones at the east edge, the bottom labels the
        // eastings at the south edge and the top ones at the north edge.
        auto utm = [](double lat, double lng, bool northing) {
            ConvertLatLongToUtm(lat, lng);
            return northing ? lat : lng;
        };
        std::vector<double> left, right, bottom, top;
        for (const double lat : lats) {
            left.push_back(utm(lat, west, true));
            right.push_back(utm(lat, east, true));
        }
        for (const double lng : lngs) {
            bottom.push_back(utm(south, lng, false));
            top.push_back(utm(north, lng, false));
        }
        m_dGridLat1 = left.front();
        m_dGridLat2 = left.back();
        m_dGridLon1 = bottom.front();
        m_dGridLon2 = bottom.back();
        auto relabel = [](std::vector<std::string>& labels, const std::vector<double>& values, const char* format) {
            labels.clear();
            for (const double v : values)
                labels.push_back(FormatValue(format, v));
        };
        auto formatOf = [](const std::vector<double>& values) {
            const std::size_t n = values.size();
            return UtmFormat(n > 1 ? static_cast<float>((values.back() - values.front()) / static_cast<double>(n - 1))
                                   : 0.0f);
        };
        const char* formatY = formatOf(left);
        const char* formatX = formatOf(bottom);
        relabel(m_labelsY, left, formatY);
        relabel(m_labelsYRight, right, formatY);
        relabel(m_labelsX, bottom, formatX);
        relabel(m_labelsXTop, top, formatX);
    }
    return true;
}

std::vector<CScaleAxis::StripTick> CScaleAxis::StripTicks() const
{
    std::vector<StripTick> out;
    if (m_ticksY.empty() || m_nRows < 1)
        return out;
    const double r = static_cast<double>(m_rcAxis.Height()) / m_nRows;
    const double first = m_ticksY.front();
    for (std::size_t i = 0; i < m_ticksY.size(); ++i) {
        for (int u = 0; u < m_nRows; ++u) {
            const double y = m_ticksY[i] + u * r;
            if (y > first + (u + 1) * r - 8)
                continue;
            if (y < m_rcAxis.top + u * r || y > m_rcAxis.top + (u + 1) * r)
                continue;
            const std::string& right = i < m_labelsYRight.size() ? m_labelsYRight[i] : m_labelsY[i];
            out.push_back({static_cast<int>(y), m_labelsY[i], right});
        }
    }
    return out;
}

void CScaleAxis::DrawXTick(QPainter& painter, int x, int y, int side, bool minor, double scale)
{
    const int len = static_cast<int>((minor ? 4 : 8) * scale);
    painter.drawLine(x, side == 4 ? y - len : y + len, x, y);
}

void CScaleAxis::DrawYTick(QPainter& painter, int x, int y, int side, bool minor, double scale)
{
    const int len = static_cast<int>((minor ? 4 : 8) * scale);
    painter.drawLine(side == 1 ? x - len : x + len, y, x, y);
}

void CScaleAxis::DrawTriangleMark(QPainter& painter, bool right, int x, int y, unsigned rgb)
{
    QPolygon poly;
    if (right)
        poly << QPoint(x, y + 6) << QPoint(x, y - 6) << QPoint(x + 10, y);
    else
        poly << QPoint(x + 10, y + 6) << QPoint(x + 10, y - 6) << QPoint(x, y);
    painter.save();
    painter.setBrush(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    painter.drawPolygon(poly);
    painter.restore();
}

bool CScaleAxis::LabelsRotatedByMode() const
{
    return m_nMode != 0 || (FactorUsable(m_dFactorY) && std::trunc(m_rcWorld.top * m_dFactorY) > 999999);
}

bool CScaleAxis::VerticalLabelsRotated(int sides, const QFont& hFont, const QFont& vFont) const
{
    if (LabelsRotatedByMode())
        return true;
    // Within fixed margins, upright labels too wide to leave the title room beside them
    // (and, as wide, to show whole on the right) turn upward like the grid labels.
    return m_bFixedMargins && (sides & 1) &&
           TitleClearX(sides, hFont, vFont, false) < TitleOnDeviceX(vFont);
}

int CScaleAxis::LeftLabelsEdge(int sides, const QFont& hFont, bool rotated) const
{
    const double s = m_dScale;
    const int frameLeft = Frame().left;
    if (!(sides & 1))
        return frameLeft;
    int edge = static_cast<int>(frameLeft - 8 * s);  // labelled ticks
    // Rotated labels are a line high; upright ones are as wide as their text (the
    // leading blanks of the formats take no room).
    const QFontMetrics hMetrics(hFont);
    for (const std::string& label : m_labelsY) {
        const QString text = platform::DecodeText(label).trimmed();
        if (text.isEmpty())
            continue;
        const int left = rotated ? static_cast<int>(frameLeft - 30 * s)
                                 : static_cast<int>(frameLeft - 10 * s) - hMetrics.horizontalAdvance(text);
        edge = std::min(edge, left);
    }
    return edge;
}

int CScaleAxis::TitleClearX(int sides, const QFont& hFont, const QFont& vFont, bool rotated) const
{
    // The title reads upward: its glyphs' bottoms face the labels, from the baseline a
    // line's ascent right of x.
    const QFontMetrics metrics(vFont);
    const QRect ink = metrics.tightBoundingRect(platform::DecodeText(m_strTitleY));
    return LeftLabelsEdge(sides, hFont, rotated) - TitleGap(rotated) - metrics.ascent() - std::max(ink.bottom(), 0) -
           1;
}

int CScaleAxis::TitleGap(bool rotatedLabels) const
{
    // Turned labels read along the title's line: a blank's width keeps them apart.
    return rotatedLabels ? std::max(3, static_cast<int>(6 * m_dScale)) : std::max(2, static_cast<int>(3 * m_dScale));
}

int CScaleAxis::RotatedLabelsShift(const std::vector<StripTick>& ticks, const QFont& vFont) const
{
    const QString title = platform::DecodeText(m_strTitleY);
    if (title.trimmed().isEmpty())
        return 0;
    const double s = m_dScale;
    const AxisRect f = Frame();
    const int x = static_cast<int>(f.left - 30 * s);
    int left = INT_MAX;
    int right = INT_MIN;
    for (const StripTick& t : ticks) {
        const QRect box = TextBox(vFont, true, x, t.y, Align::Center, t.label);
        if (box.isEmpty())
            continue;
        left = std::min(left, box.left());
        right = std::max(right, box.right());
    }
    if (left == INT_MAX)
        return 0;
    // Where the title goes when it cannot clear the labels: at its own place or, left of
    // the device, at the device's edge. Its glyphs' bottoms face the labels.
    const QFontMetrics metrics(vFont);
    const QRect ink = metrics.tightBoundingRect(title);
    const int titleX = std::min(static_cast<int>(f.left - 45 * s), TitleOnDeviceX(vFont));
    const int need = titleX + metrics.ascent() + std::max(ink.bottom(), 0) + 1 + TitleGap(true) - left;
    // The labels may come up to a small gap before the labelled ticks.
    const int room = static_cast<int>(f.left - 8 * s) - std::max(1, static_cast<int>(2 * s)) - 1 - right;
    return std::clamp(need, 0, std::max(room, 0));
}

int CScaleAxis::TitleOnDeviceX(const QFont& vFont) const
{
    const QFontMetrics metrics(vFont);
    return -metrics.ascent() - std::min(metrics.tightBoundingRect(platform::DecodeText(m_strTitleY)).top(), 0);
}

std::vector<CScaleAxis::Item> CScaleAxis::LayOutItems(int sides, bool printing, bool measuring)
{
    std::vector<Item> items;
    const double s = m_dScale;
    const QFont hFont = MakeFont(std::trunc(14 * s));
    const QFont vFont = MakeFont(std::trunc(13 * s));
    const AxisRect f = Frame();
    // A mark keeps a small gap; texts keep about a blank's width, so that two labels in a
    // row never read as one.
    const int gap = std::max(1, static_cast<int>(2 * s));
    const int textGap = std::max(2, static_cast<int>(6 * s));
    const bool useRoom = !measuring && !m_rcRoom.isEmpty();
    // A label longer than the room along its line comes from an absurd scale (a trace
    // interval of 1e300 m gives hundreds of digits): it is left out, not drawn as a bar
    // across the places of its neighbours or pushing the drawing off the window. Upright
    // beside the area a label has room for twelve digits.
    const int uprightRoom = QFontMetrics(hFont).horizontalAdvance(QString(12, QLatin1Char('0')));
    auto tooLong = [&](const Item& it) {
        if (it.rotated)
            return it.box.height() > m_rcAxis.Height() / m_nRows;
        if (it.side == 4 || it.side == 8)
            return it.box.width() > f.Width();
        return it.box.width() > uprightRoom;
    };

    // Free: on the room, off the owner's lines (touching them is fine) and at least the
    // gap away from every item placed before.
    auto collides = [&](const QRect& box, int g) -> const Item* {
        for (const Item& it : items)
            if (it.box.adjusted(-g, -g, g, g).intersects(box))
                return &it;
        return nullptr;
    };
    auto isFree = [&](const QRect& box, int g) {
        if (box.isEmpty() || (useRoom && !m_rcRoom.contains(box)))
            return false;
        if (!measuring)
            for (const QRect& r : m_keepClear)
                if (r.intersects(box))
                    return false;
        return collides(box, g) == nullptr;
    };
    auto addText = [&](Item::Kind kind, int side, bool verticalFont, bool rotated, int x, int y, Align align,
                       const std::string& text) {
        Item it;
        it.kind = kind;
        it.side = side;
        it.verticalFont = verticalFont;
        it.rotated = rotated;
        it.x = x;
        it.y = y;
        it.align = static_cast<int>(align);
        it.text = text;
        it.box = TextBox(verticalFont ? vFont : hFont, rotated, x, y, align, text);
        if (isFree(it.box, textGap) && !(kind == Item::kLabel && tooLong(it)))
            items.push_back(std::move(it));
    };
    // A label's ink centred on its tick along the axis, whatever blanks pad its format and
    // whatever room its glyphs leave above or below: where it is free there, it stands there.
    auto addLabel = [&](int side, bool verticalFont, bool rotated, int x, int y, Align align, const std::string& text,
                        int tick) {
        const QRect box = TextBox(verticalFont ? vFont : hFont, rotated, x, y, align, text);
        if (!box.isEmpty()) {
            // Halves round up, as the box's centre lies between two pixels of an even size.
            if (side == 1 || side == 2)
                y += tick - (box.top() + box.bottom() + 1) / 2;
            else
                x += tick - (box.left() + box.right() + 1) / 2;
        }
        addText(Item::kLabel, side, verticalFont, rotated, x, y, align, text);
    };

    // Labels: the vertical ones strip by strip, then the horizontal ones; in a corner the
    // label placed first keeps its room.
    const bool vertical = VerticalLabelsRotated(sides, hFont, vFont);
    const std::vector<StripTick> stripTicks = StripTicks();
    const int rotatedLeftX = static_cast<int>(f.left - 30 * s) + (vertical && (sides & 1) && !measuring
                                                                      ? RotatedLabelsShift(stripTicks, vFont)
                                                                      : 0);
    for (const StripTick& t : stripTicks) {
        if (t.label.empty())
            continue;
        if (vertical) {
            if (sides & 1)
                addLabel(1, true, true, rotatedLeftX, t.y, Align::Center, t.label, t.y);
            if (sides & 2)
                addLabel(2, true, true, static_cast<int>(f.right + 12 * s), t.y, Align::Center, t.labelRight, t.y);
        } else {
            if (sides & 1)
                addLabel(1, false, false, static_cast<int>(f.left - 10 * s), t.y, Align::Right, t.label, t.y);
            // The blanks that pad the formats line numbers up at their right ends; labels
            // that start at the ticks go without them.
            if (sides & 2)
                addLabel(2, false, false, static_cast<int>(f.right + 10 * s), t.y, Align::Left,
                         std::string(platform::TrimBlanks(t.labelRight)), t.y);
        }
    }
    const int cy = QFontMetrics(hFont).height();
    for (std::size_t i = 0; i < m_ticksX.size(); ++i) {
        const int x = m_ticksX[i];
        if (x < m_rcAxis.left || x > m_rcAxis.right || m_labelsX[i].empty())
            continue;
        if (sides & 4)
            addLabel(4, false, false, x, static_cast<int>(f.top - cy - 10 * s), Align::Center,
                     i < m_labelsXTop.size() ? m_labelsXTop[i] : m_labelsX[i], x);
        if (sides & 8)
            addLabel(8, false, false, x, static_cast<int>(f.bottom + 10 * s), Align::Center, m_labelsX[i], x);
    }

    // Zero marks point at the zero level from outside the labels beside it. They stand
    // where rotated labels go; labels rotated only for lack of room keep their place, and
    // the "0" among them marks the zero.
    if (m_bZeroMarks && !printing && !(vertical && !LabelsRotatedByMode())) {
        const long long stripH = m_rcAxis.Height() / m_nRows + 1;
        const long long z = static_cast<long long>(m_nZeroLevel) - m_rcWorld.top;
        for (int k = 0; z > 0 && z < stripH && k < m_nRows; ++k) {
            const int y = static_cast<int>(k * stripH + (m_bDown ? m_rcAxis.top + z : m_rcAxis.bottom - z));
            for (const int side : {1, 2}) {
                if (!(sides & side))
                    continue;
                int x = side == 1 ? f.left - 30 : f.right + 30;
                QRect box(x, y - 6, 11, 13);
                for (int tries = 0; tries < 8; ++tries) {
                    const Item* hit = collides(box, gap);
                    if (!hit)
                        break;
                    x = side == 1 ? hit->box.left() - gap - 11 : hit->box.right() + gap + 1;
                    box.moveLeft(x);
                }
                if (isFree(box, gap)) {
                    Item it;
                    it.kind = Item::kMark;
                    it.side = side;
                    it.x = x;
                    it.y = y;
                    it.box = box;
                    items.push_back(it);
                }
            }
        }
    }

    // The titles come last so that they clear what stands beside the area; a title that
    // cannot, for want of room on the device, takes the place of what it would cover.
    auto dropCovered = [&](const QRect& box) {
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Item& it) { return it.box.adjusted(-gap, -gap, gap, gap).intersects(box); }),
                    items.end());
    };
    const QString titleY = platform::DecodeText(m_strTitleY);
    if (!titleY.trimmed().isEmpty()) {
        const QFontMetrics metrics(vFont);
        const QRect ink = metrics.tightBoundingRect(titleY);
        int edge = static_cast<int>(f.left - 8 * s);  // the labelled ticks
        for (const Item& it : items)
            if (it.side == 1)
                edge = std::min(edge, it.box.left());
        // The title reads upward: its glyphs' bottoms face the labels, from the baseline a
        // line's ascent right of x.
        const int clear = edge - TitleGap(vertical) - metrics.ascent() - std::max(ink.bottom(), 0) - 1;
        int x = std::min(static_cast<int>(f.left - 45 * s), clear);
        if (!measuring)
            x = std::min(static_cast<int>(f.left - 45 * s), std::max(clear, TitleOnDeviceX(vFont)));
        const int vMid = static_cast<int>((static_cast<long long>(m_rcAxis.top) + m_rcAxis.bottom) / 2);
        const int w = metrics.horizontalAdvance(titleY);
        Item it;
        it.kind = Item::kTitleY;
        it.verticalFont = true;
        it.rotated = true;
        it.x = x;
        it.y = vMid;
        it.align = static_cast<int>(Align::Center);
        it.text = m_strTitleY;
        it.box = QRect(QPoint(x + metrics.ascent() + ink.top(), vMid + w / 2 - ink.right()),
                       QPoint(x + metrics.ascent() + ink.bottom(), vMid + w / 2 - ink.left()));
        dropCovered(it.box);
        items.push_back(it);
    }
    if (!platform::DecodeText(m_strTitleX).trimmed().isEmpty()) {
        const int hMid = static_cast<int>((static_cast<long long>(m_rcAxis.left) + m_rcAxis.right) / 2);
        Item it;
        it.kind = Item::kTitleX;
        it.x = hMid;
        it.y = static_cast<int>(f.top - 2 * cy - 15 * s);
        it.align = static_cast<int>(Align::Center);
        it.text = m_strTitleX;
        it.box = TextBox(hFont, false, it.x, it.y, Align::Center, it.text);
        dropCovered(it.box);
        items.push_back(it);
    }
    return items;
}

int CScaleAxis::LeftRoom(int sides)
{
    ComputeLayout();
    if (!AreaUsable())
        return 0;
    int left = Frame().left;
    if (sides & 1)
        left = std::min(left, static_cast<int>(Frame().left - 8 * m_dScale));
    for (const Item& it : LayOutItems(sides, false, true))
        if (it.side == 1 || it.kind == Item::kTitleY)
            left = std::min(left, it.box.left());
    return static_cast<int>(std::max(0LL, static_cast<long long>(m_rcAxis.left) - left));
}

int CScaleAxis::RightRoom(int sides)
{
    ComputeLayout();
    if (!AreaUsable())
        return 0;
    int right = Frame().right + 1;
    if (sides & 2)
        right = std::max(right, static_cast<int>(Frame().right + 8 * m_dScale) + 1);
    for (const Item& it : LayOutItems(sides, false, true))
        if (it.side == 2)
            right = std::max(right, it.box.right() + 1);
    return static_cast<int>(std::max(0LL, static_cast<long long>(right) - m_rcAxis.right));
}

void CScaleAxis::Draw(QPainter& painter, int sides, bool printing)
{
    m_drawn.clear();
    ComputeLayout();
    if (!AreaUsable())
        return;
    const double s = m_dScale;
    const QFont hFont = MakeFont(std::trunc(14 * s));
    const QFont vFont = MakeFont(std::trunc(13 * s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);

    const AxisRect f = Frame();
    if (sides & 4)
        painter.drawLine(f.left, f.top, f.right, f.top);
    if (sides & 2)
        painter.drawLine(f.right, f.top, f.right, f.bottom);
    if (sides & 8)
        painter.drawLine(f.left, f.bottom, f.right, f.bottom);
    if (sides & 1)
        painter.drawLine(f.left, f.top, f.left, f.bottom);

    for (const StripTick& t : StripTicks()) {
        const bool minor = t.label.empty();
        if (sides & 1)
            DrawYTick(painter, f.left, t.y, 1, minor, s);
        if (sides & 2)
            DrawYTick(painter, f.right, t.y, 2, minor, s);
    }
    for (std::size_t i = 0; i < m_ticksX.size(); ++i) {
        const int x = m_ticksX[i];
        if (x < m_rcAxis.left || x > m_rcAxis.right)
            continue;
        const bool minor = m_labelsX[i].empty();
        if (sides & 4)
            DrawXTick(painter, x, f.top, 4, minor, s);
        if (sides & 8)
            DrawXTick(painter, x, f.bottom, 8, minor, s);
    }

    for (const Item& it : LayOutItems(sides, printing, false)) {
        m_drawn.push_back(it.box);
        if (it.kind == Item::kMark)
            DrawTriangleMark(painter, it.side == 1, it.x, it.y, 0x0000FF);
        else
            TextOut(painter, it.verticalFont ? vFont : hFont, it.rotated, it.x, it.y, static_cast<Align>(it.align),
                    it.text);
    }
    painter.restore();
}

void CScaleAxis::DrawGrid(QPainter& painter) const
{
    if (!m_bGrid)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(192, 192, 192), 1, m_nMode == 0 ? Qt::DotLine : Qt::DashLine));
    const AxisRect f = Frame();
    for (int y : m_ticksY)
        painter.drawLine(f.left, y, f.right, y);
    for (int x : m_ticksX)
        painter.drawLine(x, f.top, x, f.bottom);
    painter.restore();
}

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
#include <cmath>
#include <limits>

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

// The room a label takes along its line of text; its leading blanks take none.
int LabelWidth(const QFontMetrics& metrics, const std::string& label)
{
    return metrics.horizontalAdvance(platform::DecodeText(label).trimmed());
}

// An upright label beside the frame is at most twelve digits wide: one longer comes from
// an absurd scale and would push the drawing off the window.
bool UprightLabelFits(const QFontMetrics& metrics, const std::string& label)
{
    return LabelWidth(metrics, label) <= metrics.horizontalAdvance(QString(12, QLatin1Char('0')));
}

// Labels centred on the positions `at` along a line, each `widths` long: those that fit
// within `room` and clear of the label drawn before them, in order along the line.
// Labels that do not fit are left out rather than drawn over each other.
std::vector<bool> FittingLabels(const std::vector<int>& at, const std::vector<int>& widths, long long room)
{
    std::vector<std::size_t> order(at.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at[a] < at[b]; });
    std::vector<bool> fits(at.size(), false);
    long long end = std::numeric_limits<long long>::min();
    constexpr int kGap = 2;
    for (const std::size_t i : order) {
        const long long w = widths[i];
        const long long start = static_cast<long long>(at[i]) - w / 2;
        if (w > room || start < end + kGap)
            continue;
        fits[i] = true;
        end = start + w;
    }
    return fits;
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
    const double pixW = static_cast<double>(m_rcAxis.Width()) / 5.0;
    const double pixH = static_cast<double>(m_rcAxis.Height()) / 5.0;
    const double degW = (m_bounds.lng2 - m_bounds.lng1) / 5.0;
    const double degH = (m_bounds.lat1 - m_bounds.lat2) / 5.0;
    const double step = std::max(degW, degH);
    const double pix = degW >= degH ? pixW : pixH;
    if (!(step > 0) || !(pix >= 1))
        return false;

    const float sec = static_cast<float>((step - std::trunc(step)) * 3600.0);
    const char* secFormat = SecondsFormat(sec);

    long long i = 0;
    for (double y = m_rcAxis.bottom; y > m_rcAxis.top; ++i, y = m_rcAxis.bottom - i * pix) {
        const double lat = m_bounds.lat2 + i * step;
        if (i == 0)
            m_dGridLat1 = lat;
        m_dGridLat2 = lat;
        m_ticksY.push_back(static_cast<int>(y));
        m_labelsY.push_back(FormatDegrees(lat, secFormat));
    }
    i = 0;
    for (double x = m_rcAxis.left; x < m_rcAxis.right; ++i, x = m_rcAxis.left + i * pix) {
        const double lon = m_bounds.lng1 + i * step;
        if (i == 0)
            m_dGridLon1 = lon;
        m_dGridLon2 = lon;
        m_ticksX.push_back(static_cast<int>(x));
        m_labelsX.push_back(FormatDegrees(lon, secFormat));
    }

    if (m_nMode == 2) {
        ConvertLatLongToUtm(m_dGridLat1, m_dGridLon1);
        const std::string zone = ConvertLatLongToUtm(m_dGridLat2, m_dGridLon2);
        m_strTitleX = "UTM Zone: " + zone + "   Easting";
        m_strTitleY = "Northing";
        auto relabel = [](std::vector<std::string>& labels, double first, double last) {
            const std::size_t n = labels.size();
            const float stepF = n > 1 ? static_cast<float>((last - first) / static_cast<double>(n - 1)) : 0.0f;
            const char* format = UtmFormat(stepF);
            for (std::size_t k = 0; k < n; ++k)
                labels[k] = FormatValue(format, first + static_cast<double>(k) * stepF);
        };
        relabel(m_labelsY, m_dGridLat1, m_dGridLat2);
        relabel(m_labelsX, m_dGridLon1, m_dGridLon2);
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
            out.push_back({static_cast<int>(y), m_labelsY[i]});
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
        if (text.isEmpty() || (!rotated && !UprightLabelFits(hMetrics, label)))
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
    const int gap = std::max(2, static_cast<int>(3 * m_dScale));
    return LeftLabelsEdge(sides, hFont, rotated) - gap - metrics.ascent() - std::max(ink.bottom(), 0) - 1;
}

int CScaleAxis::TitleOnDeviceX(const QFont& vFont) const
{
    const QFontMetrics metrics(vFont);
    return -metrics.ascent() - std::min(metrics.tightBoundingRect(platform::DecodeText(m_strTitleY)).top(), 0);
}

int CScaleAxis::VerticalTitleX(int sides, const QFont& hFont, const QFont& vFont, bool keepOnDevice) const
{
    const int x = static_cast<int>(Frame().left - 45 * m_dScale);
    const int clear = TitleClearX(sides, hFont, vFont, VerticalLabelsRotated(sides, hFont, vFont));
    if (!keepOnDevice)
        return std::min(x, clear);
    // Never pushed off the device's left edge: a caller without room for both keeps the
    // title readable.
    return std::min(x, std::max(clear, TitleOnDeviceX(vFont)));
}

int CScaleAxis::LeftRoom(int sides)
{
    ComputeLayout();
    if (!AreaUsable())
        return 0;
    const QFont hFont = MakeFont(std::trunc(14 * m_dScale));
    const QFont vFont = MakeFont(std::trunc(13 * m_dScale));
    int left = LeftLabelsEdge(sides, hFont, VerticalLabelsRotated(sides, hFont, vFont));
    if (sides & 1)
        left = std::min(left, Frame().left - 30);  // zero marks
    const QString title = platform::DecodeText(m_strTitleY);
    if (!title.trimmed().isEmpty()) {
        const QFontMetrics metrics(vFont);
        const int inkTop = metrics.tightBoundingRect(title).top();  // negative: above the baseline
        left = std::min(left, VerticalTitleX(sides, hFont, vFont, false) + metrics.ascent() + std::min(inkTop, 0));
    }
    return static_cast<int>(std::max(0LL, static_cast<long long>(m_rcAxis.left) - left));
}

void CScaleAxis::Draw(QPainter& painter, int sides, bool printing)
{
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

    const int cy = QFontMetrics(hFont).height();
    const int vMid = static_cast<int>((static_cast<long long>(m_rcAxis.top) + m_rcAxis.bottom) / 2);
    const int hMid = static_cast<int>((static_cast<long long>(m_rcAxis.left) + m_rcAxis.right) / 2);
    TextOut(painter, vFont, true, VerticalTitleX(sides, hFont, vFont, true), vMid, Align::Center, m_strTitleY);
    TextOut(painter, hFont, false, hMid, static_cast<int>(f.top - 2 * cy - 15 * s), Align::Center, m_strTitleX);

    const bool vertical = VerticalLabelsRotated(sides, hFont, vFont);
    const std::vector<StripTick> stripTicks = StripTicks();
    std::vector<bool> fitsY(stripTicks.size(), true);
    {
        const QFontMetrics metrics(vertical ? vFont : hFont);
        std::vector<int> at, widths;
        for (const StripTick& t : stripTicks) {
            at.push_back(t.y);
            widths.push_back(t.label.empty() ? 0 : LabelWidth(metrics, t.label));
        }
        if (vertical)
            fitsY = FittingLabels(at, widths, m_rcAxis.Height() / m_nRows);
        else
            for (std::size_t i = 0; i < stripTicks.size(); ++i)
                fitsY[i] = UprightLabelFits(metrics, stripTicks[i].label);
    }
    for (std::size_t i = 0; i < stripTicks.size(); ++i) {
        const StripTick& t = stripTicks[i];
        const bool minor = t.label.empty();
        if (!minor && fitsY[i]) {
            if (vertical) {
                if (sides & 1)
                    TextOut(painter, vFont, true, static_cast<int>(f.left - 30 * s), t.y, Align::Center, t.label);
                if (sides & 2)
                    TextOut(painter, vFont, true, static_cast<int>(f.right + 12 * s), t.y, Align::Center, t.label);
            } else {
                if (sides & 1)
                    TextOut(painter, hFont, false, static_cast<int>(f.left - 10 * s), t.y - 5, Align::Right, t.label);
                if (sides & 2)
                    TextOut(painter, hFont, false, static_cast<int>(f.right + 10 * s), t.y - 5, Align::Left, t.label);
            }
        }
        if (sides & 1)
            DrawYTick(painter, f.left, t.y, 1, minor, s);
        if (sides & 2)
            DrawYTick(painter, f.right, t.y, 2, minor, s);
    }

    // Zero marks stand where rotated labels go; labels rotated only for lack of room keep
    // their place, and the "0" among them marks the zero.
    if (!printing && !(vertical && !LabelsRotatedByMode())) {
        const long long stripH = m_rcAxis.Height() / m_nRows + 1;
        const long long z = static_cast<long long>(m_nZeroLevel) - m_rcWorld.top;
        if (z > 0 && z < stripH) {
            for (int k = 0; k < m_nRows; ++k) {
                const long long y = k * stripH + (m_bDown ? m_rcAxis.top + z : m_rcAxis.bottom - z);
                DrawTriangleMark(painter, true, f.left - 30, static_cast<int>(y), 0x0000FF);
                DrawTriangleMark(painter, false, f.right + 30, static_cast<int>(y), 0x0000FF);
            }
        }
    }

    const int shift = m_nMode != 0 ? 5 : 0;
    std::vector<bool> fitsX;
    {
        const QFontMetrics metrics(hFont);
        std::vector<int> at, widths;
        for (std::size_t i = 0; i < m_ticksX.size(); ++i) {
            const bool shown = m_ticksX[i] >= m_rcAxis.left && m_ticksX[i] <= m_rcAxis.right;
            at.push_back(m_ticksX[i] + shift);
            // A tick outside the area shows no label and keeps none from fitting.
            widths.push_back(shown && !m_labelsX[i].empty() ? LabelWidth(metrics, m_labelsX[i]) : 0);
        }
        fitsX = FittingLabels(at, widths, Frame().Width());
    }
    for (std::size_t i = 0; i < m_ticksX.size(); ++i) {
        const int x = m_ticksX[i];
        if (x < m_rcAxis.left || x > m_rcAxis.right)
            continue;
        const bool minor = m_labelsX[i].empty();
        const std::string& label = fitsX[i] ? m_labelsX[i] : std::string();
        if (sides & 4) {
            TextOut(painter, hFont, false, x + shift, static_cast<int>(f.top - cy - 10 * s), Align::Center, label);
            DrawXTick(painter, x, f.top, 4, minor, s);
        }
        if (sides & 8) {
            TextOut(painter, hFont, false, x + shift, static_cast<int>(f.bottom + 10 * s), Align::Center, label);
            DrawXTick(painter, x, f.bottom, 8, minor, s);
        }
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

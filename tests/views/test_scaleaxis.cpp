#include "views/scaleaxis.h"

#include "model/utm.h"
#include "platform/core/textnumbers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

struct TickCase {
    const char* name;
    AxisRect axis;
    AxisRect world;
    double fx, fy;
    int zero, rows, down, perLabel;
    Ints ticksY;
    Texts labelsY;
    Ints ticksX;
    Texts labelsX;
};

TEST(ScaleAxis, PlainTicksAndLabels)
{
    const TickCase cases[] = {
        // 20 world units per display unit: a tick every unit, a label every 5.
        {"twenty_per_unit", {100, 50, 300, 150}, {0, 0, 200, 100}, 0.05, 0.05, 0, 1, 1, 5,
         {50, 70, 90, 110, 130}, {"  0", "", "", "", ""},
         {100, 120, 140, 160, 180, 200, 220, 240, 260, 280}, {"  0", "", "", "", "", "  5", "", "", "", ""}},
        // 100 per unit: ticks every 0.2; few fit, so every tick is labelled with a decimal.
        {"few_fine_ticks", {0, 0, 60, 60}, {0, 0, 60, 60}, 0.01, 0.01, 0, 1, 1, 1,
         {0, 20, 40}, {" 0.0", " 0.2", " 0.4"}, {0, 20, 40}, {" 0.0", " 0.2", " 0.4"}},
        // Many of them: labels every whole unit.
        {"many_fine_ticks", {0, 0, 20, 120}, {0, 0, 20, 120}, 0.01, 0.01, 0, 1, 1, 5,
         {0, 20, 40, 60, 80, 100}, {"  0", "", "", "", "", "  1"}, {0}, {"  0"}},
        // The zero level lies inside: negative values above it.
        {"zero_inside", {0, 0, 20, 300}, {0, 0, 20, 300}, 0.05, 0.05, 120, 1, 1, 5,
         {120, 100, 80, 60, 40, 20, 0, 140, 160, 180, 200, 220, 240, 260, 280},
         {"  0", "", "", "", "", " -5", "", "", "", "", "", "  5", "", "", ""}, {0}, {"  0"}},
        // Upward axis: y from the bottom edge.
        {"upward", {0, 0, 20, 100}, {0, 0, 20, 100}, 0.05, 0.05, 0, 1, 0, 5,
         {100, 80, 60, 40, 20}, {"  0", "", "", "", ""}, {0}, {"  0"}},
        // The origin inside the world's width: ticks both sides of it.
        {"origin_inside", {0, 0, 200, 20}, {-100, 0, 100, 20}, 0.05, 0.05, 0, 1, 1, 5,
         {0}, {"  0"}, {80, 60, 40, 20, 100, 120, 140, 160, 180}, {"", "", "", "", "  0", "", "", "", ""}},
        // Far from the origin: only ticks inside are visited.
        {"scrolled_far", {0, 0, 45, 20}, {1000000, 0, 1000045, 20}, 0.05, 0.05, 0, 1, 1, 5,
         {0}, {"  0"}, {0, 20, 40}, {"50000", "", ""}},
    };
    for (const auto& c : cases) {
        CScaleAxis a;
        a.SetParams(c.axis, c.world, c.fx, c.fy, c.zero, c.rows, c.down, c.perLabel, 0);
        ASSERT_TRUE(a.ComputeTicks()) << c.name;
        EXPECT_EQ(a.m_ticksY, c.ticksY) << c.name;
        EXPECT_EQ(a.m_labelsY, c.labelsY) << c.name;
        EXPECT_EQ(a.m_ticksX, c.ticksX) << c.name;
        EXPECT_EQ(a.m_labelsX, c.labelsX) << c.name;
    }
}

TEST(ScaleAxis, LargeValuesWidenTheMinimumSpacing)
{
    CScaleAxis a;
    const double f = 1 / 5.5;  // 5.5 pixels per unit: enough, but not beside six-digit labels
    a.SetParams({0, 0, 100, 20}, {6000000, 0, 6000100, 20}, f, 0.05, 0, 1, 1, 5, 0);
    ASSERT_TRUE(a.ComputeTicks());
    ASSERT_GE(a.m_ticksX.size(), 3u);
    EXPECT_EQ(a.m_ticksX[0], 5);
    EXPECT_EQ(a.m_ticksX[1], 32);
    EXPECT_EQ(a.m_labelsX[3], "1090925");
}

TEST(ScaleAxis, StripsRepeatTicksButNotNextToTheNextStrip)
{
    CScaleAxis a;
    a.SetParams({0, 10, 200, 194}, {0, 0, 200, 184}, 0.2, 0.2, 0, 2, 1, 5, 0);
    ASSERT_TRUE(a.ComputeTicks());
    ASSERT_EQ(a.m_ticksY.back(), 10 + 85);  // strip height 92: 85 is within 8 of the next strip
    const auto ticks = a.StripTicks();
    std::vector<int> ys;
    for (const auto& t : ticks)
        ys.push_back(t.y);
    EXPECT_EQ(ticks.size(), 34u);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 95), 0);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 102), 1);  // second strip's zero
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 182), 1);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 187), 0);
}

TEST(ScaleAxis, RefusesWhatCannotBeLaidOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        AxisRect world;
        double fx, fy;
        int rows;
        double scale;
    } cases[] = {
        {"no_rows", {0, 0, 100, 100}, 1, 1, 0, 1},
        {"too_many_rows", {0, 0, 100, 100}, 1, 1, 100000, 1},
        {"zero_scale", {0, 0, 100, 100}, 1, 1, 1, 0},
        {"nan_scale", {0, 0, 100, 100}, 1, 1, 1, nan},
        {"inverted_world", {100, 0, 0, 100}, 1, 1, 1, 1},
        {"empty_world", {0, 0, 100, 0}, 1, 1, 1, 1},
        {"absurd_world", {-2000000000, 0, 2000000000, 100}, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        for (int mode : {0, 1, 2}) {
            CScaleAxis a;
            a.SetParams({10, 10, 110, 110}, c.world, c.fx, c.fy, 0, c.rows, 1, 5, mode);
            a.m_dScale = c.scale;
            a.m_bounds = LatLngRect(13, 10, 12, 11);
            a.m_ticksX = {1};
            EXPECT_FALSE(a.ComputeLayout()) << c.name << " mode " << mode;
            EXPECT_TRUE(a.m_ticksX.empty() && a.m_ticksY.empty()) << c.name;
            QImage image(200, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            a.Draw(p, 15);
            p.end();
            EXPECT_EQ(image.pixel(60, 5), qRgb(255, 255, 255)) << c.name << ": no frame drawn";
        }
    }
    CScaleAxis zeroLabelStep;
    zeroLabelStep.SetParams({0, 0, 100, 20}, {0, 0, 100, 20}, 0.05, 0.05, 0, 1, 1, 0, 0);
    EXPECT_TRUE(zeroLabelStep.ComputeTicks());
}

TEST(ScaleAxis, DegreeLabels)
{
    const std::pair<double, const char*> cases[] = {
        {12.5, "12\xC2\xB0" "30' 00''"},
        {-12.5, "-12\xC2\xB0" "30' 00''"},
        {-0.5, "-0\xC2\xB0" "30' 00''"},
        {10.0, "10\xC2\xB0" "00' 00''"},
        {59.25, "59\xC2\xB0" "15' 00''"},
    };
    for (auto [value, want] : cases)
        EXPECT_EQ(FormatDegrees(value, "%02.0f"), want) << value;
    EXPECT_EQ(FormatDegrees(10.0 + 1.5 / 3600, "%03.1f"), "10\xC2\xB0" "00' 1.5''");
}

TEST(ScaleAxis, LatitudeLongitudeGrid)
{
    CScaleAxis a;
    a.SetParams({100, 100, 600, 600}, {0, 0, 500, 500}, 1, 1, 0, 1, 0, 1, 1);
    a.m_bounds = LatLngRect(13.5, 10, 11, 12.5);  // 0.5 degree steps, 100 pixels apart
    ASSERT_TRUE(a.ComputeGridLabels());
    EXPECT_EQ(a.m_ticksY, (Ints{600, 500, 400, 300, 200}));
    EXPECT_EQ(a.m_labelsY[0], "11\xC2\xB0" "00' 00''");
    EXPECT_EQ(a.m_labelsY[3], "12\xC2\xB0" "30' 00''");
    EXPECT_EQ(a.m_ticksX, (Ints{100, 200, 300, 400, 500}));
    EXPECT_EQ(a.m_labelsX[1], "10\xC2\xB0" "30' 00''");
    EXPECT_DOUBLE_EQ(a.m_dGridLat1, 11);
    EXPECT_DOUBLE_EQ(a.m_dGridLat2, 13);
    EXPECT_DOUBLE_EQ(a.m_dGridLon1, 10);
    EXPECT_DOUBLE_EQ(a.m_dGridLon2, 12);
}

// Each UTM label names the place where it stands: a latitude line's northing at the
// west edge on the left and at the east edge on the right (they differ: grid north is
// not true north), a longitude line's easting at the south edge below and the north
// edge above.
TEST(ScaleAxis, UtmGridLabelsNameThePlacesBesideThem)
{
    CScaleAxis a;
    a.SetParams({100, 100, 600, 600}, {0, 0, 500, 500}, 1, 1, 0, 1, 0, 1, 2);
    a.m_bounds = LatLngRect(60.05, 10.70, 60.0, 10.75);
    ASSERT_TRUE(a.ComputeGridLabels());
    auto utm = [](double lat, double lng, bool northing) {
        ConvertLatLongToUtm(lat, lng);
        return platform::Format("%7.0f", northing ? lat : lng);
    };
    double n = 60.04, e = 10.74;
    const std::string zone = ConvertLatLongToUtm(n, e);
    EXPECT_EQ(a.m_strTitleX, "UTM Zone: " + zone + "   Easting");
    EXPECT_EQ(a.m_strTitleY, "Northing");
    ASSERT_EQ(a.m_labelsY.size(), 5u);
    ASSERT_EQ(a.m_labelsX.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const double lat = 60.0 + 0.01 * static_cast<double>(k);
        const double lng = 10.70 + 0.01 * static_cast<double>(k);
        EXPECT_EQ(a.m_labelsY[k], utm(lat, 10.70, true)) << k;
        EXPECT_EQ(a.m_labelsYRight[k], utm(lat, 10.75, true)) << k;
        EXPECT_EQ(a.m_labelsX[k], utm(60.0, lng, false)) << k;
        EXPECT_EQ(a.m_labelsXTop[k], utm(60.05, lng, false)) << k;
    }
    // 1.7 degrees east of the zone's meridian the two ends of a line differ by tens of metres.
    auto number = [](const std::string& text) {
        double v = 0.0;
        const std::size_t at = text.find_first_not_of(' ');
        std::from_chars(text.data() + at, text.data() + text.size(), v);
        return v;
    };
    EXPECT_GT(number(a.m_labelsYRight[2]) - number(a.m_labelsY[2]), 20.0);
    const std::vector<CScaleAxis::StripTick> strip = a.StripTicks();
    ASSERT_EQ(strip.size(), 5u);
    EXPECT_EQ(strip[2].label, a.m_labelsY[2]);
    EXPECT_EQ(strip[2].labelRight, a.m_labelsYRight[2]);

    // Back to latitude/longitude: both sides alike again.
    a.m_nMode = 1;
    ASSERT_TRUE(a.ComputeGridLabels());
    EXPECT_TRUE(a.m_labelsYRight.empty());
    EXPECT_EQ(a.StripTicks()[2].labelRight, a.StripTicks()[2].label);
}

QImage Render(CScaleAxis& a, int sides, bool printing = false, bool grid = false)
{
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    a.Draw(p, sides, printing);
    if (grid)
        a.DrawGrid(p);
    p.end();
    return image;
}

bool AnyDark(const QImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(ScaleAxis, AnAxisWithoutAFactorIsFramedAndTheOtherOneTicked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double fx, fy;
        bool ticksX, ticksY;
    } cases[] = {
        {"zero_y", 0.05, 0, true, false},         {"infinite_y", 0.05, inf, true, false},
        {"nan_y", 0.05, nan, true, false},        {"negative_y", 0.05, -0.5, true, false},
        {"denormal_x", 1e-320, 0.05, false, true}, {"zero_x", 0, 0.05, false, true},
        {"neither", 0, nan, false, false},
    };
    for (const auto& c : cases) {
        CScaleAxis a;
        a.SetParams({100, 100, 300, 200}, {0, 0, 200, 100}, c.fx, c.fy, 0, 1, 1, 5, 0);
        a.SetTitle(true, "Distance [m]");
        a.SetTitle(false, "Time [ns]");
        EXPECT_EQ(a.ComputeLayout(), c.ticksX || c.ticksY) << c.name;
        EXPECT_EQ(!a.m_ticksX.empty(), c.ticksX) << c.name;
        EXPECT_EQ(!a.m_ticksY.empty(), c.ticksY) << c.name;
        const QImage image = Render(a, 15);
        for (auto [x, y] : {std::pair{200, 95}, {95, 150}, {305, 150}, {200, 205}})
            EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << c.name << ": frame at " << x << "," << y;
        EXPECT_TRUE(AnyDark(image, 150, 50, 250, 70)) << c.name << ": horizontal title";
        EXPECT_TRUE(AnyDark(image, 40, 110, 60, 190)) << c.name << ": vertical title";
        EXPECT_EQ(AnyDark(image, 92, 216, 108, 232), c.ticksX) << c.name << ": label of 0 below";
        EXPECT_EQ(AnyDark(image, 60, 96, 84, 110), c.ticksY) << c.name << ": left label of 0";
    }
}

TEST(ScaleAxis, VerticalTitleStaysClearOfWideLabels)
{
    // Ticks of 0.2 ns per pixel down to 1000 and more: labels of up to four digits, on
    // screen and, four times larger, on paper.
    struct Case {
        const char* name;
        double scale;
        int worldTop;
        bool printing;
    } cases[] = {
        {"screen_three_digits", 1.0, 600, false},
        {"screen_four_digits", 1.0, 5200, false},
        {"paper_four_digits", 4.0, 5200 * 4, true},
    };
    for (const auto& c : cases) {
        CScaleAxis a;
        const int left = static_cast<int>(200 * c.scale);
        const int height = static_cast<int>(60 * c.scale);
        a.SetParams({left, 20, left + 100, 20 + height}, {0, c.worldTop, 100, c.worldTop + height}, 0.05,
                    0.2 / c.scale, 0, 1, 1, 5, 0);
        a.m_dScale = c.scale;
        QImage labels(left + 200, height + 100, QImage::Format_RGB32);
        labels.fill(Qt::white);
        {
            QPainter p(&labels);
            a.Draw(p, 1, c.printing);
        }
        a.SetTitle(false, "Time [ns]");
        const int room = a.LeftRoom(1);
        QImage titled(labels.size(), QImage::Format_RGB32);
        titled.fill(Qt::white);
        {
            QPainter p(&titled);
            a.Draw(p, 1, c.printing);
        }
        // The title's pixels are those the untitled drawing lacks.
        int titleRight = -1, titleLeft = left, labelsLeft = left;
        for (int y = 0; y < labels.height(); ++y)
            for (int x = 0; x < left; ++x) {
                const bool label = qGray(labels.pixel(x, y)) < 160;
                if (label)
                    labelsLeft = std::min(labelsLeft, x);
                else if (qGray(titled.pixel(x, y)) < 160) {
                    titleRight = std::max(titleRight, x);
                    titleLeft = std::min(titleLeft, x);
                }
            }
        ASSERT_GE(titleRight, 0) << c.name << ": no title drawn";
        EXPECT_LT(titleRight, labelsLeft) << c.name << ": the title runs into the labels";
        EXPECT_GE(titleLeft, left - room) << c.name << ": LeftRoom " << room << " misses the title";
        EXPECT_LT(titleLeft, left - room + static_cast<int>(4 * c.scale) + 2) << c.name << ": LeftRoom " << room;
    }
}

// An area too near the left edge for both (the site map's fixed frame) keeps its title
// whole at x >= 0 rather than clear of the labels. Drawn 100 pixels right, so that what
// would be cut off shows.
TEST(ScaleAxis, VerticalTitleStaysOnTheDevice)
{
    const int left = 50;
    CScaleAxis a;
    a.SetParams({left, 20, left + 100, 80}, {0, 5200, 100, 5260}, 0.05, 0.2, 0, 1, 1, 5, 0);
    auto draw = [&] {
        QImage image(left + 300, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(100, 0);
        a.Draw(p, 1);
        return image;
    };
    const QImage untitled = draw();
    a.SetTitle(false, "Time [ns]");
    const QImage titled = draw();
    int titleLeft = titled.width();
    for (int y = 0; y < titled.height(); ++y)
        for (int x = 0; x < 100 + left; ++x)
            if (titled.pixel(x, y) != untitled.pixel(x, y))
                titleLeft = std::min(titleLeft, x);
    ASSERT_LT(titleLeft, 100 + left) << "no title drawn";
    EXPECT_GE(titleLeft, 100);
}

// The site map's frame is 50 pixels on every side and its vertical scroll bar covers the
// last 16 on the right: three-digit labels upright would run into the title on the left and
// under the scroll bar on the right, so they turn upward. Drawn 100 pixels right, so that
// what would be cut off shows.
TEST(ScaleAxis, FixedMarginsTurnLabelsTooWideToStandUpright)
{
    const int shift = 100, left = 50, width = 300;  // device: x 0 .. 300, frame 45 px
    CScaleAxis a;
    // Zero 20 pixels above the bottom: a red zero mark where the left labels stand.
    a.SetParams({left, 50, width - left, 250}, {0, -20, 200, 180}, 1.0, 0.6, 0, 1, 0, 5, 0);
    a.m_bZeroMarks = 1;
    a.SetTitle(false, "Y Distance [m]");
    ASSERT_TRUE(a.ComputeLayout());
    ASSERT_NE(std::find(a.m_labelsY.begin(), a.m_labelsY.end(), "100"), a.m_labelsY.end());
    const int frameLeft = shift + left - 5, frameRight = shift + width - left + 5;
    struct Layout {
        std::vector<bool> darkColumns;  // left of the ticks, from x = 0
        int rightmost = 0;              // right of the ticks
        int red = 0;                    // pixels of the zero marks
    };
    auto draw = [&](int fixed) {
        a.m_bFixedMargins = fixed;
        QImage image(shift + width + 100, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.translate(shift, 0);
            a.Draw(p, 3);
        }
        Layout l;
        l.darkColumns.assign(frameLeft - 8, false);
        l.rightmost = frameRight;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++l.red;
                else if (qGray(image.pixel(x, y)) < 160) {
                    if (x < frameLeft - 8)
                        l.darkColumns[x] = true;
                    if (x > frameRight + 8)
                        l.rightmost = std::max(l.rightmost, x);
                }
        return l;
    };
    // Title and labels as separate bands of columns: dark, then white, then dark again.
    auto bands = [](const std::vector<bool>& dark) {
        int count = 0;
        for (std::size_t x = 0; x < dark.size(); ++x)
            if (dark[x] && (x == 0 || !dark[x - 1]))
                ++count;
        return count;
    };
    auto firstDark = [](const std::vector<bool>& dark) {
        return static_cast<int>(std::find(dark.begin(), dark.end(), true) - dark.begin());
    };

    const Layout fixed = draw(1);
    EXPECT_GE(firstDark(fixed.darkColumns), shift) << "the title leaves the device";
    EXPECT_GE(bands(fixed.darkColumns), 2) << "the title runs into the labels";
    EXPECT_LT(fixed.rightmost, shift + width - 16) << "the right labels run under the scroll bar";
    EXPECT_EQ(fixed.red, 0) << "a zero mark covers the rotated labels, whose 0 marks the zero";

    // An owner that widens its margins keeps the labels upright (and needs the room).
    const Layout free = draw(0);
    EXPECT_GT(free.rightmost, fixed.rightmost);
    EXPECT_GT(free.red, 0);
}

TEST(ScaleAxis, DrawsFrameTicksLabelsAndTitles)
{
    CScaleAxis a;
    a.SetParams({100, 100, 300, 200}, {0, 0, 200, 100}, 0.05, 0.05, 0, 1, 1, 5, 0);
    a.SetTitle(true, "Distance [m]");
    a.SetTitle(false, "Time [ns]");
    const QImage all = Render(a, 15);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    struct Px {
        const char* name;
        int x, y;
        QRgb want;
    } pixels[] = {
        {"frame_top", 200, 95, black},         {"frame_left", 95, 150, black},
        {"frame_right", 305, 150, black},      {"frame_bottom", 200, 205, black},
        {"inside_blank", 200, 150, white},     {"labelled_y_tick", 88, 100, black},
        {"unlabelled_y_tick", 91, 120, black}, {"unlabelled_y_tick_end", 89, 120, white},
        {"right_y_tick", 312, 100, black},     {"labelled_x_tick_below", 100, 212, black},
        {"unlabelled_x_tick", 120, 208, black}, {"unlabelled_x_tick_end", 120, 211, white},
        {"x_tick_above", 100, 88, black},
    };
    for (const auto& px : pixels)
        EXPECT_EQ(all.pixel(px.x, px.y), px.want) << px.name;
    EXPECT_TRUE(AnyDark(all, 60, 96, 84, 110)) << "left label of 0";
    EXPECT_TRUE(AnyDark(all, 92, 216, 108, 232)) << "label of 0 below";
    EXPECT_TRUE(AnyDark(all, 150, 50, 250, 70)) << "horizontal title";
    EXPECT_TRUE(AnyDark(all, 40, 110, 60, 190)) << "vertical title";

    const QImage leftOnly = Render(a, 1);
    EXPECT_EQ(leftOnly.pixel(95, 150), black);
    EXPECT_EQ(leftOnly.pixel(200, 95), white);
    EXPECT_EQ(leftOnly.pixel(312, 100), white);
    EXPECT_FALSE(AnyDark(leftOnly, 92, 216, 108, 232));
}

// Zero marks belong to an owner with a time zero (the data view); others, such as the
// site map, whose world origin may fall anywhere on its scales, draw none.
TEST(ScaleAxis, ZeroMarksOnScreenOnlyAndGrid)
{
    CScaleAxis a;
    a.SetParams({100, 100, 300, 200}, {0, 0, 200, 100}, 0.05, 0.05, 20, 1, 1, 5, 0);
    EXPECT_NE(Render(a, 15, false, false).pixel(68, 120), qRgb(255, 0, 0)) << "no zero to mark";
    a.m_bZeroMarks = 1;
    const QImage screen = Render(a, 15, false, false);
    EXPECT_EQ(screen.pixel(68, 120), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(337, 120), qRgb(255, 0, 0));
    const QImage printed = Render(a, 15, true, false);
    EXPECT_NE(printed.pixel(68, 120), qRgb(255, 0, 0));

    a.m_bGrid = 1;
    const QImage grid = Render(a, 15, true, true);
    // Dotted grey lines across the frame at the ticks.
    int grey = 0;
    for (int x = 96; x < 305; ++x)
        grey += grid.pixel(x, 140) == qRgb(192, 192, 192);
    EXPECT_GT(grey, 30);
    EXPECT_LT(grey, 209);
    EXPECT_EQ(grid.pixel(150, 130), qRgb(255, 255, 255));
}

}  // namespace

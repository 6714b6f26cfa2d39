// The site map's transform: world and latitude/longitude positions to device pixels,
// and the profile, section and marker shapes it draws into an image.

#include "views/maptransform.h"

#include "mapfixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mapfixtures::Fix;
using mapfixtures::Near;

const AxisRect kPicture{50, 50, 350, 350};  // a 400 x 400 client less the scales' frame
const LatLngRect kBounds(60.0, 10.0, 59.0, 11.0);

QImage Blank()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(MapTransform, WorldToDevice)
{
    constexpr int kMax = KMapTransform::kSaturation;
    struct Case {
        const char* name;
        AxisRect rect;
        QPoint offset;
        double zoom;
        bool swap;
        int printHeight;
        QPoint shift;
        point3D p;
        QPoint expected;
    } cases[] = {
        // Y = (bottom - top) + top + top - (zoom v - offset): 400 - 150.
        {"baseline", kPicture, {-100, -100}, 10.0, false, 0, {0, 0}, {5, 5, 0}, {150, 250}},
        // Left-handed orientation: y runs right, x up; X = 40, Y' = 20.
        {"orientation_0", kPicture, {0, 0}, 2.0, true, 0, {0, 0}, {10, 20, 0}, {40, 380}},
        // On paper the flip base is the page height and y moves by the print offset.
        {"printing", kPicture, {0, 0}, 1.0, false, 1000, {0, 96}, {10, 10, 0}, {10, 894}},
        // A pick buffer over the picture: the same place less the buffer's origin.
        {"pick_buffer", {0, 0, 300, 300}, {-100, -100}, 10.0, false, 0, {-50, -50}, {5, 5, 0}, {100, 200}},
        {"saturates_up", kPicture, {0, 0}, 10.0, false, 0, {0, 0}, {1e7, -1e7, 0}, {kMax, kMax}},
        {"saturates_down", kPicture, {0, 0}, 10.0, false, 0, {0, 0}, {-1e7, 1e7, 0}, {-kMax, -kMax}},
        {"no_number", kPicture, {0, 0}, std::numeric_limits<double>::quiet_NaN(), false, 0, {0, 0}, {1, 1, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        KMapTransform t(c.rect, kBounds, c.offset, c.zoom);
        t.SetSwapAxes(c.swap);
        t.SetPrintHeight(c.printHeight);
        t.m_nShiftX = c.shift.x();
        t.m_nShiftY = c.shift.y();
        EXPECT_EQ(t.WorldToDevice(c.p), c.expected) << c.name;
        if (std::abs(c.expected.x()) < kMax && c.zoom == c.zoom) {
            const point3D back = t.DeviceToWorld(c.expected);
            EXPECT_NEAR(back.x, c.p.x, 1.0 / c.zoom) << c.name;
            EXPECT_NEAR(back.y, c.p.y, 1.0 / c.zoom) << c.name;
        }
    }
}

TEST(MapTransform, DegreesSpreadOverThePixelRectangle)
{
    KMapTransform t(kPicture, kBounds, {0, 0}, 1.0);
    EXPECT_DOUBLE_EQ(t.m_dScaleX, 300.0);
    EXPECT_DOUBLE_EQ(t.m_dScaleY, 300.0);
    EXPECT_EQ(t.ToScreen(LatLng(60.0, 10.0)), QPoint(50, 50));
    EXPECT_EQ(t.ToScreen(LatLng(59.0, 11.0)), QPoint(350, 350));
    EXPECT_EQ(t.ToScreen(Fix(1, 59.5, 10.5)), QPoint(200, 200));
    EXPECT_EQ(t.ToScreen(point3D(10.25, 59.75, 0.0)), QPoint(125, 125));

    // Bounds without extent (one fix) put every place on the corner, never a division by zero.
    t.SetBounds(LatLngRect(59.5, 10.5, 59.5, 10.5));
    EXPECT_EQ(t.m_dScaleX, 0.0);
    EXPECT_EQ(t.ToScreen(LatLng(59.0, 11.0)), QPoint(50, 50));
}

TEST(MapTransform, BaselineProfileIsALineWithASquareAtItsStart)
{
    AppSettings settings;
    settings.m_nOrientation = 1;
    // Crossing the baseline at x = 5 and running up: traces 0..99 at y = 0..9.9.
    const auto profile = mapfixtures::Baseline(settings, {0, 0, 0}, {20, 0, 0}, 5.0, 100);
    KMapTransform t(kPicture, kBounds, {-100, -100}, 10.0);
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::blue);
    t.DrawProfile(painter, *profile);
    painter.end();
    EXPECT_EQ(image.pixelColor(150, 250), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 202), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 195), QColor(Qt::white));  // beyond the last trace
    EXPECT_EQ(image.pixelColor(149, 299), QColor(Qt::blue));   // inside the start square
    EXPECT_EQ(image.pixelColor(160, 250), QColor(Qt::white));

    // A profile without traces draws nothing.
    const auto empty = mapfixtures::Baseline(settings, {0, 0, 0}, {20, 0, 0}, 5.0, 0);
    QImage none = Blank();
    QPainter p2(&none);
    t.DrawProfile(p2, *empty);
    p2.end();
    EXPECT_TRUE(AllWhite(none));
}

TEST(MapTransform, GpsProfilesAndSections)
{
    AppSettings settings;
    KMapTransform t(kPicture, kBounds, {0, 0}, 1.0);
    auto draw = [&](const KRadarProfile& p, int first = -1, int last = -1) {
        QImage image = Blank();
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        if (first < 0)
            t.DrawProfile(painter, p);
        else
            t.DrawProfileSection(painter, p, first, last);
        painter.end();
        return image;
    };

    // A single fix draws nothing; two draw the start square and one segment.
    EXPECT_TRUE(AllWhite(draw(*mapfixtures::Gps(settings, {Fix(1, 59.5, 10.5)}, 10))));
    const auto two = mapfixtures::Gps(settings, {Fix(1, 59.9, 10.1), Fix(11, 59.1, 10.9)}, 11);
    const QImage line = draw(*two);
    EXPECT_TRUE(Near(line, 200, 200, QColor(Qt::black)));  // middle of the segment
    EXPECT_EQ(line.pixelColor(79, 78), QColor(Qt::black));  // the square at the first fix
    EXPECT_EQ(line.pixelColor(200, 100), QColor(Qt::white));

    // Fixes number traces from 1: a section from trace 0 starts at trace 1.
    const QImage fromZero = draw(*two, 0, 6);
    EXPECT_EQ(fromZero, draw(*two, 1, 6));
    EXPECT_TRUE(Near(fromZero, 110, 110, QColor(Qt::black)));     // on the way to trace 6
    EXPECT_EQ(fromZero.pixelColor(260, 260), QColor(Qt::white));  // trace 9 is not in it
    // A section after the last fix draws nothing visible.
    EXPECT_TRUE(AllWhite(draw(*two, 50, 60)));
}

TEST(MapTransform, MarkerSymbolsAndPickSquares)
{
    KMapTransform screen(kPicture, kBounds, {0, 0}, 1.0);
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 1));  // the caller's pen draws the selection box
    screen.DrawMarkerSymbol(painter, 100, 100, 20, true, 1.0f);   // type 20: entry 0, black
    screen.DrawMarkerSymbol(painter, 200, 100, 1, false, 1.0f);   // red plus
    KMapTransform::FillPickSquare(painter, 300, 300, qRgb(0x13, 0x01, 0x02));
    painter.end();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(104, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(92, 100), QColor(Qt::blue));   // selection box, left side
    EXPECT_EQ(image.pixelColor(100, 108), QColor(Qt::blue));  // bottom side
    EXPECT_EQ(image.pixelColor(200, 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(192, 100), QColor(Qt::white));  // no box when not selected
    EXPECT_EQ(image.pixelColor(296, 296), QColor(0x13, 0x01, 0x02));
    EXPECT_EQ(image.pixelColor(304, 304), QColor(0x13, 0x01, 0x02));
    EXPECT_EQ(image.pixelColor(305, 300), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(295, 300), QColor(Qt::white));

    // On paper the types take their shapes: a square is hollow.
    KMapTransform paper(kPicture, kBounds, {0, 0}, 1.0);
    paper.SetPrintHeight(1000);
    QImage printed = Blank();
    QPainter p2(&printed);
    paper.DrawMarkerSymbol(p2, 100, 100, 2, false, 1.0f);
    p2.end();
    EXPECT_EQ(printed.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_TRUE(Near(printed, 95, 100, QColor(Qt::green)));
}

}  // namespace

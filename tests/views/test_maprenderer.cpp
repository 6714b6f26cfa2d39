// The site map's picture: base lines, profiles, the part the data view shows, markers
// with the selected one boxed, the scales and their multiplier, on screen and on paper.

#include "views/maprenderer.h"

#include "views/backgroundmap.h"

#include "model/utm.h"

#include "platform/core/printinfo.h"

#include "layoutchecks.h"
#include "mapfixtures.h"
#include "testsupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

using mapfixtures::MarkerSpec;
using mapfixtures::Near;

const QColor kRed(255, 0, 0);
const QColor kBrown(0xC0, 0x60, 0x40);
const QColor kGreen(0, 255, 0);
const QColor kSky(0x00, 0xCC, 0xFF);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);

// mapfixtures::AddTwoLines: A's marker red; B's hidden one blue, its other green (selected).
class MapRendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.m_nOrientation = 1;
        project.m_nVersion = 1;
        mapfixtures::AddTwoLines(project, settings);
        offsets = {{0, 0}};
        state = mapfixtures::TwoLinesState(project, settings);
        state.maxProfile = 4;
        state.firstVisibleTrace = 10;
        state.visibleTraces = 30;
        state.profileOffsets = &offsets;
        state.isMarkerSelected = [](int index) { return index == 2; };
    }

    QImage Render()
    {
        CScaleAxis axis;
        return renderer.Render(state, axis);
    }

    AppSettings settings;
    KQuarvisProject project{settings};
    std::vector<std::vector<std::int32_t>> offsets;
    MapState state;
    MapRenderer renderer;
};

TEST_F(MapRendererTest, ProfilesSectionsAndMarkersLieWhereTheyBelong)
{
    const QImage image = Render();
    EXPECT_TRUE(Near(image, 200, 300, kRed));  // the current set's base line
    EXPECT_TRUE(Near(image, 100, 296, kRed));  // its disc at the start
    // A is the data view's first profile: brown, its shown traces 10..40 green.
    EXPECT_TRUE(Near(image, 150, 230, kBrown));
    EXPECT_TRUE(Near(image, 150, 275, kGreen));
    EXPECT_FALSE(Near(image, 150, 230, kGreen));
    // B: black, its shown part sky blue.
    EXPECT_TRUE(Near(image, 250, 240, kBlack));
    EXPECT_TRUE(Near(image, 250, 268, kSky));  // beside the hidden marker's plus
    // Markers at their traces; the selected one is boxed. The hidden one is a plus in its
    // type colour, never boxed even when the list answers it as selected.
    EXPECT_EQ(image.pixelColor(150, 250), kRed);
    EXPECT_EQ(image.pixelColor(250, 280), kBlue);
    EXPECT_EQ(image.pixelColor(255, 280), kBlue);
    EXPECT_EQ(image.pixelColor(250, 285), kBlue);
    EXPECT_NE(image.pixelColor(255, 285), kBlue);
    EXPECT_NE(image.pixelColor(242, 275), kBlack);
    EXPECT_EQ(image.pixelColor(250, 220), kGreen);
    EXPECT_EQ(image.pixelColor(242, 215), kBlack);
    EXPECT_EQ(image.pixelColor(142, 245), kWhite);  // A's marker is not selected
    // Without scales nothing frames the map.
    EXPECT_EQ(image.pixelColor(45, 200), kWhite);
    // A hidden marker that the list answers as selected is not boxed, and no visible one
    // is boxed instead.
    state.isMarkerSelected = [](int index) { return index == 1; };
    const QImage hiddenSelected = Render();
    EXPECT_EQ(hiddenSelected.pixelColor(250, 280), kBlue);
    EXPECT_NE(hiddenSelected.pixelColor(242, 275), kBlack);
    EXPECT_NE(hiddenSelected.pixelColor(242, 215), kBlack);
}

TEST_F(MapRendererTest, ShownSectionFollowsDirectionAndOffset)
{
    struct Case {
        const char* name;
        bool forward;
        std::int32_t offset;  // of profile B
        int shownY;           // a pixel of B inside its shown part
        int hiddenY;          // a pixel of B outside it
    } cases[] = {
        {"forward", true, 0, 268, 250},              // traces 10..40
        {"offset", true, -5, 268, 262},              // traces 5..35
        {"reversed", false, 0, 225, 275},            // traces 60..90
    };
    for (const Case& c : cases) {
        offsets[0][1] = c.offset;
        const bool forward = c.forward;
        state.isForward = [&, forward](const KRadarProfile& p) {
            return forward || &p != project.m_sets[0]->m_matrix.GetProfile(1);
        };
        const QImage image = Render();
        EXPECT_TRUE(Near(image, 250, c.shownY, kSky)) << c.name;
        EXPECT_FALSE(Near(image, 250, c.hiddenY, kSky)) << c.name;
    }
}

TEST_F(MapRendererTest, ScalesFrameTheMapWithTitlesAndMultiplier)
{
    state.showScales = true;
    struct Case {
        const char* name;
        double zoom;
        int orientation;
        int multiplier;  // 0: no scale
        const char* horizontal;
        const char* vertical;
    } cases[] = {
        {"metres", 10.0, 1, 1, "X Distance [m]", "Y Distance [m]"},
        {"orientation_0", 10.0, 0, 1, "Y Distance [m]", "X Distance [m]"},
        {"thousands", 1e-4, 1, 1000, "X Distance [x1000 m]", "Y Distance [x1000 m]"},
        {"millions", 1e-7, 1, 1000000, "X Distance [x1000000 m]", "Y Distance [x1000000 m]"},
        {"zero_zoom", 0.0, 1, 0, "", ""},
        {"no_number", std::numeric_limits<double>::quiet_NaN(), 1, 0, "", ""},
        {"infinite", std::numeric_limits<double>::infinity(), 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        state.zoom = c.zoom;
        settings.m_nOrientation = c.orientation;
        CScaleAxis axis;
        const QImage image = renderer.Render(state, axis);
        if (c.multiplier == 0) {
            // No usable scale: the map alone, and the call returns.
            EXPECT_EQ(image.pixelColor(45, 200), kWhite) << c.name;
            continue;
        }
        EXPECT_EQ(renderer.m_nScaleMultiplier, c.multiplier) << c.name;
        EXPECT_EQ(axis.m_strTitleX, c.horizontal) << c.name;
        EXPECT_EQ(axis.m_strTitleY, c.vertical) << c.name;
        EXPECT_EQ(image.pixelColor(45, 200), kBlack) << c.name;  // the frame, 5 pixels out
    }

    // Without any profile there is no scale even when it is switched on.
    KQuarvisProject empty(settings);
    state.project = &empty;
    state.zoom = 10.0;
    EXPECT_EQ(Render().pixelColor(45, 200), kWhite);
}

// The map's world origin has no time zero to mark: where it falls between the ends of
// the vertical scale (a new project near 0, 0), the frame stays free of red marks.
TEST_F(MapRendererTest, ScalesCarryNoZeroMarkAtTheWorldOrigin)
{
    state.showScales = true;
    CScaleAxis axis;
    const QImage image = renderer.Render(state, axis);
    ASSERT_LT(axis.m_rcWorld.top, 0);
    ASSERT_GT(axis.m_rcWorld.bottom, 0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x < 50 || x >= 350 || y < 50 || y >= 350) && image.pixelColor(x, y) == kRed)
                ++red;
    EXPECT_EQ(red, 0);
}

TEST_F(MapRendererTest, PaperShowsVisibleMarkersWithTheirShapesAndNoSections)
{
    KMapTransform transform = MapRenderer::ScreenTransform(state);
    transform.SetPrintHeight(400);  // the page height: the same flip as the screen here
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.DrawContent(painter, state, transform, true);
    painter.end();
    EXPECT_TRUE(Near(image, 200, 300, kRed));
    EXPECT_TRUE(Near(image, 150, 275, kBlack));  // no green section, no brown
    EXPECT_FALSE(Near(image, 150, 230, kBrown));
    EXPECT_EQ(image.pixelColor(150, 250), kRed);     // type 1, an X: its centre
    EXPECT_EQ(image.pixelColor(250, 220), kBlack);   // type 2, a square: the profile shows through
    EXPECT_EQ(image.pixelColor(242, 215), kWhite);   // no selection box
    EXPECT_FALSE(Near(image, 250, 280, kBlue, 3));   // the hidden marker
}

// A letter page at 300 dpi for a 96-dpi screen: the map area P is the page less half an
// inch left and right and an inch at top and bottom, (150, 300) - (2400, 3000).
platform::PrintInfo LetterAt300()
{
    platform::PrintInfo info;
    info.m_nDpi = 300;
    info.m_dScreenDpi = 96.0;
    info.m_rectDraw = QRect(0, 0, 2550, 3300);
    return info;
}

QImage DrawPage(MapRenderer& renderer, const MapState& state, CScaleAxis& axis, const std::string& path = "/s.qvx")
{
    const platform::PrintInfo info = LetterAt300();
    QImage image(info.m_rectDraw.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.DrawPage(painter, state, axis, info, path);
    return image;
}

bool InkIn(const QImage& image, const QRect& box)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) != kWhite)
                return true;
    return false;
}

int ExpectLabelsCentredOnTheirTicks(const QImage& image, const CScaleAxis& axis);

// A baseline map's distances stand upright beside it and across above and below it, each
// centred on its tick, on screen and on paper (they once stood with their tops 5 pixels
// above the tick, on paper a quarter of their height).
TEST_F(MapRendererTest, DistanceLabelsStandCentredOnTheirTicks)
{
    state.showScales = true;
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "paper" : "screen");
        CScaleAxis axis;
        const QImage image = paper ? DrawPage(renderer, state, axis) : renderer.Render(state, axis);
        EXPECT_GE(ExpectLabelsCentredOnTheirTicks(image, axis), 4);
    }
}

// The screen's picture scaled by s = min((2700 - 100) / 400, (2250 - 100) / 400) = 5.375:
// zoom 53.75, offsets 537 pixels; a world point (u, v) prints at X = 53.75 u + 537 and
// Y = 3300 - (53.75 v + 537 + 300). The scales frame P and name the same places.
TEST_F(MapRendererTest, PaperScalesTheScreensMapAndItsScalesAlike)
{
    state.showScales = true;
    const double zoom = 10.0 * 5.375;
    CScaleAxis axis;
    const QImage page = DrawPage(renderer, state, axis);
    // Profile A's marker (type 1, an X) at world (5, 5), as large as on the screen (arms
    // of 5 screen pixels, 3 printer pixels each); the base line red.
    EXPECT_EQ(page.pixelColor(805, 2194), kRed);
    EXPECT_EQ(page.pixelColor(805 + 13, 2194 + 13), kRed);
    EXPECT_EQ(page.pixelColor(805 + 13, 2194), kWhite);
    EXPECT_TRUE(Near(page, 537 + 300, 2463, kRed));
    // The hidden marker and the sections stay off the paper.
    EXPECT_FALSE(Near(page, static_cast<int>(zoom * 15 + 537), static_cast<int>(3300 - (zoom * 2 + 837)), kBlue, 4));
    EXPECT_EQ(axis.m_rcAxis.left, 150);
    EXPECT_EQ(axis.m_rcAxis.top, 300);
    EXPECT_EQ(axis.m_rcAxis.right, 2400);
    EXPECT_EQ(axis.m_rcAxis.bottom, 3000);
    EXPECT_DOUBLE_EQ(axis.m_dScale, 3.0);
    int labelled = 0;
    for (std::size_t k = 0; k < axis.m_ticksX.size(); ++k)
        if (!axis.m_labelsX[k].empty()) {
            ++labelled;
            EXPECT_NEAR(axis.m_ticksX[k], std::stod(axis.m_labelsX[k]) * zoom + 537, 1.0) << axis.m_labelsX[k];
        }
    for (std::size_t k = 0; k < axis.m_ticksY.size(); ++k)
        if (!axis.m_labelsY[k].empty()) {
            ++labelled;
            EXPECT_NEAR(axis.m_ticksY[k], 3300 - (std::stod(axis.m_labelsY[k]) * zoom + 837), 1.0)
                << axis.m_labelsY[k];
        }
    EXPECT_GE(labelled, 4);
    // The header in the top inch; nothing drawn outside P but the scales.
    EXPECT_TRUE(InkIn(page, QRect(0, 0, 2550, 300)));
    EXPECT_FALSE(InkIn(page, QRect(0, 3100, 2550, 200)));
    // The view's state is the screen's still.
    EXPECT_EQ(state.zoom, 10.0);
    EXPECT_EQ(state.offset, QPoint(-100, -100));
}

TEST_F(MapRendererTest, PaperHeaderNamesTheProjectOrTheUsersTitle)
{
    CScaleAxis axis;
    const QImage named = DrawPage(renderer, state, axis, "/surveys/north field.qvx");
    EXPECT_NE(named, DrawPage(renderer, state, axis, "/surveys/south.qvx"));
    settings.m_nTitleFlag = 1;
    settings.m_strTitleText = "Bridge deck";
    const QImage titled = DrawPage(renderer, state, axis, "/surveys/north field.qvx");
    EXPECT_EQ(titled, DrawPage(renderer, state, axis, "/surveys/south.qvx"));
    EXPECT_NE(titled, named);
    EXPECT_EQ(titled.copy(0, 300, 2550, 3000), named.copy(0, 300, 2550, 3000));
}

// A GPS project over a background whose bounds are 60..59 N, 10..11 E: five fixes on a
// diagonal across the bounds' middle, a marker (type 3, blue) at trace 21 on the third.
struct GpsMap {
    AppSettings settings;
    KQuarvisProject project{settings};
    CBackgroundMap background{testsupport::ScratchDir()};
    std::vector<std::vector<std::int32_t>> offsets{{0}};
    MapState state;

    GpsMap()
    {
        project.m_nVersion = 2;
        using mapfixtures::Fix;
        mapfixtures::AddSet(project, settings,
                            mapfixtures::Profiles(mapfixtures::Gps(
                                settings,
                                {Fix(1, 59.8, 10.2), Fix(11, 59.65, 10.35), Fix(21, 59.5, 10.5),
                                 Fix(31, 59.35, 10.65), Fix(41, 59.2, 10.8)},
                                41, {{21, 3}})));
        background.m_bounds = LatLngRect(60.0, 10.0, 59.0, 11.0);
        background.Enable(false);
        state.project = &project;
        state.settings = &settings;
        state.background = &background;
        state.client = QSize(400, 400);
        state.showScales = false;
        state.maxProfile = 4;
        state.profileOffsets = &offsets;
    }
};

// A GPS survey near 47 N, a thousandth of a degree across: labels of degrees, minutes
// and tenths of seconds, as wide as the grid's spacing. In a small and a large window
// and on paper, no label, turned or upright, touches another or a title, none runs under
// the scroll bars or off the page, and each side keeps labels.
TEST(MapRendererGps, LabelsStayApartInTheCornersAndOffTheScrollBars)
{
    GpsMap map;
    using mapfixtures::Fix;
    map.project.m_sets.clear();
    mapfixtures::AddSet(map.project, map.settings,
                        mapfixtures::Profiles(mapfixtures::Gps(
                            map.settings, {Fix(1, 47.3692, 8.5395), Fix(41, 47.3708, 8.5478)}, 41, {{21, 1}})));
    // Bounds of the map service's proportions for the small window: a degree of
    // longitude covers cos(47.37) of the pixels of a degree of latitude.
    map.background.m_bounds = LatLngRect(47.3745, 8.5390, 47.3655, 8.5483);
    MapState& state = map.state;
    state.showScales = true;
    // Labels on all four sides: left, right, top, bottom.
    auto expectEverySide = [](const CScaleAxis& axis, const std::vector<QRect>& boxes) {
        const AxisRect& a = axis.m_rcAxis;
        int sides[4] = {};
        for (const QRect& b : boxes) {
            sides[0] += b.right() < a.left;
            sides[1] += b.left() > a.right;
            sides[2] += b.bottom() < a.top;
            sides[3] += b.top() > a.bottom;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_GE(sides[k], 2) << "side " << k;
    };
    for (const QSize client : {QSize(420, 560), QSize(700, 800)}) {
        SCOPED_TRACE(std::to_string(client.width()) + " x " + std::to_string(client.height()));
        state.client = client;
        MapRenderer renderer;
        CScaleAxis axis;
        renderer.Render(state, axis);
        ASSERT_EQ(axis.m_nMode, 1);
        // Labels in a row keep about a blank's width between them.
        layoutchecks::ExpectApart(axis.DrawnBoxes(), QRect(0, 0, client.width() - 16, client.height() - 16), 4);
        expectEverySide(axis, axis.DrawnBoxes());
    }
    state.client = QSize(700, 800);
    MapRenderer renderer;
    CScaleAxis axis;
    const QImage page = DrawPage(renderer, state, axis);
    layoutchecks::ExpectApart(axis.DrawnBoxes(), page.rect(), 5 * static_cast<int>(axis.m_dScale));
    expectEverySide(axis, axis.DrawnBoxes());
    // "Latitude" stands clear of the labels beside it, which read along the same line: a
    // gap of a blank's width (5 screen pixels) at least.
    // The title is the leftmost of what stands left of the map.
    const int q = static_cast<int>(axis.m_dScale);
    QRect title;
    for (const QRect& b : axis.DrawnBoxes())
        if (b.right() < axis.m_rcAxis.left && (title.isNull() || b.left() < title.left()))
            title = b;
    ASSERT_FALSE(title.isNull());
    for (const QRect& b : axis.DrawnBoxes())
        if (b.right() < axis.m_rcAxis.left && b != title)
            EXPECT_GE(b.left() - title.right(), 5 * q) << "the title touches a label";
}

TEST(MapRendererGps, FixesAndMarkersLieOnTheBackgroundsBounds)
{
    GpsMap map;
    MapState& state = map.state;
    state.visibleTraces = 15;  // traces 1..15 shown
    MapRenderer renderer;
    CScaleAxis axis;
    const QImage image = renderer.Render(state, axis);
    EXPECT_EQ(image.pixelColor(200, 200), kBlue);        // the marker on the third fix
    EXPECT_TRUE(Near(image, 130, 130, kGreen));          // shown part: traces 1..15
    EXPECT_TRUE(Near(image, 270, 270, kBrown));          // the rest of the first profile
    EXPECT_FALSE(Near(image, 270, 270, kGreen));
    EXPECT_EQ(image.pixelColor(30, 30), kWhite);
}

// GPS printouts: the background's bounds spread over a square of the screen picture's
// proportions on the page, G = (150, 300) - (2400, 2550), and the latitude/longitude
// scales laid out around the same square.
TEST(MapRendererGps, PaperPutsTracksAndScalesInOneFrame)
{
    GpsMap map;
    MapState& state = map.state;
    state.showScales = true;
    const AxisRect g = MapRenderer::GpsPageRect(state, {150, 300, 2400, 3000});
    EXPECT_EQ(g.left, 150);
    EXPECT_EQ(g.top, 300);
    EXPECT_EQ(g.right, 2400);
    EXPECT_EQ(g.bottom, 2550);

    MapRenderer renderer;
    CScaleAxis axis;
    const QImage page = DrawPage(renderer, state, axis);
    // The marker on the third fix (59.5 N, 10.5 E, the bounds' centre) at G's centre: a
    // circle of radius 5 screen pixels, 3 printer pixels each.
    EXPECT_TRUE(Near(page, 1275 + 15, 1425, kBlue, 2));
    EXPECT_TRUE(Near(page, 1275, 1425 - 15, kBlue, 2));
    EXPECT_TRUE(Near(page, 825, 975, kBlack, 2));  // the track from the first fix at (600, 750)
    // The grid lines every 0.2 degrees across G, the marker half-way between 10.4 and 10.6.
    EXPECT_EQ(axis.m_rcAxis.left, g.left);
    EXPECT_EQ(axis.m_rcAxis.right, g.right);
    ASSERT_EQ(axis.m_ticksX.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(axis.m_ticksX[k], g.left + static_cast<int>(k) * 450) << k;
    EXPECT_EQ(axis.m_labelsX.front().substr(0, 2), "10");
    EXPECT_EQ((axis.m_ticksX[2] + axis.m_ticksX[3]) / 2, 1275);
    EXPECT_EQ(axis.m_strTitleX, "Longitude");
}

// A survey of about 450 m at mid or high latitude over a background of the map
// service's proportions (a degree of longitude covers cos(latitude) of the pixels of one
// of latitude), on a 600 x 500 client: zoom and offsets as the view sets them.
struct SurveyMap {
    AppSettings settings;
    KQuarvisProject project{settings};
    CBackgroundMap background{testsupport::ScratchDir()};
    std::vector<std::vector<std::int32_t>> offsets{{0}};
    MapState state;

    SurveyMap(double latitude, double longitude, QSize client = QSize(600, 500))
    {
        project.m_nVersion = 2;
        std::vector<CCoord> fixes;
        for (int i = 0; i < 12; ++i)  // a bent track northeast
            fixes.push_back(mapfixtures::Fix(1 + 10 * i, latitude + 0.00025 * i - 0.000004 * i * i,
                                             longitude + 0.0004 * i));
        const LatLngRect data(fixes.back().latitude, longitude, latitude, fixes.back().longitude);
        mapfixtures::AddSet(project, settings, mapfixtures::Profiles(mapfixtures::Gps(settings, fixes, 111)));
        const int w = client.width() - 100;
        const int h = client.height() - 100;
        background.SetSize(w, h);
        background.ZoomToBounds(data);
        background.SetCenter(data.Center());
        background.Enable(false);
        const LatLngRect& b = background.GetBounds();
        state.project = &project;
        state.settings = &settings;
        state.background = &background;
        state.client = client;
        state.zoom = std::min(h / ((b.lat1 - b.lat2) * 1e5), w / ((b.lng2 - b.lng1) * 1e5));
        state.offset = QPoint(static_cast<int>(std::trunc(std::trunc(b.lng1 * 1e5) * state.zoom)) - 50,
                              static_cast<int>(std::trunc(std::trunc(b.lat2 * 1e5) * state.zoom)) - 50);
        state.maxProfile = 4;
        state.profileOffsets = &offsets;
        state.showScales = true;
    }
};

// Degrees of a label "47°24' 07.7''" ("-" before a negative one), and the size of its
// last digit in degrees.
std::pair<double, double> DegreesOf(const std::string& label)
{
    std::string text = label;
    for (const std::string piece : {"\xC2\xB0", "'"})
        for (std::size_t at; (at = text.find(piece)) != std::string::npos;)
            text.replace(at, piece.size(), " ");
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double d = 0.0, m = 0.0;
    std::string seconds;
    in >> d >> m >> seconds;
    const std::size_t point = seconds.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(seconds.size() - point - 1);
    std::istringstream sin(seconds);
    sin.imbue(std::locale::classic());
    double sec = 0.0;
    sin >> sec;
    const double value = std::fabs(d) + m / 60.0 + sec / 3600.0;
    return {label[0] == '-' ? -value : value, std::pow(10.0, -decimals) / 3600.0};
}

// UTM label: the number and the size of its last digit.
std::pair<double, double> MetresOf(const std::string& label)
{
    std::istringstream in(label);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    const std::size_t point = label.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(label.size() - point - 1);
    return {v, std::pow(10.0, -decimals)};
}

double UtmOf(double lat, double lng, bool northing)
{
    ConvertLatLongToUtm(lat, lng);
    return northing ? lat : lng;
}

// The "Latitude" title: the leftmost box drawn left of the area; null when there is none.
QRect TitleBox(const CScaleAxis& axis)
{
    QRect title;
    for (const QRect& box : axis.DrawnBoxes())
        if (box.right() < axis.m_rcAxis.left && (title.isNull() || box.left() < title.left()))
            title = box;
    return title;
}

// Every grid label stands within a pixel of the place it names, as the track is drawn:
// on screen and on paper, in latitude/longitude and in UTM, at 47.4 and at 70 degrees
// north, in a window of the usual shape and a wide one. A label can say no more than its
// last digit; half of it is allowed besides. Each axis takes its step from its own
// pixels per degree: both show at least two labelled lines, however differently a degree
// of latitude and one of longitude are spread, and "Latitude" stays clear of the turned
// labels beside it.
TEST(MapRendererGps, GridLabelsStandWhereTheMapDrawsWhatTheyName)
{
    struct Case {
        double latitude, longitude;
        bool utm;
        bool paper;
        QSize client;
    };
    std::vector<Case> cases;
    for (const auto& [lat, lng] : {std::pair{47.4, 8.55}, {70.0, 23.7}})
        for (const bool utm : {false, true})
            for (const bool paper : {false, true})
                for (const QSize client : {QSize(600, 500), QSize(1400, 500)})
                    cases.push_back({lat, lng, utm, paper, client});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << (c.utm ? " UTM" : " lat/long")
                                        << (c.paper ? " paper " : " screen ") << c.client.width() << " x "
                                        << c.client.height());
        SurveyMap map(c.latitude, c.longitude, c.client);
        map.state.utmMode = c.utm;
        MapRenderer renderer;
        CScaleAxis axis;
        KMapTransform t = MapRenderer::ScreenTransform(map.state);
        if (c.paper) {
            DrawPage(renderer, map.state, axis);
            t.SetPixelRect(MapRenderer::GpsPageRect(map.state, {150, 300, 2400, 3000}));  // LetterAt300's P
        } else {
            renderer.Render(map.state, axis);
        }
        // The scales frame the area the fixes are spread over.
        ASSERT_EQ(axis.m_rcAxis.left, t.m_rcPixels.left);
        ASSERT_EQ(axis.m_rcAxis.top, t.m_rcPixels.top);
        ASSERT_EQ(axis.m_rcAxis.bottom, t.m_rcPixels.bottom);
        const LatLngRect& b = map.background.GetBounds();
        const double perLat = t.m_dScaleY;  // pixels per degree
        const double perLng = t.m_dScaleX;
        // The bounds are of the service's proportions: the grid's two axes differ.
        ASSERT_GT(perLat / perLng, 1.0 / std::cos(c.latitude * M_PI / 180.0) - 0.05);
        ASSERT_GE(axis.m_ticksY.size(), 2u);
        ASSERT_GE(axis.m_ticksX.size(), 2u);
        ASSERT_EQ(axis.m_labelsY.size(), axis.m_ticksY.size());

        // Drawn labels beside the area: at least two on each side; the title is the
        // leftmost box and keeps a blank's width (5 screen pixels) from the labels.
        const AxisRect& a = axis.m_rcAxis;
        const int q = static_cast<int>(axis.m_dScale);
        const QRect title = TitleBox(axis);
        ASSERT_FALSE(title.isNull());
        int left = 0, right = 0, top = 0, bottom = 0;
        for (const QRect& box : axis.DrawnBoxes()) {
            if (box.right() < a.left && box != title) {
                ++left;
                EXPECT_GE(box.left() - title.right(), 5 * q) << "the title touches a label";
            }
            right += box.left() > a.right;
            top += box.bottom() < a.top && box.top() > a.top - 40 * q;  // below the horizontal title
            bottom += box.top() > a.bottom;
        }
        EXPECT_GE(left, 2);
        EXPECT_GE(right, 2);
        EXPECT_GE(top, 2);
        EXPECT_GE(bottom, 2);

        for (std::size_t i = 0; i < axis.m_ticksY.size(); ++i) {
            const int y = axis.m_ticksY[i];
            if (!c.utm) {
                const auto [lat, digit] = DegreesOf(axis.m_labelsY[i]);
                const double named = t.m_rcPixels.top + (b.lat1 - lat) * perLat;
                EXPECT_LE(std::fabs(y - named), 1.0 + 0.5 * digit * perLat) << axis.m_labelsY[i] << " at y " << y;
                continue;
            }
            // Ground size of a pixel in metres, about.
            const double pixel = 111700.0 / perLat;
            const double lat = t.ToLatLng(QPoint(t.m_rcPixels.left, y)).lat;
            for (const bool right : {false, true}) {
                const std::string& label = right ? axis.m_labelsYRight[i] : axis.m_labelsY[i];
                const auto [northing, digit] = MetresOf(label);
                EXPECT_LE(std::fabs(northing - UtmOf(lat, right ? b.lng2 : b.lng1, true)), pixel + 0.5 * digit)
                    << label << (right ? " right" : " left") << " at y " << y;
            }
        }
        for (std::size_t i = 0; i < axis.m_ticksX.size(); ++i) {
            const int x = axis.m_ticksX[i];
            if (!c.utm) {
                const auto [lng, digit] = DegreesOf(axis.m_labelsX[i]);
                const double named = t.m_rcPixels.left + (lng - b.lng1) * perLng;
                EXPECT_LE(std::fabs(x - named), 1.0 + 0.5 * digit * perLng) << axis.m_labelsX[i] << " at x " << x;
                continue;
            }
            const double pixel = 111700.0 * std::cos(c.latitude * M_PI / 180.0) / perLng;
            const double lng = t.ToLatLng(QPoint(x, t.m_rcPixels.top)).lng;
            for (const bool top : {false, true}) {
                const std::string& label = top ? axis.m_labelsXTop[i] : axis.m_labelsX[i];
                const auto [easting, digit] = MetresOf(label);
                EXPECT_LE(std::fabs(easting - UtmOf(top ? b.lat1 : b.lat2, lng, false)), pixel + 0.5 * digit)
                    << label << (top ? " top" : " bottom") << " at x " << x;
            }
        }
    }
}

// Rows (alongY) or columns of `image` that hold ink in the columns (rows) of `box`,
// looked for up to `reach` pixels beyond the box along its axis: where a label is drawn.
std::pair<int, int> InkSpan(const QImage& image, const QRect& box, bool alongY, int reach)
{
    int first = INT_MAX, last = INT_MIN;
    const int from = (alongY ? box.top() : box.left()) - reach;
    const int to = (alongY ? box.bottom() : box.right()) + reach;
    for (int a = std::max(from, 0); a <= std::min(to, (alongY ? image.height() : image.width()) - 1); ++a) {
        const int b0 = alongY ? box.left() : box.top();
        const int b1 = alongY ? box.right() : box.bottom();
        for (int b = b0; b <= b1; ++b)
            if (qGray(alongY ? image.pixel(b, a) : image.pixel(a, b)) < 250) {
                first = std::min(first, a);
                last = std::max(last, a);
                break;
            }
    }
    return {first, last};
}

// Every label beside, above and below the map stands centred on its tick, drawn where
// its box says; the title beside the map is left out (it is the leftmost box), and so is
// the one above the labels. Returns the labels looked at.
int ExpectLabelsCentredOnTheirTicks(const QImage& image, const CScaleAxis& axis)
{
    const AxisRect& a = axis.m_rcAxis;
    const int q = static_cast<int>(axis.m_dScale);
    const QRect title = TitleBox(axis);
    int checked = 0;
    for (const QRect& box : axis.DrawnBoxes()) {
        const bool beside = (box.right() < a.left || box.left() > a.right) && box != title;
        const bool aboveOrBelow = (box.bottom() < a.top && box.top() > a.top - 40 * q) || box.top() > a.bottom;
        if (!beside && !aboveOrBelow)
            continue;
        const std::vector<int>& ticks = beside ? axis.m_ticksY : axis.m_ticksX;
        const double centre = beside ? (box.top() + box.bottom()) / 2.0 : (box.left() + box.right()) / 2.0;
        int tick = ticks.front();
        for (const int t : ticks)
            if (std::fabs(t - centre) < std::fabs(tick - centre))
                tick = t;
        EXPECT_LE(std::fabs(centre - tick), 1.0) << (beside ? "a label beside" : "a label above or below")
                                                 << " the map, centred at " << centre << ", its tick at " << tick;
        // The box is where the ink is.
        const auto [first, last] = InkSpan(image, box, beside, 6 * q);
        EXPECT_LE(std::abs(first - (beside ? box.top() : box.left())), 1) << "the label at " << centre;
        EXPECT_LE(std::abs(last - (beside ? box.bottom() : box.right())), 1) << "the label at " << centre;
        ++checked;
    }
    return checked;
}

// Every label beside the map stands centred on its tick: the latitudes (and northings) on
// theirs, the longitudes (and eastings) on theirs, on screen and on paper, at 47.4 and 70
// degrees north, in a window of the usual shape and a wide one. The longitudes once stood
// 5 pixels right of theirs, on paper 10.
TEST(MapRendererGps, EveryLabelStandsCentredOnItsTick)
{
    for (const double latitude : {47.4, 70.0})
        for (const bool utm : {false, true})
            for (const bool paper : {false, true})
                for (const QSize client : {QSize(600, 500), QSize(1400, 500)}) {
                    SCOPED_TRACE(testing::Message() << latitude << (utm ? " UTM" : " lat/long")
                                                    << (paper ? " paper " : " screen ") << client.width() << " x "
                                                    << client.height());
                    SurveyMap map(latitude, latitude > 50.0 ? 23.7 : 8.55, client);
                    map.state.utmMode = utm;
                    MapRenderer renderer;
                    CScaleAxis axis;
                    const QImage image = paper ? DrawPage(renderer, map.state, axis) : renderer.Render(map.state, axis);
                    EXPECT_GE(ExpectLabelsCentredOnTheirTicks(image, axis), 8);
                }
}

}  // namespace

TEST(MapMarkerTip, BoxHoldsEveryLineBesideItsCorner)
{
    const QRect one = MapRenderer::MarkerTipRect(QPoint(100, 100), QStringLiteral("BC"), true);
    const QRect two = MapRenderer::MarkerTipRect(QPoint(100, 100), QStringLiteral("A\nBC"), true);
    EXPECT_EQ(one.topLeft(), QPoint(95, 95));  // grown by 5 around the corner
    EXPECT_EQ(two.width(), one.width());       // as wide as the widest line
    EXPECT_GT(two.height(), one.height() + 8);
    const QRect above = MapRenderer::MarkerTipRect(QPoint(100, 100), QStringLiteral("A\nBC"), false);
    EXPECT_EQ(above.bottomRight(), QPoint(104, 104));
    EXPECT_EQ(above.size(), two.size());
    EXPECT_TRUE(MapRenderer::MarkerTipRect(QPoint(100, 100), QString(), true).isNull());

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    MapRenderer::DrawMarkerTip(painter, QPoint(100, 100), QStringLiteral("A\nBC"), true);
    painter.end();
    EXPECT_EQ(image.pixelColor(two.center().x(), two.top() + 2), QColor(255, 255, 179));  // light yellow
    EXPECT_EQ(image.pixelColor(two.center().x(), two.top()), QColor(0, 0, 0));            // the outline
    int dark = 0;  // the text
    for (int y = two.top() + 3; y < two.bottom() - 2; ++y)
        for (int x = two.left() + 3; x < two.right() - 2; ++x)
            dark += image.pixelColor(x, y).value() < 100 ? 1 : 0;
    EXPECT_GT(dark, 10);
    EXPECT_EQ(image.pixelColor(90, 90), QColor(255, 255, 255));
}

// The site map's picture: base lines, profiles, the part the data view shows, markers
// with the selected one boxed, the scales and their multiplier, on screen and on paper.

#include "views/maprenderer.h"

#include "views/backgroundmap.h"

#include "mapfixtures.h"
#include "testsupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <limits>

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

// One baseline along x from 0 to 20 m; profile A crosses it at 5 m, B at 15 m, both
// running up 100 traces of 0.1 m. Drawn at 10 pixels a metre with the origin at
// (100, 300) of a 400 x 400 client: trace t of A at (150, 300 - t), of B at (250, 300 - t).
// Markers: A trace 50 red; B trace 20 blue but hidden, trace 80 green (selected).
class MapRendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.m_nOrientation = 1;
        project.m_nVersion = 1;
        mapfixtures::AddSet(
            project, settings,
            mapfixtures::Profiles(
                mapfixtures::Baseline(settings, {0, 0, 0}, {20, 0, 0}, 5.0, 100, 0.1, 270.0, {{50, 1}}),
                mapfixtures::Baseline(settings, {0, 0, 0}, {20, 0, 0}, 15.0, 100, 0.1, 270.0,
                                      {{20, 3, false}, {80, 2}})));
        offsets = {{0, 0}};
        state.project = &project;
        state.settings = &settings;
        state.client = QSize(400, 400);
        state.offset = QPoint(-100, -100);
        state.zoom = 10.0;
        state.showScales = false;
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
    EXPECT_TRUE(Near(image, 250, 275, kSky));
    // Markers at their traces; the hidden one is not drawn; the selected one is boxed.
    EXPECT_EQ(image.pixelColor(150, 250), kRed);
    EXPECT_NE(image.pixelColor(250, 280), kBlue);
    EXPECT_EQ(image.pixelColor(250, 220), kGreen);
    EXPECT_EQ(image.pixelColor(242, 215), kBlack);
    EXPECT_EQ(image.pixelColor(142, 245), kWhite);  // A's marker is not selected
    // Without scales nothing frames the map.
    EXPECT_EQ(image.pixelColor(45, 200), kWhite);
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
        {"forward", true, 0, 275, 250},              // traces 10..40
        {"offset", true, -5, 280, 262},              // traces 5..35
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

TEST(MapRendererGps, FixesAndMarkersLieOnTheBackgroundsBounds)
{
    AppSettings settings;
    KQuarvisProject project(settings);
    project.m_nVersion = 2;
    using mapfixtures::Fix;
    // Five fixes on a diagonal across the bounds' middle; a marker at trace 21 (the third fix).
    mapfixtures::AddSet(project, settings,
                        mapfixtures::Profiles(mapfixtures::Gps(
                            settings,
                            {Fix(1, 59.8, 10.2), Fix(11, 59.65, 10.35), Fix(21, 59.5, 10.5), Fix(31, 59.35, 10.65),
                             Fix(41, 59.2, 10.8)},
                            41, {{21, 3}})));
    CBackgroundMap background(testsupport::ScratchDir());
    background.m_bounds = LatLngRect(60.0, 10.0, 59.0, 11.0);
    background.Enable(false);
    std::vector<std::vector<std::int32_t>> offsets{{0}};
    MapState state;
    state.project = &project;
    state.settings = &settings;
    state.background = &background;
    state.client = QSize(400, 400);
    state.showScales = false;
    state.maxProfile = 4;
    state.visibleTraces = 15;  // traces 1..15 shown
    state.profileOffsets = &offsets;
    MapRenderer renderer;
    CScaleAxis axis;
    const QImage image = renderer.Render(state, axis);
    EXPECT_EQ(image.pixelColor(200, 200), kBlue);        // the marker on the third fix
    EXPECT_TRUE(Near(image, 130, 130, kGreen));          // shown part: traces 1..15
    EXPECT_TRUE(Near(image, 270, 270, kBrown));          // the rest of the first profile
    EXPECT_FALSE(Near(image, 270, 270, kGreen));
    EXPECT_EQ(image.pixelColor(30, 30), kWhite);
}

}  // namespace

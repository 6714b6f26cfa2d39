// The site map in the program: its view (extents, fits, zooms, moves, scroll bars and
// keys on survey folders written by the test), its frame (toolbar, zoom field, size),
// and the document opening, hiding, showing and closing it beside the data view.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/mapview.h"
#include "app/project/projmngr.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "app/sitemap/spectoolbar.h"

#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/radarprofileset.h"
#include "model/utm.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/windowplacement.h"

#include "../../model/projectfixtures.h"
#include "../../views/mapserver.h"
#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using projectfixtures::Fix;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

const QColor kGreen(0, 255, 0);

// Baseline (0, 0)-(10, 0); LINE01 crosses it at 2 m, LINE02 at 6 m; each 3 traces of
// 0.5 m, running up (orientation 1): traces at y = 0, 0.5, 1.
std::string BaselineProject(const std::string& dir, int traces = 3)
{
    ProfileFiles f;
    f.traces = traces;
    WriteProfile(dir, "LINE01", f);
    WriteProfile(dir, "LINE02", f);
    return testsupport::WriteFile(dir + "/Site.qvx",
                                  "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                                  "START_Y:0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                                  "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n"
                                  "LINE02\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:6.000\r\n");
}

// Everything on one point: the baseline has no length and the one trace lies on its start.
std::string OnePointProject(const std::string& dir)
{
    ProfileFiles f;
    f.traces = 1;
    WriteProfile(dir, "P", f);
    return testsupport::WriteFile(dir + "/Point.qvx",
                                  "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:3.700\r\n"
                                  "START_Y:4.200\r\nSTOP_X:3.700\r\nSTOP_Y:4.200\r\nNUMBER_OF_PROFILES:1\r\n"
                                  "P\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:0.000\r\n");
}

// One GPS line of five fixes near 59.91 N 10.75 E, traces 1..41.
std::string GpsProject(const std::string& dir)
{
    ProfileFiles f;
    f.traces = 41;
    for (int i = 0; i < 5; ++i)
        f.coordinates += Fix(1 + 10 * i, 59.9100 + 0.0002 * i, 10.7500 + 0.0003 * i, 40.0);
    WriteProfile(dir, "G", f);
    return testsupport::WriteFile(dir + "/Gps.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
}

// Records what the view tells its frame.
class ZoomProbe : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM, platform::LPARAM lParam) override
    {
        if (msg == UM_SET_ZOOM_TEXT)
            zooms.push_back(*reinterpret_cast<const float*>(lParam));
        return 0;
    }
    std::vector<float> zooms;
};

// A document that counts the window work it asks for.
class CountingDoc : public CQuarvisDoc {
public:
    using CQuarvisDoc::CQuarvisDoc;
    int ReloadDataViews(int) override { return ++reloads; }
    void TileWindowsVertically() override { ++tiles; }
    QMdiArea* GetMdiArea() const override { return area; }
    int reloads = 0;
    int tiles = 0;
    QMdiArea* area = nullptr;
};

class MapViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        appfixtures::ResetSiteMapSettings();
        settings.m_nOrientation = 1;
        settings.m_bData32 = 0;
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
    }

    // The view of a project, shown at a client of w x h and initialised.
    CMapView& Open(const std::string& path, int w = 600, int h = 500)
    {
        view.reset();
        doc = std::make_unique<CountingDoc>(settings);
        EXPECT_EQ(1, doc->OnOpenDocument(path));
        view = std::make_unique<CMapView>(*doc);
        view->SetZoomTarget(&zoomText);
        view->resize(w, h);
        view->show();
        view->OnInitialUpdate();
        return *view;
    }

    AppSettings settings;
    std::unique_ptr<CountingDoc> doc;
    std::unique_ptr<CMapView> view;
    ZoomProbe zoomText;
};

TEST_F(MapViewTest, ExtentAndDefaultZoomOfBaselineProjects)
{
    struct Case {
        const char* name;
        bool onePoint;
        int orientation;
        CMapView::Extent extent;
    } cases[] = {
        // Base line x 0..10, traces y 0..1 (just below 1 with the six-decimal pi),
        // truncated and grown by 2 units.
        {"baseline", false, 1, {-2, -2, 12, 2}},
        // Left-handed: world y runs to the right.
        {"orientation_0", false, 0, {-2, -2, 2, 12}},
        // All on one point: 4 x 4 units around its truncated coordinates.
        {"one_point", true, 1, {1, 2, 5, 6}},
    };
    for (const Case& c : cases) {
        settings.m_nOrientation = c.orientation;
        const std::string dir = testsupport::ScratchDir();
        CMapView& v = Open(c.onePoint ? OnePointProject(dir) : BaselineProject(dir));
        const CMapView::Extent e = v.ComputeExtent(false);
        EXPECT_EQ(e.left, c.extent.left) << c.name;
        EXPECT_EQ(e.top, c.extent.top) << c.name;
        EXPECT_EQ(e.right, c.extent.right) << c.name;
        EXPECT_EQ(e.bottom, c.extent.bottom) << c.name;
        const double zoom = std::min((v.height() - 100.0) / (e.bottom - e.top), (v.width() - 100.0) / (e.right - e.left));
        EXPECT_DOUBLE_EQ(v.m_dZoom, zoom) << c.name;
        EXPECT_DOUBLE_EQ(v.m_dDefaultZoom, zoom) << c.name;
        EXPECT_EQ(v.m_nOffsetX, static_cast<int>(e.left * zoom) - 50) << c.name;
        EXPECT_EQ(v.m_nOffsetY, static_cast<int>(e.top * zoom) - 50) << c.name;
        EXPECT_TRUE(zoomText.zooms.empty()) << c.name;  // the initial update shows no zoom
        EXPECT_FALSE(v.m_background.m_bEnabled) << c.name;
    }
}

TEST_F(MapViewTest, FitsZoomToTheExtentAndShowOneHundredPercent)
{
    CMapView& v = Open(BaselineProject(testsupport::ScratchDir()));
    const float w = v.width() - 100.0f;
    const float h = v.height() - 100.0f;
    v.OnHorizontalFit();
    EXPECT_DOUBLE_EQ(v.m_dZoom, static_cast<double>(w / 14.0f));
    v.OnVerticalFit();
    EXPECT_DOUBLE_EQ(v.m_dZoom, static_cast<double>(h / 4.0f));
    v.OnZoomIn();
    v.OnDefaultView();
    EXPECT_DOUBLE_EQ(v.m_dZoom, static_cast<double>(std::min(h / 4.0f, w / 14.0f)));
    EXPECT_EQ(v.m_nZoomTool, 0);
    EXPECT_EQ(zoomText.zooms, (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(MapViewTest, TinyClientsAndEmptyProjectsGiveAPositiveZoomAndAPicture)
{
    // A client of 100 pixels or less: the smallest zoom, never zero or negative.
    CMapView& v = Open(BaselineProject(testsupport::ScratchDir()), 90, 80);
    EXPECT_DOUBLE_EQ(v.m_dZoom, CMapView::kMinZoom);
    EXPECT_EQ(v.RenderPicture().size(), QSize(90, 80));

    // The default view follows a resize while it is shown.
    v.resize(600, 500);
    EXPECT_DOUBLE_EQ(v.m_dZoom, std::min(400.0 / 4.0, 500.0 / 14.0));
    // After a zoom of the user's, a resize keeps it.
    v.OnZoomIn();
    v.OnLButtonDown({300, 250});
    const double zoomed = v.m_dZoom;
    v.resize(700, 500);
    EXPECT_DOUBLE_EQ(v.m_dZoom, zoomed);

    // GPS projects that hold nothing to show: an empty extent, no map request, a picture.
    struct Case {
        const char* name;
        void (*spoil)(KQuarvisProject&);
    } cases[] = {
        {"no_set", [](KQuarvisProject& p) { p.m_sets.clear(); }},
        {"set_without_profiles", [](KQuarvisProject& p) { p.m_sets[0]->m_matrix.Reset(1); }},
        {"profile_without_fixes",
         [](KQuarvisProject& p) { static_cast<KGPSProfile*>(p.m_sets[0]->m_matrix.GetProfile(0))->m_coords.clear(); }},
    };
    for (const Case& c : cases) {
        view.reset();
        doc = std::make_unique<CountingDoc>(settings);
        ASSERT_EQ(1, doc->OnOpenDocument(GpsProject(testsupport::ScratchDir()))) << c.name;
        c.spoil(*doc->m_pProject);
        view = std::make_unique<CMapView>(*doc);
        view->resize(600, 500);
        view->show();
        view->OnInitialUpdate();
        const CMapView::Extent e = view->ComputeExtent(false);
        EXPECT_EQ(e.right - e.left, 0) << c.name;
        EXPECT_TRUE(std::isfinite(view->m_dZoom) && view->m_dZoom > 0.0) << c.name;
        EXPECT_FALSE(view->m_background.NeedsDownload()) << c.name;
        EXPECT_EQ(view->RenderPicture().size(), QSize(600, 500)) << c.name;
        view->OnDefaultView();
        view->OnVScroll(CMapView::SB_LINEDOWN);
    }
}

TEST_F(MapViewTest, ASingleFixGivesAMinimalExtent)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles f;
    f.traces = 5;
    f.coordinates = Fix(1, 59.91, 10.75, 40.0);
    WriteProfile(dir, "G", f);
    CMapView& v = Open(testsupport::WriteFile(dir + "/One.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n"));
    const CMapView::Extent e = v.ComputeExtent(true);  // the background's image around the fix
    EXPECT_GT(e.right - e.left, 0);
    EXPECT_GT(e.bottom - e.top, 0);
    EXPECT_TRUE(std::isfinite(v.m_dZoom) && v.m_dZoom > 0.0);
    EXPECT_EQ(v.m_background.GetZoom(), 20);
    EXPECT_EQ(v.RenderPicture().size(), QSize(600, 500));
}

// The toolkit's scroll bars compute in int and unsigned: a range plus page near 2^32
// wraps, and their paint divides by it. Whatever the extent and zoom, the bars keep
// well inside that, paint with the view, and still scroll.
TEST_F(MapViewTest, ScrollBarsHoldExtentsAtTheIntLimits)
{
    auto gps = [this](std::vector<std::pair<double, double>> fixes) {
        return [fixes](KQuarvisProject& p) {
            auto* g = static_cast<KGPSProfile*>(p.m_sets[0]->m_matrix.GetProfile(0));
            g->m_coords.clear();
            int trace = 1;
            for (const auto& [lat, lng] : fixes) {
                CCoord c{};
                c.trace = trace;
                trace += 10;
                c.latitude = lat;
                c.longitude = lng;
                g->m_coords.push_back(c);
            }
        };
    };
    auto baseline = [](double from, double to, double dist) {
        const std::string dir = testsupport::ScratchDir();
        ProfileFiles f;
        f.traces = 5;
        WriteProfile(dir, "LINE01", f);
        const std::string a = platform::Format("%.17g", from);
        const std::string b = platform::Format("%.17g", to);
        return testsupport::WriteFile(dir + "/Vast.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\n"
                                                         "START_X:" + a + "\r\nSTART_Y:" + a + "\r\nSTOP_X:" + b +
                                                         "\r\nSTOP_Y:" + b + "\r\nNUMBER_OF_PROFILES:1\r\n"
                                                         "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\n"
                                                         "X_DIST2BASE:" + platform::Format("%.17g", dist) + "\r\n");
    };
    // Traces a million kilometres apart.
    auto vastInterval = [] {
        const std::string dir = testsupport::ScratchDir();
        ProfileFiles f;
        f.header = false;
        f.traces = 5;
        WriteProfile(dir, "LINE01", f);
        testsupport::WriteFile(dir + "/LINE01.RAD", "SAMPLES:4\r\nDISTANCE FLAG:1\r\nTIME FLAG:0\r\n"
                                                    "DISTANCE INTERVAL:1e12\r\nLAST TRACE:5\r\n");
        return testsupport::WriteFile(dir + "/Wide.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\n"
                                                         "START_X:0\r\nSTART_Y:0\r\nSTOP_X:10\r\nSTOP_Y:0\r\n"
                                                         "NUMBER_OF_PROFILES:1\r\nLINE01\r\nX_LENGTH:0.000\r\n"
                                                         "X_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n");
    };
    struct Case {
        const char* name;
        std::string path;
        std::function<void(KQuarvisProject&)> spoil;
        double zoom;  // 0: the default view's
    };
    const Case cases[] = {
        // No coordinate file gives fixes off the globe; a conversion or an edit can.
        {"gps_longitude_1e5", GpsProject(testsupport::ScratchDir()), gps({{10.0, 100000.0}}), 0.0},
        {"gps_longitude_-1e9", GpsProject(testsupport::ScratchDir()), gps({{-1e6, -1e9}, {5.0, 5.0}}), 0.0},
        // The whole globe: a page of the world is more than 2^31 tenth-microdegrees.
        {"gps_world", GpsProject(testsupport::ScratchDir()), gps({{-85.0, -90.0}, {85.0, 90.0}}), 0.0},
        {"gps_world_zoomed", GpsProject(testsupport::ScratchDir()), gps({{-85.0, -90.0}, {85.0, 90.0}}),
         CMapView::kMaxZoom},
        {"baseline_int_limits", baseline(-1e15, 1e15, 1e15), nullptr, 0.0},
        {"baseline_int_limits_zoomed", baseline(-1e15, 1e15, -1e15), nullptr, CMapView::kMaxZoom},
        {"baseline_zoomed_in", BaselineProject(testsupport::ScratchDir()), nullptr, CMapView::kMaxZoom},
        {"baseline_zoomed_out", baseline(-1e9, 1e9, 0.0), nullptr, CMapView::kMinZoom},
        {"baseline_vast_distance_interval", vastInterval(), nullptr, 0.0},
        {"baseline_vast_distance_interval_zoomed", vastInterval(), nullptr, CMapView::kMaxZoom},
    };
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        doc = std::make_unique<CountingDoc>(settings);
        ASSERT_EQ(1, doc->OnOpenDocument(c.path));
        if (c.spoil)
            c.spoil(*doc->m_pProject);
        view = std::make_unique<CMapView>(*doc);
        view->resize(600, 500);
        view->show();
        view->OnInitialUpdate();
        if (c.zoom > 0.0) {
            view->m_dZoom = c.zoom;
            view->RecalcLayout();
        }
        for (int step = 0; step < 4; ++step) {
            for (QScrollBar* bar : {view->HorizontalBar(), view->VerticalBar()}) {
                const std::int64_t span = static_cast<std::int64_t>(bar->maximum()) - bar->minimum() + bar->pageStep();
                EXPECT_LE(span, kLimit + 1) << bar->objectName().toStdString() << " step " << step;
                EXPECT_GE(bar->pageStep(), 1);
            }
            // The scroll bars paint with the view.
            EXPECT_EQ(view->grab().size(), QSize(600, 500));
            switch (step) {
            case 0: view->HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
            case 1: view->VerticalBar()->triggerAction(QAbstractSlider::SliderToMaximum); break;
            case 2: view->OnHScroll(CMapView::SB_THUMBPOSITION, INT_MIN); break;
            default: break;
            }
        }
    }

    // The world seen whole: the widget bar steps coarsely, the designed position is exact
    // and a step of the bar's is the designed step.
    view.reset();
    doc = std::make_unique<CountingDoc>(settings);
    ASSERT_EQ(1, doc->OnOpenDocument(GpsProject(testsupport::ScratchDir())));
    gps({{-60.0, -60.0}, {60.0, 60.0}})(*doc->m_pProject);
    CMapView& v = *(view = std::make_unique<CMapView>(*doc));
    v.resize(600, 500);
    v.show();
    v.OnInitialUpdate();
    const CMapView::ScrollInfo h = v.HorizontalInfo();
    ASSERT_GT(static_cast<std::int64_t>(h.nMax) - h.nMin + h.nPage, kLimit);
    v.HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const std::int64_t page = h.nPage;
    const std::int64_t expected = std::min<std::int64_t>(h.nPos + page / 4, h.nMax - page);
    EXPECT_EQ(v.HorizontalInfo().nPos, expected);
    // The thumb stands where the designed position is, in the bar's coarser steps.
    const QScrollBar& bar = *v.HorizontalBar();
    const std::int64_t top = std::max<std::int64_t>(h.nMin, h.nMax - (page - 1));
    ASSERT_GT(bar.maximum(), bar.minimum());
    EXPECT_NEAR(static_cast<double>(bar.value() - bar.minimum()) / (bar.maximum() - bar.minimum()),
                static_cast<double>(expected - h.nMin) / static_cast<double>(top - h.nMin), 1e-6);
}

TEST_F(MapViewTest, ZoomToolKeepsThePointUnderTheCursor)
{
    CMapView& v = Open(BaselineProject(testsupport::ScratchDir()));
    const double base = v.m_dZoom;
    const QPoint at(200, 300);
    const point3D before = v.ScreenToWorld(at.x(), at.y());

    v.OnLButtonDown(at);  // no tool: nothing zooms
    EXPECT_DOUBLE_EQ(v.m_dZoom, base);
    v.OnZoomIn();
    EXPECT_TRUE(v.OnUpdateZoomIn());
    v.OnLButtonDown(at);
    v.OnLButtonDown(at);
    EXPECT_DOUBLE_EQ(v.m_dZoom, base * 4.0);
    EXPECT_EQ(zoomText.zooms, (std::vector<float>{2.0f, 4.0f}));
    const point3D after = v.ScreenToWorld(at.x(), at.y());
    EXPECT_NEAR(after.x, before.x, 2.0 / v.m_dZoom);
    EXPECT_NEAR(after.y, before.y, 2.0 / v.m_dZoom);

    v.OnLButtonDown({20, 300});  // on the scales' frame: nothing
    EXPECT_DOUBLE_EQ(v.m_dZoom, base * 4.0);
    v.OnZoomOut();
    EXPECT_TRUE(v.OnUpdateZoomOut());
    v.OnLButtonDown(at);
    EXPECT_DOUBLE_EQ(v.m_dZoom, base * 2.0);
    v.OnZoomOut();
    EXPECT_EQ(v.m_nZoomTool, 0);
}

TEST_F(MapViewTest, MovesAndScrollBarsShiftTheOffsets)
{
    CMapView& v = Open(BaselineProject(testsupport::ScratchDir()));
    auto h = [&] { return v.HorizontalInfo(); };
    const int x0 = v.m_nOffsetX;
    const int p0 = h().nPos;
    v.OnMoveRight();
    EXPECT_EQ(h().nPos, p0 + 10);
    EXPECT_EQ(v.m_nOffsetX, x0 + 10);
    v.OnMoveLeft();
    EXPECT_EQ(v.m_nOffsetX, x0);

    // Steps of 10 to the end; within 10 of it the position snaps to the maximum, and
    // the offset always moves with the position.
    for (int i = 0; i < 1000 && h().nPos < h().nMax; ++i) {
        const int pos = h().nPos;
        const int x = v.m_nOffsetX;
        v.OnMoveRight();
        EXPECT_EQ(v.m_nOffsetX - x, h().nPos - pos);
        EXPECT_TRUE(h().nPos == pos + 10 || h().nPos == h().nMax);
    }
    EXPECT_EQ(h().nPos, h().nMax);

    const int y0 = v.m_nOffsetY;
    const int v0 = v.VerticalInfo().nPos;
    v.OnVScroll(CMapView::SB_ENDSCROLL);
    EXPECT_EQ(v.m_nOffsetY, y0);
    v.OnVScroll(CMapView::SB_PAGEDOWN);  // 50 pixels, the bar counting downward
    EXPECT_EQ(v.VerticalInfo().nPos, std::min(v0 + 50, v.VerticalInfo().nMax));
    EXPECT_EQ(v.m_nOffsetY, y0 - (v.VerticalInfo().nPos - v0));
    // The widget bar shows the designed position (as far as its page lets it go).
    EXPECT_EQ(v.VerticalBar()->value(), std::min(v.VerticalInfo().nPos, v.VerticalBar()->maximum()));
}

TEST_F(MapViewTest, KeysMoveZoomAndStepThroughProfiles)
{
    CMapView& v = Open(BaselineProject(testsupport::ScratchDir()));
    const int x0 = v.m_nOffsetX;
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_EQ(v.m_nOffsetX, x0 + 10);
    QTest::keyClick(&v, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(v.m_nZoomTool, 1);
    QTest::keyClick(&v, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(v.m_nZoomTool, 2);
    QTest::keyClick(&v, Qt::Key_Slash);  // not the numeric pad's
    EXPECT_EQ(v.m_nZoomTool, 2);
    QTest::keyClick(&v, Qt::Key_Escape);  // default view
    EXPECT_EQ(v.m_nZoomTool, 0);
    EXPECT_EQ(v.m_nOffsetX, x0);

    // Shift+Left at the first profile changes nothing but still reloads the data views.
    QTest::keyClick(&v, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(doc->m_nFirstVisibleProfile, 0);
    EXPECT_EQ(doc->reloads, 1);
    QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);  // there are two profiles
    EXPECT_EQ(doc->m_nFirstVisibleProfile, 1);
    EXPECT_EQ(doc->reloads, 3);
    EXPECT_EQ(v.m_nOffsetX, x0);
}

TEST_F(MapViewTest, GpsScrollingMovesTheMapsCentre)
{
    CMapView& v = Open(GpsProject(testsupport::ScratchDir()));
    ASSERT_TRUE(v.m_background.m_bEnabled);
    // A data rectangle narrower than the image: line steps are ignored.
    LatLngRect narrow = v.m_background.GetBounds();
    narrow.Inflate(-(narrow.lat1 - narrow.lat2) / 4, -(narrow.lng2 - narrow.lng1) / 4);
    v.m_dataRect = narrow;
    v.RecalcLayout();
    const LatLng c0 = v.m_background.GetCenter();
    v.OnHScroll(CMapView::SB_LINEUP);
    v.OnVScroll(CMapView::SB_LINEDOWN);
    EXPECT_EQ(v.m_background.GetCenter(), c0);

    // A wider one: a line right moves the centre east by a quarter of the image.
    LatLngRect wide = v.m_background.GetBounds();
    wide.Inflate(wide.lat1 - wide.lat2, wide.lng2 - wide.lng1);
    v.m_dataRect = wide;
    v.RecalcLayout();
    const double quarter = (v.m_background.GetBounds().lng2 - v.m_background.GetBounds().lng1) / 4;
    v.OnHScroll(CMapView::SB_LINEDOWN);
    EXPECT_NEAR(v.m_background.GetCenter().lng, c0.lng + quarter, quarter / 10);
    EXPECT_NEAR(v.m_background.GetCenter().lat, c0.lat, 1e-6);
    // The offsets follow the image's south-west corner.
    const LatLng sw = v.m_background.GetBounds().GetSouthWest();
    EXPECT_EQ(v.m_nOffsetX, static_cast<int>(static_cast<int>(sw.lng * 100000) * v.m_dZoom) - 50);
}

TEST_F(MapViewTest, TheStaticMapIsFetchedAfterThePaintNotInIt)
{
    MapServer server;
    server.body = PngBytes(500, 400, QColor(10, 200, 30));
    PointSettingsAt(server.Port());
    CMapView& v = Open(GpsProject(testsupport::ScratchDir()));
    v.repaint();
    EXPECT_TRUE(server.requests.empty());  // painting never waits for the network
    for (int i = 0; i < 200 && !v.m_background.m_bLoaded; ++i)
        QTest::qWait(10);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_NE(server.requests[0].find("&size=500x400"), std::string::npos);  // the inner rectangle
    EXPECT_EQ(v.RenderPicture().pixelColor(60, 60), QColor(10, 200, 30));

    // A failed request is not asked again at every paint, only for a new request; its
    // message comes once.
    server.status = "500 Internal Server Error";
    v.OnZoomIn();
    v.OnLButtonDown({300, 250});
    for (int i = 0; i < 20; ++i) {
        v.repaint();
        QTest::qWait(10);
    }
    EXPECT_EQ(server.requests.size(), 2u);
    v.OnLButtonDown({300, 250});
    for (int i = 0; i < 20; ++i) {
        v.repaint();
        QTest::qWait(10);
    }
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(testsupport::Boxes().size(), 1u);
}

// Degrees of a position pane's "47°24'07.7''" (or "-0°..."), with a tenth of a second.
double PaneDegrees(QString text)
{
    text.replace(QChar(0xB0), QLatin1Char(' ')).replace(QLatin1Char('\''), QLatin1Char(' '));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nan("");
    const double value = std::fabs(parts[0].toDouble()) + parts[1].toDouble() / 60.0 + parts[2].toDouble() / 3600.0;
    return text.startsWith(QLatin1Char('-')) ? -value : value;
}

// Where the map draws a fix, the position pane reads that fix: its latitude and
// longitude, and in UTM mode its northing and easting, each within the ground size of a
// pixel and the pane's last digit (a tenth of a second, a metre that is cut off). A
// degree of longitude covers fewer pixels than one of latitude: at 47.4 and at 70
// degrees north, about 0.68 and 0.34 of them.
TEST_F(MapViewTest, PositionPaneReadsEachFixWhereTheMapDrawsIt)
{
    for (const auto& [lat0, lng0] : {std::pair{47.4, 8.55}, {70.0, 23.7}}) {
        SCOPED_TRACE(lat0);
        const std::string dir = testsupport::ScratchDir();
        ProfileFiles f;
        f.traces = 111;
        for (int i = 0; i < 12; ++i)
            f.coordinates += Fix(1 + 10 * i, lat0 + 0.00025 * i - 0.000004 * i * i, lng0 + 0.0004 * i, 400.0);
        WriteProfile(dir, "TRACK", f);
        const std::string path = dir + "/Track.qvx";
        CMapView& v = Open(testsupport::WriteFile(path, "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nTRACK\r\n"));
        const auto* track = dynamic_cast<const KGPSProfile*>(doc->m_pProject->m_sets[0]->m_matrix.GetProfile(0));
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->m_coords.size(), 12u);

        const KMapTransform t = MapRenderer::ScreenTransform(v.BuildState());
        const double tenth = 0.1 / 3600.0;
        const double pixelLat = 1.0 / t.m_dScaleY;  // degrees
        const double pixelLng = 1.0 / t.m_dScaleX;
        const double metresLat = pixelLat * 111700.0;
        const double metresLng = pixelLng * 111700.0 * std::cos(lat0 * M_PI / 180.0);
        for (const CCoord& fix : track->m_coords) {
            const QPoint at = t.ToScreen(fix);
            v.OnMouseMove(at);
            v.m_bUtmMode = 0;
            const QString text = v.OnUpdatePositionPane();
            const QRegularExpressionMatch dms =
                QRegularExpression(QStringLiteral("^Longitude = (.*) : Latitude = (.*)$")).match(text);
            ASSERT_TRUE(dms.hasMatch()) << text.toStdString();
            EXPECT_LE(std::fabs(PaneDegrees(dms.captured(2)) - fix.latitude), pixelLat + tenth)
                << text.toStdString() << " for the fix at trace " << fix.trace;
            EXPECT_LE(std::fabs(PaneDegrees(dms.captured(1)) - fix.longitude), pixelLng + tenth)
                << text.toStdString() << " for the fix at trace " << fix.trace;

            v.m_bUtmMode = 1;
            const QString utm = v.OnUpdatePositionPane();
            const QRegularExpression pane(QStringLiteral("^Zone: (\\w+) \\| Northing: (\\d+) \\| Easting: (\\d+)$"));
            const QRegularExpressionMatch numbers = pane.match(utm);
            ASSERT_TRUE(numbers.hasMatch()) << utm.toStdString();
            double northing = fix.latitude;
            double easting = fix.longitude;
            EXPECT_EQ(numbers.captured(1).toStdString(), ConvertLatLongToUtm(northing, easting));
            EXPECT_LE(std::fabs(numbers.captured(2).toDouble() - northing), metresLat + 1.0)
                << utm.toStdString() << " for the fix at trace " << fix.trace << ": " << northing;
            EXPECT_LE(std::fabs(numbers.captured(3).toDouble() - easting), metresLng + 1.0)
                << utm.toStdString() << " for the fix at trace " << fix.trace << ": " << easting;
        }
    }
}

TEST(MapFrame, ZoomFieldShowsTheRatio)
{
    AppSettings settings;
    CQuarvisDoc doc(settings);
    CMapFrame frame(doc);
    const QLineEdit* field = frame.GetToolBar()->m_wndZoom;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "100%");
    EXPECT_FALSE(field->isEnabled());  // nobody types into it
    const std::pair<float, const char*> cases[] = {{0.5f, " 50%"},      {2.0f, "200%"},     {12.5f, "1250%"},
                                                   {16.0f, "1600%"},    {128.0f, "12800%"}, {512.0f, "51200%"},
                                                   {1.0e12f, "2147483520%"}, {1.0f, "100%"}};
    for (const auto& [ratio, text] : cases) {
        float z = ratio;
        platform::SendMessage(&frame, UM_SET_ZOOM_TEXT, 0, reinterpret_cast<platform::LPARAM>(&z));
        EXPECT_EQ(field->text().toStdString(), text);
    }
    EXPECT_EQ(frame.windowTitle(), "Site Map");
}

// Where the text of a line edit begins on its screen: its cursor stands after the last
// character. The same for a text that surely fits tells where an unscrolled text begins.
// The line edit scrolls its text when it paints.
int TextStartOnScreen(QLineEdit& field)
{
    const QString text = field.text();
    field.setCursorPosition(static_cast<int>(text.size()));
    field.repaint();
    return field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() -
           field.fontMetrics().horizontalAdvance(text);
}

// The field shows its text whole, first digit and all: the text begins where a short one
// does, and it stands inside the field as the toolbar shows it.
testing::AssertionResult ShowsWhole(QLineEdit& field)
{
    const QString text = field.text();
    if (!field.isVisible())
        return testing::AssertionFailure() << "the field is not shown with \"" << text.toStdString() << "\"";
    const int start = TextStartOnScreen(field);
    field.setText(QStringLiteral("1%"));
    const int unscrolled = TextStartOnScreen(field);
    field.setText(text);
    if (start != unscrolled || field.fontMetrics().horizontalAdvance(text) > field.width())
        return testing::AssertionFailure() << "\"" << text.toStdString() << "\" begins at x " << start
                                           << " in a field " << field.width() << " wide, not at x " << unscrolled;
    return testing::AssertionSuccess();
}

// From 1000 % on, the zoom field once showed "600%" for 1600 %. On the site map as the
// program opens it on a small and a large screen (half the width of the windows' area),
// the Zoom in tool clicks in as far as the view goes; after every click the field shows
// the whole number, and so it does the widest text any zoom can give.
TEST_F(MapViewTest, ZoomFieldShowsTheWholeNumberAsFarAsTheToolsZoom)
{
    for (const QSize room : {QSize(1024, 560), QSize(1600, 860)}) {
        SCOPED_TRACE(testing::Message() << "windows' area " << room.width() << " x " << room.height());
        QMdiArea area;
        area.resize(room);
        area.show();
        doc = std::make_unique<CountingDoc>(settings);
        doc->area = &area;
        ASSERT_EQ(1, doc->OnOpenDocument(BaselineProject(testsupport::ScratchDir())));
        doc->CreateSiteMapIfVisible();
        ASSERT_NE(doc->m_pMapFrame, nullptr);
        CMapFrame& frame = *doc->m_pMapFrame;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QLineEdit& field = *frame.GetToolBar()->m_wndZoom;
        CMapView& v = *frame.GetView();
        frame.GetAction(ID_MAP_ZOOM_IN)->trigger();
        double ratio = 1.0;
        int clicks = 0;
        for (; clicks < 200; ++clicks) {
            const double before = v.m_dZoom;
            v.OnLButtonDown({v.width() / 2, v.height() / 2});
            if (v.m_dZoom == before)
                break;
            ratio *= 2.0;
            ASSERT_EQ(field.text(), CSpecToolBar::ZoomText(static_cast<float>(ratio)));
            EXPECT_TRUE(ShowsWhole(field)) << "after " << clicks + 1 << " clicks";
        }
        EXPECT_LT(clicks, 200);
        EXPECT_GE(ratio * 100.0, 51200.0);  // "1200%" once
        const float widest = static_cast<float>(CMapView::kMaxZoom / CMapView::kMinZoom);
        platform::SendMessage(&frame, UM_SET_ZOOM_TEXT, 0, reinterpret_cast<platform::LPARAM>(&widest));
        EXPECT_EQ(field.text(), "2147483520%");
        EXPECT_TRUE(ShowsWhole(field));
        doc.reset();  // the frame goes with the document, before the area
    }
}

TEST_F(MapViewTest, FrameToolbarRunsTheViewsCommandsWithCheckMarks)
{
    doc = std::make_unique<CountingDoc>(settings);
    ASSERT_EQ(1, doc->OnOpenDocument(BaselineProject(testsupport::ScratchDir())));
    auto* frame = new CMapFrame(*doc);
    ASSERT_TRUE(frame->CreateForDocument(nullptr));
    CMapView& v = *frame->GetView();
    const std::vector<int> order = {ID_MAP_DEFAULT_VIEW, ID_MAP_FIT_HORIZONTAL, ID_MAP_FIT_VERTICAL, 0,
                                    ID_MAP_ZOOM_IN, ID_MAP_ZOOM_OUT, ID_MAP_SHOW_SCALES, ID_MAP_SHOW_GRID,
                                    ID_MAP_COORD_MODE, 0};
    const QList<QAction*> actions = frame->GetToolBar()->actions();
    ASSERT_GE(actions.size(), static_cast<qsizetype>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QAction* a = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(a->isSeparator(), order[i] == 0) << i;
        if (order[i] != 0) {
            EXPECT_EQ(a, frame->GetAction(order[i])) << i;
            EXPECT_FALSE(a->icon().isNull()) << i;
        }
    }
    EXPECT_EQ(frame->GetAction(ID_MAP_DEFAULT_VIEW)->toolTip(), "Default");

    EXPECT_TRUE(frame->GetAction(ID_MAP_SHOW_SCALES)->isChecked());
    frame->GetAction(ID_MAP_SHOW_GRID)->trigger();
    EXPECT_TRUE(frame->GetAction(ID_MAP_SHOW_GRID)->isChecked());
    frame->GetAction(ID_MAP_SHOW_SCALES)->trigger();
    EXPECT_FALSE(v.m_bShowScales);
    frame->GetAction(ID_MAP_SHOW_GRID)->trigger();  // only while the scales show
    EXPECT_TRUE(v.m_bShowGrid);
    frame->GetAction(ID_MAP_ZOOM_IN)->trigger();
    EXPECT_TRUE(frame->GetAction(ID_MAP_ZOOM_IN)->isChecked());
    QTest::keyClick(&v, Qt::Key_Asterisk, Qt::KeypadModifier);  // the key clears it again
    EXPECT_FALSE(frame->GetAction(ID_MAP_ZOOM_IN)->isChecked());
    frame->GetAction(ID_MAP_COORD_MODE)->trigger();
    EXPECT_TRUE(v.m_bUtmMode);
    frame->GetAction(ID_MAP_ZOOM_IN)->trigger();
    v.OnLButtonDown({v.width() / 2, v.height() / 2});
    EXPECT_EQ(frame->GetToolBar()->m_wndZoom->text(), "200%");
    frame->GetAction(ID_MAP_DEFAULT_VIEW)->trigger();
    EXPECT_EQ(frame->GetToolBar()->m_wndZoom->text(), "100%");
    // A baseline project's frame sizes freely.
    EXPECT_EQ(frame->maximumWidth(), QWIDGETSIZE_MAX);
    delete frame;
    EXPECT_EQ(doc->m_pMapFrame, nullptr);
}

TEST_F(MapViewTest, GpsFrameGrowsNoLargerThanTheMapImage)
{
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    doc = std::make_unique<CountingDoc>(settings);
    doc->area = &area;
    ASSERT_EQ(1, doc->OnOpenDocument(GpsProject(testsupport::ScratchDir())));
    doc->CreateSiteMapIfVisible();
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    CMapFrame& frame = *doc->m_pMapFrame;
    frame.resize(5000, 5000);
    EXPECT_LE(frame.GetView()->width(), CMapFrame::kGpsMaxClientWidth);
    EXPECT_LT(frame.width(), 5000);
    EXPECT_GT(frame.maximumWidth(), CMapFrame::kGpsMaxClientWidth);  // with its borders
    doc.reset();  // the frame goes with the document, before the area
}

TEST_F(MapViewTest, DocumentOpensHidesShowsAndClosesTheMap)
{
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    doc = std::make_unique<CountingDoc>(settings);
    doc->area = &area;
    ASSERT_EQ(1, doc->OnOpenDocument(BaselineProject(testsupport::ScratchDir())));
    // "MapVisible" 0: the map stays closed.
    platform::Settings().WriteInt(AppSettings::kMapVisible, 0);
    EXPECT_EQ(1, doc->CreateSiteMapIfVisible());
    EXPECT_EQ(doc->m_pMapFrame, nullptr);
    EXPECT_EQ(doc->m_bMapVisible, 0);
    EXPECT_FALSE(doc->OnUpdateSiteMap());

    // The command creates it anyway, then hides and shows it, tiling when it shows.
    doc->OnSiteMap();
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    EXPECT_TRUE(doc->OnUpdateSiteMap());
    EXPECT_EQ(doc->tiles, 1);
    CMapFrame* frame = doc->m_pMapFrame;
    doc->OnSiteMap();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(doc->OnUpdateSiteMap());
    EXPECT_EQ(doc->tiles, 1);
    doc->OnSiteMap();
    EXPECT_EQ(doc->m_pMapFrame, frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(doc->tiles, 2);
    EXPECT_EQ(doc->FindMapView(), frame->GetView());

    // Markers and settings changed: the document redraws it.
    doc->RedrawSiteMap(1, 1);
    doc->UpdateAllViews();

    // The data view's frame closing closes the map, its placement written and noted as open.
    frame->setGeometry(33, 44, 400, 300);
    doc->CloseOtherFrames(nullptr);
    EXPECT_EQ(doc->m_pMapFrame, nullptr);
    EXPECT_EQ(doc->m_bMapShown, 0);
    EXPECT_EQ(doc->m_bMapVisible, 1);
    const platform::Settings store;
    std::string bytes;
    ASSERT_TRUE(store.GetBinary(AppSettings::kMapView, bytes));
    platform::WindowPlacement placement;
    ASSERT_TRUE(placement.FromBytes(bytes));
    EXPECT_EQ(placement.normalPosition.topLeft(), QPoint(33, 44));

    // Open again ("MapVisible" as the data view writes it): the map comes back where it was.
    platform::Settings().WriteInt(AppSettings::kMapVisible, doc->m_bMapVisible);
    EXPECT_EQ(1, doc->CreateSiteMapIfVisible());
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    EXPECT_EQ(doc->m_pMapFrame->pos(), QPoint(33, 44));
    EXPECT_TRUE(doc->m_pMapFrame->GetView()->PlacementRestored());
    EXPECT_EQ(doc->tiles, 2);  // no tiling over a restored placement

    // Closed by the user: the document forgets it, nothing is left to close.
    doc->m_pMapFrame->close();
    EXPECT_EQ(doc->m_pMapFrame, nullptr);
    EXPECT_FALSE(doc->OnUpdateSiteMap());
    doc->CloseOtherFrames(nullptr);
    EXPECT_EQ(doc->m_bMapVisible, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    doc.reset();
}

// The program as the user runs it: opening a project opens the map beside the data
// view, the map follows the data view's scrolling, and it goes with the project.
// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

// Every change of order, direction and alignment that the data view's context menu
// offers redraws the site map with it, so that the map marks the section the data view
// now shows; closing the menu without a choice leaves the map alone.
TEST_F(MapViewTest, TheMapRedrawsWithEveryOrderDirectionAndAlignment)
{
    CQuarvisApp app;
    CMainFrame* frame = appfixtures::StartProgram(app);
    ASSERT_NE(frame, nullptr);
    app.m_settings.m_nOrientation = 1;
    struct Case {
        const char* entry;
        int id;
    };
    const std::vector<Case> baseline = {{"From baseline end", 26}, {"From baseline start", 25}};
    const std::vector<Case> gps = {{"Vertical projection", 22}, {"Horizontal projection", 21}, {"Right", 24},
                                   {"Left", 23}};
    for (const bool isGps : {false, true}) {
        const std::string dir = testsupport::ScratchDir();
        CQuarvisDoc* d = app.OpenDocumentFile(isGps ? GpsProject(dir) : BaselineProject(dir, 2000));
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->m_pMapFrame, nullptr);
        CMapView& map = *d->m_pMapFrame->GetView();
        CQuarvisView& data = *frame->GetDataView();
        data.repaint();
        const QPoint onData = data.BuildState(data.size()).view.toScreen(0, 10, 1).toPoint();
        PaintCounter counter(map);
        // A right click on the data whose menu chooses `id` (0: none): the paints that
        // follow the choice.
        auto choose = [&](int id) {
            platform::SetPopupMenuResponder([&counter, id](QMenu&) {
                // The open menu runs an event loop: what waited is painted meanwhile.
                QCoreApplication::processEvents();
                counter.paints = 0;
                return id;
            });
            QTest::mousePress(&data, Qt::RightButton, {}, onData);
            QTest::mouseRelease(&data, Qt::RightButton, {}, onData);
            platform::SetPopupMenuResponder({});
            QCoreApplication::processEvents();
            return counter.paints;
        };
        EXPECT_EQ(choose(0), 0) << "a menu closed without a choice";
        for (const Case& c : isGps ? gps : baseline) {
            SCOPED_TRACE(c.entry);
            const int forward = d->IsProfileForward(d->GetCurrentSet()->m_matrix.GetProfile(0));
            EXPECT_GE(choose(c.id), 1);
            if (c.id == 26 || c.id == 25) {  // the baseline's order turns LINE01 round
                EXPECT_NE(d->IsProfileForward(d->GetCurrentSet()->m_matrix.GetProfile(0)), forward);
            }
        }
        testsupport::QueueAnswer(platform::IDOK);
        EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { app.OnFileNew(); }, [](CProjMngr& m) { m.reject(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MapViewTest, InTheProgramTheMapFollowsTheDataView)
{
    CQuarvisApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainWnd();
    app.m_settings.m_nOrientation = 1;
    CQuarvisDoc* d = app.OpenDocumentFile(BaselineProject(testsupport::ScratchDir(), 2000));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->m_pMapFrame, nullptr);
    CMapFrame* map = d->m_pMapFrame;
    EXPECT_EQ(map->mdiArea(), frame->GetMdiClient());
    EXPECT_EQ(frame->GetMdiClient()->activeSubWindow(), frame->GetChildFrame());
    // Side by side.
    EXPECT_LE(frame->GetChildFrame()->geometry().right(), map->geometry().left());

    CMapView& v = *map->GetView();
    CQuarvisView& data = *frame->GetDataView();
    data.repaint();  // the data view reports how many traces it shows
    ASSERT_GT(d->m_nVisibleTraces, 0);
    ASSERT_LT(d->m_nVisibleTraces, 2000);
    // LINE01 runs up from the base line; its shown traces are green.
    auto greenRows = [&] {
        const QImage picture = v.RenderPicture();
        std::vector<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == kGreen) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> before = greenRows();
    ASSERT_FALSE(before.empty());
    data.OnHScroll(CQuarvisView::SB_PAGEDOWN);
    const std::vector<int> after = greenRows();
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.front(), before.front());  // further up the line

    // View > Site Map (Ctrl+M) hides and shows it, with its check mark.
    QAction* command = frame->GetAction(ID_SITE_MAP);
    frame->UpdateCommandStates();
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(command->isChecked());
    EXPECT_EQ(frame->GetAccelerators(ID_SITE_MAP), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+M"))});
    EXPECT_TRUE(frame->ExecuteCommand(ID_SITE_MAP));  // as its key runs it
    EXPECT_FALSE(map->isVisible());
    EXPECT_FALSE(command->isChecked());
    command->trigger();
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(command->isChecked());
    EXPECT_EQ(d->m_pMapFrame, map);

    // Closing the project (File > New here, its Project Manager cancelled) closes the map
    // and remembers it was open.
    testsupport::QueueAnswer(platform::IDOK);
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { app.OnFileNew(); }, [](CProjMngr& m) { m.reject(); }));
    ASSERT_EQ(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(platform::Settings().GetInt(AppSettings::kMapVisible, 0), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame->GetMdiClient()->subWindowList().isEmpty());

    // The same with the map closed by the user: the next project opens without it.
    d = app.OpenDocumentFile(BaselineProject(testsupport::ScratchDir()));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->m_pMapFrame, nullptr);
    d->m_pMapFrame->close();
    testsupport::QueueAnswer(platform::IDOK);
    EXPECT_TRUE(appfixtures::RunModal<CProjMngr>([&] { app.OnFileNew(); }, [](CProjMngr& m) { m.reject(); }));
    EXPECT_EQ(platform::Settings().GetInt(AppSettings::kMapVisible, 1), 0);
    d = app.OpenDocumentFile(BaselineProject(testsupport::ScratchDir()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_pMapFrame, nullptr);
}

}  // namespace

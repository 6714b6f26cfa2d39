// What the mouse finds on the site map (the profile noted for the position pane, the
// comment tips) from the profiles' positions kept from the last redraw answers exactly as
// placing every trace again does: on a few layouts, over a grid of points and along every
// profile, and after each change that moves the drawing or could.

#include "views/maphover.h"

#include "mapfixtures.h"
#include "testsupport.h"
#include "views/backgroundmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using mapfixtures::AddSet;
using mapfixtures::Baseline;
using mapfixtures::Fix;
using mapfixtures::Gps;
using mapfixtures::Profiles;

// The points of the client every `step` pixels, and around sampled traces of every
// profile: on them and at the edges of the mouse's square.
std::vector<QPoint> Probes(const MapState& state, int step)
{
    std::vector<QPoint> points;
    for (int y = 0; y < state.client.height(); y += step)
        for (int x = 0; x < state.client.width(); x += step)
            points.emplace_back(x, y);
    const KMapTransform t = MapRenderer::ScreenTransform(state);
    for (const auto& set : state.project->m_sets)
        for (int j = 0; j < set->m_matrix.GetCount(); ++j) {
            const KRadarProfile& p = *set->m_matrix.GetProfile(j);
            const int traces = p.m_header.m_lastTrace;
            for (int k = 0; k <= 16; ++k) {
                const QPoint at = t.TraceToDevice(p, p.GetTracePosition(static_cast<int>(1LL * traces * k / 16)));
                for (const QPoint d : {QPoint(0, 0), QPoint(5, 0), QPoint(-5, -5), QPoint(4, 4), QPoint(0, 6)})
                    if (QRect(QPoint(0, 0), state.client).contains(at + d))
                        points.push_back(at + d);
            }
        }
    return points;
}

// Points where the kept positions and the direct computation disagree, described; empty
// when they agree everywhere. `hits` counts the points with a noted profile or a tip.
std::string Disagreements(MapHoverIndex& index, const MapState& state, int step, int* hits = nullptr)
{
    std::ostringstream out;
    int found = 0;
    for (const QPoint p : Probes(state, step)) {
        const MapHoverHit a = index.Find(state, p);
        const MapHoverHit b = MapHoverIndex::FindDirect(state, p);
        bool same = a.noteSet == b.noteSet && a.noteProfile == b.noteProfile && a.tipMarker == b.tipMarker &&
                    a.tips.size() == b.tips.size();
        for (std::size_t k = 0; same && k < a.tips.size(); ++k)
            same = a.tips[k].point == b.tips[k].point && a.tips[k].marker == b.tips[k].marker;
        if (!same)
            out << " (" << p.x() << "," << p.y() << "): kept " << a.noteSet << "/" << a.noteProfile << " tip "
                << a.tipMarker << ", direct " << b.noteSet << "/" << b.noteProfile << " tip " << b.tipMarker << ";";
        found += b.noteSet >= 0 || !b.tips.empty();
    }
    if (hits)
        *hits = found;
    return out.str();
}

void Comment(KRadarProfile& p, const char* text)
{
    for (KMarker& m : p.m_markerList.m_markers)
        m.m_strComment = text;
}

// Three long lines from one baseline at different angles, 5000 traces of 1 cm: at 5
// pixels a metre some twenty traces share a pixel. Markers with comments on each.
void AddLongLines(KQuarvisProject& project, AppSettings& settings)
{
    KRadarProfileSet& set =
        AddSet(project, settings,
               Profiles(Baseline(settings, {0, 0, 0}, {40, 0, 0}, 5.0, 5000, 0.01, 270.0, {{1000, 1}, {4000, 2}}),
                        Baseline(settings, {0, 0, 0}, {40, 0, 0}, 20.0, 5000, 0.01, 300.0, {{2500, 3}}),
                        Baseline(settings, {0, 0, 0}, {40, 0, 0}, 35.0, 5000, 0.01, 225.0, {{10, 4, false}})));
    for (int j = 0; j < 3; ++j)
        Comment(*set.m_matrix.GetProfile(j), "pipe");
}

}  // namespace

TEST(MapHover, KeptPositionsAnswerAsTheDirectComputationOnEveryLayout)
{
    struct Layout {
        const char* name;
        std::function<void(KQuarvisProject&, AppSettings&)> build;
        int version;
        double zoom;
        QPoint offset;
        int orientation;
    };
    const Layout layouts[] = {
        {"two short lines", [](KQuarvisProject& p, AppSettings& s) {
             mapfixtures::AddTwoLines(p, s);
             Comment(*p.m_sets[0]->m_matrix.GetProfile(0), "a\nbc");
             Comment(*p.m_sets[0]->m_matrix.GetProfile(1), "hidden and shown");
         }, 1, 10.0, {-100, -100}, 1},
        {"long lines, traces sharing pixels", AddLongLines, 1, 5.0, {-100, -250}, 1},
        {"long lines, left-handed", AddLongLines, 1, 5.0, {-50, -100}, 0},
        {"long lines zoomed in, three pixels a trace", AddLongLines, 1, 300.0, {1300, 7300}, 1},
        {"gps tracks", [](KQuarvisProject& p, AppSettings& s) {
             KRadarProfileSet& set = AddSet(
                 p, s,
                 Profiles(Gps(s, {Fix(1, 59.8, 10.2), Fix(11, 59.65, 10.35), Fix(21, 59.5, 10.5), Fix(41, 59.2, 10.8)},
                              41, {{21, 3}, {30, 1}}),
                          Gps(s, {Fix(1, 59.3, 10.1), Fix(41, 59.9, 10.9)}, 41, {{5, 2}})));
             Comment(*set.m_matrix.GetProfile(0), "cable");
             Comment(*set.m_matrix.GetProfile(1), "void");
         }, 2, 1.0, {0, 0}, 1},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        AppSettings settings;
        settings.m_nOrientation = l.orientation;
        KQuarvisProject project(settings);
        project.m_nVersion = l.version;
        l.build(project, settings);
        CBackgroundMap background{testsupport::ScratchDir()};
        background.m_bounds = LatLngRect(60.0, 10.0, 59.0, 11.0);
        background.Enable(false);
        MapState state = mapfixtures::TwoLinesState(project, settings);
        state.background = &background;
        state.zoom = l.zoom;
        state.offset = l.offset;
        MapHoverIndex index;
        int hits = 0;
        EXPECT_EQ(Disagreements(index, state, 7, &hits), "");
        EXPECT_GT(hits, 20);  // the layout puts profiles and tips under the mouse
    }
}

// Every change that moves the drawing places the positions again; the others keep them.
// Either way the answers stay those of the direct computation.
TEST(MapHover, ChangesOfTheDrawingPlaceThePositionsAgain)
{
    AppSettings settings;
    settings.m_nOrientation = 1;
    KQuarvisProject project(settings);
    project.m_nVersion = 1;
    AddLongLines(project, settings);
    KQuarvisProject other(settings);
    other.m_nVersion = 1;
    mapfixtures::AddTwoLines(other, settings);
    std::vector<std::vector<std::int32_t>> offsets{{0, 0, 0}};
    MapState state = mapfixtures::TwoLinesState(project, settings);
    state.zoom = 5.0;
    state.offset = QPoint(-100, -250);
    state.profileOffsets = &offsets;
    KProfileMatrix& matrix = project.m_sets[0]->m_matrix;

    MapHoverIndex index;
    index.Update(state);
    ASSERT_TRUE(index.Matches(state));
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool moves;
    };
    const Change changes[] = {
        {"zoom", [&] { state.zoom *= 1.5; }, true},
        {"scroll", [&] { state.offset += QPoint(37, -21); }, true},
        {"resize", [&] { state.client = QSize(500, 300); }, true},
        {"order", [&] { matrix.SwapProfiles(0, 2); }, true},
        {"direction", [&] { dynamic_cast<KBaseLineProfile&>(*matrix.GetProfile(1)).m_dAngle = 240.0; }, true},
        {"orientation", [&] { settings.m_nOrientation = 0; }, true},
        {"alignment", [&] { offsets[0] = {-300, 0, 250}; }, false},
        {"data view's traces", [&] { state.firstVisibleTrace = 1200; state.visibleTraces = 700; }, false},
        {"coordinates", [&] { state.utmMode = !state.utmMode; }, false},
        {"scales", [&] { state.showScales = !state.showScales; }, false},
        {"project", [&] { state.project = &other; }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_EQ(index.Matches(state), !c.moves);
        EXPECT_EQ(Disagreements(index, state, 7), "");
        EXPECT_TRUE(index.Matches(state));
    }
}

// A profile of a million traces keeps only its pixels: no more than the client's edges
// hold, whether the whole line shows or a part of it.
TEST(MapHover, KeepsPixelsNotTraces)
{
    AppSettings settings;
    settings.m_nOrientation = 1;
    KQuarvisProject project(settings);
    project.m_nVersion = 1;
    KRadarProfileSet& set =
        AddSet(project, settings,
               Profiles(Baseline(settings, {0, 0, 0}, {10000, 0, 0}, 2000.0, 1000000, 0.01, 300.0, {{500000, 1}})));
    Comment(*set.m_matrix.GetProfile(0), "far");
    MapState state = mapfixtures::TwoLinesState(project, settings);
    const KRadarProfile& p = *set.m_matrix.GetProfile(0);
    const point3D middle = p.GetTracePosition(500000);
    // The whole line in view, and 40 pixels a metre around its middle.
    for (const double zoom : {0.03, 40.0}) {
        state.zoom = zoom;
        state.offset = zoom > 1 ? QPoint(static_cast<int>(zoom * middle.x) - 200, static_cast<int>(zoom * middle.y) - 200)
                                : QPoint(-60, -50);
        MapHoverIndex index;
        index.Update(state);
        EXPECT_GT(index.PixelCount(), 100u) << zoom;
        EXPECT_LT(index.PixelCount(), 2u * (400 + 400 + 4 * MapHoverIndex::kMargin)) << zoom;
        // On the line and beside it the answers are the direct computation's.
        const QPoint at = MapRenderer::ScreenTransform(state).TraceToDevice(p, middle);
        for (const QPoint d : {QPoint(0, 0), QPoint(3, -2), QPoint(6, 6)}) {
            const MapHoverHit a = index.Find(state, at + d);
            const MapHoverHit b = MapHoverIndex::FindDirect(state, at + d);
            EXPECT_EQ(a.noteProfile, b.noteProfile) << zoom;
            EXPECT_EQ(a.tipMarker, b.tipMarker) << zoom;
        }
        EXPECT_EQ(index.Find(state, at).noteProfile, 0) << zoom;
        EXPECT_EQ(index.Find(state, at).tipMarker, 0) << zoom;
    }
}

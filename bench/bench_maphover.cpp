// The site map under the mouse: what one mouse move costs over baseline profiles of a
// million traces each, three and ten of them crossing the view, with the profiles'
// positions placed trace by trace ("Direct") and found among the pixels kept from the
// last redraw ("Kept"), and what keeping them costs a redraw ("Place"). Each against a
// copy of an 8 MiB block timed in the same iteration ("x_copy").

#include "timedpair.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "views/maphover.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kTraces = 1000000;
constexpr std::size_t kCopyBytes = std::size_t{8} << 20;

// `count` profiles of a million traces 1 cm apart, crossing a 10 km baseline side by
// side at 60 degrees to it, so that each one's extent covers the view's middle; the
// whole survey in a 1000 x 800 view (as the default view shows it), with a commented
// marker on each; the mouse on the middle profile's middle trace.
struct HoverScene {
    AppSettings settings;
    KQuarvisProject project{settings};
    MapState state;
    QPoint mouse;

    explicit HoverScene(int count)
    {
        settings.m_nOrientation = 1;
        project.m_nVersion = 1;
        auto set = std::make_unique<KRadarProfileSet>(settings, 1);
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<KBaseLineProfile>(settings);
            p->m_end = point3D(10000.0, 0.0, 0.0);
            p->m_dDist2Base = 10000.0 * (i + 1) / (count + 1);
            p->m_dAngle = 300.0;
            p->m_header.m_lastTrace = kTraces;
            p->m_header.m_distanceInterval = 0.01;
            KMarker marker;
            marker.m_nTrace = kTraces / 3;
            marker.m_strComment = "pipe";
            p->m_markerList.m_markers.push_back(marker);
            set->m_matrix.AddProfile(std::move(p), 0);
        }
        project.m_sets.push_back(std::move(set));
        state.project = &project;
        state.settings = &settings;
        state.client = QSize(1000, 800);
        // The survey's extent fitted into the map's area less 10 pixels on each side.
        double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
        for (int i = 0; i < count; ++i) {
            const KRadarProfile& p = *project.m_sets[0]->m_matrix.GetProfile(i);
            for (const int t : {0, kTraces - 1}) {
                const point3D at = p.GetTracePosition(t);
                left = std::min(left, at.x);
                right = std::max(right, at.x);
                bottom = std::min(bottom, at.y);
                top = std::max(top, at.y);
            }
        }
        state.zoom = std::min(880.0 / (right - left), 680.0 / (top - bottom));
        state.offset = QPoint(static_cast<int>(state.zoom * left) - 60, static_cast<int>(state.zoom * bottom) - 60);
        state.showScales = true;
        const KRadarProfile& middle = *project.m_sets[0]->m_matrix.GetProfile(count / 2);
        mouse = MapRenderer::ScreenTransform(state).TraceToDevice(middle, middle.GetTracePosition(kTraces / 2));
    }
};

template <typename Run>
void AgainstCopy(benchmark::State& state, Run run)
{
    std::vector<char> from(kCopyBytes, 1);
    std::vector<char> to(kCopyBytes, 2);
    benchtiming::TimeAgainst(
        state, "copy",
        [&] {
            std::memcpy(to.data(), from.data(), kCopyBytes);
            benchmark::DoNotOptimize(to.data());
        },
        run);
}

// A mouse move as it was: every trace of the profiles under the mouse placed and mapped.
void BM_HoverDirect(benchmark::State& state)
{
    HoverScene scene(static_cast<int>(state.range(0)));
    AgainstCopy(state, [&] {
        const MapHoverHit hit = MapHoverIndex::FindDirect(scene.state, scene.mouse);
        benchmark::DoNotOptimize(hit.noteProfile);
    });
}

// A mouse move among the kept pixels (placed by the redraw before).
void BM_HoverKept(benchmark::State& state)
{
    HoverScene scene(static_cast<int>(state.range(0)));
    MapHoverIndex index;
    index.Update(scene.state);
    if (index.Find(scene.state, scene.mouse).noteProfile != MapHoverIndex::FindDirect(scene.state, scene.mouse).noteProfile) {
        state.SkipWithError("the kept pixels answer otherwise");
        return;
    }
    AgainstCopy(state, [&] {
        const MapHoverHit hit = index.Find(scene.state, scene.mouse);
        benchmark::DoNotOptimize(hit.noteProfile);
    });
    state.counters["pixels"] = static_cast<double>(index.PixelCount());
}

// What a redraw adds: the profiles' pixels placed again (a new zoom each time).
void BM_HoverPlace(benchmark::State& state)
{
    HoverScene scene(static_cast<int>(state.range(0)));
    MapHoverIndex index;
    const double zoom = scene.state.zoom;
    bool odd = false;
    AgainstCopy(state, [&] {
        odd = !odd;
        scene.state.zoom = odd ? zoom : zoom * 1.001;
        index.Update(scene.state);
        benchmark::DoNotOptimize(index.PixelCount());
    });
}

BENCHMARK(BM_HoverDirect)->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverKept)->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverPlace)->Arg(3)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

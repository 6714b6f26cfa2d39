// The data view's way to the screen: the radargram pixels of one window through the
// palette, against a copy of an image of the same size timed in the same iteration
// ("x_copy"); a whole window read through the usual viewing filters and painted; and
// the first filtered window of a 1 GiB profile, opened afresh, with the memory it takes.

#include "benchfiles.h"
#include "residentmemory.h"
#include "timedpair.h"

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "views/radargramrenderer.h"
#include "views/tracewindowcache.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using benchfiles::FilterChain;
using benchfiles::ProfileFile;

constexpr int kSamples = ProfileFile::kSamples;
// The widest request a trace window serves.
constexpr int kWidth = TraceWindowCache::kWindowTraces - 1;

// One profile shown in a data area of kWidth x kSamples pixels at its first trace.
struct ViewScene {
    AppSettings settings;
    KBaseLineProfile profile{settings};
    TraceWindowCache windows;
    RadargramState state;
    RadargramRenderer renderer;
    bool loaded = false;

    ViewScene(const ProfileFile& file, bool filters)
    {
        loaded = profile.FindDataFile(file.Base(), true) && profile.Load(file.Base(), platform::MessageBoxReporter());
        state.settings = &settings;
        state.rows = {{&profile, 0, true}};
        state.client = QSize(kWidth + 170, kSamples + 150);
        state.view.width = kWidth;
        state.view.height = kSamples;
        state.view.rows = 1;
        windows.SetRows({{&profile, 0, true}});
        windows.SetOptions(&settings, settings.m_bData32 != 0, filters, false);
    }
};

const ProfileFile& RenderProfile(bool data32)
{
    static const ProfileFile file16(std::uint64_t{kWidth + 1} * kSamples * 2, false);
    static const ProfileFile file32(std::uint64_t{kWidth + 1} * kSamples * 4, true);
    return data32 ? file32 : file16;
}

// Every pixel of the window computed again (the scroll position has not moved, so
// nothing is reused), beside a plain copy of as many pixels.
void BM_RenderWindow(benchmark::State& state, bool data32)
{
    ViewScene scene(RenderProfile(data32), false);
    if (!scene.loaded || !scene.windows.LoadTraceWindow()) {
        state.SkipWithError("cannot load the profile");
        return;
    }
    scene.renderer.ComputePixels(scene.state, scene.windows);
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kSamples * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 2);
    benchtiming::TimeAgainst(
        state, "copy",
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        },
        [&] { scene.renderer.ComputePixels(scene.state, scene.windows); });
}

// Reading the window from the mapped file through DC, time gain, delete mean trace and
// AGC, and painting it.
void BM_WholeWindow(benchmark::State& state)
{
    FilterChain chain(benchfiles::kViewingChain);
    ViewScene scene(benchfiles::GigabyteProfile(), true);
    if (!chain.Loaded() || !scene.loaded) {
        state.SkipWithError("cannot load the profile or the filters");
        return;
    }
    for (auto _ : state) {
        scene.windows.LoadTraceWindow();
        scene.renderer.ComputePixels(scene.state, scene.windows);
        benchmark::ClobberMemory();
    }
}

// Opening the 1 GiB profile, reading its first window through the viewing filters and
// painting it, as when a project has just been opened; the resident memory of the whole
// program after it.
void BM_FirstWindow_1GiB(benchmark::State& state)
{
    FilterChain chain(benchfiles::kViewingChain);
    const ProfileFile& file = benchfiles::GigabyteProfile();
    if (!chain.Loaded()) {
        state.SkipWithError("cannot load the filters");
        return;
    }
    long resident = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<ViewScene>(file, true);
        if (!scene->loaded) {
            state.SkipWithError("cannot load the profile");
            return;
        }
        scene->windows.LoadTraceWindow();
        scene->renderer.ComputePixels(scene->state, scene->windows);
        benchmark::ClobberMemory();
        state.PauseTiming();
        resident = std::max(resident, ResidentBytes());
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["rss_MiB"] = static_cast<double>(resident) / (1 << 20);
}

BENCHMARK_CAPTURE(BM_RenderWindow, 16bit, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_RenderWindow, 32bit, true)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WholeWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_1GiB)->Unit(benchmark::kMillisecond);

}  // namespace

// The data view's way to the screen: the radargram pixels of one window through the
// palette, against a copy of an image of the same size timed in the same iteration
// ("x_copy"); a whole window read through the usual viewing filters and painted; the
// first filtered window of a 1 GiB profile in a fresh process, with the memory it takes;
// and paging through that profile window by window, with the memory left resident.

#include "benchfiles.h"
#include "residentmemory.h"
#include "timedpair.h"
#include "viewscene.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using benchfiles::FilterChain;
using benchfiles::ProfileFile;
using benchfiles::ViewScene;

constexpr int kSamples = ProfileFile::kSamples;
constexpr int kWidth = benchfiles::kViewWidth;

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
    ViewScene scene(RenderProfile(data32).Base(), false);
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
    ViewScene scene(benchfiles::GigabyteProfile().Base(), true);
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

// The program beside this one that opens a profile in a fresh process.
std::string ProbePath()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "probe_firstwindow").string();
}

// Runs the probe; false when it failed. Its output: milliseconds and resident bytes.
bool RunProbe(const std::string& probe, const std::string& base, const std::string& filters, double& ms,
              long& resident)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string args[] = {probe, base, filters};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(text.c_str(), "%lf %ld", &ms, &resident) == 2;
}

// Opening the 1 GiB profile, reading its first window through the viewing filters and
// painting it, as when a project has just been opened: in a fresh process each time (a
// process that has done it before finds its heap, its page tables and the library's
// buffers ready). The probe's own time; the resident memory of the whole probe after it.
void BM_FirstWindow_1GiB(benchmark::State& state)
{
    const ProfileFile& file = benchfiles::GigabyteProfile();
    const std::string filters = std::filesystem::path(file.Base()).parent_path() / "viewing.fdf";
    std::ofstream(filters, std::ios::binary) << benchfiles::kViewingChain;
    const std::string probe = ProbePath();
    long resident = 0;
    for (auto _ : state) {
        double ms = 0.0;
        long bytes = 0;
        if (!RunProbe(probe, file.Base(), filters, ms, bytes)) {
            state.SkipWithError(("cannot run " + probe).c_str());
            return;
        }
        state.SetIterationTime(ms / 1e3);
        resident = std::max(resident, bytes);
    }
    state.counters["rss_MiB"] = static_cast<double>(resident) / (1 << 20);
}

// Paging through the 1 GiB profile as the data view does, a window at a time from its
// start to its end and back (argument 1: through the viewing filters, 0: raw): the time
// per window, and the resident memory of the process before the paging (the profile
// opened) and after it, in all and in pages of mapped files.
void BM_PageThrough_1GiB(benchmark::State& state)
{
    const bool filtered = state.range(0) != 0;
    std::unique_ptr<FilterChain> chain;
    if (filtered)
        chain = std::make_unique<FilterChain>(benchfiles::kViewingChain);
    ViewScene scene(benchfiles::GigabyteProfile().Base(), filtered);
    if ((chain && !chain->Loaded()) || !scene.loaded) {
        state.SkipWithError("cannot load the profile or the filters");
        return;
    }
    constexpr int kStep = TraceWindowCache::kWindowTraces;
    const int traces = scene.profile.m_header.m_lastTrace;
    const int last = (traces - kWidth) / kStep * kStep;
    const ResidentMemory before = ReadResidentMemory();
    ResidentMemory atEnd;
    ResidentMemory after;
    long windows = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int first = 0; first <= last; first += kStep, ++windows)
            benchmark::DoNotOptimize(scene.windows.GetTraces16(0, first, kWidth, kSamples));
        const auto t1 = std::chrono::steady_clock::now();
        atEnd = ReadResidentMemory();
        const auto t2 = std::chrono::steady_clock::now();
        for (int first = last; first >= 0; first -= kStep, ++windows)
            benchmark::DoNotOptimize(scene.windows.GetTraces16(0, first, kWidth, kSamples));
        const auto t3 = std::chrono::steady_clock::now();
        after = ReadResidentMemory();
        seconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    }
    state.counters["windows"] = static_cast<double>(windows) / static_cast<double>(state.iterations());
    state.counters["ms_per_window"] = seconds * 1e3 / static_cast<double>(windows);
    constexpr double kMiB = 1 << 20;
    state.counters["rss_open_MiB"] = static_cast<double>(before.total) / kMiB;
    state.counters["rss_end_MiB"] = static_cast<double>(atEnd.total) / kMiB;
    state.counters["rss_back_MiB"] = static_cast<double>(after.total) / kMiB;
    state.counters["rss_back_file_MiB"] = static_cast<double>(after.file) / kMiB;
}

BENCHMARK_CAPTURE(BM_RenderWindow, 16bit, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_RenderWindow, 32bit, true)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WholeWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindow_1GiB)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PageThrough_1GiB)->ArgName("filtered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

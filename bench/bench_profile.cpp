// Trace windows straight from a mapped sample file of 1 GiB, raw and through a filter
// chain, and what opening such a profile costs in time and memory (against a 10 MiB one:
// the samples are never read at open). The files hold samples, read from the page cache.

#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "benchfiles.h"
#include "residentmemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchfiles::FilterChain;
using benchfiles::GigabyteProfile;
using benchfiles::ProfileFile;
using benchfiles::SmallProfile;

constexpr int kSamples = ProfileFile::kSamples;
constexpr int kWindow = 4000;

// Argument: how far the next window lies, in windows (0: the same window each time, its
// pages already in memory; 7: through the file, each window faulting in new pages).
void Windows(benchmark::State& state, bool filtered)
{
    const int stride = static_cast<int>(state.range(0));
    AppSettings settings;
    KBaseLineProfile profile(settings);
    if (!profile.FindDataFile(GigabyteProfile().Base(), true) || !profile.Load(GigabyteProfile().Base(), platform::MessageBoxReporter())) {
        state.SkipWithError("cannot load the profile");
        return;
    }
    std::unique_ptr<FilterChain> chain;
    if (filtered) {
        chain = std::make_unique<FilterChain>(benchfiles::kDcAndDeleteMean);
        if (!chain->Loaded()) {
            state.SkipWithError("cannot load the filter chain");
            return;
        }
    }
    const int traces = profile.m_header.m_lastTrace;
    std::vector<short> out(static_cast<std::size_t>(kWindow) * kSamples);
    // Every window lies wholly inside the file: the zeros of traces beyond it are no
    // bandwidth. A stepping window that would leave the file starts again from its start,
    // shifted so that it meets other pages than the round before.
    const int windows = traces / kWindow;
    int index = 0;
    int round = 0;
    for (auto _ : state) {
        const int first = index * kWindow + round % kWindow;
        profile.GetTraces16(out.data(), std::min(first, traces - kWindow), kWindow, filtered);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        index += stride;
        if (index >= windows - 1) {
            index %= windows - 1;
            round += 997;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWindow * kSamples * 2);
    state.counters["traces_in_file"] = traces;
}

void BM_GetTraces16_Raw(benchmark::State& state)
{
    Windows(state, false);
}
BENCHMARK(BM_GetTraces16_Raw)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_GetTraces16_FilterChain(benchmark::State& state)
{
    Windows(state, true);
}
BENCHMARK(BM_GetTraces16_FilterChain)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// FindDataFile, Load and CloseData of one profile; the resident memory that open adds
// is reported (it must not grow with the file).
void OpenProfile(benchmark::State& state, const ProfileFile& file)
{
    long grown = 0;
    double samplesBytes = 0;
    for (auto _ : state) {
        AppSettings settings;
        KBaseLineProfile profile(settings);
        const long before = ResidentBytes();
        if (!profile.FindDataFile(file.Base(), true) || !profile.Load(file.Base(), platform::MessageBoxReporter())) {
            state.SkipWithError("cannot load the profile");
            return;
        }
        grown = std::max(grown, ResidentBytes() - before);
        samplesBytes = profile.m_mapFile.GetLength();
        profile.CloseData();
    }
    state.counters["file_MiB"] = samplesBytes / (1 << 20);
    state.counters["rss_growth_KiB"] = static_cast<double>(grown) / 1024;
}

void BM_OpenProfile_10MiB(benchmark::State& state)
{
    OpenProfile(state, SmallProfile());
}
BENCHMARK(BM_OpenProfile_10MiB)->Unit(benchmark::kMicrosecond);

void BM_OpenProfile_1GiB(benchmark::State& state)
{
    OpenProfile(state, GigabyteProfile());
}
BENCHMARK(BM_OpenProfile_1GiB)->Unit(benchmark::kMicrosecond);

}  // namespace

// Migration of one data-view window: 4000 traces of 1024 samples, 16- and 32-bit, time
// zero at sample 20, at the default geometry (0.2 trace intervals of depth per sample,
// whose hyperbolas sum up to 64 traces on each side for the deeper samples) and at q = 1
// (the whole aperture of 129 traces for nearly every sample). Only the migration is
// timed; each iteration first copies the unmigrated block back in.
//
// QUARVIS_CPU_PATH=plain runs the plain x86-64 build of the summation on a processor that
// has AVX2, and =avx2 the AVX2 build on one that has AVX-512.

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "views/migration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSamples = 1024;
constexpr int kTraces = 4000;

template <typename Sample>
std::vector<Sample> MakeBlock(double fullScale)
{
    std::vector<Sample> block(static_cast<std::size_t>(kSamples) * kTraces);
    std::uint32_t state = 12345;
    for (int t = 0; t < kTraces; ++t)
        for (int s = 0; s < kSamples; ++s) {
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.02;
            const double wave = std::exp(-s / 300.0) * std::sin(s * 0.3 + t * 0.01);
            block[static_cast<std::size_t>(t) * kSamples + s] = static_cast<Sample>((wave + noise) * 0.9 * fullScale);
        }
    return block;
}

void ChooseBuild()
{
    const char* path = std::getenv("QUARVIS_CPU_PATH");
    if (path && std::strcmp(path, "plain") == 0)
        SetMigrationBuild(MigrationBuild::Plain);
    else if (path && std::strcmp(path, "avx2") == 0)
        SetMigrationBuild(MigrationBuild::Avx2);
}

// Argument: the depth of one sample in trace intervals, in hundredths.
template <typename Sample>
void Migrate(benchmark::State& state, double fullScale,
             void (*migrate)(const KRadarProfile*, const AppSettings&, Sample*, int, int))
{
    ChooseBuild();
    AppSettings settings;
    settings.m_dVelocity = 100.0;
    settings.m_nZeroLevel = 20;
    KBaseLineProfile profile(settings);
    KHeaderInfo& h = profile.m_header;
    h.m_samples = kSamples;
    h.m_timeFlag = 0;
    h.m_distanceInterval = 0.05;
    h.m_antennaSeparation = 0.1;
    h.m_frequencySteps = 1;
    // Time window x velocity / samples / interval / 2000 = q trace intervals per sample.
    const double q = static_cast<double>(state.range(0)) / 100.0;
    h.m_systemCalibration = 1e-3 * q;
    const std::vector<Sample> original = MakeBlock<Sample>(fullScale);
    std::vector<Sample> block(original.size());
    for (auto _ : state) {
        std::memcpy(block.data(), original.data(), original.size() * sizeof(Sample));
        benchmark::ClobberMemory();
        const auto t0 = std::chrono::steady_clock::now();
        migrate(&profile, settings, block.data(), kTraces, kSamples);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // A geometry whose hyperbolas hold no term leaves zeros from the zero level down.
    bool summed = false;
    for (std::size_t t = 0; t < kTraces && !summed; ++t)
        for (int s = settings.m_nZeroLevel; s < kSamples && !summed; ++s)
            summed = block[t * kSamples + static_cast<std::size_t>(s)] != 0;
    if (!summed)
        state.SkipWithError("the geometry sums no terms");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTraces * kSamples);
}

void BM_Migrate16(benchmark::State& state)
{
    Migrate<short>(state, 32767.0, MigrateTraces16);
}

void BM_Migrate32(benchmark::State& state)
{
    Migrate<int>(state, 2147483647.0, MigrateTraces32);
}

// Milliseconds of migration alone, and the "min" aggregate: noise on a busy machine only
// ever adds time.
void Configure(benchmark::internal::Benchmark* b)
{
    b->ArgName("q_percent")->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
}

BENCHMARK(BM_Migrate16)->Apply(Configure);
BENCHMARK(BM_Migrate32)->Apply(Configure);

}  // namespace

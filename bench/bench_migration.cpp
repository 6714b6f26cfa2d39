// Migration of one data-view window: 4000 traces of 512 samples, 16- and 32-bit, with a
// geometry of 0.2 trace intervals of depth per sample, whose hyperbolas sum up to 64
// traces on each side for most depths. Each iteration also copies the unmigrated block
// back in (a few MiB, small against the summation).

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "views/migration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSamples = 512;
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
            const double wave = std::exp(-s / 150.0) * std::sin(s * 0.3 + t * 0.01);
            block[static_cast<std::size_t>(t) * kSamples + s] = static_cast<Sample>((wave + noise) * 0.9 * fullScale);
        }
    return block;
}

template <typename Sample>
void Migrate(benchmark::State& state, double fullScale,
             void (*migrate)(const KRadarProfile*, const AppSettings&, Sample*, int, int))
{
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
    // Time window x velocity / samples / interval / 2000 = 0.2 trace intervals per sample.
    h.m_systemCalibration = 2e-4;
    const std::vector<Sample> original = MakeBlock<Sample>(fullScale);
    std::vector<Sample> block(original.size());
    for (auto _ : state) {
        block = original;
        migrate(&profile, settings, block.data(), kTraces, kSamples);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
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
BENCHMARK(BM_Migrate16)->Unit(benchmark::kMillisecond);

void BM_Migrate32(benchmark::State& state)
{
    Migrate<int>(state, 2147483647.0, MigrateTraces32);
}
BENCHMARK(BM_Migrate32)->Unit(benchmark::kMillisecond);

}  // namespace

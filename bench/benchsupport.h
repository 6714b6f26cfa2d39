#pragma once

// Shared by the filter benchmarks: the standard block of 4000 traces x 1024 samples, and
// the plain round trip of that block (every sample to float and back), timed in the same
// iteration as the list under test. Every list's time is also reported as a multiple of
// it ("x_roundtrip").

#include "cpupath.h"
#include "filter.h"
#include "filtermanager.h"
#include "timedpair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace benchsupport {

// QUARVIS_CPU_PATH=plain runs the plain x86-64 build of the inner loops on a processor
// that has AVX2, and =avx2 the AVX2 build on one that has AVX-512, to compare them.
inline void ChooseCpuPath()
{
    const char* path = std::getenv("QUARVIS_CPU_PATH");
    if (path && std::strcmp(path, "plain") == 0)
        tracefx::SetCpuPath(tracefx::CpuPath::Plain);
    else if (path && std::strcmp(path, "avx2") == 0)
        tracefx::SetCpuPath(tracefx::CpuPath::Avx2);
}

inline constexpr int kSamples = 1024;
inline constexpr int kTraces = 4000;

inline MeasureInfo BlockInfo()
{
    MeasureInfo info;
    info.samples = kSamples;
    info.traces = kTraces;
    info.samplingFrequency = 1000.0;
    return info;
}

// A radar-like block: a decaying oscillation per trace with some noise.
template <typename Sample>
std::vector<Sample> MakeBlock(double fullScale)
{
    std::vector<Sample> block(static_cast<std::size_t>(kSamples) * kTraces);
    std::uint32_t state = 12345;
    for (int t = 0; t < kTraces; ++t)
        for (int s = 0; s < kSamples; ++s) {
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.02;
            const double wave = ((s * 7 + t) % 40 < 20 ? 0.5 : -0.5) * (1.0 - s / double(kSamples));
            block[static_cast<std::size_t>(t) * kSamples + s] = static_cast<Sample>((wave + noise) * fullScale);
        }
    return block;
}

template <typename Sample>
std::vector<Sample> StandardBlock()
{
    return MakeBlock<Sample>(sizeof(Sample) == 2 ? 20000.0 : 1.0e9);
}

// A filter that is never enabled: a list of it measures the list's own overhead.
class CIdleFilter : public CFilter {
public:
    CIdleFilter() { m_bEnabled = 0; }
    const char* GetName() const override { return "idle"; }
    int GetType() const override { return 0; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
};

template <typename Sample>
bool ApplyList(CFilterManager& list, const std::vector<Sample>& src, std::vector<Sample>& dst, const MeasureInfo& info)
{
    if constexpr (sizeof(Sample) == 2)
        return list.Apply(src.data(), dst.data(), &info);
    else
        return list.Apply32(src.data(), dst.data(), &info);
}

// The plain round trip: samples to floats and back, through a buffer that stays in the
// first-level cache. The barrier between the two loops keeps the compiler from folding
// the conversions into a copy (which it does for 16-bit samples).
template <typename Sample>
void PlainRoundTrip(const Sample* src, Sample* dst, std::size_t n)
{
    constexpr std::size_t kChunk = 2048;
    alignas(64) float buffer[kChunk];
    for (std::size_t i = 0; i < n; i += kChunk) {
        const std::size_t m = std::min(kChunk, n - i);
        for (std::size_t j = 0; j < m; ++j)
            buffer[j] = static_cast<float>(src[i + j]);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        for (std::size_t j = 0; j < m; ++j)
            dst[i + j] = static_cast<Sample>(buffer[j]);
    }
}

// The work of `run` against the plain round trip of `src`, timed in the same iteration:
// "roundtrip_ms" and "x_roundtrip".
template <typename Sample, typename Run>
void RunAgainstRoundTrip(benchmark::State& state, const std::vector<Sample>& src, Run run)
{
    ChooseCpuPath();
    std::vector<Sample> scratch(src.size());
    PlainRoundTrip(src.data(), scratch.data(), src.size());  // pages in the scratch block
    benchtiming::TimeAgainst(
        state, "roundtrip",
        [&] {
            PlainRoundTrip(src.data(), scratch.data(), src.size());
            benchmark::DoNotOptimize(scratch.data());
        },
        run);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size() * sizeof(Sample)));
}

// Runs `list` over the standard block in every iteration.
template <typename Sample>
void RunListBenchmark(benchmark::State& state, CFilterManager& list)
{
    const auto src = StandardBlock<Sample>();
    std::vector<Sample> dst(src.size());
    const MeasureInfo info = BlockInfo();
    ApplyList(list, src, dst, info);  // warm up: work buffers, cached curves
    RunAgainstRoundTrip(state, src, [&] {
        ApplyList(list, src, dst, info);
        benchmark::DoNotOptimize(dst.data());
    });
}

// A list of `filters` (which it takes) over the standard block.
template <typename Sample>
void RunFiltersBenchmark(benchmark::State& state, std::initializer_list<CFilter*> filters)
{
    CFilterManager list;
    for (CFilter* filter : filters)
        list.Add(filter);
    RunListBenchmark<Sample>(state, list);
}

// One filter of class Filter, with its defaults, alone in a list.
template <typename Filter, typename Sample>
void BM_Filter(benchmark::State& state)
{
    RunFiltersBenchmark<Sample>(state, {new Filter});
}

// Noise on a busy machine only ever adds time: with --benchmark_repetitions the
// smallest repetition is the one to read.
inline double Smallest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Milliseconds, the manual time of RunAgainstRoundTrip, and the "min" aggregate.
inline void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", Smallest);
}

}  // namespace benchsupport

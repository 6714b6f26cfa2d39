#pragma once

// Shared by the filter benchmarks: the standard block of 4000 traces x 1024 samples,
// and the cost of its float round trip (a list of one disabled filter), against which
// every filter's time is also reported as a multiple ("x_roundtrip").

#include "filter.h"
#include "filtermanager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace benchsupport {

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

// A filter that is never enabled: a list of it measures the float round trip alone.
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

// Seconds of one float round trip of the standard block, measured once per width.
template <typename Sample>
double RoundTripSeconds()
{
    static const double seconds = [] {
        const auto src = MakeBlock<Sample>(sizeof(Sample) == 2 ? 20000.0 : 1.0e9);
        std::vector<Sample> dst(src.size());
        CFilterManager list;
        list.Add(new CIdleFilter);
        const MeasureInfo info = BlockInfo();
        ApplyList(list, src, dst, info);  // warm up
        // The fastest of several rounds: other load on the machine only ever adds time.
        double best = 1e300;
        for (int i = 0; i < 15; ++i) {
            const auto start = std::chrono::steady_clock::now();
            ApplyList(list, src, dst, info);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min(best, elapsed.count());
        }
        return best;
    }();
    return seconds;
}

// Runs `list` over the standard block for every iteration and reports the time per
// block also as a multiple of the float round trip.
template <typename Sample>
void RunListBenchmark(benchmark::State& state, CFilterManager& list)
{
    const auto src = MakeBlock<Sample>(sizeof(Sample) == 2 ? 20000.0 : 1.0e9);
    std::vector<Sample> dst(src.size());
    const MeasureInfo info = BlockInfo();
    const double roundTrip = RoundTripSeconds<Sample>();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ApplyList(list, src, dst, info);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
        state.counters["x_roundtrip"] = total / static_cast<double>(state.iterations()) / roundTrip;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size() * sizeof(Sample)));
}

// One filter of class Filter, with its defaults, alone in a list.
template <typename Filter, typename Sample>
void BM_Filter(benchmark::State& state)
{
    CFilterManager list;
    list.Add(new Filter);
    RunListBenchmark<Sample>(state, list);
}

}  // namespace benchsupport

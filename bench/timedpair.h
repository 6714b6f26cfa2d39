#pragma once

// Two pieces of work timed one after the other in every iteration of a benchmark: a plain
// baseline and the work under test. The iteration time is that of the work alone
// (benchmarks using this set UseManualTime); the counters tell the baseline's mean time
// and the ratio of the two sums, which holds however busy the machine is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace benchtiming {

inline double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

template <typename Baseline, typename Run>
void TimeAgainst(benchmark::State& state, const std::string& baselineName, Baseline baseline, Run run)
{
    double runTotal = 0.0;
    double baselineTotal = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        baseline();
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        baselineTotal += Seconds(t0, t1);
        runTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    if (state.iterations() > 0 && baselineTotal > 0.0) {
        state.counters["x_" + baselineName] = runTotal / baselineTotal;
        state.counters[baselineName + "_ms"] = baselineTotal / static_cast<double>(state.iterations()) * 1e3;
    }
}

}  // namespace benchtiming

#pragma once

// Pieces of work timed one after the other in every iteration of a benchmark: one or two
// baselines and the work under test. The iteration time is that of the work alone
// (benchmarks using this set UseManualTime); the counters tell each baseline's mean time
// and the ratio of the sums, which holds however busy the machine is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace benchtiming {

inline double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A baseline of TimeAgainst: its name in the counters and the work.
template <typename Work>
struct Baseline {
    std::string name;
    Work work;
};

template <typename Work>
Baseline(std::string, Work) -> Baseline<Work>;

template <typename Run, typename... Works>
void TimeAgainst(benchmark::State& state, Run run, Baseline<Works>... baselines)
{
    constexpr std::size_t kCount = sizeof...(Works);
    double runTotal = 0.0;
    double baselineTotals[kCount] = {};
    for (auto _ : state) {
        std::size_t k = 0;
        (
            [&](auto& baseline) {
                const auto t0 = std::chrono::steady_clock::now();
                baseline.work();
                benchmark::ClobberMemory();
                baselineTotals[k++] += Seconds(t0, std::chrono::steady_clock::now());
            }(baselines),
            ...);
        const auto t1 = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        runTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    if (state.iterations() == 0)
        return;
    std::size_t k = 0;
    (
        [&](const auto& baseline) {
            const double total = baselineTotals[k++];
            if (total > 0.0) {
                state.counters["x_" + baseline.name] = runTotal / total;
                state.counters[baseline.name + "_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
            }
        }(baselines),
        ...);
}

// The same with one baseline, named.
template <typename Work, typename Run>
void TimeAgainst(benchmark::State& state, const std::string& baselineName, Work baseline, Run run)
{
    TimeAgainst(state, run, Baseline{baselineName, baseline});
}

}  // namespace benchtiming

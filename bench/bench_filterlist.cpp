// The cost of applying a list with no work to do, beside a plain copy of the block.

#include "agcfilter.h"
#include "benchsupport.h"
#include "dcfilter.h"
#include "delmeanfilter.h"
#include "medianfilter.h"
#include "timegainfilter.h"

#include <cstring>

namespace {

using namespace benchsupport;

template <typename Sample>
void BM_ApplyEmptyList(benchmark::State& state)
{
    CFilterManager list;
    RunListBenchmark<Sample>(state, list);
}

template <typename Sample>
void BM_ApplyDisabledList(benchmark::State& state)
{
    CFilterManager list;
    list.Add(new CIdleFilter);
    list.Add(new CIdleFilter);
    RunListBenchmark<Sample>(state, list);
}

// A typical processing chain: DC, time gain, delete mean trace, AGC, median 5 x 5.
template <typename Sample>
void BM_ApplyTypicalChain(benchmark::State& state)
{
    CFilterManager list;
    list.Add(new CDCFilter);
    list.Add(new CTimeGainFilter);
    list.Add(new CDelMeanFilter);
    list.Add(new CAGCFilter);
    auto* median = new CMedianFilter;
    median->m_nSizeIndex = 1;  // 5 x 5
    list.Add(median);
    RunListBenchmark<Sample>(state, list);
}

template <typename Sample>
void BM_Memcpy(benchmark::State& state)
{
    const auto src = MakeBlock<Sample>(1000.0);
    std::vector<Sample> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(Sample));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size() * sizeof(Sample)));
}

BENCHMARK_TEMPLATE(BM_ApplyEmptyList, short)->Name("FilterListApply/empty")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyEmptyList, int)->Name("FilterListApply32/empty")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyDisabledList, short)->Name("FilterListApply/disabled")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyDisabledList, int)->Name("FilterListApply32/disabled")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyTypicalChain, short)->Name("FilterListApply/chain5")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyTypicalChain, int)->Name("FilterListApply32/chain5")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Memcpy, short)->Name("memcpy/16bit")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Memcpy, int)->Name("memcpy/32bit")->Unit(benchmark::kMillisecond);

}  // namespace

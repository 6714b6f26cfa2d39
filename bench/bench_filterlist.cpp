// Lists as a whole: no work to do, a disabled filter, and processing chains; and the
// baselines themselves: a copy of the block and the vectorised round trip of its samples
// through floats, which runs at the same memory speed.

#include "agcfilter.h"
#include "benchsupport.h"
#include "dcfilter.h"
#include "delmeanfilter.h"
#include "firfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "timegainfilter.h"

#include <cstring>

namespace {

using namespace benchsupport;

template <typename Sample>
void BM_ApplyEmptyList(benchmark::State& state)
{
    RunFiltersBenchmark<Sample>(state, {});
}

template <typename Sample>
void BM_ApplyDisabledList(benchmark::State& state)
{
    RunFiltersBenchmark<Sample>(state, {new CIdleFilter});
}

// DC, delete mean trace, FIR, time gain, average 3 x 3.
template <typename Sample>
void BM_ApplyFiveFilterChain(benchmark::State& state)
{
    RunFiltersBenchmark<Sample>(state,
                                {new CDCFilter, new CDelMeanFilter, new CFIRFilter, new CTimeGainFilter, new CMeanFilter});
}

// DC, time gain, delete mean trace, AGC, median 5 x 5.
template <typename Sample>
void BM_ApplyMedianChain(benchmark::State& state)
{
    auto* median = new CMedianFilter;
    median->m_nSizeIndex = 1;  // 5 x 5
    RunFiltersBenchmark<Sample>(state, {new CDCFilter, new CTimeGainFilter, new CDelMeanFilter, new CAGCFilter, median});
}

template <typename Sample>
void BM_Memcpy(benchmark::State& state)
{
    const auto src = StandardBlock<Sample>();
    std::vector<Sample> dst(src.size());
    RunAgainstMemorySpeed(state, src, [&] {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(Sample));
        benchmark::DoNotOptimize(dst.data());
    });
}

template <typename Sample>
void BM_VectorRoundTrip(benchmark::State& state)
{
    const auto src = StandardBlock<Sample>();
    std::vector<Sample> dst(src.size());
    VectorRoundTrip(src.data(), dst.data(), src.size());
    RunAgainstMemorySpeed(state, src, [&] {
        VectorRoundTrip(src.data(), dst.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    });
}

BENCHMARK_TEMPLATE(BM_ApplyEmptyList, short)->Name("FilterListApply/empty")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyEmptyList, int)->Name("FilterListApply32/empty")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyDisabledList, short)->Name("FilterListApply/disabled")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyDisabledList, int)->Name("FilterListApply32/disabled")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyFiveFilterChain, short)->Name("FilterListApply/chain5")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyFiveFilterChain, int)->Name("FilterListApply32/chain5")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyMedianChain, short)->Name("FilterListApply/chain-median5")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_ApplyMedianChain, int)->Name("FilterListApply32/chain-median5")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_Memcpy, short)->Name("memcpy/16bit")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_Memcpy, int)->Name("memcpy/32bit")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_VectorRoundTrip, short)->Name("VectorRoundTrip/16bit")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_VectorRoundTrip, int)->Name("VectorRoundTrip/32bit")->Apply(Configure);

}  // namespace

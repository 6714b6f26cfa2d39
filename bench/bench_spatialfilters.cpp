// The filters that work along and across traces, each alone in a list, over the
// standard block; those with a window at its smallest, default and largest size.

#include "benchsupport.h"
#include "delmeanfilter.h"
#include "firfilter.h"
#include "hfirfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "triangularfirfilter.h"

namespace {

using namespace benchsupport;

// A grid filter with the choice index given as the benchmark's argument.
template <typename Filter, typename Sample>
void BM_Grid(benchmark::State& state)
{
    auto* filter = new Filter;
    filter->m_nSizeIndex = static_cast<int>(state.range(0));
    RunFiltersBenchmark<Sample>(state, {filter});
}

// Both window lengths of a FIR filter as the argument.
template <typename Filter, typename Sample>
void BM_FIRWindow(benchmark::State& state)
{
    auto* filter = new Filter;
    filter->m_nLow = static_cast<int>(state.range(0));
    filter->m_nHigh = static_cast<int>(state.range(0));
    RunFiltersBenchmark<Sample>(state, {filter});
}

// The averaged range as the argument: that many traces from the first; 0 for the
// whole block.
template <typename Sample>
void BM_DelMeanRange(benchmark::State& state)
{
    auto* filter = new CDelMeanFilter;
    const int traces = static_cast<int>(state.range(0));
    filter->m_bEntireDataSet = traces == 0 ? 1 : 0;
    filter->m_nFirst = 0;
    filter->m_nLast = traces - 1;
    RunFiltersBenchmark<Sample>(state, {filter});
}

// Arguments are choice indexes: 0 = 3x3, 1 = 5x5, 4 = 11x11.
#define GRID_BENCHMARK(Filter, name)                                                                        \
    BENCHMARK_TEMPLATE(BM_Grid, Filter, short)->Name(name "/16bit")->Arg(0)->Arg(1)->Arg(4)->Apply(Configure); \
    BENCHMARK_TEMPLATE(BM_Grid, Filter, int)->Name(name "/32bit")->Arg(0)->Arg(1)->Arg(4)->Apply(Configure)

#define WINDOW_BENCHMARK(Filter, name)                                                                   \
    BENCHMARK_TEMPLATE(BM_FIRWindow, Filter, short)->Name(name "/16bit")->Arg(3)->Arg(15)->Arg(499)->Apply( \
        Configure);                                                                                      \
    BENCHMARK_TEMPLATE(BM_FIRWindow, Filter, int)->Name(name "/32bit")->Arg(3)->Arg(15)->Arg(499)->Apply(Configure)

BENCHMARK_TEMPLATE(BM_DelMeanRange, short)->Name("DelMeanFilter/16bit")->Arg(1)->Arg(0)->Apply(Configure);
BENCHMARK_TEMPLATE(BM_DelMeanRange, int)->Name("DelMeanFilter/32bit")->Arg(1)->Arg(0)->Apply(Configure);
GRID_BENCHMARK(CMeanFilter, "MeanFilter");
GRID_BENCHMARK(CMedianFilter, "MedianFilter");
WINDOW_BENCHMARK(CFIRFilter, "FIRFilter");
WINDOW_BENCHMARK(CTriangularFIRFilter, "TriangularFIRFilter");
WINDOW_BENCHMARK(CHFIRFilter, "HFIRFilter");

}  // namespace

// The filters that work along and across traces, each alone in a list, over the
// standard block.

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
    CFilterManager list;
    list.Add(filter);
    RunListBenchmark<Sample>(state, list);
}

#define SPATIAL_BENCHMARK(Filter, name)                                                               \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, short)->Name(name "/16bit")->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, int)->Name(name "/32bit")->Unit(benchmark::kMillisecond)

// Arguments are choice indexes: 0 = 3x3, 1 = 5x5, 4 = 11x11.
#define GRID_BENCHMARK(Filter, name)                                                                        \
    BENCHMARK_TEMPLATE(BM_Grid, Filter, short)->Name(name "/16bit")->Arg(0)->Arg(1)->Arg(4)->Unit(          \
        benchmark::kMillisecond);                                                                           \
    BENCHMARK_TEMPLATE(BM_Grid, Filter, int)->Name(name "/32bit")->Arg(0)->Arg(1)->Arg(4)->Unit(            \
        benchmark::kMillisecond)

SPATIAL_BENCHMARK(CDelMeanFilter, "DelMeanFilter");
GRID_BENCHMARK(CMeanFilter, "MeanFilter");
GRID_BENCHMARK(CMedianFilter, "MedianFilter");
SPATIAL_BENCHMARK(CFIRFilter, "FIRFilter");
SPATIAL_BENCHMARK(CTriangularFIRFilter, "TriangularFIRFilter");
SPATIAL_BENCHMARK(CHFIRFilter, "HFIRFilter");

}  // namespace

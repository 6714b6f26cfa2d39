// The gain and amplitude filters, each alone in a list, over the standard block.

#include "agcfilter.h"
#include "benchsupport.h"
#include "customgainfilter.h"
#include "dcfilter.h"
#include "thresholdfilter.h"
#include "timegainfilter.h"

namespace {

using namespace benchsupport;

// A drawn curve rather than the default flat one.
template <typename Sample>
void BM_CustomGainCurve(benchmark::State& state)
{
    auto* filter = new CCustomGainFilter;
    for (int k = 0; k < CCustomGainFilter::kPoints; ++k)
        filter->m_gain[k] = static_cast<float>(k) / (CCustomGainFilter::kPoints - 1);
    RunFiltersBenchmark<Sample>(state, {filter});
}

// The window length as the argument: its cost must not depend on it.
template <typename Sample>
void BM_AGCWindow(benchmark::State& state)
{
    auto* filter = new CAGCFilter;
    filter->m_nWindow = static_cast<int>(state.range(0));
    RunFiltersBenchmark<Sample>(state, {filter});
}

#define GAIN_BENCHMARK(Filter, name)                                                      \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, short)->Name(name "/16bit")->Apply(Configure); \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, int)->Name(name "/32bit")->Apply(Configure)

GAIN_BENCHMARK(CDCFilter, "DCFilter");
GAIN_BENCHMARK(CThresholdFilter, "ThresholdFilter");
GAIN_BENCHMARK(CTimeGainFilter, "TimeGainFilter");
BENCHMARK_TEMPLATE(BM_AGCWindow, short)->Name("AGCFilter/16bit")->Arg(1)->Arg(21)->Arg(499)->Apply(Configure);
BENCHMARK_TEMPLATE(BM_AGCWindow, int)->Name("AGCFilter/32bit")->Arg(1)->Arg(21)->Arg(499)->Apply(Configure);
BENCHMARK_TEMPLATE(BM_CustomGainCurve, short)->Name("CustomGainFilter/16bit")->Apply(Configure);
BENCHMARK_TEMPLATE(BM_CustomGainCurve, int)->Name("CustomGainFilter/32bit")->Apply(Configure);

}  // namespace

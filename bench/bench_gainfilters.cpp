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
    CFilterManager list;
    list.Add(filter);
    RunListBenchmark<Sample>(state, list);
}

#define GAIN_BENCHMARK(Filter, name)                                                                  \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, short)->Name(name "/16bit")->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(BM_Filter, Filter, int)->Name(name "/32bit")->Unit(benchmark::kMillisecond)

GAIN_BENCHMARK(CDCFilter, "DCFilter");
GAIN_BENCHMARK(CThresholdFilter, "ThresholdFilter");
GAIN_BENCHMARK(CTimeGainFilter, "TimeGainFilter");
GAIN_BENCHMARK(CAGCFilter, "AGCFilter");
BENCHMARK_TEMPLATE(BM_CustomGainCurve, short)->Name("CustomGainFilter/16bit")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CustomGainCurve, int)->Name("CustomGainFilter/32bit")->Unit(benchmark::kMillisecond);

}  // namespace

#include "meanfilter.h"

#include <algorithm>

const char* CMeanFilter::GetName() const
{
    return "Average";
}

int CMeanFilter::GetType() const
{
    return 4;
}

bool CMeanFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    if (BlockSize(info) == 0)
        return true;
    ApplyTraces(src, 0, dst, info, 0, static_cast<std::size_t>(info->traces));
    return true;
}

void CMeanFilter::ApplyTraces(const float* src, std::size_t srcFirst, float* dst, const MeasureInfo* info,
                              std::size_t first, std::size_t end)
{
    if (BlockSize(info) == 0)
        return;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    const std::size_t h = static_cast<std::size_t>(HalfWidth());

    // One running sum per output trace, its trace window fixed, the sample window sliding
    // down the trace; values enter and leave trace after trace.
    for (std::size_t i = first; i < end; ++i) {
        const std::size_t t0 = i > h ? i - h : 0;
        const std::size_t t1 = std::min(traces - 1, i + h);
        const std::size_t windowTraces = t1 - t0 + 1;
        const float* firstTrace = src + (t0 - srcFirst) * n;
        const float* last = src + (t1 - srcFirst) * n;
        float* out = dst + (i - first) * n;

        double sum = 0.0;
        const std::size_t startEnd = std::min(h, n - 1);
        for (const float* trace = firstTrace; trace <= last; trace += n)
            for (std::size_t j = 0; j <= startEnd; ++j)
                sum += trace[j];
        out[0] = static_cast<float>(sum / static_cast<double>(windowTraces * (startEnd + 1)));

        for (std::size_t j = 1; j < n; ++j) {
            const bool enters = j + h < n;
            const bool leaves = j > h;
            for (const float* trace = firstTrace; trace <= last; trace += n) {
                if (enters)
                    sum += trace[j + h];
                if (leaves)
                    sum -= trace[j - h - 1];
            }
            const std::size_t lo = leaves ? j - h : 0;
            const std::size_t hi = enters ? j + h : n - 1;
            out[j] = static_cast<float>(sum / static_cast<double>(windowTraces * (hi - lo + 1)));
        }
    }
}

#include "dcfilter.h"

#include "keyedvalue.h"

#include <algorithm>

namespace {

void SetStart(CFilter* owner, const void* value)
{
    CDCFilter* filter = static_cast<CDCFilter*>(owner);
    SetIntInRange(&filter->m_nStart, *static_cast<const int*>(value), 0, 4096);
    if (filter->m_nEnd < filter->m_nStart)
        filter->m_nEnd = filter->m_nStart;
}

void SetEnd(CFilter* owner, const void* value)
{
    CDCFilter* filter = static_cast<CDCFilter*>(owner);
    SetIntInRange(&filter->m_nEnd, *static_cast<const int*>(value), 0, 4096);
    if (filter->m_nStart > filter->m_nEnd)
        filter->m_nStart = filter->m_nEnd;
}

}  // namespace

bool CDCFilter::Load(std::istream& in)
{
    return ReadValue(in, "START", &m_nStart) && ReadValue(in, "END", &m_nEnd);
}

bool CDCFilter::Save(std::ostream& out)
{
    return WriteValue(out, "START", &m_nStart) && WriteValue(out, "END", &m_nEnd);
}

void CDCFilter::GetWindow(int samples, int& lo, int& hi) const
{
    if (samples <= 0) {
        lo = hi = 0;
        return;
    }
    if (m_nEnd == 0) {
        hi = samples - 1;
        lo = std::min(samples - 2, static_cast<int>(0.8 * samples));
    } else {
        lo = std::min(m_nStart, samples - 2);
        hi = std::min(m_nEnd, samples - 1);
    }
    // Values from a definition file may describe no sample at all (start = end, a
    // negative start, a one-sample trace): keep at least one sample, inside the trace.
    lo = std::clamp(lo, 0, samples - 1);
    if (hi <= lo)
        hi = lo + 1;
}

bool CDCFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    const std::size_t total = BlockSize(info);
    if (total == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    int lo = 0;
    int hi = 0;
    GetWindow(info->samples, lo, hi);
    const std::size_t first = static_cast<std::size_t>(lo);
    const std::size_t end = static_cast<std::size_t>(hi);
    const float count = static_cast<float>(hi - lo);
    for (std::size_t t = 0; t < total; t += n) {
        const float* s = src + t;
        float* d = dst + t;
        float sum = 0.0f;
        for (std::size_t j = first; j < end; ++j)
            sum += s[j];
        const float mean = sum / count;
        for (std::size_t j = 0; j < n; ++j)
            d[j] = s[j] - mean;
    }
    return true;
}

bool CDCFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Start sample", FILTER_PARAM_INT, &m_nStart, nullptr, SetStart);
    InitFilterParam(&info->params[1], this, "End sample", FILTER_PARAM_INT, &m_nEnd, nullptr, SetEnd);
    return true;
}

#include "hfirfilter.h"

#include "firfilter.h"
#include "keyedvalue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kLengthLimit = 500;
constexpr int kStartLimit = 4096;
// Rows across traces are filtered this many at a time, so that each trace is read and
// written in short runs instead of one sample per row.
constexpr std::size_t kRowsAtOnce = 16;

CHFIRFilter* Owner(CFilter* owner)
{
    return static_cast<CHFIRFilter*>(owner);
}

void SetLow(CFilter* owner, const void* value)
{
    SetIntInRange(&Owner(owner)->m_nLow, *static_cast<const int*>(value), 0, kLengthLimit);
}

void SetHigh(CFilter* owner, const void* value)
{
    SetIntInRange(&Owner(owner)->m_nHigh, *static_cast<const int*>(value), 0, kLengthLimit);
}

void SetStart(CFilter* owner, const void* value)
{
    SetIntInRange(&Owner(owner)->m_nStart, *static_cast<const int*>(value), 0, kStartLimit);
}

}  // namespace

const char* CHFIRFilter::GetName() const
{
    return "HFIR";
}

int CHFIRFilter::GetType() const
{
    return 13;
}

bool CHFIRFilter::Load(std::istream& in)
{
    return ReadValue(in, "LOW", &m_nLow) && ReadValue(in, "HIGH", &m_nHigh) && ReadValue(in, "START", &m_nStart);
}

bool CHFIRFilter::Save(std::ostream& out)
{
    return WriteValue(out, "LOW", &m_nLow) && WriteValue(out, "HIGH", &m_nHigh) &&
           WriteValue(out, "START", &m_nStart);
}

bool CHFIRFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 3);
    InitFilterParam(&info->params[0], this, "Low", FILTER_PARAM_INT, &m_nLow, nullptr, SetLow);
    InitFilterParam(&info->params[1], this, "High", FILTER_PARAM_INT, &m_nHigh, nullptr, SetHigh);
    InitFilterParam(&info->params[2], this, "Start", FILTER_PARAM_INT, &m_nStart, nullptr, SetStart);
    return true;
}

bool CHFIRFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    if (BlockSize(info) == 0)
        return true;
    const int traceCount = info->traces;
    // The two window lengths are limited by different rules.
    const long long highWindow = 2LL * (m_nHigh / 2) + 1;
    const int high = highWindow > traceCount ? traceCount / 2 : m_nHigh;
    const int low = m_nLow >= traceCount ? traceCount / 2 : m_nLow;
    if (high < 3 || low < 3)
        return CFilter::Apply(src, dst, info);

    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(traceCount);
    const std::size_t highHalf = static_cast<std::size_t>(high / 2);
    const std::size_t lowHalf = static_cast<std::size_t>(low / 2);
    // A start at or beyond the end of the traces leaves nothing to filter.
    const std::size_t start = static_cast<std::size_t>(std::clamp(m_nStart, 0, info->samples));

    for (std::size_t t = 0; t < traces; ++t)
        std::memcpy(dst + t * n, src + t * n, start * sizeof(float));
    if (start == n)
        return true;

    const std::size_t batch = std::min(kRowsAtOnce, n - start);
    std::vector<float> rows(batch * traces);
    std::vector<float> filtered(batch * traces);
    std::vector<float> background(traces);
    std::vector<double> means(traces);
    for (std::size_t i0 = start; i0 < n; i0 += batch) {
        const std::size_t count = std::min(batch, n - i0);
        for (std::size_t t = 0; t < traces; ++t) {
            const float* in = src + t * n + i0;
            for (std::size_t k = 0; k < count; ++k)
                rows[k * traces + t] = in[k];
        }
        for (std::size_t k = 0; k < count; ++k)
            CFIRFilter::FilterSeries(rows.data() + k * traces, traces, highHalf, lowHalf, CFIRFilter::BoxAverage,
                                     background.data(), means.data(), filtered.data() + k * traces);
        for (std::size_t t = 0; t < traces; ++t) {
            float* out = dst + t * n + i0;
            for (std::size_t k = 0; k < count; ++k)
                out[k] = filtered[k * traces + t];
        }
    }
    return true;
}

#include "delmeanfilter.h"

#include "cpupath.h"
#include "keyedvalue.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTraceLimit = 1000000;

CDelMeanFilter* Owner(CFilter* owner)
{
    return static_cast<CDelMeanFilter*>(owner);
}

void SetEntire(CFilter* owner, const void* value)
{
    Owner(owner)->m_bEntireDataSet = *static_cast<const int*>(value);
}

int GetFirst(CFilter* owner)
{
    const CDelMeanFilter* f = Owner(owner);
    return f->m_bEntireDataSet ? 0 : f->m_nFirst;
}

int GetLast(CFilter* owner)
{
    const CDelMeanFilter* f = Owner(owner);
    return f->m_bEntireDataSet ? kTraceLimit : f->m_nLast;
}

void SetFirst(CFilter* owner, const void* value)
{
    CDelMeanFilter* f = Owner(owner);
    if (f->m_bEntireDataSet)
        return;
    SetIntInRange(&f->m_nFirst, *static_cast<const int*>(value), 0, kTraceLimit);
    f->m_nLast = std::max(f->m_nLast, f->m_nFirst);
}

void SetLast(CFilter* owner, const void* value)
{
    CDelMeanFilter* f = Owner(owner);
    if (f->m_bEntireDataSet)
        return;
    SetIntInRange(&f->m_nLast, *static_cast<const int*>(value), 0, kTraceLimit);
    f->m_nFirst = std::min(f->m_nFirst, f->m_nLast);
}

using namespace tracefx::lanes;

// Each sample position's sum runs over the traces in their order; positions are lanes.
TRACEFX_ALWAYS_INLINE void AddBody(const float* src, std::size_t n, std::size_t traces, double* mean)
{
    for (std::size_t i = 0; i < traces; ++i) {
        const float* trace = src + i * n;
        std::size_t j = 0;
        for (; j + 4 <= n; j += 4)
            Store(mean + j, Load<d4>(mean + j) + WidenLoad(trace + j));
        for (; j < n; ++j)
            mean[j] += trace[j];
    }
}

void AddPlain(const float* src, std::size_t n, std::size_t traces, double* mean)
{
    AddBody(src, n, traces, mean);
}

TRACEFX_AVX2 void AddAvx2(const float* src, std::size_t n, std::size_t traces, double* mean)
{
    AddBody(src, n, traces, mean);
}

TRACEFX_ALWAYS_INLINE void SubtractBody(const float* src, float* dst, std::size_t n, std::size_t traces,
                                        const double* mean)
{
    for (std::size_t i = 0; i < traces; ++i) {
        const float* in = src + i * n;
        float* out = dst + i * n;
        std::size_t j = 0;
        for (; j + 4 <= n; j += 4)
            Store(out + j, __builtin_convertvector(WidenLoad(in + j) - Load<d4>(mean + j), f4));
        for (; j < n; ++j)
            out[j] = static_cast<float>(in[j] - mean[j]);
    }
}

void SubtractPlain(const float* src, float* dst, std::size_t n, std::size_t traces, const double* mean)
{
    SubtractBody(src, dst, n, traces, mean);
}

TRACEFX_AVX2 void SubtractAvx2(const float* src, float* dst, std::size_t n, std::size_t traces, const double* mean)
{
    SubtractBody(src, dst, n, traces, mean);
}

}  // namespace

const char* CDelMeanFilter::GetName() const
{
    return "Delete mean trace";
}

int CDelMeanFilter::GetType() const
{
    return 8;
}

bool CDelMeanFilter::Load(std::istream& in)
{
    return ReadValue(in, "FIRST", &m_nFirst) && ReadValue(in, "LAST", &m_nLast) &&
           ReadValue(in, "FILE", &m_bEntireDataSet);
}

bool CDelMeanFilter::Save(std::ostream& out)
{
    return WriteValue(out, "FIRST", &m_nFirst) && WriteValue(out, "LAST", &m_nLast) &&
           WriteValue(out, "FILE", &m_bEntireDataSet);
}

void CDelMeanFilter::GetRange(int traces, int& first, int& end) const
{
    // The averaged range, clipped to the block; a file may hold any values.
    first = 0;
    end = traces;
    if (!m_bEntireDataSet) {
        first = std::max(0, std::min(m_nFirst, traces - 1));
        end = m_nLast >= traces - 1 ? traces : m_nLast + 1;
        end = std::max(end, first);
    }
}

void CDelMeanFilter::AddTraces(const float* src, std::size_t n, std::size_t traces, double* mean)
{
    if (tracefx::UseAvx2())
        AddAvx2(src, n, traces, mean);
    else
        AddPlain(src, n, traces, mean);
}

void CDelMeanFilter::Subtract(const float* src, float* dst, std::size_t n, std::size_t traces, const double* mean)
{
    if (tracefx::UseAvx2())
        SubtractAvx2(src, dst, n, traces, mean);
    else
        SubtractPlain(src, dst, n, traces, mean);
}

bool CDelMeanFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    if (BlockSize(info) == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    int first = 0;
    int end = 0;
    GetRange(info->traces, first, end);
    // An empty range (LAST below FIRST) has no mean: nothing is subtracted.
    std::vector<double> mean(n, 0.0);
    if (end > first) {
        AddTraces(src + static_cast<std::size_t>(first) * n, n, static_cast<std::size_t>(end - first), mean.data());
        const double count = end - first;
        for (double& m : mean)
            m /= count;
    }
    Subtract(src, dst, n, static_cast<std::size_t>(info->traces), mean.data());
    return true;
}

bool CDelMeanFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 3);
    InitFilterParam(&info->params[0], this, "Use entire data set", FILTER_PARAM_FLAG, &m_bEntireDataSet, nullptr,
                    SetEntire);
    InitFilterParam(&info->params[1], this, "First trace", FILTER_PARAM_INT, nullptr,
                    reinterpret_cast<FilterGetter>(GetFirst), SetFirst);
    InitFilterParam(&info->params[2], this, "Last trace", FILTER_PARAM_INT, nullptr,
                    reinterpret_cast<FilterGetter>(GetLast), SetLast);
    return true;
}

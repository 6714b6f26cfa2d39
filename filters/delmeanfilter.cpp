/*
 * Implements the delete-mean filter. Apply clips the configured trace range with GetRange, then
 * AddTraces sums those traces sample by sample into a zeroed double array, which Apply divides by
 * their count; Subtract then writes every trace minus that mean trace to dst. AddTraces only adds
 * into mean, so the caller zeroes it and divides by the count. The adding kernels come as plain,
 * AVX2 and AVX-512 builds, and subtracting as plain and AVX2 builds, chosen on each call. While
 * the entire-data-set flag is set, the parameter callbacks hide the first and last values.
 */
#include "delmeanfilter.h"

#include "cpupath.h"
#include "sampleconvert.h"
#include "keyedvalue.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

// The upper bound for first and last, and the last trace GetLast reports while the whole set is
// used.
constexpr int kTraceLimit = 1000000;

CDelMeanFilter* Owner(CFilter* owner)
{
    return static_cast<CDelMeanFilter*>(owner);
}

// Any nonzero value counts as set, because GetRange tests the flag for truth.
void SetEntire(CFilter* owner, const void* value)
{
    Owner(owner)->m_bEntireDataSet = *static_cast<const int*>(value);
}

// While the flag is set, the getters report 0 and kTraceLimit, and the stored values are kept for
// when it is cleared.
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

// Ignored while the whole set is used; otherwise it keeps first ≤ last, like the DC filter's
// setters.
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

// Four shorts in eight bytes, as a GCC/Clang vector type.
typedef short s4 __attribute__((vector_size(8)));

// Four (or, in d8, eight) values of a trace as the list gives them to its filters (32-bit
// samples rounded to floats), widened.
template <typename D, typename Sample>
TRACEFX_ALWAYS_INLINE D Widened(const Sample* p)
{
    // 32-bit samples go through float before double, so the vector paths round them just as the
    // scalar Widened does; 16777217, for example, becomes 16777216. Shorts widen through int,
    // exactly, and floats widen directly.
    if constexpr (sizeof(D) == sizeof(d8) && std::is_same_v<Sample, int>)
        return __builtin_convertvector(__builtin_convertvector(Load<i8>(p), f8), d8);
    else if constexpr (sizeof(D) == sizeof(d8))
        return WidenLoad<d8>(p);
    else if constexpr (sizeof(Sample) == 2)
        return __builtin_convertvector(__builtin_convertvector(Load<s4>(p), i4), d4);
    else if constexpr (std::is_same_v<Sample, int>)
        return __builtin_convertvector(__builtin_convertvector(Load<i4>(p), f4), d4);
    else
        return WidenLoad(p);
}

// The same conversion for one value: exact for floats and shorts, rounded to float for ints.
template <typename Sample>
TRACEFX_ALWAYS_INLINE double Widened(Sample v)
{
    return static_cast<double>(static_cast<float>(v));
}

// Each sample position's sum runs over the traces in their order; positions are lanes.
// Four traces are added at a time, so that the sums are loaded and stored once for them.
template <typename D, typename Sample>
TRACEFX_ALWAYS_INLINE void AddBody(const Sample* src, std::size_t n, std::size_t traces, double* mean)
{
    // W is the number of doubles in one D vector.
    constexpr std::size_t W = sizeof(D) / sizeof(double);
    std::size_t i = 0;
    // The parentheses add traces i, i+1, i+2 and i+3 one after another, so each mean[j] gets
    // exactly the sums of a one-at-a-time loop; 10 traces take two passes of four, then two single
    // traces.
    for (; i + 4 <= traces; i += 4) {
        const Sample* t = src + i * n;
        std::size_t j = 0;
        for (; j + W <= n; j += W)
            Store(mean + j, (((Load<D>(mean + j) + Widened<D>(t + j)) + Widened<D>(t + n + j)) +
                             Widened<D>(t + 2 * n + j)) +
                                Widened<D>(t + 3 * n + j));
        for (; j < n; ++j)
            mean[j] = (((mean[j] + Widened(t[j])) + Widened(t[n + j])) + Widened(t[2 * n + j])) + Widened(t[3 * n + j]);
    }
    for (; i < traces; ++i) {
        const Sample* trace = src + i * n;
        std::size_t j = 0;
        for (; j + W <= n; j += W)
            Store(mean + j, Load<D>(mean + j) + Widened<D>(trace + j));
        for (; j < n; ++j)
            mean[j] += Widened(trace[j]);
    }
}

// 16-bit samples are whole numbers, and so is every sum of them the running sums in double
// precision make, exactly: added up as integers first, they give the same sums. Up to
// 65536 traces fit a 32-bit sum.
template <typename D>
TRACEFX_ALWAYS_INLINE void AddBody(const short* src, std::size_t n, std::size_t traces, double* mean, int* sums)
{
    // 65536 × 32767 = 2147418112 and 65536 × -32768 = -2^31, so a chunk's sums stay within int.
    constexpr std::size_t kMostTraces = 65536;
    for (std::size_t i0 = 0; i0 < traces; i0 += kMostTraces) {
        const std::size_t i1 = std::min(traces, i0 + kMostTraces);
        // Each chunk starts from zero, and its exact integer sums are then added into the double
        // means.
        std::fill(sums, sums + n, 0);
        for (std::size_t i = i0; i < i1; ++i) {
            const short* trace = src + i * n;
            std::size_t j = 0;
            for (; j + 8 <= n; j += 8)
                Store(sums + j, Load<i8>(sums + j) + __builtin_convertvector(Load<s8>(trace + j), i8));
            for (; j < n; ++j)
                sums[j] += trace[j];
        }
        for (std::size_t j = 0; j < n; ++j)
            mean[j] += static_cast<double>(sums[j]);
    }
}

// For short the overload above is chosen, being more specialised; every other sample type ignores
// the buffer.
template <typename D, typename Sample>
TRACEFX_ALWAYS_INLINE void AddBody(const Sample* src, std::size_t n, std::size_t traces, double* mean, int*)
{
    AddBody<D>(src, n, traces, mean);
}

template <typename Sample>
void AddPlain(const Sample* src, std::size_t n, std::size_t traces, double* mean, int* sums)
{
    // Same body as AddAvx2, built without the AVX2 target.
    AddBody<d4>(src, n, traces, mean, sums);
}

template <typename Sample>
TRACEFX_AVX2 void AddAvx2(const Sample* src, std::size_t n, std::size_t traces, double* mean, int* sums)
{
    AddBody<d4>(src, n, traces, mean, sums);
}

// Its widenings and additions take half the operations in vectors of eight.
template <typename Sample>
TRACEFX_AVX512 void AddAvx512(const Sample* src, std::size_t n, std::size_t traces, double* mean, int* sums)
{
    AddBody<d8>(src, n, traces, mean, sums);
}

// Each float is widened to double, the mean is subtracted in double, and the result is rounded
// back to float.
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

// With 100 traces: first 10 and last 20 give [10, 21), last 500 gives end 100, and first 200 with
// last 0 gives [99, 99), which is empty.
void CDelMeanFilter::GetRange(int traces, int& first, int& end) const
{
    // The averaged range, clipped to the block; a file may hold any values.
    first = 0;
    end = traces;
    if (!m_bEntireDataSet) {
        first = std::max(0, std::min(m_nFirst, traces - 1));
        // m_nLast + 1 is computed only when m_nLast < traces - 1, so it cannot overflow.
        end = m_nLast >= traces - 1 ? traces : m_nLast + 1;
        end = std::max(end, first);
    }
}

template <typename Sample>
void CDelMeanFilter::AddTraces(const Sample* src, std::size_t n, std::size_t traces, double* mean)
{
    // The integer sum buffer is needed only for shorts; for other types it stays empty and is
    // never used.
    std::vector<int> sums(std::is_same_v<Sample, short> ? n : 0);
    if (tracefx::UseAvx512())
        AddAvx512(src, n, traces, mean, sums.data());
    else if (tracefx::UseAvx2())
        AddAvx2(src, n, traces, mean, sums.data());
    else
        AddPlain(src, n, traces, mean, sums.data());
}

// Instances for float, 16-bit and 32-bit samples.
template void CDelMeanFilter::AddTraces(const float*, std::size_t, std::size_t, double*);
template void CDelMeanFilter::AddTraces(const short*, std::size_t, std::size_t, double*);
template void CDelMeanFilter::AddTraces(const int*, std::size_t, std::size_t, double*);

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
    // mean starts at zero because AddTraces only adds; with an empty range it stays zero, and
    // Subtract then copies src unchanged, since float to double and back is exact.
    if (end > first) {
        AddTraces(src + static_cast<std::size_t>(first) * n, n, static_cast<std::size_t>(end - first), mean.data());
        const double count = end - first;
        for (double& m : mean)
            m /= count;
    }
    // Every trace of the block is subtracted from, including traces outside the averaged range.
    Subtract(src, dst, n, static_cast<std::size_t>(info->traces), mean.data());
    return true;
}

bool CDelMeanFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 3);
    InitFilterParam(&info->params[0], this, "Use entire data set", FILTER_PARAM_FLAG, &m_bEntireDataSet, nullptr,
                    SetEntire);
    // First and last are shown through getters rather than their fields, so the UI sees the
    // substitutes while the whole set is used.
    InitFilterParam(&info->params[1], this, "First trace", FILTER_PARAM_INT, nullptr,
                    reinterpret_cast<FilterGetter>(GetFirst), SetFirst);
    InitFilterParam(&info->params[2], this, "Last trace", FILTER_PARAM_INT, nullptr,
                    reinterpret_cast<FilterGetter>(GetLast), SetLast);
    return true;
}

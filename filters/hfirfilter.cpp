#include "hfirfilter.h"

#include "firfilter.h"
#include "keyedvalue.h"
#include "lanekernels.h"
#include "sampleconvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr int kLengthLimit = 500;
constexpr int kStartLimit = 4096;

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

using namespace tracefx::lanes;

// Rows across traces are filtered L at a time, one in each lane. Sample i of trace t lies
// at src + t * n + i: a chunk of kChunk samples of every trace is copied side by side first,
// so that each trace's memory page is visited once per chunk (a visit per L samples cost a
// page-table walk each), and the chunk's lane groups are filtered from there. Each group's
// result replaces its own columns of the chunk, which its first pass has read by then.
constexpr std::size_t kChunk = 64;

template <typename In, typename Out>
struct HfirArgs {
    const In* src;
    Out* dst;
    std::size_t traces;
    std::size_t n;
    std::size_t start;
    std::size_t highHalf;
    std::size_t lowHalf;
    float* rows;        // traces x kChunk
    float* background;  // traces x L
};

// Traces ahead whose values are fetched while a trace is copied: every trace is a stream
// of its own, more than the processor follows.
constexpr std::size_t kAhead = 16;
constexpr std::size_t kCacheLine = 64;

template <bool kFused, typename In, typename Out>
TRACEFX_ALWAYS_INLINE void HfirBody(const HfirArgs<In, Out>& a)
{
    constexpr std::size_t L = kLanesOf<kFused>;
    // The first chunk ends where the destination's cache line does, so that no line is
    // written in two visits of the traces (each would read it again).
    const std::size_t skew = reinterpret_cast<std::uintptr_t>(a.dst + a.start) % kCacheLine / sizeof(Out);
    for (std::size_t i0 = a.start, count = 0; i0 < a.n; i0 += count) {
        count = std::min(i0 == a.start ? kChunk - skew : kChunk, a.n - i0);
        i8 most = {};  // the largest magnitude's bits
        for (std::size_t t = 0; t < a.traces; ++t) {
            const In* in = a.src + t * a.n + i0;
            float* row = a.rows + t * kChunk;
            if (t + kAhead < a.traces)
                for (std::size_t k = 0; k < count; k += kCacheLine / sizeof(In))
                    __builtin_prefetch(in + kAhead * a.n + k);
            const float* from = row;
            if constexpr (std::is_same_v<In, float>) {
                if (count == kChunk)
                    from = in;
                else  // the lanes past the end read zeros
                    for (std::size_t k = 0; k < kChunk; ++k)
                        row[k] = k < count ? in[k] : 0.0f;
            } else {
                if (count == kChunk) {
                    tracefx::convert::ToFloatsBody(in, row, kChunk);
                } else {
                    tracefx::convert::ToFloatsBody(in, row, count);
                    std::fill(row + count, row + kChunk, 0.0f);
                }
            }
            for (std::size_t k = 0; k < kChunk; k += 8) {
                const f8 v = Load<f8>(from + k);
                if (from != row)
                    Store(row + k, v);
                if constexpr (kFused) {
                    const i8 bits = reinterpret_cast<i8>(v) & Splat<i8>(0x7FFFFFFF);
                    most = most > bits ? most : bits;
                }
            }
        }
        int largest = 0;
        for (int k = 0; k < 8; ++k)
            largest = std::max(largest, most[k]);
        // The plain build divides, and has no use for the check.
        const bool tame = kFused && largest < kTameBits;
        for (std::size_t g = 0; g < count; g += L)
            FirLanes<Window::Box, kFused, L>(tame, a.rows + g, kChunk, a.traces, a.highHalf, a.lowHalf, a.background,
                                             a.rows + g, kChunk);
        for (std::size_t t = 0; t < a.traces; ++t) {
            const float* row = a.rows + t * kChunk;
            Out* out = a.dst + t * a.n + i0;
            if (t + kAhead < a.traces)
                for (std::size_t k = 0; k < count; k += kCacheLine / sizeof(Out))
                    __builtin_prefetch(out + kAhead * a.n + k, 1);
            if constexpr (std::is_same_v<Out, float>) {
                if (count == kChunk) {
                    for (std::size_t k = 0; k < kChunk; k += 8)
                        Store(out + k, Load<f8>(row + k));
                } else {
                    for (std::size_t k = 0; k < count; ++k)
                        out[k] = row[k];
                }
            } else if constexpr (kFused) {
                tracefx::convert::FromFloatsAvx2(row, out, count);
            } else {
                tracefx::convert::FromFloatsPlain(row, out, count);
            }
        }
    }
}

// Flattened: the conversions of a row, called per row, are inlined as well.
template <typename In, typename Out>
__attribute__((flatten)) void HfirPlain(const HfirArgs<In, Out>& a)
{
    HfirBody<false>(a);
}

template <typename In, typename Out>
TRACEFX_AVX2 __attribute__((flatten)) void HfirAvx2(const HfirArgs<In, Out>& a)
{
    HfirBody<true>(a);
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
    ApplyValues(src, dst, info);
    return true;
}

template <typename In, typename Out>
void CHFIRFilter::ApplyValues(const In* src, Out* dst, const MeasureInfo* info)
{
    const std::size_t size = BlockSize(info);
    if (size == 0)
        return;
    const int traceCount = info->traces;
    // The two window lengths are limited by different rules.
    const long long highWindow = 2LL * (m_nHigh / 2) + 1;
    const int high = highWindow > traceCount ? traceCount / 2 : m_nHigh;
    const int low = m_nLow >= traceCount ? traceCount / 2 : m_nLow;
    if (high < 3 || low < 3) {
        tracefx::CopyValues(src, dst, size);
        return;
    }

    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(traceCount);
    const std::size_t highHalf = static_cast<std::size_t>(high / 2);
    const std::size_t lowHalf = static_cast<std::size_t>(low / 2);
    // A start at or beyond the end of the traces leaves nothing to filter.
    const std::size_t start = static_cast<std::size_t>(std::clamp(m_nStart, 0, info->samples));

    if (start == n) {
        tracefx::CopyValues(src, dst, size);
        return;
    }
    if (start > 0)
        for (std::size_t t = 0; t < traces; ++t)
            tracefx::CopyValues(src + t * n, dst + t * n, start);

    // Every value is written before it is read.
    const std::unique_ptr<float[]> rows(new float[traces * kChunk]);
    const std::unique_ptr<float[]> background(new float[traces * kMostLanes]);
    const HfirArgs<In, Out> args{src, dst, traces, n, start, highHalf, lowHalf, rows.get(), background.get()};
    if (tracefx::UseAvx2())
        HfirAvx2(args);
    else
        HfirPlain(args);
}

template void CHFIRFilter::ApplyValues(const float*, float*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const short*, float*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const int*, float*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const float*, short*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const float*, int*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const short*, short*, const MeasureInfo*);
template void CHFIRFilter::ApplyValues(const int*, int*, const MeasureInfo*);

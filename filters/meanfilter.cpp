#include "meanfilter.h"

#include "lanekernels.h"
#include "sampleconvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace tracefx::lanes;

// The vectors of a build: doubles D, four in the AVX2 build and eight in the AVX-512 one,
// and eight ints and floats.
template <typename D>
struct MeanVectors {
    using I = i8;
    using F = f8;
};

template <typename D>
inline constexpr std::size_t kDoubles = sizeof(D) / sizeof(double);

// Exponents that no float has: a trace without a value other than zero, and one with a
// value that is not a number.
constexpr int kNoLowest = 10000;
constexpr int kNoHighest = -10000;
constexpr int kNotFinite = 10000;

// ValueBits for the values from j on that fill no whole vector, one at a time.
inline void TailBits(const float* x, std::size_t j, std::size_t n, int& lowest, int& highest)
{
    for (; j < n; ++j) {
        std::uint32_t u;
        std::memcpy(&u, x + j, sizeof u);
        const int m = static_cast<int>(u & 0x7FFFFFFFu);
        if (m == 0)
            continue;
        const int e = m >> 23;
        const int mantissa = (m & 0x7FFFFF) | (e != 0 ? 0x800000 : 0);
        const int biased = e != 0 ? e : 1;
        lowest = std::min(lowest, biased - 150 + __builtin_ctz(static_cast<unsigned>(mantissa)));
        highest = std::max(highest, e == 255 ? kNotFinite : biased - 126);
    }
}

// Whole numbers below 2^31 in magnitude, the usual trace (samples of the file itself), are
// multiples of 2^0: that bound serves the sums as well as the exact lowest bit (a lower
// bound only sends more windows to the definition, which gives the same bits) and takes
// a third of the operations. False, at the first block of values that are not, for
// ValueBits to look closer.
template <typename D>
TRACEFX_ALWAYS_INLINE bool WholeBits(const float* x, std::size_t n, int& lowest, int& highest)
{
    using I = typename MeanVectors<D>::I;
    using F = typename MeanVectors<D>::F;
    constexpr std::size_t W = 8;
    const I magnitudeMask = Splat<I>(0x7FFFFFFF);
    const I limit = Splat<I>(0x4F000000);  // 2^31; NaN and infinities lie above
    I whole = Splat<I>(-1);
    I most = {};
    std::size_t j = 0;
    while (j + W <= n) {
        for (const std::size_t block = std::min(n, j + 8 * W); j + W <= block; j += W) {
            const F v = Load<F>(x + j);
            const I m = reinterpret_cast<I>(v) & magnitudeMask;
            const I inRange = m < limit;
            const F w = inRange ? v : F{};
            whole &= inRange & (__builtin_convertvector(__builtin_convertvector(w, I), F) == w);
            most = most > m ? most : m;
        }
        int all = -1;
        for (std::size_t k = 0; k < W; ++k)
            all &= whole[k];
        if (all == 0)
            return false;
    }
    int largest = 0;
    for (std::size_t k = 0; k < W; ++k)
        largest = std::max(largest, most[k]);
    for (; j < n; ++j) {
        const float v = x[j];
        if (!(std::fabs(v) < 2147483648.0f) || static_cast<float>(static_cast<int>(v)) != v)
            return false;
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        largest = std::max(largest, static_cast<int>(u & 0x7FFFFFFFu));
    }
    lowest = largest == 0 ? kNoLowest : 0;
    highest = largest == 0 ? kNoHighest : (largest >> 23) - 126;
    return true;
}

// The bits of a trace's values as powers of two: every value is a multiple of 2^lowest
// and less than 2^highest in magnitude (zeros left out).
template <typename D>
TRACEFX_ALWAYS_INLINE void ValueBits(const float* x, std::size_t n, int& lowest, int& highest)
{
    using I = typename MeanVectors<D>::I;
    using F = typename MeanVectors<D>::F;
    constexpr std::size_t W = 8;
    if (WholeBits<D>(x, n, lowest, highest))
        return;
    I low = Splat<I>(kNoLowest);
    I high = Splat<I>(kNoHighest);
    const I magnitudeMask = Splat<I>(0x7FFFFFFF);
    const I mantissaMask = Splat<I>(0x7FFFFF);
    const I hidden = Splat<I>(0x800000);
    const I zero = {};
    const I one = Splat<I>(1);
    std::size_t j = 0;
    for (; j + W <= n; j += W) {
        const I m = Load<I>(x + j) & magnitudeMask;
        const I e = m >> 23;
        const I mantissa = (m & mantissaMask) | (e != zero ? hidden : zero);
        // The lowest set bit of the significand, whose float holds its exponent.
        const I bit = mantissa & -mantissa;
        const I bitExponent = reinterpret_cast<I>(__builtin_convertvector(bit, F)) >> 23;
        const I biased = e != zero ? e : one;
        const I valueLow = biased + bitExponent - Splat<I>(150 + 127);
        const I valueHigh = e == Splat<I>(255) ? Splat<I>(kNotFinite) : biased - Splat<I>(126);
        const I nonzero = m != zero;
        low = (nonzero & (valueLow < low)) ? valueLow : low;
        high = (nonzero & (valueHigh > high)) ? valueHigh : high;
    }
    lowest = kNoLowest;
    highest = kNoHighest;
    for (std::size_t k = 0; k < W; ++k) {
        lowest = std::min(lowest, static_cast<int>(low[k]));
        highest = std::max(highest, static_cast<int>(high[k]));
    }
    TailBits(x, j, n, lowest, highest);
}

// GCC 12 takes the undefined vectors inside some AVX-512 intrinsics for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// WholeBits and ValueBits in sixteen lanes, for the AVX-512 build: its masks take the
// comparisons and choices that cost two operations each in the AVX2 build. The same bounds.
TRACEFX_AVX512 inline bool WholeBits512(const float* x, std::size_t n, int& lowest, int& highest)
{
    const __m512i magnitudeMask = _mm512_set1_epi32(0x7FFFFFFF);
    const __m512i limit = _mm512_set1_epi32(0x4F000000);  // 2^31; NaN and infinities lie above
    __m512i most = _mm512_setzero_si512();
    std::size_t j = 0;
    while (j + 16 <= n) {
        __mmask16 whole = 0xFFFF;
        for (const std::size_t block = std::min(n, j + 128); j + 16 <= block; j += 16) {
            const __m512 v = _mm512_loadu_ps(x + j);
            const __m512i m = _mm512_and_si512(_mm512_castps_si512(v), magnitudeMask);
            const __mmask16 inRange = _mm512_cmplt_epi32_mask(m, limit);
            const __m512 w = _mm512_maskz_mov_ps(inRange, v);
            whole &= _mm512_mask_cmpeq_ps_mask(inRange, _mm512_cvtepi32_ps(_mm512_cvttps_epi32(w)), w);
            most = _mm512_max_epi32(most, m);
        }
        if (whole != 0xFFFF)
            return false;
    }
    int largest = _mm512_reduce_max_epi32(most);
    for (; j < n; ++j) {
        const float v = x[j];
        if (!(std::fabs(v) < 2147483648.0f) || static_cast<float>(static_cast<int>(v)) != v)
            return false;
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        largest = std::max(largest, static_cast<int>(u & 0x7FFFFFFFu));
    }
    lowest = largest == 0 ? kNoLowest : 0;
    highest = largest == 0 ? kNoHighest : (largest >> 23) - 126;
    return true;
}

TRACEFX_AVX512 inline void ValueBits512(const float* x, std::size_t n, int& lowest, int& highest)
{
    if (WholeBits512(x, n, lowest, highest))
        return;
    const __m512i magnitudeMask = _mm512_set1_epi32(0x7FFFFFFF);
    const __m512i mantissaMask = _mm512_set1_epi32(0x7FFFFF);
    const __m512i hidden = _mm512_set1_epi32(0x800000);
    const __m512i one = _mm512_set1_epi32(1);
    // The biased exponents: of the lowest set bits plus 150 + 127, and of the values.
    __m512i low = _mm512_set1_epi32(kNoLowest + 150 + 127);
    __m512i high = _mm512_setzero_si512();
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m512i m = _mm512_and_si512(_mm512_loadu_si512(x + j), magnitudeMask);
        const __m512i e = _mm512_srli_epi32(m, 23);
        const __m512i fraction = _mm512_and_si512(m, mantissaMask);
        const __m512i mantissa = _mm512_mask_or_epi32(fraction, _mm512_test_epi32_mask(e, e), fraction, hidden);
        // The lowest set bit of the significand, whose float holds its exponent.
        const __m512i bit = _mm512_and_si512(mantissa, _mm512_sub_epi32(_mm512_setzero_si512(), mantissa));
        const __m512i bitExponent = _mm512_srli_epi32(_mm512_castps_si512(_mm512_cvtepi32_ps(bit)), 23);
        const __m512i biased = _mm512_max_epi32(e, one);
        const __mmask16 nonzero = _mm512_test_epi32_mask(m, m);
        low = _mm512_mask_min_epi32(low, nonzero, low, _mm512_add_epi32(biased, bitExponent));
        high = _mm512_mask_max_epi32(high, nonzero, high, biased);
    }
    lowest = _mm512_reduce_min_epi32(low) - (150 + 127);
    const int top = _mm512_reduce_max_epi32(high);
    // 255: a NaN or an infinity.
    highest = top == 0 ? kNoHighest : top == 255 ? kNotFinite : top - 126;
    TailBits(x, j, n, lowest, highest);
}

#pragma GCC diagnostic pop

struct MeanArgs {
    const float* src;  // trace srcFirst first
    std::size_t srcFirst;
    float* dst;  // trace `first` first; or, with `done`, room for one trace
    void (*done)(const float* trace, std::size_t i, void* context);  // takes output trace i
    void* context;
    std::size_t n;
    std::size_t traces;
    std::size_t h;
    std::size_t first;
    std::size_t end;
    std::size_t u0;  // lowest[] and highest[] begin at this trace
    int* lowest;
    int* highest;
    double* columns;  // n: the sum of each sample over the window's traces
    double* blocks;   // 3 n: sums of 2, 4 and 8 neighbouring columns (see WindowSums)
};

const float* TraceAt(const MeanArgs& a, std::size_t t)
{
    return a.src + (t - a.srcFirst) * a.n;
}

// Where output trace i goes, and its handing on once complete.
float* OutputAt(const MeanArgs& a, std::size_t i)
{
    return a.done ? a.dst : a.dst + (i - a.first) * a.n;
}

void Done(const MeanArgs& a, std::size_t i)
{
    if (a.done)
        a.done(a.dst, i, a.context);
}

// One output trace with its running sum, values taken in and let go of trace after trace:
// the definition, followed whenever the quicker sums below might round.
TRACEFX_ALWAYS_INLINE void RunningMean(const MeanArgs& a, std::size_t i)
{
    const std::size_t n = a.n;
    const std::size_t h = a.h;
    const std::size_t t0 = i > h ? i - h : 0;
    const std::size_t t1 = std::min(a.traces - 1, i + h);
    const std::size_t windowTraces = t1 - t0 + 1;
    const float* firstTrace = TraceAt(a, t0);
    const float* last = TraceAt(a, t1);
    float* out = OutputAt(a, i);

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

// The mean of the columns around sample k, the window cut at the ends of the trace.
float ColumnMean(const double* columns, std::size_t n, std::size_t h, std::size_t k, std::size_t windowTraces)
{
    const std::size_t lo = k > h ? k - h : 0;
    const std::size_t hi = std::min(n - 1, k + h);
    double sum = 0.0;
    for (std::size_t s = lo; s <= hi; ++s)
        sum = sum + columns[s];
    return static_cast<float>(sum / static_cast<double>(windowTraces * (hi - lo + 1)));
}

template <typename D>
TRACEFX_ALWAYS_INLINE void AddTrace(double* columns, const float* x, std::size_t n)
{
    std::size_t j = 0;
    for (; j + kDoubles<D> <= n; j += kDoubles<D>)
        Store(columns + j, Load<D>(columns + j) + WidenLoad<D>(x + j));
    for (; j < n; ++j)
        columns[j] = columns[j] + static_cast<double>(x[j]);
}

template <typename D>
TRACEFX_ALWAYS_INLINE void SubtractTrace(double* columns, const float* x, std::size_t n)
{
    std::size_t j = 0;
    for (; j + kDoubles<D> <= n; j += kDoubles<D>)
        Store(columns + j, Load<D>(columns + j) - WidenLoad<D>(x + j));
    for (; j < n; ++j)
        columns[j] = columns[j] - static_cast<double>(x[j]);
}

// AddTrace of `in` and then SubtractTrace of `out` in one pass: the same additions in the
// same order for each column.
template <typename D>
TRACEFX_ALWAYS_INLINE void SlideTrace(double* columns, const float* in, const float* out, std::size_t n)
{
    std::size_t j = 0;
    for (; j + kDoubles<D> <= n; j += kDoubles<D>)
        Store(columns + j, (Load<D>(columns + j) + WidenLoad<D>(in + j)) - WidenLoad<D>(out + j));
    for (; j < n; ++j)
        columns[j] = (columns[j] + static_cast<double>(in[j])) - static_cast<double>(out[j]);
}

// The sums of the S columns around each sample inside the trace, from sums of 2, 4 and 8
// neighbouring columns, one for each bit of S: a few additions per sample whatever the
// size, and none waiting for the last. Every sum is of values of one window, exact as the
// column sums are (see MeanBody), so that the order of the additions does not matter.
// terms[k] + j - h is the k-th part of the window of sample j; returns the number of parts.
template <typename D>
TRACEFX_ALWAYS_INLINE std::size_t WindowSums(const MeanArgs& a, const double* terms[4])
{
    const std::size_t n = a.n;
    const std::size_t size = 2 * a.h + 1;
    const double* level[4] = {a.columns, a.blocks, a.blocks + n, a.blocks + 2 * n};
    for (std::size_t k = 1, width = 2; k < 4 && width <= size && width <= n; ++k, width *= 2) {
        // level[k][s]: the columns s .. s + width - 1.
        const double* from = level[k - 1];
        double* to = a.blocks + (k - 1) * n;
        const std::size_t half = width / 2;
        const std::size_t count = n - width + 1;
        std::size_t s = 0;
        for (; s + kDoubles<D> <= count; s += kDoubles<D>)
            Store(to + s, Load<D>(from + s) + Load<D>(from + s + half));
        for (; s < count; ++s)
            to[s] = from[s] + from[s + half];
    }
    std::size_t parts = 0;
    std::size_t offset = 0;
    for (std::size_t k = 4; k-- > 0;) {
        const std::size_t width = std::size_t{1} << k;
        if (size & width) {
            terms[parts++] = level[k] + offset;
            offset += width;
        }
    }
    return parts;
}

// The means of the samples [j0, j1) inside the trace (j0 >= h), four at a time, from the parts of
// their windows.
template <std::size_t kParts, typename D>
TRACEFX_ALWAYS_INLINE std::size_t InnerMeans(const double* const terms[4], std::size_t h, float* out,
                                             std::size_t j0, std::size_t j1, const WholeDivisor<D>& full)
{
    std::size_t j = j0;
    for (; j + kDoubles<D> <= j1; j += kDoubles<D>) {
        D sum = Load<D>(terms[0] + j - h);
        for (std::size_t k = 1; k < kParts; ++k)
            sum = sum + Load<D>(terms[k] + j - h);
        NarrowStore(out + j, DivideWhole(sum, full.y, full.lo));
    }
    return j;
}

// Where every sum of a window's values, and of the values of two neighbouring windows, is
// exact in double precision, the order of the additions does not matter: the running sum
// of the definition and any other give the same bits. That holds when all the values are
// multiples of 2^lowest below 2^highest and no sum of (S + 1)^2 of them needs more than
// the 53 bits of a double. Then each output trace keeps one sum per sample over its
// traces, slid from the last output trace, and adds S of them: a few operations per
// sample whatever the size. Other traces (NaN, infinities, values of widely different
// sizes) follow the definition.
template <typename D>
TRACEFX_ALWAYS_INLINE void MeanBody(const MeanArgs& a)
{
    const std::size_t n = a.n;
    const std::size_t h = a.h;
    const std::size_t count = std::min(a.traces - 1, a.end - 1 + h) - a.u0 + 1;
    for (std::size_t k = 0; k < count; ++k)
        if constexpr (kDoubles<D> == 8)
            ValueBits512(TraceAt(a, a.u0 + k), n, a.lowest[k], a.highest[k]);
        else
            ValueBits<D>(TraceAt(a, a.u0 + k), n, a.lowest[k], a.highest[k]);
    const std::size_t size = 2 * h + 1;
    int headroom = 53;
    for (std::size_t values = (size + 1) * (size + 1); values > 1; values = (values + 1) / 2)
        --headroom;

    double* columns = a.columns;
    bool slid = false;  // columns hold the sums of the last output trace's window
    std::size_t lastT0 = 0;
    std::size_t lastT1 = 0;
    for (std::size_t i = a.first; i < a.end; ++i) {
        const std::size_t t0 = i > h ? i - h : 0;
        const std::size_t t1 = std::min(a.traces - 1, i + h);
        const std::size_t from = t0 > a.u0 ? t0 - 1 : t0;
        int lowest = kNoLowest;
        int highest = kNoHighest;
        for (std::size_t t = from; t <= t1; ++t) {
            lowest = std::min(lowest, a.lowest[t - a.u0]);
            highest = std::max(highest, a.highest[t - a.u0]);
        }
        if (highest - lowest > headroom) {
            RunningMean(a, i);
            Done(a, i);
            slid = false;
            continue;
        }
        if (!slid) {
            std::fill(columns, columns + n, 0.0);
            for (std::size_t t = t0; t <= t1; ++t)
                AddTrace<D>(columns, TraceAt(a, t), n);
        } else if (t1 > lastT1 && t0 > lastT0) {
            SlideTrace<D>(columns, TraceAt(a, t1), TraceAt(a, lastT0), n);
        } else {
            if (t1 > lastT1)
                AddTrace<D>(columns, TraceAt(a, t1), n);
            if (t0 > lastT0)
                SubtractTrace<D>(columns, TraceAt(a, lastT0), n);
        }
        slid = true;
        lastT0 = t0;
        lastT1 = t1;

        const std::size_t windowTraces = t1 - t0 + 1;
        float* out = OutputAt(a, i);
        // Samples whose window lies inside the trace: S columns each, four at a time.
        const std::size_t inner0 = std::min(h, n);
        const std::size_t inner1 = n > h ? std::max(inner0, n - h) : inner0;
        const WholeDivisor<D> full = MakeWholeDivisor<D>(windowTraces * size);
        std::size_t j = inner0;
        if (inner0 + kDoubles<D> <= inner1) {
            const double* terms[4];
            switch (WindowSums<D>(a, terms)) {
            case 1:
                j = InnerMeans<1, D>(terms, h, out, inner0, inner1, full);
                break;
            case 2:
                j = InnerMeans<2, D>(terms, h, out, inner0, inner1, full);
                break;
            case 3:
                j = InnerMeans<3, D>(terms, h, out, inner0, inner1, full);
                break;
            default:
                j = InnerMeans<4, D>(terms, h, out, inner0, inner1, full);
                break;
            }
        }
        // The samples near the ends, whose windows are cut, and the last few.
        for (std::size_t k = 0; k < inner0; ++k)
            out[k] = ColumnMean(columns, n, h, k, windowTraces);
        for (; j < n; ++j)
            out[j] = ColumnMean(columns, n, h, j, windowTraces);
        Done(a, i);
    }
}

// Without the AVX2 integer operations the check of the values' bits costs more than it
// saves: the plain build keeps to the running sums of the definition.
void MeanPlain(const MeanArgs& a)
{
    for (std::size_t i = a.first; i < a.end; ++i) {
        RunningMean(a, i);
        Done(a, i);
    }
}

TRACEFX_AVX2 void MeanAvx2(const MeanArgs& a)
{
    MeanBody<d4>(a);
}

// Twice the values in each operation: the bits of the values, and the sums of columns.
TRACEFX_AVX512 __attribute__((flatten)) void MeanAvx512(const MeanArgs& a)
{
    MeanBody<d8>(a);
}

}  // namespace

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
    Run(src, srcFirst, dst, nullptr, nullptr, info, first, end);
}

template <typename Sample>
void CMeanFilter::ApplyTraces(const float* src, std::size_t srcFirst, Sample* dst, const MeasureInfo* info,
                              std::size_t first, std::size_t end)
{
    if (BlockSize(info) == 0 || first >= end)
        return;
    struct Target {
        Sample* dst;
        std::size_t n;
        std::size_t first;
    } target{dst, static_cast<std::size_t>(info->samples), first};
    // Each output trace is made in a buffer that stays in the cache and stored as samples.
    std::vector<float> trace(target.n);
    Run(src, srcFirst, trace.data(),
        [](const float* values, std::size_t i, void* context) {
            const Target& t = *static_cast<const Target*>(context);
            tracefx::FromFloats(values, t.dst + (i - t.first) * t.n, t.n);
        },
        &target, info, first, end);
}

template void CMeanFilter::ApplyTraces(const float*, std::size_t, short*, const MeasureInfo*, std::size_t, std::size_t);
template void CMeanFilter::ApplyTraces(const float*, std::size_t, int*, const MeasureInfo*, std::size_t, std::size_t);

void CMeanFilter::Run(const float* src, std::size_t srcFirst, float* dst,
                      void (*done)(const float*, std::size_t, void*), void* context, const MeasureInfo* info,
                      std::size_t first, std::size_t end)
{
    if (BlockSize(info) == 0 || first >= end)
        return;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    const std::size_t h = static_cast<std::size_t>(HalfWidth());
    // The input traces the windows cover, and the one before them for the sliding sums;
    // those before srcFirst are not there, and not needed (see MeanBody).
    const std::size_t before = first > h ? first - h : 0;
    const std::size_t u0 = before > srcFirst ? before - 1 : before;
    const std::size_t u1 = std::min(traces - 1, end - 1 + h);
    std::vector<int> lowest(u1 - u0 + 1);
    std::vector<int> highest(u1 - u0 + 1);
    std::vector<double> columns(n);
    std::vector<double> blocks(tracefx::UseAvx2() ? 3 * n : 0);
    const MeanArgs args{src, srcFirst, dst,           done,           context,        n,
                        traces, h,      first, end, u0, lowest.data(), highest.data(), columns.data(), blocks.data()};
    if (tracefx::UseAvx512())
        MeanAvx512(args);
    else if (tracefx::UseAvx2())
        MeanAvx2(args);
    else
        MeanPlain(args);
}

#include "meanfilter.h"

#include "lanekernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace tracefx::lanes;

// Exponents that no float has: a trace without a value other than zero, and one with a
// value that is not a number.
constexpr int kNoLowest = 10000;
constexpr int kNoHighest = -10000;
constexpr int kNotFinite = 10000;

// Whole numbers below 2^31 in magnitude, the usual trace (samples of the file itself), are
// multiples of 2^0: that bound serves the sums as well as the exact lowest bit (a lower
// bound only sends more windows to the definition, which gives the same bits) and takes
// a third of the operations. False, at the first block of values that are not, for
// ValueBits to look closer.
TRACEFX_ALWAYS_INLINE bool WholeBits(const float* x, std::size_t n, int& lowest, int& highest)
{
    const i8 magnitudeMask = Splat<i8>(0x7FFFFFFF);
    const i8 limit = Splat<i8>(0x4F000000);  // 2^31; NaN and infinities lie above
    i8 whole = Splat<i8>(-1);
    i8 most = {};
    std::size_t j = 0;
    while (j + 8 <= n) {
        for (const std::size_t block = std::min(n, j + 64); j + 8 <= block; j += 8) {
            const f8 v = Load<f8>(x + j);
            const i8 m = reinterpret_cast<i8>(v) & magnitudeMask;
            const i8 inRange = m < limit;
            const f8 w = inRange ? v : f8{};
            whole &= inRange & (__builtin_convertvector(__builtin_convertvector(w, i8), f8) == w);
            most = most > m ? most : m;
        }
        int all = -1;
        for (int k = 0; k < 8; ++k)
            all &= whole[k];
        if (all == 0)
            return false;
    }
    int largest = 0;
    for (int k = 0; k < 8; ++k)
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
TRACEFX_ALWAYS_INLINE void ValueBits(const float* x, std::size_t n, int& lowest, int& highest)
{
    if (WholeBits(x, n, lowest, highest))
        return;
    i8 low = Splat<i8>(kNoLowest);
    i8 high = Splat<i8>(kNoHighest);
    const i8 magnitudeMask = Splat<i8>(0x7FFFFFFF);
    const i8 mantissaMask = Splat<i8>(0x7FFFFF);
    const i8 hidden = Splat<i8>(0x800000);
    const i8 zero = {};
    const i8 one = Splat<i8>(1);
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const i8 m = Load<i8>(x + j) & magnitudeMask;
        const i8 e = m >> 23;
        const i8 mantissa = (m & mantissaMask) | (e != zero ? hidden : zero);
        // The lowest set bit of the significand, whose float holds its exponent.
        const i8 bit = mantissa & -mantissa;
        const i8 bitExponent = reinterpret_cast<i8>(__builtin_convertvector(bit, f8)) >> 23;
        const i8 biased = e != zero ? e : one;
        const i8 valueLow = biased + bitExponent - Splat<i8>(150 + 127);
        const i8 valueHigh = e == Splat<i8>(255) ? Splat<i8>(kNotFinite) : biased - Splat<i8>(126);
        const i8 nonzero = m != zero;
        low = (nonzero & (valueLow < low)) ? valueLow : low;
        high = (nonzero & (valueHigh > high)) ? valueHigh : high;
    }
    lowest = kNoLowest;
    highest = kNoHighest;
    for (int k = 0; k < 8; ++k) {
        lowest = std::min(lowest, static_cast<int>(low[k]));
        highest = std::max(highest, static_cast<int>(high[k]));
    }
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

struct MeanArgs {
    const float* src;  // trace srcFirst first
    std::size_t srcFirst;
    float* dst;  // trace `first` first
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
    float* out = a.dst + (i - a.first) * n;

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

TRACEFX_ALWAYS_INLINE void AddTrace(double* columns, const float* x, std::size_t n)
{
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
        Store(columns + j, Load<d4>(columns + j) + WidenLoad(x + j));
    for (; j < n; ++j)
        columns[j] = columns[j] + static_cast<double>(x[j]);
}

TRACEFX_ALWAYS_INLINE void SubtractTrace(double* columns, const float* x, std::size_t n)
{
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
        Store(columns + j, Load<d4>(columns + j) - WidenLoad(x + j));
    for (; j < n; ++j)
        columns[j] = columns[j] - static_cast<double>(x[j]);
}

// AddTrace of `in` and then SubtractTrace of `out` in one pass: the same additions in the
// same order for each column.
TRACEFX_ALWAYS_INLINE void SlideTrace(double* columns, const float* in, const float* out, std::size_t n)
{
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
        Store(columns + j, (Load<d4>(columns + j) + WidenLoad(in + j)) - WidenLoad(out + j));
    for (; j < n; ++j)
        columns[j] = (columns[j] + static_cast<double>(in[j])) - static_cast<double>(out[j]);
}

// The sums of the S columns around each sample inside the trace, from sums of 2, 4 and 8
// neighbouring columns, one for each bit of S: a few additions per sample whatever the
// size, and none waiting for the last. Every sum is of values of one window, exact as the
// column sums are (see MeanBody), so that the order of the additions does not matter.
// terms[k] + j - h is the k-th part of the window of sample j; returns the number of parts.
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
        for (; s + 4 <= count; s += 4)
            Store(to + s, Load<d4>(from + s) + Load<d4>(from + s + half));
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
template <std::size_t kParts>
TRACEFX_ALWAYS_INLINE std::size_t InnerMeans(const double* const terms[4], std::size_t h, float* out,
                                             std::size_t j0, std::size_t j1, const WholeDivisor<d4>& full)
{
    std::size_t j = j0;
    for (; j + 4 <= j1; j += 4) {
        d4 sum = Load<d4>(terms[0] + j - h);
        for (std::size_t k = 1; k < kParts; ++k)
            sum = sum + Load<d4>(terms[k] + j - h);
        Store(out + j, __builtin_convertvector(DivideWhole(sum, full.y, full.lo), f4));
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
TRACEFX_ALWAYS_INLINE void MeanBody(const MeanArgs& a)
{
    const std::size_t n = a.n;
    const std::size_t h = a.h;
    const std::size_t count = std::min(a.traces - 1, a.end - 1 + h) - a.u0 + 1;
    for (std::size_t k = 0; k < count; ++k)
        ValueBits(TraceAt(a, a.u0 + k), n, a.lowest[k], a.highest[k]);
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
            slid = false;
            continue;
        }
        if (!slid) {
            std::fill(columns, columns + n, 0.0);
            for (std::size_t t = t0; t <= t1; ++t)
                AddTrace(columns, TraceAt(a, t), n);
        } else if (t1 > lastT1 && t0 > lastT0) {
            SlideTrace(columns, TraceAt(a, t1), TraceAt(a, lastT0), n);
        } else {
            if (t1 > lastT1)
                AddTrace(columns, TraceAt(a, t1), n);
            if (t0 > lastT0)
                SubtractTrace(columns, TraceAt(a, lastT0), n);
        }
        slid = true;
        lastT0 = t0;
        lastT1 = t1;

        const std::size_t windowTraces = t1 - t0 + 1;
        float* out = a.dst + (i - a.first) * n;
        // Samples whose window lies inside the trace: S columns each, four at a time.
        const std::size_t inner0 = std::min(h, n);
        const std::size_t inner1 = n > h ? std::max(inner0, n - h) : inner0;
        const WholeDivisor full = MakeWholeDivisor(windowTraces * size);
        std::size_t j = inner0;
        if (inner0 + 4 <= inner1) {
            const double* terms[4];
            switch (WindowSums(a, terms)) {
            case 1:
                j = InnerMeans<1>(terms, h, out, inner0, inner1, full);
                break;
            case 2:
                j = InnerMeans<2>(terms, h, out, inner0, inner1, full);
                break;
            case 3:
                j = InnerMeans<3>(terms, h, out, inner0, inner1, full);
                break;
            default:
                j = InnerMeans<4>(terms, h, out, inner0, inner1, full);
                break;
            }
        }
        // The samples near the ends, whose windows are cut, and the last few.
        for (std::size_t k = 0; k < inner0; ++k)
            out[k] = ColumnMean(columns, n, h, k, windowTraces);
        for (; j < n; ++j)
            out[j] = ColumnMean(columns, n, h, j, windowTraces);
    }
}

// Without the AVX2 integer operations the check of the values' bits costs more than it
// saves: the plain build keeps to the running sums of the definition.
void MeanPlain(const MeanArgs& a)
{
    for (std::size_t i = a.first; i < a.end; ++i)
        RunningMean(a, i);
}

TRACEFX_AVX2 void MeanAvx2(const MeanArgs& a)
{
    MeanBody(a);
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
    const MeanArgs args{src, srcFirst, dst, n, traces, h, first, end, u0, lowest.data(), highest.data(),
                        columns.data(), blocks.data()};
    if (tracefx::UseAvx2())
        MeanAvx2(args);
    else
        MeanPlain(args);
}

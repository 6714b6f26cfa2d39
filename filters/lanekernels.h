#pragma once

// Inner loops shared by the filters that run along series of samples: sixteen series
// side by side, one in each lane, summed in double precision. Each lane computes exactly
// what the one-series loop computes (the same operations in the same order), so sixteen
// running sums advance at once instead of one waiting for the last. Position p of the
// series lies at x + p * stride: traces of a block copied into lanes (stride 16), or rows
// across the traces of a block copied side by side.
//
// Always inlined, so that each filter compiles them into its plain and its AVX2 function;
// kFused is true in the AVX2 one only.

#include "cpupath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tracefx::lanes {

inline constexpr std::size_t kLanes = 16;
inline constexpr std::size_t kVectors = kLanes / 4;

// The sixteen lanes in double precision: four vectors of four.
struct Lanes {
    d4 v[kVectors];
};

// Sixteen floats widened to the lanes.
TRACEFX_ALWAYS_INLINE Lanes LoadLanes(const float* p)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = WidenLoad(p + 4 * k);
    return r;
}

TRACEFX_ALWAYS_INLINE Lanes LoadLanes(const double* p)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = Load<d4>(p + 4 * k);
    return r;
}

TRACEFX_ALWAYS_INLINE void StoreLanes(double* p, const Lanes& a)
{
    for (std::size_t k = 0; k < kVectors; ++k)
        Store(p + 4 * k, a.v[k]);
}

// The lanes rounded to float.
TRACEFX_ALWAYS_INLINE void StoreLanes(float* p, const Lanes& a)
{
    for (std::size_t k = 0; k < kVectors; ++k)
        Store(p + 4 * k, __builtin_convertvector(a.v[k], f4));
}

// The lanes rounded to float, kept as doubles.
TRACEFX_ALWAYS_INLINE Lanes RoundToFloat(const Lanes& a)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = __builtin_convertvector(__builtin_convertvector(a.v[k], f4), d4);
    return r;
}

// A float result into float lanes, or rounded to float into double lanes.
TRACEFX_ALWAYS_INLINE void StoreRounded(float* p, const Lanes& a)
{
    StoreLanes(p, a);
}

TRACEFX_ALWAYS_INLINE void StoreRounded(double* p, const Lanes& a)
{
    StoreLanes(p, RoundToFloat(a));
}

TRACEFX_ALWAYS_INLINE Lanes operator+(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = a.v[k] + b.v[k];
    return r;
}

TRACEFX_ALWAYS_INLINE Lanes operator-(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = a.v[k] - b.v[k];
    return r;
}

TRACEFX_ALWAYS_INLINE Lanes operator*(d4 a, const Lanes& b)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k)
        r.v[k] = a * b.v[k];
    return r;
}

// A divisor b > 0 in every lane, with 1 / b correctly rounded.
struct Divisor {
    d4 b;
    d4 y;
};

TRACEFX_ALWAYS_INLINE Divisor MakeDivisor(double b)
{
    return {Splat<d4>(b), Splat<d4>(1.0 / b)};
}

// a / b: a division on the plain build, the fused correction of the product by the
// reciprocal on the AVX2 build; the same bits. a is never -0 here.
template <bool kFused>
TRACEFX_ALWAYS_INLINE Lanes Divide(const Lanes& a, const Divisor& d)
{
    Lanes r;
    for (std::size_t k = 0; k < kVectors; ++k) {
        if constexpr (kFused)
            r.v[k] = DivideFused(a.v[k], d.b, d.y);
        else
            r.v[k] = a.v[k] / d.b;
    }
    return r;
}

// r[k] holds row k of an 8 x 8 block; afterwards it holds column k.
TRACEFX_ALWAYS_INLINE void Transpose8(f8 r[8])
{
    f8 t[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    f8 u[8];
    for (int k = 0; k < 8; k += 4) {
        u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int k = 0; k < 4; ++k) {
        r[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Traces t0 ... t0 + count - 1 (count <= 16) of n samples into lanes of doubles (the
// filters read each value several times, and convert it once): lanes[p * 16 + k] =
// sample p of trace t0 + k; lanes without a trace hold zeros.
TRACEFX_ALWAYS_INLINE void ToLanes(const float* traces, std::size_t n, std::size_t count, double* lanes)
{
    std::size_t p = 0;
    for (; p + 8 <= n; p += 8)
        for (std::size_t k0 = 0; k0 < kLanes; k0 += 8) {
            f8 r[8] = {};
            for (std::size_t k = k0; k < count && k < k0 + 8; ++k)
                r[k - k0] = Load<f8>(traces + k * n + p);
            Transpose8(r);
            for (std::size_t q = 0; q < 8; ++q) {
                double* at = lanes + (p + q) * kLanes + k0;
                Store(at, d4{r[q][0], r[q][1], r[q][2], r[q][3]});
                Store(at + 4, d4{r[q][4], r[q][5], r[q][6], r[q][7]});
            }
        }
    for (; p < n; ++p)
        for (std::size_t k = 0; k < kLanes; ++k)
            lanes[p * kLanes + k] = k < count ? traces[k * n + p] : 0.0f;
}

// The other way: the first `count` lanes back into traces.
TRACEFX_ALWAYS_INLINE void FromLanes(const float* lanes, std::size_t n, std::size_t count, float* traces)
{
    std::size_t p = 0;
    for (; p + 8 <= n; p += 8)
        for (std::size_t k0 = 0; k0 < count; k0 += 8) {
            f8 r[8];
            for (std::size_t q = 0; q < 8; ++q)
                r[q] = Load<f8>(lanes + (p + q) * kLanes + k0);
            Transpose8(r);
            for (std::size_t k = k0; k < count && k < k0 + 8; ++k)
                Store(traces + k * n + p, r[k - k0]);
        }
    for (; p < n; ++p)
        for (std::size_t k = 0; k < count; ++k)
            traces[k * n + p] = lanes[p * kLanes + k];
}

// Cuts the half-width h of a moving average to the longest centred window that fits the
// series; true, with the means written, when that leaves no window (the average of one
// value is the value) or there is no value.
template <typename Value>
TRACEFX_ALWAYS_INLINE bool WithoutWindow(const Value* x, std::size_t stride, std::size_t count, std::size_t& h,
                                         double* means)
{
    if (count == 0)
        return true;
    h = std::min(h, (count - 1) / 2);
    if (h != 0)
        return false;
    for (std::size_t p = 0; p < count; ++p)
        StoreLanes(means + p * kLanes, LoadLanes(x + p * stride));
    return true;
}

// means[p] := means[p] / d for positions [first, end): apart from the running sums, so
// that the sums do not wait on the divisions.
template <bool kFused>
TRACEFX_ALWAYS_INLINE void DivideLanes(double* means, std::size_t first, std::size_t end, const Divisor& d)
{
    for (std::size_t p = first; p < end; ++p)
        StoreLanes(means + p * kLanes, Divide<kFused>(LoadLanes(means + p * kLanes), d));
}

// The flat moving average of sixteen series of `count` values, half-width h (cut to the
// longest centred window that fits), as a running double sum: the window grows, slides
// and shrinks; each mean is rounded to double. means[p * 16 + k] for lane k.
template <bool kFused, typename Value>
TRACEFX_ALWAYS_INLINE void BoxAverageLanes(const Value* x, std::size_t stride, std::size_t count, std::size_t h,
                                           double* means)
{
    if (WithoutWindow(x, stride, count, h, means))
        return;
    const std::size_t w = 2 * h + 1;
    Lanes sum = {};
    for (std::size_t k = 0; k < h; ++k)
        sum = sum + LoadLanes(x + k * stride);
    for (std::size_t k = h; k < w; ++k) {
        sum = sum + LoadLanes(x + k * stride);
        StoreLanes(means + (k - h) * kLanes, Divide<kFused>(sum, MakeDivisor(static_cast<double>(k + 1))));
    }
    // The sliding window: the sums first, then their means.
    for (std::size_t k = w; k < count; ++k) {
        sum = (sum + LoadLanes(x + k * stride)) - LoadLanes(x + (k - w) * stride);
        StoreLanes(means + (k - h) * kLanes, sum);
    }
    DivideLanes<kFused>(means, h + 1, count - h, MakeDivisor(static_cast<double>(w)));
    for (std::size_t j = count - h; j < count; ++j) {
        const std::size_t leaving = j - h - 1;
        sum = sum - LoadLanes(x + leaving * stride);
        StoreLanes(means + j * kLanes, Divide<kFused>(sum, MakeDivisor(static_cast<double>(count - leaving - 1))));
    }
}

// The sum of the triangle's weights applied: `centre` (1 or 2) plus the weights 1 - d/p
// of d = 1 ... left and of d = 1 ... right, formed exactly in units of 1/(2p).
TRACEFX_ALWAYS_INLINE double TriangleWeights(std::uint64_t centre, std::uint64_t left, std::uint64_t right,
                                             std::uint64_t p)
{
    const std::uint64_t units = 2 * p * (centre + left + right) - left * (left + 1) - right * (right + 1);
    return static_cast<double>(units) / static_cast<double>(2 * p);
}

// The triangular moving average of sixteen series (weights 1 - |d| / (h + 1), the centre
// counted twice from the second value on), kept as four running sums per lane. `work`
// holds 2 x count x 16 doubles.
template <bool kFused, typename Value>
TRACEFX_ALWAYS_INLINE void TriangularAverageLanes(const Value* x, std::size_t stride, std::size_t count,
                                                  std::size_t h, double* means, double* work)
{
    if (WithoutWindow(x, stride, count, h, means))
        return;
    const std::size_t p = h + 1;
    const double pd = static_cast<double>(p);
    const Divisor pDivisor = MakeDivisor(pd);

    Lanes right = {};  // the centre and the right side, weighted
    for (std::size_t d = 0; d <= h; ++d)
        right = right + Splat<d4>(1.0 - static_cast<double>(d) / pd) * LoadLanes(x + d * stride);
    StoreLanes(means, Divide<kFused>(right, MakeDivisor(TriangleWeights(1, 0, h, p))));

    // The plain sums first: ahead[j] of values j - 1 ... j + p - 2 and behind[j] of values
    // j - p - 1 ... j - 3, as they stand when the centre moves to j; then both over p.
    double* ahead = work;
    double* behind = work + count * kLanes;
    Lanes aheadSum = {};
    Lanes behindSum = {};
    for (std::size_t e = 1; e <= std::min(p, count - 1); ++e)
        aheadSum = aheadSum + LoadLanes(x + e * stride);
    for (std::size_t j = 1; j < count; ++j) {
        StoreLanes(ahead + j * kLanes, aheadSum);
        StoreLanes(behind + j * kLanes, behindSum);
        const Lanes previous = LoadLanes(x + (j - 1) * stride);
        if (j + p < count)
            aheadSum = aheadSum + LoadLanes(x + (j + p) * stride);
        aheadSum = aheadSum - LoadLanes(x + j * stride);
        behindSum = behindSum + previous;
        if (j >= p)
            behindSum = behindSum - LoadLanes(x + (j - p) * stride);
    }
    DivideLanes<kFused>(ahead, 1, count, pDivisor);
    DivideLanes<kFused>(behind, 1, count, pDivisor);

    Lanes left = {};  // the left side, weighted
    const d4 nextWeight = Splat<d4>(1.0 - 1.0 / pd);
    for (std::size_t j = 1; j < count; ++j) {
        const Lanes previous = LoadLanes(x + (j - 1) * stride);
        right = (right + LoadLanes(ahead + j * kLanes)) - previous;
        left = (left - LoadLanes(behind + j * kLanes)) + nextWeight * previous;
        StoreLanes(means + j * kLanes, LoadLanes(x + j * stride) + (right + left));
    }
    const std::size_t insideEnd = count > h ? count - h : 0;
    DivideLanes<kFused>(means, std::max<std::size_t>(h, 1), std::max(insideEnd, std::max<std::size_t>(h, 1)),
                        MakeDivisor(TriangleWeights(2, h, h, p)));
    for (std::size_t j = 1; j < count; ++j) {
        if (j >= h && j + h < count)
            continue;
        const double weights = TriangleWeights(2, std::min(h, j), std::min(h, count - 1 - j), p);
        StoreLanes(means + j * kLanes, Divide<kFused>(LoadLanes(means + j * kLanes), MakeDivisor(weights)));
    }
}

enum class Window { Box, Triangle };

template <Window kWindow, bool kFused, typename Value>
TRACEFX_ALWAYS_INLINE void AverageLanes(const Value* x, std::size_t stride, std::size_t count, std::size_t h,
                                        double* means, double* work)
{
    if constexpr (kWindow == Window::Box)
        BoxAverageLanes<kFused>(x, stride, count, h, means);
    else
        TriangularAverageLanes<kFused>(x, stride, count, h, means, work);
}

// The FIR filters' two passes over sixteen series: out := the low-pass (half-width
// lowHalf) of x minus its background (half-width highHalf), written at out + p *
// outStride. x and background hold floats, as floats or as doubles; background holds
// count x 16 values, means count x 16 doubles, and work (for triangles only) 2 x count x
// 16 doubles.
template <Window kWindow, bool kFused, typename Value>
TRACEFX_ALWAYS_INLINE void FirLanes(const Value* x, std::size_t stride, std::size_t count, std::size_t highHalf,
                                    std::size_t lowHalf, Value* background, double* means, double* work, float* out,
                                    std::size_t outStride)
{
    AverageLanes<kWindow, kFused>(x, stride, count, highHalf, means, work);
    for (std::size_t p = 0; p < count; ++p)
        StoreRounded(background + p * kLanes, LoadLanes(x + p * stride) - LoadLanes(means + p * kLanes));
    AverageLanes<kWindow, kFused>(background, kLanes, count, lowHalf, means, work);
    for (std::size_t p = 0; p < count; ++p)
        StoreLanes(out + p * outStride, LoadLanes(means + p * kLanes));
}

}  // namespace tracefx::lanes

#pragma once

// Inner loops shared by the filters that run along series of samples: eight series side
// by side, one in each lane. Each lane computes exactly what the one-series loop computes
// (the same operations in the same order), so eight running sums advance at once instead
// of one waiting for the last. A series position p of the eight lanes lies at x + p *
// stride: the traces of a block copied into lanes (stride 8), or eight neighbouring rows
// across the traces of a block (stride: samples per trace).
//
// Always inlined, so that each filter compiles them into its plain and its AVX2 function.

#include "cpupath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tracefx::lanes {

inline constexpr std::size_t kLanes = 8;

// Two vectors of four doubles: the eight lanes in double precision.
struct D8 {
    d4 lo;
    d4 hi;
};

TRACEFX_ALWAYS_INLINE D8 Widen(f8 v)
{
    const f4 a = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    const f4 b = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    return {__builtin_convertvector(a, d4), __builtin_convertvector(b, d4)};
}

TRACEFX_ALWAYS_INLINE f8 Narrow(D8 v)
{
    const f4 a = __builtin_convertvector(v.lo, f4);
    const f4 b = __builtin_convertvector(v.hi, f4);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Position p of the eight series at x, in double precision.
TRACEFX_ALWAYS_INLINE D8 WidenAt(const float* x, std::size_t stride, std::size_t p)
{
    return Widen(Load<f8>(x + p * stride));
}

TRACEFX_ALWAYS_INLINE D8 LoadD8(const double* p)
{
    return {Load<d4>(p), Load<d4>(p + 4)};
}

TRACEFX_ALWAYS_INLINE void StoreD8(double* p, D8 v)
{
    Store(p, v.lo);
    Store(p + 4, v.hi);
}

TRACEFX_ALWAYS_INLINE D8 operator+(D8 a, D8 b)
{
    return {a.lo + b.lo, a.hi + b.hi};
}
TRACEFX_ALWAYS_INLINE D8 operator-(D8 a, D8 b)
{
    return {a.lo - b.lo, a.hi - b.hi};
}
TRACEFX_ALWAYS_INLINE D8 operator*(double a, D8 b)
{
    return {a * b.lo, a * b.hi};
}
TRACEFX_ALWAYS_INLINE D8 operator/(D8 a, double b)
{
    return {a.lo / b, a.hi / b};
}
TRACEFX_ALWAYS_INLINE D8 operator/(D8 a, D8 b)
{
    return {a.lo / b.lo, a.hi / b.hi};
}

// Traces t0 ... t0 + count - 1 (count <= 8) of n samples into lanes: lanes[p * 8 + k] =
// sample p of trace t0 + k; lanes without a trace hold zeros.
TRACEFX_ALWAYS_INLINE void ToLanes(const float* traces, std::size_t n, std::size_t count, float* lanes)
{
    if (count < kLanes)
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t k = count; k < kLanes; ++k)
                lanes[p * kLanes + k] = 0.0f;
    for (std::size_t k = 0; k < count; ++k) {
        const float* s = traces + k * n;
        for (std::size_t p = 0; p < n; ++p)
            lanes[p * kLanes + k] = s[p];
    }
}

// The other way: the first `count` lanes back into traces.
TRACEFX_ALWAYS_INLINE void FromLanes(const float* lanes, std::size_t n, std::size_t count, float* traces)
{
    for (std::size_t k = 0; k < count; ++k) {
        float* d = traces + k * n;
        for (std::size_t p = 0; p < n; ++p)
            d[p] = lanes[p * kLanes + k];
    }
}

// The flat moving average of eight series of `count` values, half-width h (cut to the
// longest centred window that fits), as a running double sum: the window grows, slides
// and shrinks; each mean is rounded to double. means[p * 8 + k] for lane k.
TRACEFX_ALWAYS_INLINE void BoxAverageLanes(const float* x, std::size_t stride, std::size_t count, std::size_t h,
                                           double* means)
{
    if (count == 0)
        return;
    h = std::min(h, (count - 1) / 2);
    if (h == 0) {
        for (std::size_t p = 0; p < count; ++p)
            StoreD8(means + p * kLanes, WidenAt(x, stride, p));
        return;
    }
    const std::size_t w = 2 * h + 1;
    D8 sum = {};
    for (std::size_t k = 0; k < h; ++k)
        sum = sum + WidenAt(x, stride, k);
    for (std::size_t k = h; k < w; ++k) {
        sum = sum + WidenAt(x, stride, k);
        StoreD8(means + (k - h) * kLanes, sum / static_cast<double>(k + 1));
    }
    const double wd = static_cast<double>(w);
    for (std::size_t k = w; k < count; ++k) {
        sum = (sum + WidenAt(x, stride, k)) - WidenAt(x, stride, k - w);
        StoreD8(means + (k - h) * kLanes, sum / wd);
    }
    for (std::size_t j = count - h; j < count; ++j) {
        const std::size_t leaving = j - h - 1;
        sum = sum - WidenAt(x, stride, leaving);
        StoreD8(means + j * kLanes, sum / static_cast<double>(count - leaving - 1));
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

// The triangular moving average of eight series (weights 1 - |d| / (h + 1), the centre
// counted twice from the second value on), kept as four running sums per lane.
TRACEFX_ALWAYS_INLINE void TriangularAverageLanes(const float* x, std::size_t stride, std::size_t count,
                                                  std::size_t h, double* means)
{
    if (count == 0)
        return;
    h = std::min(h, (count - 1) / 2);
    if (h == 0) {
        for (std::size_t p = 0; p < count; ++p)
            StoreD8(means + p * kLanes, WidenAt(x, stride, p));
        return;
    }
    const std::size_t p = h + 1;
    const double pd = static_cast<double>(p);

    D8 right = {};  // the centre and the right side, weighted
    for (std::size_t d = 0; d <= h; ++d)
        right = right + (1.0 - static_cast<double>(d) / pd) * WidenAt(x, stride, d);
    StoreD8(means, right / TriangleWeights(1, 0, h, p));

    D8 left = {};    // the left side, weighted
    D8 ahead = {};   // plain sum of values j ... j + p - 1
    D8 behind = {};  // plain sum of values j - p ... j - 2
    for (std::size_t e = 1; e <= std::min(p, count - 1); ++e)
        ahead = ahead + WidenAt(x, stride, e);
    const double nextWeight = 1.0 - 1.0 / pd;
    const double inside = TriangleWeights(2, h, h, p);

    for (std::size_t j = 1; j < count; ++j) {
        const D8 previous = WidenAt(x, stride, j - 1);
        right = (right + ahead / pd) - previous;
        left = (left - behind / pd) + nextWeight * previous;
        const double weights =
            j >= h && j + h < count ? inside : TriangleWeights(2, std::min(h, j), std::min(h, count - 1 - j), p);
        StoreD8(means + j * kLanes, (WidenAt(x, stride, j) + (right + left)) / weights);
        if (j + p < count)
            ahead = ahead + WidenAt(x, stride, j + p);
        ahead = ahead - WidenAt(x, stride, j);
        behind = behind + previous;
        if (j >= p)
            behind = behind - WidenAt(x, stride, j - p);
    }
}

enum class Window { Box, Triangle };

template <Window kWindow>
TRACEFX_ALWAYS_INLINE void AverageLanes(const float* x, std::size_t stride, std::size_t count, std::size_t h,
                                        double* means)
{
    if constexpr (kWindow == Window::Box)
        BoxAverageLanes(x, stride, count, h, means);
    else
        TriangularAverageLanes(x, stride, count, h, means);
}

// The FIR filters' two passes over eight series: out := the low-pass (half-width
// lowHalf) of x minus its background (half-width highHalf). background holds count x 8
// floats and means count x 8 doubles; out is written at out + p * outStride.
template <Window kWindow>
TRACEFX_ALWAYS_INLINE void FirLanes(const float* x, std::size_t stride, std::size_t count, std::size_t highHalf,
                                    std::size_t lowHalf, float* background, double* means, float* out,
                                    std::size_t outStride)
{
    AverageLanes<kWindow>(x, stride, count, highHalf, means);
    for (std::size_t p = 0; p < count; ++p)
        Store(background + p * kLanes, Narrow(Widen(Load<f8>(x + p * stride)) - LoadD8(means + p * kLanes)));
    AverageLanes<kWindow>(background, kLanes, count, lowHalf, means);
    for (std::size_t p = 0; p < count; ++p)
        Store(out + p * outStride, Narrow(LoadD8(means + p * kLanes)));
}

}  // namespace tracefx::lanes

#pragma once

// Inner loops shared by the filters that run along series of samples: several series side
// by side, one in each lane, summed in double precision. Each lane computes exactly what
// the one-series loop computes (the same operations in the same order), so the running
// sums of all lanes advance at once instead of one waiting for the last. Position p of the
// series lies at x + p * stride: traces of a block copied into lanes (stride L), or rows
// across the traces of a block copied side by side.
//
// Always inlined, so that each filter compiles them into its plain and its AVX2 function;
// kFused is true in the AVX2 one only. The AVX2 build runs sixteen lanes (four vectors),
// the plain one eight: its vectors are half as wide, and sixteen lanes would not stay in
// its registers. A filter with an AVX-512 build compiles them into it with vectors of
// eight doubles (D = d8) and kFused true.

#include "cpupath.h"
#include "sampleconvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tracefx::lanes {

// The lanes of each build.
template <bool kFused>
inline constexpr std::size_t kLanesOf = kFused ? 16 : 8;
inline constexpr std::size_t kMostLanes = 16;

// L lanes in double precision: vectors D of four (or eight).
template <std::size_t L, typename D = d4>
struct Lanes {
    static constexpr std::size_t kWidth = sizeof(D) / sizeof(double);
    static constexpr std::size_t kVectors = L / kWidth;
    D v[kVectors];
};

// L floats widened to the lanes.
template <std::size_t L, typename D = d4>
TRACEFX_ALWAYS_INLINE Lanes<L, D> LoadLanes(const float* p)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < r.kVectors; ++k)
        r.v[k] = WidenLoad<D>(p + r.kWidth * k);
    return r;
}

// The lanes rounded to float.
template <std::size_t L, typename D>
TRACEFX_ALWAYS_INLINE void StoreLanes(float* p, const Lanes<L, D>& a)
{
    for (std::size_t k = 0; k < a.kVectors; ++k)
        NarrowStore(p + a.kWidth * k, a.v[k]);
}

template <std::size_t L, typename D>
TRACEFX_ALWAYS_INLINE Lanes<L, D> operator+(const Lanes<L, D>& a, const Lanes<L, D>& b)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < a.kVectors; ++k)
        r.v[k] = a.v[k] + b.v[k];
    return r;
}

template <std::size_t L, typename D>
TRACEFX_ALWAYS_INLINE Lanes<L, D> operator-(const Lanes<L, D>& a, const Lanes<L, D>& b)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < a.kVectors; ++k)
        r.v[k] = a.v[k] - b.v[k];
    return r;
}

template <std::size_t L, typename D>
TRACEFX_ALWAYS_INLINE Lanes<L, D> operator*(D a, const Lanes<L, D>& b)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < b.kVectors; ++k)
        r.v[k] = a * b.v[k];
    return r;
}

// A divisor b > 0 read from a table in the loop, with 1 / b correctly rounded: as
// scalars, which the vector operations broadcast (a vector built from them lane by lane
// costs more than the division). Divided as by a WholeDivisor, but always with the fused
// correction on the AVX2 build.
struct ScalarDivisor {
    double b;
    double y;
};

template <bool kFused, std::size_t L, bool kFinite = false, typename D>
TRACEFX_ALWAYS_INLINE Lanes<L, D> Divide(const Lanes<L, D>& a, const ScalarDivisor& d)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < a.kVectors; ++k) {
        if constexpr (kFused) {
            // Subtracting a zero vector broadcasts them, and keeps them as they are.
            const D b = d.b - D{};
            const D y = d.y - D{};
            r.v[k] = kFinite ? DivideFusedFinite(a.v[k], b, y) : DivideFused(a.v[k], b, y);
        } else {
            // The plain build splits the vectors in two, and broadcasts best lane by lane.
            r.v[k] = a.v[k] / Splat<D>(d.b);
        }
    }
    return r;
}

// A divisor that is a whole number, 1 <= b < 2^40, in every lane: 1 / b correctly rounded,
// and what that leaves of 1 / b, rounded, for the two-operation quotient of DivideWhole.
template <typename D = d4>
struct WholeDivisor {
    D b;
    D y;
    D lo;
};

template <typename D = d4>
TRACEFX_ALWAYS_INLINE WholeDivisor<D> MakeWholeDivisor(std::size_t b)
{
    const double bd = static_cast<double>(b);
    const double y = 1.0 / bd;
    // The remainder 1 - b y of a correctly rounded reciprocal is a double, exact in the
    // fused operation.
    return {Splat<D>(bd), Splat<D>(y), Splat<D>(__builtin_fma(-y, bd, 1.0) / bd)};
}

// a / b: a division on the plain build, two fused operations on the AVX2 build where a
// is finite, else the fused correction of the product by the reciprocal; the same bits.
// a is never -0 here, and finite where kFinite says so.
template <bool kFused, std::size_t L, bool kFinite = false, typename D>
TRACEFX_ALWAYS_INLINE Lanes<L, D> Divide(const Lanes<L, D>& a, const WholeDivisor<D>& d)
{
    Lanes<L, D> r;
    for (std::size_t k = 0; k < a.kVectors; ++k) {
        if constexpr (kFused && kFinite)
            r.v[k] = DivideWhole(a.v[k], d.y, d.lo);
        else if constexpr (kFused)
            r.v[k] = DivideFused(a.v[k], d.b, d.y);
        else
            r.v[k] = a.v[k] / d.b;
    }
    return r;
}

// Values of magnitude below 2^80 keep every sum, mean and quotient of the filters finite
// and within the range of floats (the largest gain times 2^80, over the smallest mean an
// AGC divides by, stays below 2^121): such a group needs no check for them.
inline constexpr int kTameBits = (80 + 127) << 23;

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

// Swaps the off-diagonal B x B blocks of each 2B x 2B block of rows r[i], r[i + B]
// (i & B == 0), then the smaller blocks inside: the N x N block of rows is transposed.
// Each swap is one shuffle of two rows.
template <std::size_t B, typename V, std::size_t... J>
TRACEFX_ALWAYS_INLINE V SwapLow(V x, V y, std::index_sequence<J...>)
{
    return __builtin_shufflevector(x, y, ((J & B) ? J - B + sizeof...(J) : J)...);
}

template <std::size_t B, typename V, std::size_t... J>
TRACEFX_ALWAYS_INLINE V SwapHigh(V x, V y, std::index_sequence<J...>)
{
    return __builtin_shufflevector(x, y, ((J & B) ? J + sizeof...(J) : J + B)...);
}

template <std::size_t B, typename V, std::size_t N>
TRACEFX_ALWAYS_INLINE void SwapBlocks(V (&r)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if ((i & B) == 0) {
            const V low = SwapLow<B>(r[i], r[i + B], std::make_index_sequence<N>());
            const V high = SwapHigh<B>(r[i], r[i + B], std::make_index_sequence<N>());
            r[i] = low;
            r[i + B] = high;
        }
    if constexpr (B > 1)
        SwapBlocks<B / 2>(r);
}

template <std::size_t W>
TRACEFX_ALWAYS_INLINE void TransposeRows(typename Row<W>::F (&r)[W])
{
    if constexpr (W == 8)
        Transpose8(r);
    else
        SwapBlocks<W / 2>(r);
}

// Traces t0 ... t0 + count - 1 (count <= L) of n samples side by side in lanes, as floats:
// lanes[p * L + k] = sample p of trace t0 + k; lanes without a trace hold zeros. The AVX2
// build transposes blocks of W x W (the AVX-512 build, W = 16, of 16 x 16); without its
// shuffles, value by value is faster. True when every value is tame (below 2^80 in
// magnitude, as 16- and 32-bit samples always are); the plain build, which divides, does
// not look and says false.
template <bool kFused, std::size_t L, std::size_t W = 8, typename Sample>
TRACEFX_ALWAYS_INLINE bool ToLanes(const Sample* traces, std::size_t n, std::size_t count, float* lanes)
{
    static_assert(L % W == 0);
    using F = typename Row<W>::F;
    using I = typename Row<W>::I;
    constexpr bool kLook = kFused && std::is_same_v<Sample, float>;
    std::size_t p = 0;
    I most = {};  // the largest magnitude's bits
    if constexpr (kFused) {
        // W traces at a time along the whole trace: traces a power of two apart fall on
        // one set of the first-level cache, which holds eight of them, not sixteen.
        const std::size_t end = n / W * W;
        for (std::size_t k0 = 0; k0 < L; k0 += W)
            for (p = 0; p < end; p += W) {
                // Lanes without a trace read zeros (set one by one: an array cleared at once
                // becomes a slow string store).
                F r[W];
                for (std::size_t k = 0; k < W; ++k) {
                    r[k] = k0 + k < count ? LoadAsFloats<W>(traces + (k0 + k) * n + p) : F{};
                    if constexpr (kLook) {
                        const I bits = reinterpret_cast<I>(r[k]) & Splat<I>(0x7FFFFFFF);
                        most = most > bits ? most : bits;
                    }
                }
                TransposeRows<W>(r);
                for (std::size_t q = 0; q < W; ++q)
                    Store(lanes + (p + q) * L + k0, r[q]);
            }
    }
    for (; p < n; ++p)
        for (std::size_t k = 0; k < L; ++k) {
            const float v = k < count ? static_cast<float>(traces[k * n + p]) : 0.0f;
            lanes[p * L + k] = v;
            if constexpr (kLook) {
                int bits;
                std::memcpy(&bits, &v, sizeof bits);
                most[0] = std::max(most[0], bits & 0x7FFFFFFF);
            }
        }
    if constexpr (!kFused)
        return false;
    int largest = 0;
    for (std::size_t k = 0; k < W; ++k)
        largest = std::max(largest, most[k]);
    return largest < kTameBits;
}

// The other way: the first `count` lanes back into traces, stored as samples by
// StoreAsSample.
template <bool kFused, std::size_t L, std::size_t W = 8, typename Sample>
TRACEFX_ALWAYS_INLINE void FromLanes(const float* lanes, std::size_t n, std::size_t count, Sample* traces)
{
    using F = typename Row<W>::F;
    std::size_t p = 0;
    if constexpr (kFused) {
        // W traces at a time along the whole trace, as in ToLanes.
        const std::size_t end = n / W * W;
        for (std::size_t k0 = 0; k0 < count; k0 += W)
            for (p = 0; p < end; p += W) {
                F r[W];
                for (std::size_t q = 0; q < W; ++q)
                    r[q] = Load<F>(lanes + (p + q) * L + k0);
                TransposeRows<W>(r);
                for (std::size_t k = k0; k < count && k < k0 + W; ++k)
                    StoreAsSamples(traces + k * n + p, r[k - k0]);
            }
    }
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t q = p; q < n; ++q)
            StoreAsSample(traces + k * n + q, lanes[q * L + k]);
}

// Cache lines to fetch, one at a time, while a group of lanes is filtered: the next
// group's traces, so that moving them into the lanes does not wait for memory.
struct Ahead {
    const char* at = nullptr;
    std::size_t lines = 0;

    TRACEFX_ALWAYS_INLINE void Fetch(std::size_t k) const
    {
        if (k < lines)
            __builtin_prefetch(at + 64 * k);
    }
};

// Runs traces through lanes: L at a time converted from the block's samples (or floats)
// into `lanes` in blocks of W x W, through group(tame, input, output), which leaves its
// result in `out` and may fetch the next group's input and output, and stored back as
// samples (or floats).
template <bool kFused, std::size_t L, std::size_t W, typename In, typename Out, typename Group>
TRACEFX_ALWAYS_INLINE void ThroughLanes(const In* src, Out* dst, std::size_t n, std::size_t traces, float* lanes,
                                        const float* out, Group group)
{
    for (std::size_t t0 = 0; t0 < traces; t0 += L) {
        const std::size_t count = std::min(L, traces - t0);
        const std::size_t next = t0 + L < traces ? std::min(L, traces - t0 - L) * n : 0;
        const Ahead input{reinterpret_cast<const char*>(src + (t0 + L) * n), next * sizeof(In) / 64};
        const Ahead output{reinterpret_cast<const char*>(dst + (t0 + L) * n), next * sizeof(Out) / 64};
        group(ToLanes<kFused, L, W>(src + t0 * n, n, count, lanes), input, output);
        FromLanes<kFused, L, W>(out, n, count, dst + t0 * n);
    }
}

// Cuts the half-width h of a moving average to the longest centred window that fits the
// series; true, with every value given to `emit` as its own mean, when that leaves no
// window (the average of one value is the value) or there is no value.
template <std::size_t L, typename D, typename Value, typename Emit>
TRACEFX_ALWAYS_INLINE bool WithoutWindow(const Value* x, std::size_t stride, std::size_t count, std::size_t& h,
                                         Emit emit)
{
    if (count == 0)
        return true;
    h = std::min(h, (count - 1) / 2);
    if (h != 0)
        return false;
    for (std::size_t p = 0; p < count; ++p)
        emit(p, LoadLanes<L, D>(x + p * stride));
    return true;
}

// The flat moving average of L series of `count` values, half-width h (cut to the
// longest centred window that fits), as a running double sum: the window grows, slides
// and shrinks; each mean, rounded to double, goes to emit(p, mean) in the order of p.
template <bool kFused, bool kFinite, std::size_t L, typename D = d4, typename Value, typename Emit>
TRACEFX_ALWAYS_INLINE void BoxAverageLanes(const Value* x, std::size_t stride, std::size_t count, std::size_t h,
                                           Emit emit)
{
    if (WithoutWindow<L, D>(x, stride, count, h, [&](std::size_t j, const Lanes<L, D>& v)
                                TRACEFX_ALWAYS_INLINE_LAMBDA { emit(j, v, v); }))
        return;
    const std::size_t w = 2 * h + 1;
    Lanes<L, D> sum = {};
    for (std::size_t k = 0; k < h; ++k)
        sum = sum + LoadLanes<L, D>(x + k * stride);
    for (std::size_t k = h; k < w; ++k) {
        sum = sum + LoadLanes<L, D>(x + k * stride);
        emit(k - h, Divide<kFused, L, kFinite>(sum, MakeWholeDivisor<D>(k + 1)),
             LoadLanes<L, D>(x + (k - h) * stride));
    }
    const WholeDivisor<D> full = MakeWholeDivisor<D>(w);
    for (std::size_t k = w; k < count; ++k) {
        sum = (sum + LoadLanes<L, D>(x + k * stride)) - LoadLanes<L, D>(x + (k - w) * stride);
        emit(k - h, Divide<kFused, L, kFinite>(sum, full), LoadLanes<L, D>(x + (k - h) * stride));
    }
    for (std::size_t j = count - h; j < count; ++j) {
        const std::size_t leaving = j - h - 1;
        sum = sum - LoadLanes<L, D>(x + leaving * stride);
        emit(j, Divide<kFused, L, kFinite>(sum, MakeWholeDivisor<D>(count - leaving - 1)),
             LoadLanes<L, D>(x + j * stride));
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

// The slots a triangle of half-width h keeps its widened values in, a power of two
// above the 2h + 3 values from j - h - 1 to j + h + 1.
inline std::size_t RingSlots(std::size_t h)
{
    std::size_t slots = 1;
    while (slots < 2 * h + 3)
        slots *= 2;
    return slots;
}

// The doubles TriangleTables fills for a series of `count` values.
inline std::size_t TriangleTableSize(std::size_t count)
{
    return 3 * count;
}

// What a triangle (half-width h, cut as the average cuts it) over series of `count`
// values computes the same for every series, once for all the series of a block: its
// weights 1 - d / (h + 1) at table[d] for d = 0 ... h, and, where an end of the series
// cuts the window (j < h and j >= count - h), the weights' sum of mean j at
// table[count + 2j] and its reciprocal at table[count + 2j + 1]. The rest is left alone.
inline void TriangleTables(std::size_t count, std::size_t h, double* table)
{
    if (count == 0)
        return;
    h = std::min(h, (count - 1) / 2);
    const std::size_t p = h + 1;
    for (std::size_t d = 0; d <= h; ++d)
        table[d] = 1.0 - static_cast<double>(d) / static_cast<double>(p);
    const auto put = [&](std::size_t j, double b) {
        table[count + 2 * j] = b;
        table[count + 2 * j + 1] = 1.0 / b;
    };
    for (std::size_t j = 0; j < h; ++j)
        put(j, TriangleWeights(j == 0 ? 1 : 2, j, h, p));
    for (std::size_t j = count - h; j < count; ++j)
        put(j, TriangleWeights(2, h, count - 1 - j, p));
}

// The triangular moving average of L series (weights 1 - |d| / (h + 1), the centre
// counted twice from the second value on), kept as four running sums per lane; each mean
// goes to emit(p, mean, value at p) in the order of p, from the weights and divisors of
// TriangleTables(count, h) in `table`. The four sums of sixteen lanes would not
// stay in 16 registers: the AVX2 and plain builds run it over eight. The AVX-512 build
// widens each value once, into `ring` (RingSlots(h) x L doubles), and reads it from there
// at its four uses: the conversions cost more than the loads.
template <bool kFused, bool kFinite, std::size_t L, typename D = d4, typename Value, typename Emit>
TRACEFX_ALWAYS_INLINE void TriangularAverageLanes(const Value* x, std::size_t stride, std::size_t count,
                                                  std::size_t h, Emit emit, const double* table,
                                                  double* ring = nullptr, const Ahead& fetch = {})
{
    if (WithoutWindow<L, D>(x, stride, count, h, [&](std::size_t j, const Lanes<L, D>& v)
                                TRACEFX_ALWAYS_INLINE_LAMBDA { emit(j, v, v); }))
        return;
    constexpr bool kRing = sizeof(D) == sizeof(d8);
    const std::size_t mask = RingSlots(h) - 1;
    // Value k, widened: from the ring once it is there; `enter` puts it there.
    const auto value = [&](std::size_t k) TRACEFX_ALWAYS_INLINE_LAMBDA {
        Lanes<L, D> v;
        if constexpr (kRing) {
            for (std::size_t i = 0; i < v.kVectors; ++i)
                v.v[i] = Load<D>(ring + (k & mask) * L + v.kWidth * i);
        } else {
            v = LoadLanes<L, D>(x + k * stride);
        }
        return v;
    };
    const auto enter = [&](std::size_t k) TRACEFX_ALWAYS_INLINE_LAMBDA {
        const Lanes<L, D> v = LoadLanes<L, D>(x + k * stride);
        if constexpr (kRing)
            for (std::size_t i = 0; i < v.kVectors; ++i)
                Store(ring + (k & mask) * L + v.kWidth * i, v.v[i]);
        return v;
    };
    const auto edge = [&](std::size_t j) TRACEFX_ALWAYS_INLINE_LAMBDA {
        return ScalarDivisor{table[count + 2 * j], table[count + 2 * j + 1]};
    };
    const std::size_t p = h + 1;
    const WholeDivisor<D> pDivisor = MakeWholeDivisor<D>(p);

    // The centre and the right side, weighted, and the plain sums ahead (values j - 1 ...
    // j + p - 2) and behind (values j - p - 1 ... j - 3) as they stand when the centre
    // moves to j = 1: the first two in one loop, so that neither waits for its last sum.
    Lanes<L, D> right = {};  // from +0, so that values of -0 alone give +0
    right = right + Splat<D>(table[0]) * enter(0);
    Lanes<L, D> ahead = {};
    for (std::size_t d = 1; d <= h; ++d) {
        const Lanes<L, D> v = enter(d);
        right = right + Splat<D>(table[d]) * v;
        ahead = ahead + v;
    }
    if (p < count)
        ahead = ahead + enter(p);
    Lanes<L, D> behind = {};
    emit(0, Divide<kFused, L, kFinite>(right, edge(0)), value(0));

    // The left side, weighted.
    Lanes<L, D> left = {};
    const D nextWeight = Splat<D>(table[1]);
    Lanes<L, D> previous = value(0);
    const auto step = [&](std::size_t j, auto divisor) TRACEFX_ALWAYS_INLINE_LAMBDA {
        fetch.Fetch(j);
        const Lanes<L, D> current = value(j);
        right = (right + Divide<kFused, L, kFinite>(ahead, pDivisor)) - previous;
        left = (left - Divide<kFused, L, kFinite>(behind, pDivisor)) + nextWeight * previous;
        emit(j, Divide<kFused, L, kFinite>(current + (right + left), divisor), current);
        if (j + p < count)
            ahead = ahead + enter(j + p);
        ahead = ahead - current;
        behind = behind + previous;
        if (j >= p)
            behind = behind - value(j - p);
        previous = current;
    };
    // A whole window's weights sum to p + 1. Two steps per round, so that `current` and
    // `previous` trade registers instead of being copied.
    const WholeDivisor<D> inside = MakeWholeDivisor<D>(p + 1);
    std::size_t j = 1;
#pragma GCC unroll 2
    for (; j < h; ++j)
        step(j, edge(j));
#pragma GCC unroll 2
    for (; j < count - h; ++j)
        step(j, inside);
#pragma GCC unroll 2
    for (; j < count; ++j)
        step(j, edge(j));
}

enum class Window { Box, Triangle };

// The lanes the average of each window runs over in each build.
template <Window kWindow, bool kFused>
inline constexpr std::size_t kAverageLanes = kWindow == Window::Triangle ? 8 : kLanesOf<kFused>;

template <Window kWindow, bool kFused, bool kFinite, std::size_t L, typename D = d4, typename Value, typename Emit>
TRACEFX_ALWAYS_INLINE void AverageLanes(const Value* x, std::size_t stride, std::size_t count, std::size_t h,
                                        Emit emit, const double* table, double* ring, const Ahead& fetch)
{
    if constexpr (kWindow == Window::Box)
        BoxAverageLanes<kFused, kFinite, L, D>(x, stride, count, h, emit);
    else
        TriangularAverageLanes<kFused, kFinite, L, D>(x, stride, count, h, emit, table, ring, fetch);
}

// What the triangle keeps for all the groups of lanes of a block: the tables of each pass
// (TriangleTables of the high pass and of the low pass) and, in the AVX-512 build, the
// ring of RingSlots(max(highHalf, lowHalf)) x L doubles. The flat window needs neither.
struct TriangleScratch {
    const double* highTable = nullptr;
    const double* lowTable = nullptr;
    double* ring = nullptr;
    Ahead input;   // fetched during the first pass
    Ahead output;  // and during the second
};

// The FIR filters' two passes over L series: out := the low-pass (half-width lowHalf) of
// x minus its background (half-width highHalf), written at out + p * outStride;
// background holds count x L floats. kFinite where every value of x is tame.
template <Window kWindow, bool kFused, bool kFinite, std::size_t L, typename D, typename Value>
TRACEFX_ALWAYS_INLINE void FirLanesOf(const Value* x, std::size_t stride, std::size_t count, std::size_t highHalf,
                                      std::size_t lowHalf, float* background, float* out, std::size_t outStride,
                                      const TriangleScratch& triangle)
{
    AverageLanes<kWindow, kFused, kFinite, L, D>(
        x, stride, count, highHalf,
        [&](std::size_t p, const Lanes<L, D>& mean, const Lanes<L, D>& value) TRACEFX_ALWAYS_INLINE_LAMBDA {
            StoreLanes(background + p * L, value - mean);
        },
        triangle.highTable, triangle.ring, triangle.input);
    AverageLanes<kWindow, kFused, kFinite, L, D>(
        background, L, count, lowHalf,
        [&](std::size_t p, const Lanes<L, D>& mean, const Lanes<L, D>&) TRACEFX_ALWAYS_INLINE_LAMBDA {
            StoreLanes(out + p * outStride, mean);
        },
        triangle.lowTable, triangle.ring, triangle.output);
}

template <Window kWindow, bool kFused, std::size_t L, typename D = d4, typename Value>
TRACEFX_ALWAYS_INLINE void FirLanes(bool tame, const Value* x, std::size_t stride, std::size_t count,
                                    std::size_t highHalf, std::size_t lowHalf, float* background, float* out,
                                    std::size_t outStride, const TriangleScratch& triangle = {})
{
    if (tame)
        FirLanesOf<kWindow, kFused, true, L, D>(x, stride, count, highHalf, lowHalf, background, out, outStride,
                                                triangle);
    else
        FirLanesOf<kWindow, kFused, false, L, D>(x, stride, count, highHalf, lowHalf, background, out, outStride,
                                                 triangle);
}

}  // namespace tracefx::lanes

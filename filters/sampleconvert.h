#pragma once

#include "cpupath.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

// The conversions between a block's samples and the floats the filters compute on, as a
// list makes them: in, 16-bit samples exactly and 32-bit ones to the nearest float; out,
// NaN becomes 0 and the rest is clamped to the sample range and truncated toward zero
// (for 32-bit samples, 2^31 and above become INT_MAX).
namespace tracefx {

template <typename Sample>
void ToFloats(const Sample* src, float* dst, std::size_t n);
template <typename Sample>
void FromFloats(const float* src, Sample* dst, std::size_t n);
// Samples into floats and back, as a list whose filters are all disabled gives them.
template <typename Sample>
void RoundTrip(const Sample* src, Sample* dst, std::size_t n);

// The one of the above that takes values of type In to Out (floats to floats: a copy), for
// code written once for samples and floats.
template <typename In, typename Out>
void CopyValues(const In* src, Out* dst, std::size_t n)
{
    if constexpr (std::is_same_v<In, Out> && std::is_same_v<In, float>)
        std::memcpy(dst, src, n * sizeof(float));
    else if constexpr (std::is_same_v<In, float>)
        FromFloats(src, dst, n);
    else if constexpr (std::is_same_v<Out, float>)
        ToFloats(src, dst, n);
    else
        RoundTrip(src, dst, n);
}

namespace lanes {

// Rows of W values as the inner loops convert them: eight in the AVX2 build, sixteen in
// the AVX-512 one.
typedef short s8 __attribute__((vector_size(16)));
typedef float f16 __attribute__((vector_size(64)));
typedef int i16 __attribute__((vector_size(64)));
typedef short s16 __attribute__((vector_size(32)));

template <std::size_t W>
struct Row;

template <>
struct Row<8> {
    using F = f8;
    using I = i8;
    using S = s8;
};

template <>
struct Row<16> {
    using F = f16;
    using I = i16;
    using S = s16;
};

// W samples as floats: 16-bit ones exactly, 32-bit ones rounded to the nearest.
template <std::size_t W, typename Sample>
TRACEFX_ALWAYS_INLINE typename Row<W>::F LoadAsFloats(const Sample* p)
{
    using R = Row<W>;
    if constexpr (sizeof(Sample) == 2)
        return __builtin_convertvector(__builtin_convertvector(Load<typename R::S>(p), typename R::I), typename R::F);
    else if constexpr (std::is_same_v<Sample, int>)
        return __builtin_convertvector(Load<typename R::I>(p), typename R::F);
    else
        return Load<typename R::F>(p);
}

// Floats stored as samples the way the filter list stores its results: NaN as 0, clamped
// to the samples' range and truncated toward zero; for 32-bit samples 2^31 and above
// become the largest int (2147483520 is the largest float below 2^31).
TRACEFX_ALWAYS_INLINE void StoreAsSample(float* p, float v)
{
    *p = v;
}

TRACEFX_ALWAYS_INLINE void StoreAsSample(short* p, float v)
{
    v = v == v ? v : 0.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    *p = static_cast<short>(static_cast<int>(v));
}

TRACEFX_ALWAYS_INLINE void StoreAsSample(int* p, float v)
{
    float c = v == v ? v : 0.0f;
    c = c < -2147483648.0f ? -2147483648.0f : c;
    c = c > 2147483520.0f ? 2147483520.0f : c;
    *p = v >= 2147483648.0f ? 2147483647 : static_cast<int>(c);
}

template <typename F>
TRACEFX_ALWAYS_INLINE void StoreAsSamples(float* p, F v)
{
    Store(p, v);
}

template <typename F>
TRACEFX_ALWAYS_INLINE void StoreAsSamples(short* p, F v)
{
    using R = Row<sizeof(F) / sizeof(float)>;
    v = v == v ? v : F{};
    v = v < Splat<F>(-32768.0f) ? Splat<F>(-32768.0f) : v;
    v = v > Splat<F>(32767.0f) ? Splat<F>(32767.0f) : v;
    Store(p, __builtin_convertvector(__builtin_convertvector(v, typename R::I), typename R::S));
}

template <typename F>
TRACEFX_ALWAYS_INLINE void StoreAsSamples(int* p, F v)
{
    using I = typename Row<sizeof(F) / sizeof(float)>::I;
    F c = v == v ? v : F{};
    c = c < Splat<F>(-2147483648.0f) ? Splat<F>(-2147483648.0f) : c;
    c = c > Splat<F>(2147483520.0f) ? Splat<F>(2147483520.0f) : c;
    Store(p, v >= Splat<F>(2147483648.0f) ? Splat<I>(2147483647) : __builtin_convertvector(c, I));
}

}  // namespace lanes

// The loops themselves, for inner loops built twice (plain and AVX2) that convert a few
// values at a time. The bodies are always inlined into the caller's build; the loops in
// the processor's own operations carry their build and are inlined into a caller of the
// same build that flattens its calls.
namespace convert {

using namespace lanes;

template <typename Sample>
TRACEFX_ALWAYS_INLINE void ToFloatsBody(const Sample* src, float* dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

template <typename Sample>
TRACEFX_ALWAYS_INLINE void FromFloatsBody(const float* src, Sample* dst, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        StoreAsSamples(dst + i, Load<f8>(src + i));
    for (; i < n; ++i)
        StoreAsSample(dst + i, src[i]);
}

// The vector loops of FromFloatsBody in the processor's own operations: NaN masked to
// zero, the conversion's out-of-range result (the lowest int) mended where it should be the
// highest, and 16-bit samples packed with saturation. The bodies above take the tails.
inline void FromFloatsPlain(const float* src, short* dst, std::size_t n)
{
    const __m128 high = _mm_set1_ps(32767.0f);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128 a = _mm_loadu_ps(src + i);
        __m128 b = _mm_loadu_ps(src + i + 4);
        a = _mm_min_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), high);
        b = _mm_min_ps(_mm_and_ps(b, _mm_cmpord_ps(b, b)), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    }
    FromFloatsBody(src + i, dst + i, n - i);
}

inline TRACEFX_AVX2 void FromFloatsAvx2(const float* src, short* dst, std::size_t n)
{
    const __m256 high = _mm256_set1_ps(32767.0f);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256 a = _mm256_loadu_ps(src + i);
        __m256 b = _mm256_loadu_ps(src + i + 8);
        a = _mm256_min_ps(_mm256_and_ps(a, _mm256_cmp_ps(a, a, _CMP_ORD_Q)), high);
        b = _mm256_min_ps(_mm256_and_ps(b, _mm256_cmp_ps(b, b, _CMP_ORD_Q)), high);
        const __m256i packed = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    FromFloatsBody(src + i, dst + i, n - i);
}

inline void FromFloatsPlain(const float* src, int* dst, std::size_t n)
{
    const __m128 top = _mm_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(src + i);
        const __m128i k = _mm_cvttps_epi32(_mm_and_ps(v, _mm_cmpord_ps(v, v)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_xor_si128(k, _mm_castps_si128(_mm_cmpge_ps(v, top))));
    }
    FromFloatsBody(src + i, dst + i, n - i);
}

inline TRACEFX_AVX2 void FromFloatsAvx2(const float* src, int* dst, std::size_t n)
{
    const __m256 top = _mm256_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(src + i);
        const __m256i k = _mm256_cvttps_epi32(_mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_xor_si256(k, _mm256_castps_si256(_mm256_cmp_ps(v, top, _CMP_GE_OQ))));
    }
    FromFloatsBody(src + i, dst + i, n - i);
}

}  // namespace convert

}  // namespace tracefx

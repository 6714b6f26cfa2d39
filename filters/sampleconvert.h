#pragma once

#include "cpupath.h"

#include <cstddef>
#include <cstring>
#include <limits>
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

// The loops themselves, for inner loops built twice (plain and AVX2) that convert a few
// values at a time. The bodies are always inlined into the caller's build; the loops in
// the processor's own operations carry their build and are inlined into a caller of the
// same build that flattens its calls.
namespace convert {

using namespace lanes;

typedef short s8 __attribute__((vector_size(16)));

template <typename Sample>
TRACEFX_ALWAYS_INLINE void ToFloatsBody(const Sample* src, float* dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

TRACEFX_ALWAYS_INLINE void FromFloatsBody(const float* src, short* dst, std::size_t n)
{
    const f8 low = Splat<f8>(-32768.0f);
    const f8 high = Splat<f8>(32767.0f);
    const f8 zero = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        f8 v = Load<f8>(src + i);
        v = v == v ? v : zero;
        v = v < low ? low : v;
        v = v > high ? high : v;
        Store(dst + i, __builtin_convertvector(__builtin_convertvector(v, i8), s8));
    }
    for (; i < n; ++i) {
        float v = src[i];
        v = v == v ? v : 0.0f;
        v = v < -32768.0f ? -32768.0f : v;
        v = v > 32767.0f ? 32767.0f : v;
        dst[i] = static_cast<short>(static_cast<int>(v));
    }
}

TRACEFX_ALWAYS_INLINE void FromFloatsBody(const float* src, int* dst, std::size_t n)
{
    // 2147483520 is the largest float below 2^31; 2^31 and above become INT_MAX.
    const f8 low = Splat<f8>(-2147483648.0f);
    const f8 high = Splat<f8>(2147483520.0f);
    const f8 top = Splat<f8>(2147483648.0f);
    const i8 intMax = Splat<i8>(std::numeric_limits<int>::max());
    const f8 zero = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const f8 v = Load<f8>(src + i);
        f8 c = v == v ? v : zero;
        c = c < low ? low : c;
        c = c > high ? high : c;
        const i8 k = __builtin_convertvector(c, i8);
        Store(dst + i, v >= top ? intMax : k);
    }
    for (; i < n; ++i) {
        const float v = src[i];
        float c = v == v ? v : 0.0f;
        c = c < -2147483648.0f ? -2147483648.0f : c;
        c = c > 2147483520.0f ? 2147483520.0f : c;
        dst[i] = v >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<int>(c);
    }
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

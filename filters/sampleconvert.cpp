/*
 * Converts blocks of 16-bit and 32-bit samples to floats and back. Each exported function goes
 * through Convert, which checks UseAvx2 at run time and calls an AVX2-attributed or plain wrapper.
 * Each wrapper inlines the same bodies from the header into its own build. RoundTrip gives what a
 * float round trip would. For 16-bit samples it is a copy. For 32-bit samples, values near INT_MAX
 * round up to 2^31 and saturate back to INT_MAX.
 */
#include "sampleconvert.h"

#include <limits>

namespace tracefx {

namespace {

using namespace convert;

// A list whose filters are all disabled: 32-bit samples keep float precision only.
TRACEFX_ALWAYS_INLINE void RoundTripBody(const int* src, int* dst, std::size_t n)
{
    // Converted ints never exceed 2^31, so a lane at or above this is exactly 2^31.
    const f8 top = Splat<f8>(2147483648.0f);
    const i8 intMax = Splat<i8>(std::numeric_limits<int>::max());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const f8 v = __builtin_convertvector(Load<i8>(src + i), f8);
        // Only 2^31 itself lies beyond the int range.
        const f8 c = v >= top ? Splat<f8>(2147483520.0f) : v;
        // Lanes equal to 2^31 are swapped for an in-range float before the conversion runs, and
        // the select then discards that result. Example: 2147483647 becomes the float 2^31 and
        // stores INT_MAX.
        Store(dst + i, v >= top ? intMax : __builtin_convertvector(c, i8));
    }
    for (; i < n; ++i) {
        const float v = static_cast<float>(src[i]);
        dst[i] = v >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<int>(v);
    }
}

// Samples to floats or floats to samples, in each build.
template <typename In, typename Out>
void ConvertPlain(const In* src, Out* dst, std::size_t n)
{
    // Float input is clamped and has NaN zeroed by FromFloatsPlain; sample input is widened by the
    // plain loop.
    if constexpr (std::is_same_v<In, float>)
        FromFloatsPlain(src, dst, n);
    else
        ToFloatsBody(src, dst, n);
}

template <typename In, typename Out>
TRACEFX_AVX2 void ConvertAvx2(const In* src, Out* dst, std::size_t n)
{
    if constexpr (std::is_same_v<In, float>)
        FromFloatsAvx2(src, dst, n);
    else
        ToFloatsBody(src, dst, n);
}

template <typename In, typename Out>
void Convert(const In* src, Out* dst, std::size_t n)
{
    // Checked on every call, so one binary serves processors with and without AVX2.
    if (UseAvx2())
        ConvertAvx2(src, dst, n);
    else
        ConvertPlain(src, dst, n);
}

// Its vector loop in the processor's own operations: the truncation gives the lowest int
// for 2^31, which the comparison's mask turns into the highest.
void RoundTripPlain(const int* src, int* dst, std::size_t n)
{
    const __m128 top = _mm_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_xor_si128(_mm_cvttps_epi32(v), _mm_castps_si128(_mm_cmpge_ps(v, top))));
    }
    // Takes the remaining zero to three values, so RoundTripBody's eight-wide loop does not run
    // here.
    RoundTripBody(src + i, dst + i, n - i);
}

TRACEFX_AVX2 void RoundTripAvx2(const int* src, int* dst, std::size_t n)
{
    const __m256 top = _mm256_set1_ps(2147483648.0f);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_xor_si256(_mm256_cvttps_epi32(v), _mm256_castps_si256(_mm256_cmp_ps(v, top, _CMP_GE_OQ))));
    }
    // Takes the remaining zero to seven values.
    RoundTripBody(src + i, dst + i, n - i);
}

}  // namespace

template <typename Sample>
void ToFloats(const Sample* src, float* dst, std::size_t n)
{
    Convert(src, dst, n);
}

template <typename Sample>
void FromFloats(const float* src, Sample* dst, std::size_t n)
{
    Convert(src, dst, n);
}

template <>
void RoundTrip(const short* src, short* dst, std::size_t n)
{
    std::memcpy(dst, src, n * sizeof(short));  // every 16-bit sample is a float
}

template <>
void RoundTrip(const int* src, int* dst, std::size_t n)
{
    if (UseAvx2())
        RoundTripAvx2(src, dst, n);
    else
        RoundTripPlain(src, dst, n);
}

// Only short and int samples are instantiated.
template void ToFloats<short>(const short*, float*, std::size_t);
template void ToFloats<int>(const int*, float*, std::size_t);
template void FromFloats<short>(const float*, short*, std::size_t);
template void FromFloats<int>(const float*, int*, std::size_t);

}  // namespace tracefx

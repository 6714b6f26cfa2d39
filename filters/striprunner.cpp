#include "striprunner.h"

#include "agcfilter.h"
#include "cpupath.h"
#include "customgainfilter.h"
#include "dcfilter.h"
#include "delmeanfilter.h"
#include "filtermanager.h"
#include "firfilter.h"
#include "hfirfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "thresholdfilter.h"
#include "timegainfilter.h"
#include "triangularfirfilter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

#include <immintrin.h>

namespace {

using namespace tracefx::lanes;

typedef short s8 __attribute__((vector_size(16)));

// Floats in a strip buffer: 64 Ki of them (256 KiB), so that the source, two strip
// buffers and the destination of a strip fit the second-level cache together.
constexpr std::size_t kStripValues = std::size_t{1} << 16;
// Fewer traces than this make the lanes across traces of the filters run half empty.
constexpr std::size_t kMinStripTraces = 8;

// 16-bit samples convert to floats exactly, 32-bit ones to the nearest float.
template <typename Sample>
TRACEFX_ALWAYS_INLINE void ToFloatsBody(const Sample* src, float* dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

// Back to samples: clamped to the range, truncated toward zero; NaN becomes 0.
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

// A list whose filters are all disabled: 32-bit samples keep float precision only.
TRACEFX_ALWAYS_INLINE void RoundTripBody(const int* src, int* dst, std::size_t n)
{
    const f8 top = Splat<f8>(2147483648.0f);
    const i8 intMax = Splat<i8>(std::numeric_limits<int>::max());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const f8 v = __builtin_convertvector(Load<i8>(src + i), f8);
        // Only 2^31 itself lies beyond the int range.
        const f8 c = v >= top ? Splat<f8>(2147483520.0f) : v;
        Store(dst + i, v >= top ? intMax : __builtin_convertvector(c, i8));
    }
    for (; i < n; ++i) {
        const float v = static_cast<float>(src[i]);
        dst[i] = v >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<int>(v);
    }
}

template <typename Sample>
void ToFloatsPlain(const Sample* src, float* dst, std::size_t n)
{
    ToFloatsBody(src, dst, n);
}

template <typename Sample>
TRACEFX_AVX2 void ToFloatsAvx2(const Sample* src, float* dst, std::size_t n)
{
    ToFloatsBody(src, dst, n);
}

// The vector loops of FromFloatsBody in the processor's own operations: NaN masked to
// zero, the conversion's out-of-range result (the lowest int) mended where it should be the
// highest, and 16-bit samples packed with saturation. The bodies above take the tails.
void FromFloatsPlain(const float* src, short* dst, std::size_t n)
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

TRACEFX_AVX2 void FromFloatsAvx2(const float* src, short* dst, std::size_t n)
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

void FromFloatsPlain(const float* src, int* dst, std::size_t n)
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

TRACEFX_AVX2 void FromFloatsAvx2(const float* src, int* dst, std::size_t n)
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
    RoundTripBody(src + i, dst + i, n - i);
}

template <typename Sample>
void FromFloats(const float* src, Sample* dst, std::size_t n)
{
    if (tracefx::UseAvx2())
        FromFloatsAvx2(src, dst, n);
    else
        FromFloatsPlain(src, dst, n);
}

void RoundTrip(const short* src, short* dst, std::size_t n)
{
    std::memcpy(dst, src, n * sizeof(short));  // every 16-bit sample is a float
}

void RoundTrip(const int* src, int* dst, std::size_t n)
{
    if (tracefx::UseAvx2())
        RoundTripAvx2(src, dst, n);
    else
        RoundTripPlain(src, dst, n);
}

}  // namespace

template <typename Sample>
void StripRunner::ToFloats(const Sample* src, float* dst, std::size_t n)
{
    if (tracefx::UseAvx2())
        ToFloatsAvx2(src, dst, n);
    else
        ToFloatsPlain(src, dst, n);
}

template void StripRunner::ToFloats<short>(const short*, float*, std::size_t);
template void StripRunner::ToFloats<int>(const int*, float*, std::size_t);

struct StripRunner::Step {
    Kind kind = Kind::PerTrace;
    CFilter* filter = nullptr;
    std::size_t halo = 0;  // traces on each side that a grid filter's windows reach
    std::size_t stat = 0;  // the block-wide value of a time gain or delete mean filter
};

struct StripRunner::Input {
    const void* samples = nullptr;  // the block's samples, or
    int buffer = -1;                // the whole-block float buffer that holds the input
};

struct StripRunner::Output {
    void* samples = nullptr;  // the block's samples to write, or
    int store = -1;           // the whole-block float buffer to fill; and or instead:
    CTimeGainFilter* timeGain = nullptr;  // whose largest product to gather, or
    double* mean = nullptr;               // the sums of a delete mean filter's traces
    std::size_t statIndex = 0;
    std::size_t statFirst = 0;  // traces [statFirst, statEnd) are gathered
    std::size_t statEnd = 0;
};

StripRunner::Kind StripRunner::KindOf(const CFilter& filter)
{
    // Only the library's own classes, exactly: a class derived from one may filter
    // otherwise, and runs over the whole block.
    const std::type_info& type = typeid(filter);
    if (type == typeid(CDCFilter) || type == typeid(CThresholdFilter) || type == typeid(CCustomGainFilter) ||
        type == typeid(CAGCFilter) || type == typeid(CFIRFilter) || type == typeid(CTriangularFIRFilter))
        return Kind::PerTrace;
    if (type == typeid(CMeanFilter) || type == typeid(CMedianFilter))
        return Kind::Grid;
    if (type == typeid(CTimeGainFilter))
        return Kind::TimeGain;
    if (type == typeid(CDelMeanFilter))
        return Kind::DelMean;
    return Kind::Whole;
}

bool StripRunner::IsCheap(const Step& step)
{
    // A few operations per sample: computing them twice costs less than storing the
    // whole block and reading it back.
    if (step.kind == Kind::TimeGain || step.kind == Kind::DelMean)
        return true;
    if (step.kind != Kind::PerTrace)
        return false;
    const std::type_info& type = typeid(*step.filter);
    return type == typeid(CDCFilter) || type == typeid(CThresholdFilter) || type == typeid(CCustomGainFilter);
}

bool StripRunner::TakesSamples(const Step& step)
{
    // The FIR filters and AGC convert the block's samples in the transposes they make
    // anyway; the plain build, which moves values one by one, converts faster on its own.
    const std::type_info& type = typeid(*step.filter);
    return tracefx::UseAvx2() && step.kind == Kind::PerTrace &&
           (type == typeid(CFIRFilter) || type == typeid(CTriangularFIRFilter) || type == typeid(CAGCFilter));
}

template <typename In, typename Out>
void StripRunner::ApplyAlongTraces(const Step& step, const In* src, Out* dst, std::size_t traces) const
{
    MeasureInfo part = m_info;
    part.traces = static_cast<int>(traces);
    const std::type_info& type = typeid(*step.filter);
    if (type == typeid(CAGCFilter))
        static_cast<const CAGCFilter*>(step.filter)->ApplyAlongTraces(src, dst, &part);
    else
        static_cast<const CFIRFilter*>(step.filter)
            ->ApplyAlongTraces(src, dst, &part, type == typeid(CTriangularFIRFilter));
}

bool StripRunner::ReserveStrip(std::size_t values)
{
    if (values <= m_stripSize)
        return true;
    m_stripSize = 0;
    for (auto& buffer : m_strip) {
        buffer.reset();
        buffer = AllocateFloats(values, false);
        if (!buffer)
            return false;
    }
    m_stripSize = values;
    return true;
}

bool StripRunner::ReserveFull(int index)
{
    const std::size_t values = m_n * m_traces;
    std::unique_ptr<float[]>& buffer = m_full[index];
    if (values <= m_fullSize[index])
        return true;
    m_fullSize[index] = 0;
    buffer.reset();
    buffer = AllocateFloats(values, false);
    if (!buffer)
        return false;
    m_fullSize[index] = values;
    return true;
}

template <typename Sample>
bool StripRunner::RunPass(const Input& in, const std::vector<Step>& steps, std::size_t first, std::size_t end,
                          Output& out)
{
    const std::size_t n = m_n;
    const std::size_t traces = m_traces;
    std::size_t halo = 0;
    for (const Step& step : steps)
        halo += step.halo;
    if (!ReserveStrip((m_stripTraces + 2 * halo) * n))
        return false;
    float* const strip[2] = {m_strip[0].get(), m_strip[1].get()};
    float* const store = out.store >= 0 ? m_full[out.store].get() : nullptr;
    // A first step that reads the samples itself, a last one that writes them.
    const bool fromSamples = in.buffer < 0 && !steps.empty() && TakesSamples(steps.front());
    const bool toSamples = out.samples && !store && !steps.empty() && TakesSamples(steps.back());
    if (fromSamples && toSamples && steps.size() == 1) {
        // Alone it goes through the block a few traces at a time anyway: strips gain it nothing.
        ApplyAlongTraces(steps.front(), static_cast<const Sample*>(in.samples) + first * n,
                         static_cast<Sample*>(out.samples) + first * n, end - first);
        return true;
    }

    for (std::size_t s = first; s < end; s += m_stripTraces) {
        const std::size_t e = std::min(end, s + m_stripTraces);
        // The traces the strip's steps need, [lo, hi); each grid step leaves out its
        // halo, except at the ends of the block, where the windows are cut.
        std::size_t lo = s > halo ? s - halo : 0;
        std::size_t hi = std::min(traces, e + halo);
        const float* cur = nullptr;
        std::size_t k0 = 0;
        if (in.buffer >= 0) {
            cur = m_full[in.buffer].get() + lo * n;
        } else if (fromSamples) {
            float* target = steps.size() == 1 && store ? store + lo * n : strip[0];
            ApplyAlongTraces(steps.front(), static_cast<const Sample*>(in.samples) + lo * n, target, hi - lo);
            cur = target;
            k0 = 1;
        } else {
            float* target = steps.empty() && store ? store + lo * n : strip[0];
            ToFloats(static_cast<const Sample*>(in.samples) + lo * n, target, (hi - lo) * n);
            cur = target;
        }
        const std::size_t kEnd = toSamples ? steps.size() - 1 : steps.size();
        for (std::size_t k = k0; k < kEnd; ++k) {
            const Step& step = steps[k];
            std::size_t nlo = lo;
            std::size_t nhi = hi;
            if (step.kind == Kind::Grid) {
                nlo = lo == 0 ? 0 : lo + step.halo;
                nhi = hi == traces ? traces : hi - step.halo;
            }
            float* next = k + 1 == steps.size() && store ? store + nlo * n : cur == strip[0] ? strip[1] : strip[0];
            const std::size_t count = nhi - nlo;
            switch (step.kind) {
            case Kind::PerTrace: {
                MeasureInfo part = m_info;
                part.traces = static_cast<int>(count);
                step.filter->Apply(cur, next, &part);
                break;
            }
            case Kind::Grid:
                if (typeid(*step.filter) == typeid(CMeanFilter))
                    static_cast<CMeanFilter*>(step.filter)->ApplyTraces(cur, lo, next, &m_info, nlo, nhi);
                else
                    static_cast<CMedianFilter*>(step.filter)->ApplyTraces(cur, lo, next, &m_info, nlo, nhi);
                break;
            case Kind::TimeGain:
                static_cast<CTimeGainFilter*>(step.filter)->Scale(cur, next, count, m_largest[step.stat]);
                break;
            case Kind::DelMean:
                CDelMeanFilter::Subtract(cur, next, n, count, m_means[step.stat].data());
                break;
            case Kind::Whole:
                break;  // never a strip step
            }
            cur = next;
            lo = nlo;
            hi = nhi;
        }

        // cur holds traces [lo, hi), which cover [s, e).
        const float* part = cur + (s - lo) * n;
        if (store && steps.empty() && in.buffer >= 0)
            std::memcpy(store + s * n, part, (e - s) * n * sizeof(float));
        if (out.timeGain)
            m_largest[out.statIndex] = std::max(m_largest[out.statIndex], out.timeGain->LargestProduct(part, e - s));
        if (out.mean) {
            const std::size_t a = std::max(s, out.statFirst);
            const std::size_t b = std::min(e, out.statEnd);
            if (a < b)
                CDelMeanFilter::AddTraces(cur + (a - lo) * n, n, b - a, out.mean);
        }
        if (toSamples)
            ApplyAlongTraces(steps.back(), part, static_cast<Sample*>(out.samples) + s * n, e - s);
        else if (out.samples)
            FromFloats(part, static_cast<Sample*>(out.samples) + s * n, (e - s) * n);
    }
    return true;
}

template <typename Sample>
bool StripRunner::Run(const std::vector<CFilter*>& filters, const Sample* src, Sample* dst, const MeasureInfo& info)
{
    m_info = info;
    m_n = static_cast<std::size_t>(info.samples);
    m_traces = static_cast<std::size_t>(info.traces);
    const std::size_t total = m_n * m_traces;
    m_stripTraces = std::min(m_traces, std::max(kMinStripTraces, kStripValues / m_n));
    m_means.clear();
    m_largest.clear();

    Input in;
    in.samples = src;
    std::vector<Step> pending;
    // A block-wide value (largest product, mean trace) needs the whole input of its filter
    // before any of its output. The steps before it are run once to gather it and again
    // for the output when they are cheap; otherwise their result is stored.
    auto gather = [&](Output& out, std::size_t first, std::size_t end) {
        if (std::all_of(pending.begin(), pending.end(), IsCheap))
            return RunPass<Sample>(in, pending, first, end, out);
        const int to = in.buffer == 0 ? 1 : 0;
        if (!ReserveFull(to))
            return false;
        out.store = to;
        if (!RunPass<Sample>(in, pending, 0, m_traces, out))
            return false;
        in = Input{nullptr, to};
        pending.clear();
        return true;
    };

    for (CFilter* filter : filters) {
        if (!filter->m_bEnabled)
            continue;
        Step step;
        step.kind = KindOf(*filter);
        step.filter = filter;
        switch (step.kind) {
        case Kind::PerTrace:
            break;
        case Kind::Grid:
            step.halo = static_cast<std::size_t>(static_cast<CGridFilter*>(filter)->HalfWidth());
            break;
        case Kind::TimeGain: {
            auto* timeGain = static_cast<CTimeGainFilter*>(filter);
            timeGain->PrepareCurve(&m_info);
            m_largest.push_back(0.0f);
            step.stat = m_largest.size() - 1;
            Output out;
            out.timeGain = timeGain;
            out.statIndex = step.stat;
            out.statEnd = m_traces;
            if (!gather(out, 0, m_traces))
                return false;
            break;
        }
        case Kind::DelMean: {
            int first = 0;
            int end = 0;
            static_cast<CDelMeanFilter*>(filter)->GetRange(info.traces, first, end);
            m_means.emplace_back(m_n, 0.0);
            step.stat = m_means.size() - 1;
            // An empty range (LAST below FIRST) has no mean: nothing is subtracted.
            if (end > first) {
                Output out;
                out.mean = m_means.back().data();
                out.statFirst = static_cast<std::size_t>(first);
                out.statEnd = static_cast<std::size_t>(end);
                if (!gather(out, out.statFirst, out.statEnd))
                    return false;
                const double count = end - first;
                for (double& m : m_means.back())
                    m /= count;
            }
            break;
        }
        case Kind::Whole: {
            if (in.buffer < 0 || !pending.empty()) {
                const int to = in.buffer == 0 ? 1 : 0;
                Output out;
                out.store = to;
                if (!ReserveFull(to) || !RunPass<Sample>(in, pending, 0, m_traces, out))
                    return false;
                in = Input{nullptr, to};
                pending.clear();
            }
            const int to = in.buffer == 0 ? 1 : 0;
            if (!ReserveFull(to))
                return false;
            // Another class is given an empty destination: one that fills only part of it
            // still gives the same result every time.
            if (typeid(*filter) != typeid(CHFIRFilter))
                std::memset(m_full[to].get(), 0, total * sizeof(float));
            if (filter->Apply(m_full[in.buffer].get(), m_full[to].get(), &m_info))
                in.buffer = to;
            continue;
        }
        }
        pending.push_back(step);
    }

    if (in.buffer < 0 && pending.empty()) {
        RoundTrip(src, dst, total);
        return true;
    }
    Output out;
    out.samples = dst;
    return RunPass<Sample>(in, pending, 0, m_traces, out);
}

template bool StripRunner::Run<short>(const std::vector<CFilter*>&, const short*, short*, const MeasureInfo&);
template bool StripRunner::Run<int>(const std::vector<CFilter*>&, const int*, int*, const MeasureInfo&);

#include "migration.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The vector helpers below are always inlined, so no vector crosses a call and the ABI
// note about passing AVX vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int kMaxAperture = 64;
// A side of the hyperbola ends at the first arrival this many samples or more below the apex.
constexpr int kMaxDelay = 75;
// Offsets 0 .. kMaxAperture of one depth.
constexpr std::size_t kRowStride = kMaxAperture + 1;

// Square root taken in double of a float argument, rounded back to float: the tables'
// values depend on exactly this rounding.
float RootF(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

struct Geometry {
    int samples = 0;  // S, also the block's trace length
    int zero = 0;     // Z
    int depths = 0;   // M = S - Z
    float q = 0.0f;   // depth of one sample in trace intervals
    float a = 0.0f;   // half the antenna separation in trace intervals
};

// False when the call has nothing to migrate or the header and settings give no usable
// geometry; the block then stays as it is.
bool MakeGeometry(const KRadarProfile* profile, const AppSettings& settings, const void* data, int traces,
                  int samplesPerTrace, Geometry& g)
{
    if (!profile || !data || traces <= 0)
        return false;
    const KHeaderInfo header = profile->m_header;
    const int samples = header.GetSamples();
    // Beyond the header's trace length the layout would not be the block the caller owns.
    if (samples <= 0 || samples != samplesPerTrace)
        return false;
    const int zero = std::max(settings.m_nZeroLevel, 0);
    if (zero >= samples)
        return false;

    const double timeWindow = header.GetTimeWindow();
    const double interval = header.GetTraceInterval();
    const double separation = header.m_antennaSeparation;
    const double velocity = settings.m_dVelocity;
    double q = 0.0;
    double a = 0.0;
    if (interval != 0.0) {
        q = ((timeWindow * velocity) / samples) / interval / 2000.0;
        a = separation / interval * 0.5;
    }
    // A step that is zero, negative or not a number has no hyperbola (and would divide by
    // zero or index backwards); one beyond float has none that fits a trace.
    if (!(q > 0.0 && q <= FLT_MAX) || !(std::fabs(a) <= FLT_MAX))
        return false;
    g.samples = samples;
    g.zero = zero;
    g.depths = samples - zero;
    g.q = static_cast<float>(q);
    g.a = static_cast<float>(a);
    return g.q > 0.0f;
}

// Aperture, arrival and weight tables of one call. Row k holds offsets 0 .. aperture[k];
// `last[k]` is the last offset before the side ends (-1 when even the apex is too deep).
struct Tables {
    std::vector<int> aperture;
    std::vector<int> last;
    std::vector<int> arrival;
    std::vector<float> weight;
};

void BuildTables(const Geometry& g, Tables& t)
{
    const int m = g.depths;
    const float q = g.q;
    const float a = g.a;
    t.aperture.assign(static_cast<std::size_t>(m), 0);
    t.last.assign(static_cast<std::size_t>(m), -1);
    t.arrival.assign(static_cast<std::size_t>(m) * kRowStride, 0);
    t.weight.assign(static_cast<std::size_t>(m) * kRowStride, 0.0f);

    // Squares in 64 bits: a trace of 65536 samples would overflow int.
    const float mm = static_cast<float>(static_cast<std::int64_t>(m) * m);
    // An arrival this deep ends the side for every apex; deeper ones are stored as it,
    // so no float beyond int is ever converted.
    const int deepest = m + kMaxDelay;
    const float deepestF = static_cast<float>(deepest);
    for (int k = 0; k < m; ++k) {
        const float span = q * RootF(mm - static_cast<float>(static_cast<std::int64_t>(k) * k));
        const int ap = span < static_cast<float>(kMaxAperture) ? static_cast<int>(span) : kMaxAperture;
        t.aperture[static_cast<std::size_t>(k)] = ap;

        const float kq = static_cast<float>(k) * q;
        const float kq2 = kq * kq;
        int* arrival = &t.arrival[static_cast<std::size_t>(k) * kRowStride];
        float* weight = &t.weight[static_cast<std::size_t>(k) * kRowStride];
        int last = -1;
        bool ended = false;
        for (int b = 0; b <= ap; ++b) {
            const float fb = static_cast<float>(b);
            const float bp = fb + a;
            const float bm = fb - a;
            const float r1 = RootF(bp * bp + kq2);
            const float r2 = RootF(bm * bm + kq2);
            const float x = (r1 + r2) * 0.5f / q;
            const int s = x < deepestF ? static_cast<int>(x) : deepest;
            arrival[b] = s;
            const float z = static_cast<float>(s) * q;
            float w = z / RootF(fb * fb + z * z);
            // 0/0 straight below a zero-offset pair, or a ray too steep for float: vertical.
            if (std::isnan(w))
                w = 1.0f;
            weight[b] = w;
            if (!ended && std::abs(s - k) >= kMaxDelay)
                ended = true;
            if (!ended)
                last = b;
        }
        t.last[static_cast<std::size_t>(k)] = last;
    }
}

// The summation and the moves of the block in and out of it are built three times: for
// plain x86-64 (vectors of four floats), for AVX2 (eight) and for AVX-512 (sixteen). The
// build is chosen once, when the library loads, for the processor it runs on. Every lane
// computes what the definition computes for its trace, in the same order, so all builds
// give the same bits.
#define MIGRATION_INLINE inline __attribute__((always_inline))
#define MIGRATION_AVX2 __attribute__((target("avx2,fma")))
#define MIGRATION_AVX512 __attribute__((target("avx2,fma,avx512f,avx512vl,avx512dq,avx512bw")))

bool DetectAvx2()
{
    __builtin_cpu_init();
    // The builtins also check that the system saves the AVX registers.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool DetectAvx512()
{
    __builtin_cpu_init();
    return DetectAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}

const bool kHasAvx2 = DetectAvx2();
const bool kHasAvx512 = DetectAvx512();
MigrationBuild g_build = kHasAvx512 ? MigrationBuild::Avx512 : kHasAvx2 ? MigrationBuild::Avx2 : MigrationBuild::Plain;

typedef float f4 __attribute__((vector_size(16)));
typedef float f8 __attribute__((vector_size(32)));
typedef float f16 __attribute__((vector_size(64)));
typedef int i4 __attribute__((vector_size(16)));
typedef int i8 __attribute__((vector_size(32)));
typedef int i16 __attribute__((vector_size(64)));
typedef short s4 __attribute__((vector_size(8)));
typedef short s8 __attribute__((vector_size(16)));
typedef short s16 __attribute__((vector_size(32)));

// W floats, W ints and W shorts of one build.
template <std::size_t W>
struct Vec;

template <>
struct Vec<4> {
    using F = f4;
    using I = i4;
    using S = s4;
};

template <>
struct Vec<8> {
    using F = f8;
    using I = i8;
    using S = s8;
};

template <>
struct Vec<16> {
    using F = f16;
    using I = i16;
    using S = s16;
};

template <typename V>
struct Unaligned {
    typedef V type __attribute__((aligned(1), may_alias));
};

template <typename V, typename T>
MIGRATION_INLINE V Load(const T* p)
{
    return *reinterpret_cast<const typename Unaligned<V>::type*>(p);
}

template <typename V, typename T>
MIGRATION_INLINE void Store(T* p, V v)
{
    *reinterpret_cast<typename Unaligned<V>::type*>(p) = v;
}

// Swaps the off-diagonal B x B blocks of each 2B x 2B block of rows r[i], r[i + B]
// (i & B == 0), then the smaller blocks inside: the N x N block of rows is transposed.
template <std::size_t B, typename V, std::size_t... J>
MIGRATION_INLINE V SwapLow(V x, V y, std::index_sequence<J...>)
{
    return __builtin_shufflevector(x, y, ((J & B) ? J - B + sizeof...(J) : J)...);
}

template <std::size_t B, typename V, std::size_t... J>
MIGRATION_INLINE V SwapHigh(V x, V y, std::index_sequence<J...>)
{
    return __builtin_shufflevector(x, y, ((J & B) ? J + sizeof...(J) : J + B)...);
}

template <std::size_t B, typename V, std::size_t N>
MIGRATION_INLINE void SwapBlocks(V (&r)[N])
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

template <typename Sample>
struct SampleTraits;

template <>
struct SampleTraits<short> {
    static constexpr float kFullScale = 32767.0f;
    // The scaled value's whole part; a NaN (a weight beyond float over a zero sample)
    // gives what the processor's conversion gives, 0.
    static short FromScaled(float v) { return v == v ? static_cast<short>(static_cast<int>(v)) : short{0}; }
};

template <>
struct SampleTraits<int> {
    static constexpr float kFullScale = 2147483648.0f;
    // 2^31 becomes the largest int; a NaN what the processor's conversion gives, the lowest.
    static int FromScaled(float v)
    {
        if (v >= 2147483648.0f)
            return 2147483647;
        return v == v ? static_cast<int>(v) : std::numeric_limits<int>::min();
    }
};

// Traces of the migrated part are summed side by side: row k of the working arrays holds
// depth k of every trace, and each lane of a vector one trace. Left and right of the
// traces lie kPad zero traces, so that the terms of an offset read the same vector for
// every trace; a term beyond the block adds +0 to its sum, which leaves it as it is (a sum
// that starts from +0 never becomes -0), and is not counted.
constexpr std::size_t kPad = 64;
// Traces are handled in chunks of up to this many; rows are rounded up to it.
constexpr std::size_t kMostChunk = 64;

static_assert(kPad >= static_cast<std::size_t>(kMaxAperture));

struct Term {
    std::ptrdiff_t offset;  // from a trace of the row of depth 0 to the term's value
    float weight;
};

struct Work {
    std::size_t traces = 0;
    std::size_t rounded = 0;  // traces rounded up to kMostChunk
    std::size_t stride = 0;   // row length of `in`: kPad + rounded + kPad
    int depths = 0;
    float* in = nullptr;      // depths rows; trace t of depth k at k * stride + kPad + t
    float* out = nullptr;     // depths rows of `rounded`; the migrated values
    int* keep = nullptr;      // rounded: -1 for a trace that is summed for, 0 for a zero trace
    std::size_t first = 0;    // the traces [first, end) hold every trace that is not zero
    std::size_t end = 0;
};

// The block's migrated part into `in`, W traces by W depths at a time, and which traces
// are not all zero; false when every trace is zero.
template <std::size_t W, typename Sample>
MIGRATION_INLINE bool TakeIn(const Sample* data, std::size_t samples, std::size_t zero, Work& w)
{
    using V = Vec<W>;
    using F = typename V::F;
    using I = typename V::I;
    const std::size_t n = w.traces;
    const std::size_t m = static_cast<std::size_t>(w.depths);
    const std::size_t fullDepths = m / W * W;
    for (std::size_t t0 = 0; t0 < n; t0 += W) {
        const std::size_t count = std::min(W, n - t0);
        I any = {};
        if (count == W) {
            for (std::size_t k0 = 0; k0 < fullDepths; k0 += W) {
                F r[W];
                for (std::size_t q = 0; q < W; ++q) {
                    const Sample* p = data + (t0 + q) * samples + zero + k0;
                    if constexpr (sizeof(Sample) == 2)
                        r[q] = __builtin_convertvector(__builtin_convertvector(Load<typename V::S>(p), I), F);
                    else
                        r[q] = __builtin_convertvector(Load<I>(p), F);
                }
                SwapBlocks<W / 2>(r);
                for (std::size_t q = 0; q < W; ++q) {
                    Store(w.in + (k0 + q) * w.stride + kPad + t0, r[q]);
                    any |= reinterpret_cast<I>(r[q]);
                }
            }
        }
        // What the blocks leave: the last depths, and every depth of the last few traces.
        const std::size_t k1 = count == W ? fullDepths : 0;
        for (std::size_t q = 0; q < count; ++q) {
            const Sample* trace = data + (t0 + q) * samples + zero;
            int nonzero = any[q];
            for (std::size_t k = k1; k < m; ++k) {
                w.in[k * w.stride + kPad + t0 + q] = static_cast<float>(trace[k]);
                nonzero |= trace[k];
            }
            w.keep[t0 + q] = nonzero != 0 ? -1 : 0;
        }
    }
    w.first = n;
    w.end = 0;
    for (std::size_t t = 0; t < n; ++t)
        if (w.keep[t]) {
            w.first = std::min(w.first, t);
            w.end = t + 1;
        }
    return w.first < w.end;
}

// Sums of chunks of U vectors of W traces, depth after depth; returns the largest
// magnitude of the results.
template <std::size_t W, std::size_t U>
MIGRATION_INLINE float SumDepths(const Tables& tables, const Work& w, Term* terms, int* prefix)
{
    using V = Vec<W>;
    using F = typename V::F;
    using I = typename V::I;
    constexpr std::size_t kChunk = W * U;
    static_assert(kMostChunk % kChunk == 0);
    const std::size_t n = w.traces;
    const int m = w.depths;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w.stride);
    const std::size_t c0 = w.first / kChunk * kChunk;
    const std::size_t c1 = (w.end + kChunk - 1) / kChunk * kChunk;
    const I magnitude = I{} + 0x7FFFFFFF;
    F most = {};
    alignas(64) float counts[kChunk];
    for (int k = 0; k < m; ++k) {
        float* row = w.out + static_cast<std::size_t>(k) * w.rounded;
        std::fill(row, row + c0, 0.0f);
        std::fill(row + c1, row + w.rounded, 0.0f);
        const std::size_t tableRow = static_cast<std::size_t>(k) * kRowStride;
        const int last = tables.last[static_cast<std::size_t>(k)];
        // The terms of depth k in the order every trace adds them: the right side from the
        // centre trace out, then the left side. prefix[j]: terms of offsets 0 .. j.
        std::size_t count = 0;
        int valid = 0;
        for (int j = 0; j <= last; ++j) {
            const int s = tables.arrival[tableRow + static_cast<std::size_t>(j)];
            if (s < m) {
                terms[count++] = {s * stride + j, tables.weight[tableRow + static_cast<std::size_t>(j)]};
                ++valid;
            }
            prefix[j] = valid;
        }
        for (int j = 1; j <= last; ++j) {
            const int s = tables.arrival[tableRow + static_cast<std::size_t>(j)];
            if (s < m)
                terms[count++] = {s * stride - j, tables.weight[tableRow + static_cast<std::size_t>(j)]};
        }
        if (count == 0) {
            std::fill(row + c0, row + c1, 0.0f);
            continue;
        }
        const int centre = prefix[0];
        // Trace t adds the right terms of offsets up to n - 1 - t and the left ones up to t.
        const auto termsOf = [&](std::size_t t) {
            if (t >= n)
                return 0;
            const std::size_t right = std::min(static_cast<std::size_t>(last), n - 1 - t);
            const std::size_t left = std::min(static_cast<std::size_t>(last), t);
            return prefix[right] + prefix[left] - centre;
        };
        const std::size_t reach = static_cast<std::size_t>(last);
        const F inner = static_cast<float>(prefix[last] + prefix[last] - centre) - F{};
        for (std::size_t t0 = c0; t0 < c1; t0 += kChunk) {
            F sum[U];
            for (std::size_t u = 0; u < U; ++u)
                sum[u] = F{};
            const float* base = w.in + kPad + t0;
            for (std::size_t i = 0; i < count; ++i) {
                const float* p = base + terms[i].offset;
                const F weight = terms[i].weight - F{};
                for (std::size_t u = 0; u < U; ++u)
                    sum[u] = sum[u] + Load<F>(p + u * W) * weight;
            }
            // Traces whose terms reach neither end of the block all take every term.
            const bool whole = t0 >= reach && t0 + kChunk + reach <= n;
            if (!whole)
                for (std::size_t q = 0; q < kChunk; ++q)
                    counts[q] = static_cast<float>(termsOf(t0 + q));
            for (std::size_t u = 0; u < U; ++u) {
                const F divisor = whole ? inner : Load<F>(counts + u * W);
                const I use = Load<I>(w.keep + t0 + u * W) & (divisor != F{});
                const F mean = use ? sum[u] / divisor : F{};
                Store(row + t0 + u * W, mean);
                const F size = reinterpret_cast<F>(reinterpret_cast<I>(mean) & magnitude);
                most = size > most ? size : most;
            }
        }
    }
    float mx = 0.0f;
    for (std::size_t q = 0; q < W; ++q)
        mx = most[q] > mx ? most[q] : mx;
    return mx;
}

// The migrated values back into the block, scaled so that mx becomes full scale, W depths
// by W traces at a time.
template <std::size_t W, typename Sample>
MIGRATION_INLINE void GiveBack(const Work& w, float mx, Sample* data, std::size_t samples, std::size_t zero)
{
    using V = Vec<W>;
    using F = typename V::F;
    using I = typename V::I;
    const std::size_t n = w.traces;
    const std::size_t m = static_cast<std::size_t>(w.depths);
    if (mx == 0.0f) {
        for (std::size_t t = 0; t < n; ++t)
            std::fill(data + t * samples + zero, data + t * samples + zero + m, Sample{0});
        return;
    }
    constexpr float kFullScale = SampleTraits<Sample>::kFullScale;
    const F most = mx - F{};
    const F full = kFullScale - F{};
    const std::size_t fullDepths = m / W * W;
    for (std::size_t t0 = 0; t0 < n; t0 += W) {
        const std::size_t count = std::min(W, n - t0);
        std::size_t k1 = 0;
        if (count == W) {
            for (std::size_t k0 = 0; k0 < fullDepths; k0 += W) {
                I r[W];
                for (std::size_t q = 0; q < W; ++q) {
                    const F v = Load<F>(w.out + (k0 + q) * w.rounded + t0) / most * full;
                    const I whole = __builtin_convertvector(v, I);
                    if constexpr (sizeof(Sample) == 4)
                        r[q] = whole ^ (v >= (2147483648.0f - F{}));
                    else
                        r[q] = whole;
                }
                SwapBlocks<W / 2>(r);
                for (std::size_t q = 0; q < W; ++q) {
                    Sample* p = data + (t0 + q) * samples + zero + k0;
                    if constexpr (sizeof(Sample) == 2)
                        Store(p, __builtin_convertvector(r[q], typename V::S));
                    else
                        Store(p, r[q]);
                }
            }
            k1 = fullDepths;
        }
        for (std::size_t q = 0; q < count; ++q) {
            Sample* trace = data + (t0 + q) * samples + zero;
            for (std::size_t k = k1; k < m; ++k)
                trace[k] = SampleTraits<Sample>::FromScaled(w.out[k * w.rounded + t0 + q] / mx * kFullScale);
        }
    }
}

// One call in one build, after the working arrays are allocated.
template <std::size_t W, std::size_t U, typename Sample>
MIGRATION_INLINE void MigrateBody(const Tables& tables, Work& w, Term* terms, int* prefix, Sample* data,
                                  std::size_t samples, std::size_t zero)
{
    const float mx = TakeIn<W>(data, samples, zero, w) ? SumDepths<W, U>(tables, w, terms, prefix) : 0.0f;
    GiveBack<W>(w, mx, data, samples, zero);
}

template <typename Sample>
void MigratePlain(const Tables& tables, Work& w, Term* terms, int* prefix, Sample* data, std::size_t samples,
                  std::size_t zero)
{
    MigrateBody<4, 4>(tables, w, terms, prefix, data, samples, zero);
}

template <typename Sample>
MIGRATION_AVX2 void MigrateAvx2(const Tables& tables, Work& w, Term* terms, int* prefix, Sample* data,
                                std::size_t samples, std::size_t zero)
{
    MigrateBody<8, 4>(tables, w, terms, prefix, data, samples, zero);
}

template <typename Sample>
MIGRATION_AVX512 void MigrateAvx512(const Tables& tables, Work& w, Term* terms, int* prefix, Sample* data,
                                    std::size_t samples, std::size_t zero)
{
    MigrateBody<16, 4>(tables, w, terms, prefix, data, samples, zero);
}

// Floats aligned to a cache line, uninitialised.
struct AlignedFloats {
    explicit AlignedFloats(std::size_t n) : storage(new float[n + 16])
    {
        const auto at = reinterpret_cast<std::uintptr_t>(storage.get());
        data = reinterpret_cast<float*>((at + 63) / 64 * 64);
    }
    std::unique_ptr<float[]> storage;
    float* data;
};

template <typename Sample>
void Migrate(const KRadarProfile* profile, const AppSettings& settings, Sample* data, int traces,
             int samplesPerTrace)
{
    Geometry g;
    if (!MakeGeometry(profile, settings, data, traces, samplesPerTrace, g))
        return;
    const std::size_t samples = static_cast<std::size_t>(g.samples);
    const std::size_t zero = static_cast<std::size_t>(g.zero);

    try {
        Tables tables;
        BuildTables(g, tables);

        Work w;
        w.traces = static_cast<std::size_t>(traces);
        w.depths = g.depths;
        w.rounded = (w.traces + kMostChunk - 1) / kMostChunk * kMostChunk;
        w.stride = kPad + w.rounded + kPad;
        const std::size_t m = static_cast<std::size_t>(g.depths);
        AlignedFloats in(m * w.stride);
        AlignedFloats out(m * w.rounded);
        std::vector<int> keep(w.rounded, 0);
        std::vector<Term> terms(2 * kRowStride);
        std::vector<int> prefix(kRowStride);
        w.in = in.data;
        w.out = out.data;
        w.keep = keep.data();
        // The zero traces around and after the block's traces; the block fills the rest.
        for (std::size_t k = 0; k < m; ++k) {
            float* row = w.in + k * w.stride;
            std::fill(row, row + kPad, 0.0f);
            std::fill(row + kPad + w.traces, row + w.stride, 0.0f);
        }

        switch (g_build) {
        case MigrationBuild::Avx512:
            MigrateAvx512(tables, w, terms.data(), prefix.data(), data, samples, zero);
            break;
        case MigrationBuild::Avx2:
            MigrateAvx2(tables, w, terms.data(), prefix.data(), data, samples, zero);
            break;
        default:
            MigratePlain(tables, w, terms.data(), prefix.data(), data, samples, zero);
            break;
        }
    } catch (const std::bad_alloc&) {
        // A block too large for the working arrays stays unmigrated.
    }
}

}  // namespace

void MigrateTraces16(const KRadarProfile* profile, const AppSettings& settings, short* data, int traces,
                     int samplesPerTrace)
{
    Migrate(profile, settings, data, traces, samplesPerTrace);
}

void MigrateTraces32(const KRadarProfile* profile, const AppSettings& settings, int* data, int traces,
                     int samplesPerTrace)
{
    Migrate(profile, settings, data, traces, samplesPerTrace);
}

bool SetMigrationBuild(MigrationBuild build)
{
    if ((build == MigrationBuild::Avx2 && !kHasAvx2) || (build == MigrationBuild::Avx512 && !kHasAvx512))
        return false;
    g_build = build;
    return true;
}

MigrationBuild GetMigrationBuild()
{
    return g_build;
}

#include "migration.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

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

template <typename Sample>
struct SampleTraits;

template <>
struct SampleTraits<short> {
    static short FromScaled(float v) { return static_cast<short>(v); }
    static constexpr float kFullScale = 32767.0f;
};

template <>
struct SampleTraits<int> {
    static int FromScaled(float v) { return v >= 2147483648.0f ? 2147483647 : static_cast<int>(v); }
    static constexpr float kFullScale = 2147483648.0f;
};

template <typename Sample>
void Migrate(const KRadarProfile* profile, const AppSettings& settings, Sample* data, int traces,
             int samplesPerTrace)
{
    Geometry g;
    if (!MakeGeometry(profile, settings, data, traces, samplesPerTrace, g))
        return;
    const int m = g.depths;
    const std::size_t n = static_cast<std::size_t>(traces);
    const std::size_t stride = static_cast<std::size_t>(g.samples);
    const std::size_t zero = static_cast<std::size_t>(g.zero);

    try {
        Tables tables;
        BuildTables(g, tables);

        // Depth-major copies (row k holds depth k of every trace), so that one offset's
        // terms for all traces are one contiguous run; each trace still adds its terms in
        // the same order.
        std::vector<float> in(static_cast<std::size_t>(m) * n);
        std::vector<float> out(static_cast<std::size_t>(m) * n, 0.0f);
        std::vector<unsigned char> skipped(n, 1);
        std::size_t first = n;
        std::size_t end = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const Sample* trace = data + t * stride + zero;
            for (int k = 0; k < m; ++k) {
                in[static_cast<std::size_t>(k) * n + t] = static_cast<float>(trace[k]);
                if (trace[k] != 0)
                    skipped[t] = 0;
            }
            if (!skipped[t]) {
                first = std::min(first, t);
                end = t + 1;
            }
        }

        if (first < end) {
            std::vector<float> sums(n);
            std::vector<int> counts(n);
            float* const sum = sums.data();
            int* const count = counts.data();
            for (int k = 0; k < m; ++k) {
                std::fill(sum + first, sum + end, 0.0f);
                std::fill(count + first, count + end, 0);
                const std::size_t row = static_cast<std::size_t>(k) * kRowStride;
                const int last = tables.last[static_cast<std::size_t>(k)];
                // Right side, the centre trace included: trace t adds trace t + j.
                for (int j = 0; j <= last; ++j) {
                    const int s = tables.arrival[row + static_cast<std::size_t>(j)];
                    if (s >= m)
                        continue;
                    const float w = tables.weight[row + static_cast<std::size_t>(j)];
                    const std::size_t off = static_cast<std::size_t>(j);
                    if (off >= n)
                        break;
                    const float* src = in.data() + static_cast<std::size_t>(s) * n + off;
                    const std::size_t stop = std::min(end, n - off);
                    for (std::size_t t = first; t < stop; ++t) {
                        sum[t] = sum[t] + src[t] * w;
                        ++count[t];
                    }
                }
                // Left side: trace t adds trace t - j.
                for (int j = 1; j <= last; ++j) {
                    const int s = tables.arrival[row + static_cast<std::size_t>(j)];
                    if (s >= m)
                        continue;
                    const float w = tables.weight[row + static_cast<std::size_t>(j)];
                    const std::size_t off = static_cast<std::size_t>(j);
                    if (off >= n)
                        break;
                    const float* src = in.data() + static_cast<std::size_t>(s) * n - off;
                    for (std::size_t t = std::max(first, off); t < end; ++t) {
                        sum[t] = sum[t] + src[t] * w;
                        ++count[t];
                    }
                }
                float* result = out.data() + static_cast<std::size_t>(k) * n;
                for (std::size_t t = first; t < end; ++t)
                    result[t] = count[t] != 0 && !skipped[t] ? sum[t] / static_cast<float>(count[t]) : 0.0f;
            }
        }

        float mx = 0.0f;
        for (const float v : out)
            mx = std::max(mx, std::fabs(v));
        for (std::size_t t = 0; t < n; ++t) {
            Sample* trace = data + t * stride + zero;
            for (int k = 0; k < m; ++k) {
                const float v = out[static_cast<std::size_t>(k) * n + t];
                trace[k] = mx != 0.0f ? SampleTraits<Sample>::FromScaled(v / mx * SampleTraits<Sample>::kFullScale)
                                      : Sample{0};
            }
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

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "views/migration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// The geometry of one block: header values and the two settings migration reads.
struct Geometry {
    int samples = 40;
    int zeroLevel = 0;
    double velocity = 100.0;
    double interval = 0.5;     // distance between traces
    double separation = 0.0;   // antenna separation
    double calibration = 0.01; // with one frequency step: q = velocity / (200 * interval)
    int frequencySteps = 1;
};

class Fixture {
public:
    explicit Fixture(const Geometry& s) : profile(settings)
    {
        settings.m_dVelocity = s.velocity;
        settings.m_nZeroLevel = s.zeroLevel;
        KHeaderInfo& h = profile.m_header;
        h.m_samples = s.samples;
        h.m_timeFlag = 0;
        h.m_distanceInterval = s.interval;
        h.m_antennaSeparation = s.separation;
        h.m_systemCalibration = s.calibration;
        h.m_frequencySteps = s.frequencySteps;
    }
    AppSettings settings;
    KBaseLineProfile profile;
};

float RootF(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

// The summation written out term by term, arrivals and weights evaluated where used.
struct Reference {
    int m = 0;
    float q = 0.0f;
    float a = 0.0f;

    explicit Reference(const Fixture& f)
    {
        const KHeaderInfo& h = f.profile.m_header;
        const int s = h.GetSamples();
        m = s - std::max(f.settings.m_nZeroLevel, 0);
        const double ti = h.GetTraceInterval();
        q = static_cast<float>(((h.GetTimeWindow() * f.settings.m_dVelocity) / s) / ti / 2000.0);
        a = static_cast<float>(h.m_antennaSeparation / ti * 0.5);
    }
    int Aperture(int k) const
    {
        const float d = static_cast<float>(m * m) - static_cast<float>(k * k);
        const float span = q * RootF(d);
        return std::min(64, static_cast<int>(span));
    }
    int Arrival(int k, int b) const
    {
        const float kq = static_cast<float>(k) * q;
        const float r1 = RootF((static_cast<float>(b) + a) * (static_cast<float>(b) + a) + kq * kq);
        const float r2 = RootF((static_cast<float>(b) - a) * (static_cast<float>(b) - a) + kq * kq);
        return static_cast<int>((r1 + r2) * 0.5f / q);
    }
    float Weight(int k, int b) const
    {
        const float z = static_cast<float>(Arrival(k, b)) * q;
        if (b == 0 && z == 0.0f)
            return 1.0f;
        return z / RootF(static_cast<float>(b) * static_cast<float>(b) + z * z);
    }

    template <typename Sample>
    void Migrate(std::vector<Sample>& data, int traces, int samples, float fullScale) const
    {
        const int z = samples - m;
        std::vector<std::vector<float>> in(traces, std::vector<float>(m));
        std::vector<std::vector<float>> out(traces, std::vector<float>(m, 0.0f));
        for (int t = 0; t < traces; ++t)
            for (int k = 0; k < m; ++k)
                in[t][k] = static_cast<float>(data[t * samples + z + k]);
        for (int t = 0; t < traces; ++t) {
            if (std::all_of(in[t].begin(), in[t].end(), [](float v) { return v == 0.0f; }))
                continue;
            for (int k = 0; k < m; ++k) {
                const int lo = std::max(t - Aperture(k), 0);
                const int hi = std::min(t + Aperture(k), traces - 1);
                float sum = 0.0f;
                int n = 0;
                for (int j = 0; t + j <= hi; ++j) {
                    const int s = Arrival(k, j);
                    if (std::abs(s - k) >= 75)
                        break;
                    if (s < m) {
                        sum = sum + in[t + j][s] * Weight(k, j);
                        ++n;
                    }
                }
                for (int j = 1; t - j >= lo; ++j) {
                    const int s = Arrival(k, j);
                    if (std::abs(s - k) >= 75)
                        break;
                    if (s < m) {
                        sum = sum + in[t - j][s] * Weight(k, j);
                        ++n;
                    }
                }
                out[t][k] = n != 0 ? sum / n : 0.0f;
            }
        }
        float mx = 0.0f;
        for (const auto& trace : out)
            for (const float v : trace)
                mx = std::max(mx, std::fabs(v));
        for (int t = 0; t < traces; ++t)
            for (int k = 0; k < m; ++k) {
                Sample& d = data[t * samples + z + k];
                if (mx == 0.0f) {
                    d = 0;
                    continue;
                }
                const float v = out[t][k] / mx * fullScale;
                d = v >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<Sample>(v);
            }
    }
};

// The builds of the summation this processor runs; the plain one always.
std::vector<MigrationBuild> Builds()
{
    std::vector<MigrationBuild> builds;
    const MigrationBuild saved = GetMigrationBuild();
    for (const MigrationBuild b : {MigrationBuild::Plain, MigrationBuild::Avx2, MigrationBuild::Avx512})
        if (SetMigrationBuild(b))
            builds.push_back(b);
    SetMigrationBuild(saved);
    return builds;
}

const char* BuildName(MigrationBuild b)
{
    return b == MigrationBuild::Avx512 ? "AVX-512" : b == MigrationBuild::Avx2 ? "AVX2" : "plain";
}

// Puts migration back on the build chosen at load.
class BuildScope {
public:
    explicit BuildScope(MigrationBuild b) : m_saved(GetMigrationBuild()) { EXPECT_TRUE(SetMigrationBuild(b)); }
    ~BuildScope() { SetMigrationBuild(m_saved); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    MigrationBuild m_saved;
};

// Samples near full scale of either sign, with a few whole zero traces, and `zeroHead`
// and `zeroTail` zero traces at the ends (a window reaching past a profile's ends).
template <typename Sample>
std::vector<Sample> MakeBlock(int traces, int samples, std::uint32_t seed, double fullScale, int zeroHead = 0,
                              int zeroTail = 0)
{
    std::vector<Sample> data(static_cast<std::size_t>(traces) * samples);
    std::uint32_t state = seed;
    for (int t = 0; t < traces; ++t) {
        if (t % 7 == 3 || t < zeroHead || t >= traces - zeroTail)
            continue;
        for (int s = 0; s < samples; ++s) {
            state = state * 1664525u + 1013904223u;
            const double u = static_cast<double>(state >> 8) / 16777216.0;  // 0 .. 1
            const double v = (u < 0.5 ? -1.0 : 1.0) * (0.9 + 0.1 * std::fabs(u * 2.0 - 1.0)) * fullScale;
            data[static_cast<std::size_t>(t) * samples + s] =
                static_cast<Sample>(std::clamp(v, -fullScale, fullScale - 1.0));
        }
    }
    return data;
}

void Migrate(const Fixture& f, std::vector<short>& data, int traces, int samples)
{
    MigrateTraces16(&f.profile, f.settings, data.data(), traces, samples);
}
void Migrate(const Fixture& f, std::vector<int>& data, int traces, int samples)
{
    MigrateTraces32(&f.profile, f.settings, data.data(), traces, samples);
}

template <typename Sample>
double FullScale()
{
    return sizeof(Sample) == 2 ? 32767.0 : 2147483648.0;
}

struct Case {
    const char* name;
    Geometry setup;
    int traces;
    int zeroHead = 0;
    int zeroTail = 0;
};

// q = velocity / (200 * interval): from apertures of a trace or two up to the limit of
// 64, with and without antenna separation, time zero at 0 and inside the trace. The
// builds sum 4, 8 or 16 traces in a vector and up to 64 at a time: blocks of every width
// around those, whose traces at the ends take fewer terms than the inner ones, depths that
// fill no whole vector, and zero traces at one end or both.
const Case kCases[] = {
    {"NarrowNoSeparation", {40, 0, 37.0, 0.5, 0.0}, 9},
    {"NarrowWithSeparation", {40, 0, 37.0, 0.5, 0.3}, 9},
    {"TimeZeroInside", {48, 11, 130.0, 0.25, 0.2}, 12},
    {"WideApertureLimit", {40, 0, 300.0, 0.5, 0.0}, 140},
    {"ShallowSamplesDeepArrivals", {120, 5, 25.0, 0.5, 0.7}, 30},
    {"OneTrace", {30, 2, 100.0, 0.5, 0.1}, 1},
    {"NegativeZeroLevelIsZero", {30, -5, 90.0, 0.5, 0.1}, 6},
    {"WideBlockOddDepths", {77, 6, 150.0, 0.5, 0.2}, 203},
    {"WholeChunksOfTraces", {36, 4, 300.0, 0.5, 0.0}, 256},
    {"ChunkPlusOne", {33, 0, 60.0, 0.5, 0.1}, 65},
    {"ZeroTracesAtTheEnd", {50, 3, 200.0, 0.5, 0.4}, 180, 0, 71},
    {"ZeroTracesAtBothEnds", {41, 0, 120.0, 0.5, 0.0}, 150, 37, 20},
    {"OnlyTheMiddleTrace", {24, 0, 300.0, 0.5, 0.0}, 129, 64, 64},
};

template <typename Sample>
void ExpectMatchesReference(const Case& c)
{
    SCOPED_TRACE(c.name);
    const Fixture f(c.setup);
    const int samples = c.setup.samples;
    const std::vector<Sample> original =
        MakeBlock<Sample>(c.traces, samples, 99u + c.traces, FullScale<Sample>(), c.zeroHead, c.zeroTail);
    std::vector<Sample> expected = original;
    Reference(f).Migrate(expected, c.traces, samples, static_cast<float>(FullScale<Sample>()));
    std::vector<Sample> actual = original;
    Migrate(f, actual, c.traces, samples);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "trace " << i / samples << " sample " << i % samples;
    // Above time zero nothing moves.
    const int z = std::max(c.setup.zeroLevel, 0);
    for (int t = 0; t < c.traces; ++t)
        for (int s = 0; s < z; ++s)
            ASSERT_EQ(actual[t * samples + s], original[t * samples + s]);
}

// Every build gives the bits of the definition.
TEST(Migration, MatchesTermByTermSummation16)
{
    for (const MigrationBuild b : Builds()) {
        SCOPED_TRACE(BuildName(b));
        BuildScope scope(b);
        for (const Case& c : kCases)
            ExpectMatchesReference<short>(c);
    }
}

TEST(Migration, MatchesTermByTermSummation32)
{
    for (const MigrationBuild b : Builds()) {
        SCOPED_TRACE(BuildName(b));
        BuildScope scope(b);
        for (const Case& c : kCases)
            ExpectMatchesReference<int>(c);
    }
}

// The cases above are only worth their name when their geometry reaches the limits.
TEST(Migration, CasesReachTheSummationLimits)
{
    const Fixture wide(kCases[3].setup);
    EXPECT_EQ(Reference(wide).Aperture(0), 64);
    // An arrival exactly 75 below its apex, inside aperture and trace, and one at 74.
    const Fixture deep(kCases[4].setup);
    const Reference r(deep);
    bool at74 = false;
    bool at75 = false;
    for (int k = 0; k < r.m; ++k)
        for (int b = 0; b <= r.Aperture(k); ++b) {
            const int s = r.Arrival(k, b);
            at74 = at74 || (s - k == 74 && s < r.m);
            at75 = at75 || (s - k == 75 && s < r.m);
        }
    EXPECT_TRUE(at74);
    EXPECT_TRUE(at75);
}

TEST(Migration, ZeroBlockStaysZero)
{
    const Fixture f(Geometry{});
    std::vector<short> d16(5 * 40, 0);
    Migrate(f, d16, 5, 40);
    EXPECT_TRUE(std::all_of(d16.begin(), d16.end(), [](short v) { return v == 0; }));
    std::vector<int> d32(5 * 40, 0);
    Migrate(f, d32, 5, 40);
    EXPECT_TRUE(std::all_of(d32.begin(), d32.end(), [](int v) { return v == 0; }));
}

// A single spike: its sign decides which end of the range the peak reaches.
TEST(Migration, PeakReachesFullScaleOfEitherSign)
{
    const Fixture f(Geometry{40, 4, 100.0, 0.5, 0.0});
    for (const int sign : {1, -1}) {
        std::vector<int> d32(6 * 40, 0);
        d32[2 * 40 + 10] = sign * 5;
        Migrate(f, d32, 6, 40);
        const auto [lo, hi] = std::minmax_element(d32.begin(), d32.end());
        if (sign > 0)
            EXPECT_EQ(*hi, 2147483647);
        else
            EXPECT_EQ(*lo, std::numeric_limits<int>::min());

        std::vector<short> d16(6 * 40, 0);
        d16[2 * 40 + 10] = static_cast<short>(sign * 5);
        Migrate(f, d16, 6, 40);
        const auto [lo16, hi16] = std::minmax_element(d16.begin(), d16.end());
        EXPECT_EQ(sign > 0 ? *hi16 : *lo16, sign * 32767);
    }
}

// A zero trace between live ones is not summed for, yet feeds its neighbours zeros.
TEST(Migration, ZeroTraceInsideBlockStaysZero)
{
    const Fixture f(Geometry{30, 0, 100.0, 0.5, 0.0});
    std::vector<short> data = MakeBlock<short>(5, 30, 7u, 32767.0);
    std::fill(data.begin() + 2 * 30, data.begin() + 3 * 30, short{0});
    std::vector<short> expected = data;
    Reference(f).Migrate(expected, 5, 30, 32767.0f);
    Migrate(f, data, 5, 30);
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(std::all_of(data.begin() + 2 * 30, data.begin() + 3 * 30, [](short v) { return v == 0; }));
}

// Zero separation, apex at time zero: the arrival straight below is sample 0 and its
// weight is taken as that of a vertical ray.
TEST(Migration, ApexAtTimeZeroWithoutSeparationIsFinite)
{
    const Fixture f(Geometry{20, 0, 100.0, 0.5, 0.0});
    std::vector<int> data(3 * 20, 0);
    data[1 * 20 + 0] = -1000;
    Migrate(f, data, 3, 20);
    EXPECT_EQ(data[1 * 20 + 0], std::numeric_limits<int>::min());
}

// Headers and settings that describe no geometry leave the block as it was; each used
// to read outside it, divide by zero or convert a value beyond int.
TEST(Migration, UnusableGeometryLeavesBlockUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Guard {
        const char* name;
        Geometry setup;
        int traces;
        int samplesPerTrace;
    };
    const Guard guards[] = {
        {"VelocityZero", {40, 0, 0.0}, 4, 40},
        {"VelocityNegative", {40, 0, -100.0}, 4, 40},
        {"VelocityNaN", {40, 0, nan}, 4, 40},
        {"TraceIntervalZero", {40, 0, 100.0, 0.0}, 4, 40},
        {"TraceIntervalNaN", {40, 0, 100.0, nan}, 4, 40},
        {"ZeroLevelAtTraceEnd", {40, 40}, 4, 40},
        {"ZeroLevelBeyondTrace", {40, 1000}, 4, 40},
        {"CalibrationBeyondFloat", {40, 0, 100.0, 0.5, 0.0, 1e300}, 4, 40},
        {"CalibrationNaN", {40, 0, 100.0, 0.5, 0.0, nan}, 4, 40},
        {"SeparationBeyondFloat", {40, 0, 100.0, 0.5, 1e300}, 4, 40},
        {"HeaderLongerThanBlockTraces", {80}, 4, 40},
        {"HeaderShorterThanBlockTraces", {20}, 4, 40},
        {"NoSamples", {0}, 4, 0},
        {"NegativeSamples", {-40}, 4, -40},
    };
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.name);
        const Fixture f(g.setup);
        const std::size_t size = static_cast<std::size_t>(g.traces) * static_cast<std::size_t>(std::max(g.samplesPerTrace, 0));
        const std::vector<short> original16 = MakeBlock<short>(g.traces, std::max(g.samplesPerTrace, 0), 3u, 32767.0);
        std::vector<short> d16 = original16;
        MigrateTraces16(&f.profile, f.settings, d16.data(), g.traces, g.samplesPerTrace);
        EXPECT_EQ(d16, original16);
        const std::vector<int> original32 = MakeBlock<int>(g.traces, std::max(g.samplesPerTrace, 0), 3u, 2147483648.0);
        std::vector<int> d32 = original32;
        MigrateTraces32(&f.profile, f.settings, d32.data(), g.traces, g.samplesPerTrace);
        EXPECT_EQ(d32, original32);
        EXPECT_EQ(d16.size(), size);
    }

    const Fixture f(Geometry{});
    std::vector<short> data = MakeBlock<short>(4, 40, 5u, 32767.0);
    const std::vector<short> original = data;
    MigrateTraces16(&f.profile, f.settings, data.data(), 0, 40);
    MigrateTraces16(&f.profile, f.settings, data.data(), -4, 40);
    MigrateTraces16(nullptr, f.settings, data.data(), 4, 40);
    MigrateTraces16(&f.profile, f.settings, nullptr, 4, 40);
    EXPECT_EQ(data, original);
}

// Geometries that migrate but push the tables to their ends: arrivals beyond int, a depth
// step too small for float, a trace long enough that its squared length overflows int.
TEST(Migration, ExtremeGeometryStaysInRange)
{
    struct Extreme {
        const char* name;
        Geometry setup;
        int traces;
    };
    const Extreme extremes[] = {
        {"DepthStepTiny", {40, 0, 100.0, 0.5, 0.0, 1e-35}, 5},
        {"DepthStepHuge", {40, 0, 100.0, 0.5, 0.0, 1e33}, 5},
        {"SeparationHuge", {40, 0, 100.0, 0.5, 1e36}, 5},
        {"LongestTrace", {65536, 0, 100.0, 0.5, 0.0}, 2},
    };
    for (const Extreme& e : extremes) {
        SCOPED_TRACE(e.name);
        const Fixture f(e.setup);
        const int samples = e.setup.samples;
        std::vector<short> d16 = MakeBlock<short>(e.traces, samples, 11u, 32767.0);
        std::vector<int> d32 = MakeBlock<int>(e.traces, samples, 11u, 2147483648.0);
        // Every build gives the plain build's bits, at the ends of the tables too.
        std::vector<short> plain16;
        std::vector<int> plain32;
        for (const MigrationBuild b : Builds()) {
            BuildScope scope(b);
            std::vector<short> b16 = d16;
            MigrateTraces16(&f.profile, f.settings, b16.data(), e.traces, samples);
            std::vector<int> b32 = d32;
            MigrateTraces32(&f.profile, f.settings, b32.data(), e.traces, samples);
            if (b == MigrationBuild::Plain) {
                plain16 = b16;
                plain32 = b32;
            }
            EXPECT_EQ(b16, plain16) << BuildName(b);
            EXPECT_EQ(b32, plain32) << BuildName(b);
        }
        d16 = plain16;
        d32 = plain32;
        // Either nothing was summed anywhere (all zero) or the peak is at full scale.
        const auto peak16 = std::max_element(d16.begin(), d16.end(), [](short x, short y) {
            return std::abs(int{x}) < std::abs(int{y});
        });
        EXPECT_TRUE(*peak16 == 0 || std::abs(int{*peak16}) == 32767) << *peak16;
    }
}

}  // namespace

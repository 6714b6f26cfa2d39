// The fast filter code against the plain whole-block loops of referencefilters.h: every
// filter and random chains of them, 16- and 32-bit data with their extremes, blocks of
// awkward shapes, on every build of the inner loops this processor runs.

#include "cpupath.h"
#include "filterfactory.h"
#include "filtertesting.h"
#include "lanekernels.h"
#include "mediannetwork.h"
#include "referencefilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using filtertesting::MakeInfo;

// Equal bits, except that any NaN equals any NaN: where both operands of an addition are
// NaN the vector and scalar code may pass on either one's payload, and a NaN becomes the
// sample 0 whatever its payload (the chains below compare samples, fully).
bool SameResults(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return false;
    return true;
}

// The builds of the inner loops to try here; the plain one always.
std::vector<tracefx::CpuPath> CpuPaths()
{
    std::vector<tracefx::CpuPath> paths{tracefx::CpuPath::Plain};
    if (tracefx::CpuHasAvx2())
        paths.push_back(tracefx::CpuPath::Avx2);
    if (tracefx::CpuHasAvx512())
        paths.push_back(tracefx::CpuPath::Avx512);
    return paths;
}

const char* PathName(tracefx::CpuPath path)
{
    switch (path) {
    case tracefx::CpuPath::Avx2:
        return "AVX2";
    case tracefx::CpuPath::Avx512:
        return "AVX-512";
    default:
        return "plain";
    }
}

// Puts the library back on the build it chose at load.
class CpuPathScope {
public:
    explicit CpuPathScope(tracefx::CpuPath path) : m_saved(tracefx::ActiveCpuPath())
    {
        EXPECT_TRUE(tracefx::SetCpuPath(path));
    }
    ~CpuPathScope() { tracefx::SetCpuPath(m_saved); }

private:
    tracefx::CpuPath m_saved;
};

// Random samples of one width as the list would take them in, with the extremes of the
// width mixed in: full-scale peaks of both signs (+-2^31 for 32-bit data), zeros, runs of
// equal values, and a few traces that are flat or nearly silent.
struct Random {
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 7) {}
    std::uint64_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    }
    double Unit() { return static_cast<double>(Next()) / static_cast<double>(1ull << 53); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

template <typename Sample>
std::vector<Sample> RandomSamples(int samples, int traces, std::uint64_t seed)
{
    Random r(seed);
    const double full = sizeof(Sample) == 2 ? 32767.0 : 2147483647.0;
    const Sample lowest = std::numeric_limits<Sample>::min();
    const Sample highest = std::numeric_limits<Sample>::max();
    std::vector<Sample> block(static_cast<std::size_t>(samples) * static_cast<std::size_t>(traces));
    for (int t = 0; t < traces; ++t) {
        const int kind = r.Below(10);
        const double amplitude = kind == 0 ? 0.0 : kind == 1 ? 3.0 : full * r.Unit();
        const Sample flat = static_cast<Sample>(amplitude * (r.Unit() * 2.0 - 1.0));
        for (int s = 0; s < samples; ++s) {
            Sample& v = block[static_cast<std::size_t>(t) * static_cast<std::size_t>(samples) + static_cast<std::size_t>(s)];
            const int pick = r.Below(100);
            if (kind == 2)
                v = flat;
            else if (pick == 0)
                v = lowest;
            else if (pick == 1)
                v = highest;
            else if (pick < 5)
                v = 0;
            else
                v = static_cast<Sample>(std::trunc(amplitude * (r.Unit() * 2.0 - 1.0)));
        }
    }
    return block;
}

template <typename Sample>
std::vector<float> ToFloats(const std::vector<Sample>& samples)
{
    return std::vector<float>(samples.begin(), samples.end());
}

// A filter of every class with a few settings each, made fresh for every use.
struct FilterCase {
    std::string name;
    std::function<CFilter*()> make;
};

std::vector<FilterCase> FilterCases()
{
    std::vector<FilterCase> cases;
    auto add = [&](std::string name, std::function<CFilter*()> make) { cases.push_back({std::move(name), make}); };
    add("DC default", [] { return new CDCFilter; });
    add("DC 3..90", [] {
        auto* f = new CDCFilter;
        f->m_nStart = 3;
        f->m_nEnd = 90;
        return f;
    });
    add("threshold 10", [] { return new CThresholdFilter; });
    add("threshold 20000", [] {
        auto* f = new CThresholdFilter;
        f->m_fLevel = 20000.0f;
        return f;
    });
    add("custom gain ramp", [] {
        auto* f = new CCustomGainFilter;
        for (int k = 0; k < CCustomGainFilter::kPoints; ++k)
            f->m_gain[k] = static_cast<float>(k % 7) / 6.0f;
        return f;
    });
    add("time gain default", [] { return new CTimeGainFilter; });
    add("time gain steep", [] {
        auto* f = new CTimeGainFilter;
        f->m_nStart = 5;
        f->m_fExponent = 40.0f;
        f->m_fLinear = 300.0f;
        return f;
    });
    for (int window : {0, 1, 2, 21, 64, 499}) {
        add("AGC window " + std::to_string(window), [window] {
            auto* f = new CAGCFilter;
            f->m_nWindow = window;
            return f;
        });
    }
    add("delete mean whole block", [] { return new CDelMeanFilter; });
    add("delete mean 3..17", [] {
        auto* f = new CDelMeanFilter;
        f->m_bEntireDataSet = 0;
        f->m_nFirst = 3;
        f->m_nLast = 17;
        return f;
    });
    add("delete mean empty range", [] {
        auto* f = new CDelMeanFilter;
        f->m_bEntireDataSet = 0;
        f->m_nFirst = 9;
        f->m_nLast = 2;
        return f;
    });
    for (int low : {0, 1, 5, 30})
        for (int high : {0, 3, 15, 499}) {
            add("FIR " + std::to_string(low) + "/" + std::to_string(high), [low, high] {
                auto* f = new CFIRFilter;
                f->m_nLow = low;
                f->m_nHigh = high;
                return f;
            });
            add("triangular FIR " + std::to_string(low) + "/" + std::to_string(high), [low, high] {
                auto* f = new CTriangularFIRFilter;
                f->m_nLow = low;
                f->m_nHigh = high;
                return f;
            });
        }
    for (int start : {0, 40})
        for (int size : {3, 15, 120}) {
            add("HFIR " + std::to_string(size) + " from " + std::to_string(start), [start, size] {
                auto* f = new CHFIRFilter;
                f->m_nStart = start;
                f->m_nHigh = size;
                f->m_nLow = size / 3;
                return f;
            });
        }
    for (int index = 0; index < CGridFilter::kSizeCount; ++index) {
        add("average " + std::to_string(CGridFilter::IndexToSize(index)), [index] {
            auto* f = new CMeanFilter;
            f->m_nSizeIndex = index;
            return f;
        });
        add("median " + std::to_string(CGridFilter::IndexToSize(index)), [index] {
            auto* f = new CMedianFilter;
            f->m_nSizeIndex = index;
            return f;
        });
    }
    return cases;
}

struct Shape {
    int samples;
    int traces;
};

// Short and long traces, blocks narrower than a grid window, and trace counts that no
// lane or strip width divides.
const Shape kShapes[] = {{1, 1}, {2, 3}, {7, 5}, {13, 1}, {40, 2}, {64, 37}, {301, 83}, {700, 61}};

template <typename Sample>
void CheckEveryFilter()
{
    const bool is32bit = sizeof(Sample) == 4;
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        std::uint64_t seed = is32bit ? 1000 : 1;
        for (const FilterCase& c : FilterCases())
            for (const Shape& shape : kShapes) {
                const std::vector<float> src = ToFloats(RandomSamples<Sample>(shape.samples, shape.traces, ++seed));
                const MeasureInfo info = MakeInfo(shape.samples, shape.traces);
                std::unique_ptr<CFilter> fast(c.make());
                std::unique_ptr<CFilter> slow(c.make());
                const std::vector<float> got = filtertesting::RunFilter(*fast, src, info, is32bit);
                std::vector<float> want(src.size());
                ASSERT_TRUE(reference::ApplyFilter(*slow, src.data(), want.data(), info, is32bit));
                EXPECT_TRUE(SameResults(got, want)) << c.name << ", " << shape.samples << " x " << shape.traces << ", "
                                                 << PathName(path) << (is32bit ? ", 32-bit" : ", 16-bit");
            }
    }
}

TEST(FastPaths, EveryFilterGivesTheReferenceBits16)
{
    CheckEveryFilter<short>();
}

TEST(FastPaths, EveryFilterGivesTheReferenceBits32)
{
    CheckEveryFilter<int>();
}

// Values no sample converts to: fractions, tiny and huge magnitudes, zeros of both
// signs, NaN and infinities, as earlier filters of a chain may leave them.
std::vector<float> OddFloats(std::size_t count, std::uint64_t seed)
{
    Random r(seed);
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::max(),
                              1e-30f,
                              3.0e9f};
    std::vector<float> block(count);
    for (float& v : block) {
        const int pick = r.Below(40);
        if (pick < 9)
            v = specials[pick];
        else
            v = static_cast<float>((r.Unit() * 2.0 - 1.0) * std::pow(10.0, r.Below(12) - 4));
    }
    // Runs of -0, where a sum that starts from the first value instead of from 0 keeps the
    // sign of zero.
    for (std::size_t i = 0; i < count; i += 97)
        std::fill(block.begin() + i, block.begin() + std::min(count, i + 24), -0.0f);
    return block;
}

TEST(FastPaths, EveryFilterGivesTheReferenceBitsForOddFloats)
{
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        std::uint64_t seed = 50;
        for (const FilterCase& c : FilterCases())
            for (const Shape& shape : {Shape{33, 19}, Shape{200, 40}}) {
                const MeasureInfo info = MakeInfo(shape.samples, shape.traces);
                const std::vector<float> src = OddFloats(BlockSize(&info), ++seed);
                std::unique_ptr<CFilter> fast(c.make());
                std::unique_ptr<CFilter> slow(c.make());
                const std::vector<float> got = filtertesting::RunFilter(*fast, src, info, false);
                std::vector<float> want(src.size());
                ASSERT_TRUE(reference::ApplyFilter(*slow, src.data(), want.data(), info, false));
                EXPECT_TRUE(SameResults(got, want)) << c.name << ", " << PathName(path);
            }
    }
}

// The AVX2 build leaves out the checks for NaN and for quotients beyond the float range in
// groups of traces whose values all lie below 2^80: values just below that bound, at it and
// far beyond it, with the largest AGC gain (32-bit data) and small windows whose means are
// the values themselves, must still give the reference bits. Shapes whose traces fill no
// whole group of lanes mix tame and untame groups.
TEST(FastPaths, ValuesAtTheBoundOfTheUncheckedGroups)
{
    const float below = std::nextafter(std::ldexp(1.0f, 80), 0.0f);
    const float values[] = {below, -below, std::ldexp(1.0f, 80), std::ldexp(1.0f, 100), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), 1e-3f, 0.0f, -0.0f};
    std::vector<std::function<CFilter*()>> makers;
    for (int window : {1, 2, 21}) {
        makers.push_back([window] {
            auto* f = new CAGCFilter;
            f->m_nWindow = window;
            f->m_nScale = 10000;
            return f;
        });
    }
    for (int size : {3, 15}) {
        makers.push_back([size] {
            auto* f = new CFIRFilter;
            f->m_nLow = size;
            f->m_nHigh = size * 3;
            return f;
        });
        makers.push_back([size] {
            auto* f = new CTriangularFIRFilter;
            f->m_nLow = size;
            f->m_nHigh = size * 3;
            return f;
        });
        makers.push_back([size] {
            auto* f = new CHFIRFilter;
            f->m_nLow = size;
            f->m_nHigh = size * 3;
            return f;
        });
    }
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        Random r(808);
        for (const Shape& shape : {Shape{70, 40}, Shape{130, 19}}) {
            // Tame traces of values up to just below the bound; every third block also has
            // runs of values at or beyond it of alternating sign, along a few traces and
            // across them (where a mean of the opposite sign pushes a difference past the
            // float range).
            for (int block = 0; block < 3; ++block) {
                const MeasureInfo info = MakeInfo(shape.samples, shape.traces);
                std::vector<float> src(BlockSize(&info));
                for (float& v : src)
                    v = r.Below(4) == 0 ? values[r.Below(2)] : static_cast<float>((r.Unit() * 2.0 - 1.0) * below);
                const auto at = [&](int t, int j) -> float& {
                    return src[static_cast<std::size_t>(t * shape.samples + j)];
                };
                if (block == 2)
                    for (int t = 1; t + 1 < shape.traces; t += 7) {
                        const float v = values[2 + r.Below(7)];
                        const int j = 1 + r.Below(shape.samples - 2);
                        at(t, j - 1) = at(t, j + 1) = at(t - 1, j) = at(t + 1, j) = -v;
                        at(t, j) = v;
                    }
                for (const bool is32bit : {false, true})
                    for (const auto& make : makers) {
                        std::unique_ptr<CFilter> fast(make());
                        std::unique_ptr<CFilter> slow(make());
                        const std::vector<float> got = filtertesting::RunFilter(*fast, src, info, is32bit);
                        std::vector<float> want(src.size());
                        ASSERT_TRUE(reference::ApplyFilter(*slow, src.data(), want.data(), info, is32bit));
                        EXPECT_TRUE(SameResults(got, want))
                            << fast->GetName() << ", " << shape.samples << " x " << shape.traces << ", block " << block
                            << (is32bit ? ", 32-bit, " : ", 16-bit, ") << PathName(path);
                    }
            }
        }
    }
}

// Whether the grid filter of the size with this choice index gives the bits of its
// reference.
template <typename Filter>
bool GridMatchesReference(int index, const std::vector<float>& src, const MeasureInfo& info,
                          void (*referenceFilter)(const Filter&, const float*, float*, const MeasureInfo&))
{
    Filter fast;
    Filter slow;
    fast.m_nSizeIndex = slow.m_nSizeIndex = index;
    const std::vector<float> got = filtertesting::RunFilter(fast, src, info, false);
    std::vector<float> want(src.size());
    referenceFilter(slow, src.data(), want.data(), info);
    return SameResults(got, want);
}

// The average builds its windows from sums of 2, 4 and 8 neighbouring columns: traces just
// long enough for one group of four inner samples, and a few samples longer, so that every
// sum ends at the last sample or just before it. Integers of 16 and 32 bits (peaks of
// +-2^31 among them) and fractions, each on every path.
TEST(FastPaths, AverageOfTracesJustLongerThanTheWindow)
{
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        Random r(2020);
        for (int index = 0; index < CGridFilter::kSizeCount; ++index) {
            const int size = CGridFilter::IndexToSize(index);
            for (int samples = size + 2; samples <= size + 12; ++samples)
                for (const double scale : {32767.0, 2147483648.0, 0.001}) {
                    const MeasureInfo info = MakeInfo(samples, 2 * size + 3);
                    std::vector<float> src(BlockSize(&info));
                    for (float& v : src) {
                        v = static_cast<float>(std::round((r.Unit() * 2.0 - 1.0) * scale));
                        if (scale < 1.0)
                            v = static_cast<float>(r.Unit() * scale);
                        else if (r.Below(16) == 0)
                            v = r.Below(2) == 0 ? 2147483648.0f : -2147483648.0f;
                    }
                    EXPECT_TRUE(GridMatchesReference(index, src, info, &reference::Mean))
                        << size << " x " << size << ", " << samples << " samples, scale " << scale << ", "
                        << PathName(path);
                }
        }
    }
}

// The average adds its values in another order where no sum can round: values whose bits
// span just as many places as a double keeps beside the count of values summed, and one
// place more (where it must keep to the order of the definition).
TEST(FastPaths, AverageAtTheEdgeOfExactSums)
{
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        for (int index = 0; index < CGridFilter::kSizeCount; ++index) {
            const int size = CGridFilter::IndexToSize(index);
            int headroom = 53;
            for (int values = (size + 1) * (size + 1); values > 1; values = (values + 1) / 2)
                --headroom;
            for (int extra : {-1, 0, 1, 4}) {
                Random r(static_cast<std::uint64_t>(size * 10 + extra + 5));
                const int top = 20;  // the largest values lie just below 2^top
                const int low = top - headroom - extra;
                const MeasureInfo info = MakeInfo(48, 30);
                std::vector<float> src(BlockSize(&info));
                // Of one sign, so that the sums grow as large as the windows allow.
                for (float& v : src) {
                    const double sign = 1.0;
                    switch (r.Below(3)) {
                    case 0:  // the largest mantissa just below 2^top
                        v = static_cast<float>(sign * std::ldexp(16777215.0, top - 24));
                        break;
                    case 1:  // an odd multiple of the smallest place, as small as a float allows
                        v = static_cast<float>(sign * std::ldexp(static_cast<double>(2 * r.Below(1 << 22) + 1), low));
                        break;
                    default:
                        v = static_cast<float>(sign * std::ldexp(static_cast<double>(r.Below(1 << 24)), top - 24));
                        break;
                    }
                }
                EXPECT_TRUE(GridMatchesReference(index, src, info, &reference::Mean)) << size << " x " << size << ", " << extra << ", " << PathName(path);
            }
        }
    }
}

// A network of comparators selects the k-th smallest of any values when it does so for
// every input of zeros and ones. All 2^9 and 2^25 of them, 64 at a time: input k of
// lane l is bit k of (base + l), where the lowest six bits vary across the lanes.
TEST(FastPaths, MedianNetworksSelectTheMedianOfEveryZeroOneInput)
{
    for (const MedianNetwork* network : {&kMedianOf9, &kMedianOf25}) {
        const std::size_t count = network->count;
        const std::size_t m = count / 2;
        // Lane l gives 1 when at least count - m of its inputs are 1.
        std::uint64_t expected[32] = {};
        for (std::size_t highOnes = 0; highOnes <= count - 6; ++highOnes)
            for (unsigned l = 0; l < 64; ++l)
                if (static_cast<std::size_t>(__builtin_popcount(l)) + highOnes >= count - m)
                    expected[highOnes] |= std::uint64_t{1} << l;
        const std::uint64_t patterns[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                           0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
        std::size_t wrong = 0;
        for (std::uint64_t base = 0; base < (std::uint64_t{1} << count); base += 64) {
            std::uint64_t wires[32];
            for (std::size_t k = 0; k < count; ++k)
                wires[k] = k < 6 ? patterns[k] : ((base >> k) & 1) ? ~std::uint64_t{0} : 0;
            for (std::size_t c = 0; c < network->comparators; ++c) {
                const std::uint64_t a = wires[network->pairs[c].a];
                const std::uint64_t b = wires[network->pairs[c].b];
                wires[network->pairs[c].a] = a & b;
                wires[network->pairs[c].b] = a | b;
            }
            wrong += wires[m] != expected[__builtin_popcountll(base >> 6)];
        }
        EXPECT_EQ(wrong, 0u) << count << " values";
    }
}

// Zeros of one sign only, runs of equal values and NaN-free blocks take the comparators;
// the reference is the ordered window.
TEST(FastPaths, MedianOfNegativeZerosAndEqualRuns)
{
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        Random r(31);
        for (int index : {0, 1}) {
            const MeasureInfo info = MakeInfo(70, 23);
            std::vector<float> src(BlockSize(&info));
            for (float& v : src)
                v = r.Below(3) == 0 ? -0.0f : static_cast<float>(r.Below(5) - 2);
            for (float& v : src)
                if (v == 0.0f)
                    v = -0.0f;
            EXPECT_TRUE(GridMatchesReference(index, src, info, &reference::Median)) << index << ", " << PathName(path);
        }
    }
}

// A filter of no class of the library: the list runs it over the whole block.
class CNegateFilter : public CFilter {
public:
    const char* GetName() const override { return "negate"; }
    int GetType() const override { return 0; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override
    {
        for (std::size_t i = 0; i < BlockSize(info); ++i)
            dst[i] = -src[i];
        return true;
    }
};

// Random samples of the shape through the list `fast` and, filter by filter, through the
// reference loops with the filters of `slow`: whether the samples are the same.
template <typename Sample>
testing::AssertionResult ListGivesTheReferenceSamples(CFilterManager& fast, CFilterManager& slow, const Shape& shape,
                                                      std::uint64_t seed)
{
    const std::vector<Sample> src = RandomSamples<Sample>(shape.samples, shape.traces, seed);
    const MeasureInfo info = MakeInfo(shape.samples, shape.traces);
    std::vector<Sample> got(src.size(), Sample(1));
    std::vector<Sample> want(src.size(), Sample(2));
    bool applied = false;
    if constexpr (sizeof(Sample) == 2)
        applied = fast.Apply(src.data(), got.data(), &info);
    else
        applied = fast.Apply32(src.data(), got.data(), &info);
    if (!applied)
        return testing::AssertionFailure() << "the list failed";
    reference::ApplyList(slow, src.data(), want.data(), info);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        wrong += got[i] != want[i];
    if (wrong == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " of " << got.size() << " samples differ";
}

template <typename Sample>
void CheckRandomChains()
{
    const std::vector<FilterCase> cases = FilterCases();
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        Random r(sizeof(Sample) * 77 + static_cast<unsigned>(path));
        for (int round = 0; round < 40; ++round) {
            CFilterManager fast;
            CFilterManager slow;
            std::string names;
            const int length = 1 + r.Below(6);
            for (int k = 0; k < length; ++k) {
                const bool other = r.Below(12) == 0;
                const FilterCase& c = cases[static_cast<std::size_t>(r.Below(static_cast<int>(cases.size())))];
                CFilter* a = other ? new CNegateFilter : c.make();
                CFilter* b = other ? new CNegateFilter : c.make();
                a->m_bEnabled = b->m_bEnabled = r.Below(8) != 0;
                fast.Add(a);
                slow.Add(b);
                names += (other ? std::string("negate") : c.name) + (a->m_bEnabled ? "" : " (off)") + " > ";
            }
            const Shape shape = round % 5 == 0 ? Shape{1 + r.Below(20), 1 + r.Below(12)}
                                               : Shape{16 + r.Below(600), 1 + r.Below(300)};
            EXPECT_TRUE(ListGivesTheReferenceSamples<Sample>(fast, slow, shape, 500 + round))
                << names << shape.samples << " x " << shape.traces << ", " << PathName(path);
        }
    }
}

TEST(FastPaths, RandomChainsGiveTheReferenceSamples16)
{
    CheckRandomChains<short>();
}

TEST(FastPaths, RandomChainsGiveTheReferenceSamples32)
{
    CheckRandomChains<int>();
}

// HFIR reads the block's samples itself when it is the first enabled filter of a list and
// writes them when it is the last: alone, first, last, between others and twice, with the
// columns above START copied (START 0, inside the traces, at and past their end) and
// windows too long for the block falling back to a copy, for both widths on every path.
template <typename Sample>
void CheckHfirAtEveryPlaceOfAList()
{
    struct Setting {
        int start, high, low;
    };
    const Setting settings[] = {{0, 15, 5}, {40, 3, 3}, {17, 499, 30}, {130, 15, 5}, {500, 15, 5}, {3, 1, 5}, {3, 15, 2}};
    struct Place {
        const char* name;
        std::vector<int> chain;  // 0 HFIR, 1 DC, 2 AGC, 3 negate, 4 DC (off)
    };
    const Place places[] = {{"alone", {0}},         {"first", {0, 1}},        {"last", {2, 0}},
                            {"middle", {1, 0, 2}},  {"twice", {0, 0}},        {"before another class", {0, 3}},
                            {"after another class", {3, 0}}, {"last enabled", {1, 0, 4}}, {"only enabled", {4, 0, 4}}};
    const Shape shapes[] = {{130, 40}, {64, 7}, {200, 3}};
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        std::uint64_t seed = sizeof(Sample) * 300;
        for (const Setting& setting : settings)
            for (const Place& place : places)
                for (const Shape& shape : shapes) {
                    CFilterManager fast;
                    CFilterManager slow;
                    for (CFilterManager* list : {&fast, &slow})
                        for (const int step : place.chain) {
                            CFilter* filter = nullptr;
                            if (step == 0) {
                                auto* hfir = new CHFIRFilter;
                                hfir->m_nStart = setting.start;
                                hfir->m_nHigh = setting.high;
                                hfir->m_nLow = setting.low;
                                filter = hfir;
                            } else if (step == 2) {
                                filter = new CAGCFilter;
                            } else if (step == 3) {
                                filter = new CNegateFilter;
                            } else {
                                filter = new CDCFilter;
                                filter->m_bEnabled = step == 1;
                            }
                            list->Add(filter);
                        }
                    EXPECT_TRUE(ListGivesTheReferenceSamples<Sample>(fast, slow, shape, ++seed)) << place.name << ", start " << setting.start << ", " << setting.high << "/"
                                         << setting.low << ", " << shape.samples << " x " << shape.traces << ", "
                                         << PathName(path);
                }
    }
}

TEST(FastPaths, HfirTakesAndGivesTheBlocksSamples16)
{
    CheckHfirAtEveryPlaceOfAList<short>();
}

TEST(FastPaths, HfirTakesAndGivesTheBlocksSamples32)
{
    CheckHfirAtEveryPlaceOfAList<int>();
}

// Long enough for many strips, with the filters that need the whole block or neighbouring
// traces between cheap and costly ones.
TEST(FastPaths, ChainsAcrossManyStrips)
{
    const auto chain = [](CFilterManager& list) {
        list.Add(new CDCFilter);
        list.Add(new CDelMeanFilter);
        list.Add(new CFIRFilter);
        list.Add(new CTimeGainFilter);
        auto* mean = new CMeanFilter;
        mean->m_nSizeIndex = 2;
        list.Add(mean);
        list.Add(new CAGCFilter);
        auto* median = new CMedianFilter;
        median->m_nSizeIndex = 1;
        list.Add(median);
        list.Add(new CHFIRFilter);
        list.Add(new CTimeGainFilter);
    };
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        CFilterManager fast;
        CFilterManager slow;
        chain(fast);
        chain(slow);
        const MeasureInfo info = MakeInfo(256, 700);
        const std::vector<short> src = RandomSamples<short>(256, 700, 9);
        std::vector<short> got(src.size()), want(src.size());
        ASSERT_TRUE(fast.Apply(src.data(), got.data(), &info));
        reference::ApplyList(slow, src.data(), want.data(), info);
        EXPECT_EQ(got, want) << PathName(path);
        // Applied again (buffers and cached curves kept) and to a smaller block.
        ASSERT_TRUE(fast.Apply(src.data(), got.data(), &info));
        EXPECT_EQ(got, want) << PathName(path);
        const MeasureInfo part = MakeInfo(256, 90);
        std::vector<short> gotPart(256 * 90), wantPart(256 * 90);
        ASSERT_TRUE(fast.Apply(src.data(), gotPart.data(), &part));
        reference::ApplyList(slow, src.data(), wantPart.data(), part);
        EXPECT_EQ(gotPart, wantPart) << PathName(path);
    }
}

// A filter of no class of the library that mixes values no sample converts to into the
// block: what the steps after it meet when an earlier filter leaves NaN, infinities, zeros
// of both signs, tiny and huge values.
class COddValuesFilter : public CFilter {
public:
    const char* GetName() const override { return "odd values"; }
    int GetType() const override { return 0; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override
    {
        const std::vector<float> odd = OddFloats(97, 3);
        for (std::size_t i = 0; i < BlockSize(info); ++i)
            dst[i] = i % 3 == 0 ? odd[i % odd.size()] : src[i];
        return true;
    }
};

// Cheap steps (DC, threshold, custom and time gain, delete mean trace) in a row run a group
// of traces at a time, the first of them converting the samples and those that end a pass
// gathering their block-wide values or storing samples; an average that ends the list stores
// its samples itself. Chains with such runs first, between and after the filters that need
// neighbouring samples or traces, alone, after values no sample converts to, over blocks
// of one group or less, of several groups and of several strips, give the bits of the
// filters one by one, on every path, for both widths.
template <typename Sample>
void CheckCheapRuns()
{
    using Make = std::function<CFilter*()>;
    const Make dc = [] { return new CDCFilter; };
    const Make dcRange = [] {
        auto* f = new CDCFilter;
        f->m_nStart = 3;
        f->m_nEnd = 90;
        return f;
    };
    const Make delMean = [] { return new CDelMeanFilter; };
    const Make delMeanRange = [] {
        auto* f = new CDelMeanFilter;
        f->m_bEntireDataSet = 0;
        f->m_nFirst = 3;
        f->m_nLast = 17;
        return f;
    };
    const Make delMeanEmpty = [] {
        auto* f = new CDelMeanFilter;
        f->m_bEntireDataSet = 0;
        f->m_nFirst = 9;
        f->m_nLast = 2;
        return f;
    };
    const Make fir = [] { return new CFIRFilter; };
    const Make timeGain = [] { return new CTimeGainFilter; };
    const Make steepGain = [] {
        auto* f = new CTimeGainFilter;
        f->m_nStart = 5;
        f->m_fExponent = 40.0f;
        f->m_fLinear = 300.0f;
        return f;
    };
    const Make threshold = [] {
        auto* f = new CThresholdFilter;
        f->m_fLevel = 20000.0f;
        return f;
    };
    const Make customGain = [] {
        auto* f = new CCustomGainFilter;
        for (int k = 0; k < CCustomGainFilter::kPoints; ++k)
            f->m_gain[k] = static_cast<float>(k % 7) / 6.0f;
        return f;
    };
    const Make agc = [] { return new CAGCFilter; };
    const auto grid = [](bool median, int index) -> Make {
        return [median, index]() -> CFilter* {
            CGridFilter* f = median ? static_cast<CGridFilter*>(new CMedianFilter) : new CMeanFilter;
            f->m_nSizeIndex = index;
            return f;
        };
    };
    const Make odd = [] { return new COddValuesFilter; };
    struct Chain {
        const char* name;
        std::vector<Make> filters;
    };
    const Chain chains[] = {
        {"DC > delete mean > FIR > time gain > average 3", {dc, delMean, fir, timeGain, grid(false, 0)}},
        {"DC > time gain > delete mean > AGC", {dc, timeGain, delMean, agc}},
        {"DC > time gain > delete mean > AGC > median 5", {dc, timeGain, delMean, agc, grid(true, 1)}},
        {"threshold > custom gain > DC 3..90", {threshold, customGain, dcRange}},
        {"odd > DC > threshold > steep gain > average 5", {odd, dc, threshold, steepGain, grid(false, 1)}},
        {"FIR > DC > delete mean 3..17 > custom gain", {fir, dc, delMeanRange, customGain}},
        {"delete mean > average 3 > time gain", {delMean, grid(false, 0), timeGain}},
        {"average 3", {grid(false, 0)}},
        {"average 11", {grid(false, 4)}},
        {"time gain > average 7 > DC > average 3", {timeGain, grid(false, 2), dc, grid(false, 0)}},
        {"odd > average 3", {odd, grid(false, 0)}},
        {"odd > time gain > delete mean", {odd, timeGain, delMean}},
        {"DC > empty delete mean > time gain > threshold", {dc, delMeanEmpty, timeGain, threshold}},
    };
    const Shape shapes[] = {{1024, 37}, {130, 301}, {64, 1500}, {7, 29}, {1, 9}, {300, 5}};
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        std::uint64_t seed = sizeof(Sample) * 1000;
        for (const Chain& chain : chains)
            for (const Shape& shape : shapes) {
                CFilterManager fast;
                CFilterManager slow;
                for (const Make& make : chain.filters) {
                    fast.Add(make());
                    slow.Add(make());
                }
                EXPECT_TRUE(ListGivesTheReferenceSamples<Sample>(fast, slow, shape, ++seed))
                    << chain.name << ", " << shape.samples << " x " << shape.traces << ", " << PathName(path);
            }
    }
}

TEST(FastPaths, CheapStepsRunTogetherAsTheyRunAlone16)
{
    CheckCheapRuns<short>();
}

TEST(FastPaths, CheapStepsRunTogetherAsTheyRunAlone32)
{
    CheckCheapRuns<int>();
}

// 16-bit samples are summed as integers before they join the running sums: more traces of
// the largest samples than a 32-bit sum holds, and a block of floats beside them.
TEST(FastPaths, DeleteMeanOfMoreTracesThanA32BitSumHolds)
{
    constexpr int kTraces = 65536 + 70;
    for (const tracefx::CpuPath path : CpuPaths()) {
        CpuPathScope scope(path);
        CFilterManager fast;
        CFilterManager slow;
        fast.Add(new CDelMeanFilter);
        slow.Add(new CDelMeanFilter);
        const MeasureInfo info = MakeInfo(9, kTraces);
        std::vector<short> src(BlockSize(&info));
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<short>(i % 9 < 4 ? 32767 : i % 9 < 8 ? -32768 : static_cast<int>(i % 1000) - 500);
        std::vector<short> got(src.size()), want(src.size());
        ASSERT_TRUE(fast.Apply(src.data(), got.data(), &info));
        reference::ApplyList(slow, src.data(), want.data(), info);
        EXPECT_EQ(got, want) << PathName(path);
    }
}

// The AVX2 and AVX-512 builds divide running sums by their counts and weights through the
// reciprocal and one fused correction, and by whole counts, where the dividend is finite,
// in two operations with the reciprocal split in two. Both must give a division's bits for
// every dividend the sums can hold (never -0) and every divisor the filters use.
template <typename D, bool kWhole>
TRACEFX_ALWAYS_INLINE void DivideLanesOf(const double* a, const double* b, double* q, std::size_t n)
{
    using namespace tracefx::lanes;
    constexpr std::size_t kWidth = sizeof(D) / sizeof(double);
    for (std::size_t i = 0; i + kWidth <= n; i += kWidth) {
        D y, lo;
        for (std::size_t k = 0; k < kWidth; ++k) {
            y[k] = 1.0 / b[i + k];
            if constexpr (kWhole)
                lo[k] = MakeWholeDivisor<D>(static_cast<std::size_t>(b[i + k])).lo[0];
        }
        if constexpr (kWhole)
            Store(q + i, DivideWhole(Load<D>(a + i), y, lo));
        else
            Store(q + i, DivideFused(Load<D>(a + i), Load<D>(b + i), y));
    }
}

template <bool kWhole>
TRACEFX_AVX2 void DivideLanes(const double* a, const double* b, double* q, std::size_t n)
{
    DivideLanesOf<tracefx::lanes::d4, kWhole>(a, b, q, n);
}

template <bool kWhole>
TRACEFX_AVX512 void DivideLanes512(const double* a, const double* b, double* q, std::size_t n)
{
    DivideLanesOf<tracefx::lanes::d8, kWhole>(a, b, q, n);
}

// How many quotients of each build this processor has differ from a division's.
template <bool kWhole>
std::string WrongQuotients(const std::vector<double>& a, const std::vector<double>& b)
{
    std::string wrong;
    for (const bool wide : {false, true}) {
        if (wide && !tracefx::CpuHasAvx512())
            continue;
        std::vector<double> q(a.size());
        (wide ? DivideLanes512<kWhole> : DivideLanes<kWhole>)(a.data(), b.data(), q.data(), a.size());
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double want = a[i] / b[i];
            if (std::memcmp(&want, &q[i], sizeof want) != 0 && !(std::isnan(want) && std::isnan(q[i])))
                ++count;
        }
        if (count != 0)
            wrong += std::to_string(count) + (wide ? " with AVX-512; " : " with AVX2; ");
    }
    return wrong;
}

// A dividend the running sums can hold, of the kind `kind` picks, for the divisor b: sums of
// whole numbers, of floats of any size, full mantissas near powers of two, values of a wide
// range, quotients that are doubles and their neighbours, quotients next to a midpoint
// between two doubles, and (kind 6) infinities and zeros.
double Dividend(Random& r, int kind, double b)
{
    switch (kind) {
    case 0:
        return static_cast<double>(static_cast<std::int64_t>(r.Next() >> 10) - (std::int64_t{1} << 42));
    case 1:
        return std::ldexp(r.Unit() * 2.0 - 1.0, r.Below(300) - 150);
    case 2:
        return std::ldexp(1.0 + r.Unit() * 1e-12, r.Below(80) - 40) * (r.Below(2) ? 1.0 : -1.0);
    case 3:
        return r.Below(50) == 0 ? 0.0 : (r.Unit() - 0.5) * std::ldexp(1.0, r.Below(70));
    case 4: {
        const double m = std::ldexp(1.0 + std::floor(r.Unit() * 1048576.0) / 1048576.0, r.Below(60) - 30);
        return std::nextafter(m * b, r.Below(3) == 0 ? 0.0 : r.Below(2) ? 1e300 : -1e300);
    }
    case 5: {
        const double m = std::ldexp(1.0 + r.Unit(), r.Below(60) - 30);
        const long double mid = static_cast<long double>(m) + (std::nextafter(m, 2.0 * m) - m) / 2.0L;
        const double near = static_cast<double>(mid * static_cast<long double>(b));
        return std::nextafter(near, r.Below(2) ? 0.0 : 1e300) * (r.Below(2) ? 1.0 : -1.0);
    }
    default:
        return r.Below(3) == 0 ? 0.0 : r.Below(2) ? std::numeric_limits<double>::infinity()
                                                  : -std::numeric_limits<double>::infinity();
    }
}

TEST(FastPaths, FusedDivisionGivesTheBitsOfADivision)
{
    if (!tracefx::CpuHasAvx2())
        GTEST_SKIP() << "this processor has no AVX2";
    Random r(4242);
    constexpr std::size_t kCount = 1 << 18;
    std::vector<double> a(kCount), b(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // Counts of windows, triangle weights (units / 2p) and their sums.
        const int kind = r.Below(3);
        const int p = 1 + r.Below(251);
        b[i] = kind == 0 ? static_cast<double>(1 + r.Below(1001))
             : kind == 1 ? static_cast<double>(p)
                         : static_cast<double>(1 + r.Below(2 * p * p)) / static_cast<double>(2 * p);
        a[i] = Dividend(r, static_cast<int>(i % 7), b[i]);
    }
    EXPECT_EQ(WrongQuotients<false>(a, b), "");
}

// Division by a whole count in two operations: every finite dividend.
TEST(FastPaths, DivisionByAWholeCountGivesTheBitsOfADivision)
{
    if (!tracefx::CpuHasAvx2())
        GTEST_SKIP() << "this processor has no AVX2";
    Random r(5151);
    constexpr std::size_t kCount = 1 << 18;
    std::vector<double> a(kCount), b(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // Window counts and weights' sums of every filter, powers of two, a few large ones.
        const int kind = r.Below(8);
        b[i] = static_cast<double>(kind == 0 ? std::size_t{1} << r.Below(20)
                                   : kind == 1 ? 1 + r.Next() % 1000000
                                               : 1 + static_cast<std::size_t>(r.Below(1200)));
        a[i] = Dividend(r, static_cast<int>(i % 6), b[i]);
    }
    EXPECT_EQ(WrongQuotients<true>(a, b), "");
}

TEST(FastPaths, ClampsLikeTheReferenceOnEveryPath)
{
    const float values[] = {0.0f, -0.0f, 2.9f, -2.9f, 32767.5f, -32768.5f, 40000.0f, -40000.0f,
                            2147483520.0f, 2147483648.0f, -2147483648.0f, -3.0e9f, 3.0e9f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e-40f, 65535.0f, -65536.0f};
    // A filter that puts the values above into the block, again and again.
    class CValuesFilter : public CFilter {
    public:
        explicit CValuesFilter(const float* v, std::size_t n) : m_values(v, v + n) {}
        const char* GetName() const override { return "values"; }
        int GetType() const override { return 0; }
        bool Load(std::istream&) override { return true; }
        bool Save(std::ostream&) override { return true; }
        bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
        bool Apply(const float*, float* dst, const MeasureInfo* info) override
        {
            for (std::size_t i = 0; i < BlockSize(info); ++i)
                dst[i] = m_values[i % m_values.size()];
            return true;
        }
        std::vector<float> m_values;
    };
    // The FIR filters and AGC store their results as samples themselves: after the values,
    // and alone over extremes of the samples (the FIR filters with windows short enough to
    // overshoot them).
    const auto shortWindows = [](CFIRFilter* fir) {
        fir->m_nLow = 1;
        fir->m_nHigh = 3;
        return fir;
    };
    const std::function<CFilter*()> tails[] = {nullptr, [&] { return shortWindows(new CFIRFilter); },
                                               [&] { return shortWindows(new CTriangularFIRFilter); },
                                               [] { return new CAGCFilter; }};
    for (const tracefx::CpuPath path : CpuPaths())
        for (const auto& tail : tails) {
            CpuPathScope scope(path);
            CFilterManager fast;
            CFilterManager slow;
            const std::size_t count = sizeof values / sizeof values[0];
            fast.Add(new CValuesFilter(values, count));
            slow.Add(new CValuesFilter(values, count));
            if (tail) {
                fast.Add(tail());
                slow.Add(tail());
            }
            const MeasureInfo info = MakeInfo(29, 3);
            const std::vector<short> src16(29 * 3, 0);
            std::vector<short> got16(src16.size()), want16(src16.size());
            ASSERT_TRUE(fast.Apply(src16.data(), got16.data(), &info));
            reference::ApplyList(slow, src16.data(), want16.data(), info);
            EXPECT_EQ(got16, want16) << PathName(path);
            const std::vector<int> src32(29 * 3, 0);
            std::vector<int> got32(src32.size()), want32(src32.size());
            ASSERT_TRUE(fast.Apply32(src32.data(), got32.data(), &info));
            reference::ApplyList(slow, src32.data(), want32.data(), info);
            EXPECT_EQ(got32, want32) << PathName(path);

            // The values filter disabled: 32-bit samples through float and back (and through
            // the FIR filter), the extremes of the range and values a float cannot hold among
            // them.
            fast.GetAt(0)->m_bEnabled = slow.GetAt(0)->m_bEnabled = 0;
            std::vector<int> samples32(29 * 3);
            for (std::size_t i = 0; i < samples32.size(); ++i) {
                const int extremes[] = {INT_MAX, INT_MIN, 16777217, -16777217, INT_MAX - 64, 0, -1, 2147483520};
                samples32[i] = extremes[i % 8] - static_cast<int>(i % 3) * (i % 8 == 1 ? -1 : 1);
            }
            ASSERT_TRUE(fast.Apply32(samples32.data(), got32.data(), &info));
            reference::ApplyList(slow, samples32.data(), want32.data(), info);
            EXPECT_EQ(got32, want32) << "disabled, " << (tail ? fast.GetAt(1)->GetName() : "") << PathName(path);
            std::vector<short> samples16(29 * 3);
            for (std::size_t i = 0; i < samples16.size(); ++i)
                samples16[i] = static_cast<short>(i % 2 ? 32767 - static_cast<int>(i % 3) : -32768);
            ASSERT_TRUE(fast.Apply(samples16.data(), got16.data(), &info));
            reference::ApplyList(slow, samples16.data(), want16.data(), info);
            EXPECT_EQ(got16, want16) << "disabled, " << (tail ? fast.GetAt(1)->GetName() : "") << PathName(path);
        }
}

}  // namespace

/*
 * Checks the grid filters, average and median, bit for bit through SameBits against reference
 * versions written here, over many block shapes, all five grid sizes and both sample widths. It
 * also checks the median's sorted window with equal values, signed zeros and NaN, and the GRID
 * key's load and save with clamping of sizes out of range. Further tests cover the choice set that
 * each object owns through cloning and assignment, and the registry entries. Blocks are
 * trace-major: sample j of trace t sits at t * n + j. The references share WindowAt and turn a
 * size index k into a grid of 2k + 3.
 */
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

// Bounds of one grid window, clipped to the block.
struct Window {
    std::size_t t0, t1, s0, s1;  // inclusive
};

// Centres a window of half-width h on trace i, sample j, and clips it to the block; the i > h test
// keeps the unsigned subtraction from wrapping. Example: i = 1, h = 2, 7 traces gives t0 = 0, t1 =
// min(6, 3) = 3.
Window WindowAt(std::size_t i, std::size_t j, std::size_t h, std::size_t traces, std::size_t n)
{
    return {i > h ? i - h : 0, std::min(traces - 1, i + h), j > h ? j - h : 0, std::min(n - 1, j + h)};
}

// The average as the filter defines it: per output trace one double running sum, the
// sample window growing, sliding and shrinking down the trace, values taken in and let
// go of trace after trace, the sum divided by the count of values in the window.
std::vector<float> MeanReference(const std::vector<float>& src, int samples, int traces, int size)
{
    const std::size_t n = static_cast<std::size_t>(samples), T = static_cast<std::size_t>(traces);
    // Half-width: size 3 gives 1, size 11 gives 5.
    const std::size_t h = static_cast<std::size_t>(size - 1) / 2;
    std::vector<float> out(src.size());
    for (std::size_t i = 0; i < T; ++i) {
        // Only the trace range is taken from w; the sample range is followed by the running sum
        // below.
        const Window w = WindowAt(i, 0, h, T, n);
        const auto x = [&](std::size_t t, std::size_t j) { return src[t * n + j]; };
        const auto emit = [&](std::size_t j, double sum) {
            const Window v = WindowAt(i, j, h, T, n);
            // The divisor counts only the cells inside the clipped window: the corner of a 3x3
            // grid holds 2 * 2 = 4 values, an interior cell 9.
            const double count = static_cast<double>((v.t1 - v.t0 + 1) * (v.s1 - v.s0 + 1));
            out[i * n + j] = static_cast<float>(sum / count);
        };
        double sum = 0.0;
        // The starting sum holds samples 0 to h of each trace of the window, added trace after
        // trace. The order of the additions is fixed because SameBits compares exact bits and a
        // double sum depends on its order.
        for (std::size_t t = w.t0; t <= w.t1; ++t)
            for (std::size_t j = 0; j <= h && j < n; ++j)
                sum = sum + x(t, j);
        emit(0, sum);
        for (std::size_t j = 1; j < n; ++j) {
            for (std::size_t t = w.t0; t <= w.t1; ++t) {
                // Per trace, sample j + h comes in while it exists and sample j - h - 1 leaves
                // once j > h. With h = 1: at j = 1 sample 2 comes in and none leaves; at j = 2
                // sample 3 comes in and sample 0 leaves.
                if (j + h < n)
                    sum = sum + x(t, j + h);
                if (j >= h + 1)
                    sum = sum - x(t, j - h - 1);
            }
            emit(j, sum);
        }
    }
    return out;
}

// The median as the filter defines it: each window sorted from scratch, the value at
// index count / 2 (for an even count the upper middle value).
std::vector<float> MedianReference(const std::vector<float>& src, int samples, int traces, int size)
{
    const std::size_t n = static_cast<std::size_t>(samples), T = static_cast<std::size_t>(traces);
    const std::size_t h = static_cast<std::size_t>(size - 1) / 2;
    std::vector<float> out(src.size());
    std::vector<float> values;
    for (std::size_t i = 0; i < T; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const Window w = WindowAt(i, j, h, T, n);
            values.clear();
            for (std::size_t t = w.t0; t <= w.t1; ++t)
                for (std::size_t s = w.s0; s <= w.s1; ++s)
                    values.push_back(src[t * n + s]);
            std::sort(values.begin(), values.end());
            // With 4 values, index 2 is taken, the upper of the two middle ones.
            out[i * n + j] = values[values.size() / 2];
        }
    return out;
}

// The median through the ordered window, operation by operation: per output trace the
// samples 0 ... h of every trace of its window come in trace after trace; then for each
// output sample, trace after trace, the old value leaves and the new one comes in.
std::vector<float> OrderedReference(const std::vector<float>& src, int samples, int traces, int size)
{
    const std::size_t n = static_cast<std::size_t>(samples), T = static_cast<std::size_t>(traces);
    const std::size_t h = static_cast<std::size_t>(size - 1) / 2;
    std::vector<float> out(src.size());
    CMedianFilter::SortedWindow window(1);
    for (std::size_t i = 0; i < T; ++i) {
        const Window w = WindowAt(i, 0, h, T, n);
        window.Clear();
        // The window is refilled for each output trace with samples 0 to h of each of its traces.
        for (std::size_t t = w.t0; t <= w.t1; ++t)
            for (std::size_t s = 0; s <= h && s < n; ++s)
                window.Insert(src[t * n + s]);
        out[i * n] = window.At(window.Count() / 2);
        for (std::size_t j = 1; j < n; ++j) {
            for (std::size_t t = w.t0; t <= w.t1; ++t) {
                // Unlike the mean reference, here the old value leaves before the new one comes
                // in. This order matters when +0 and -0 are both held, because Remove takes the
                // first equal value.
                if (j > h)
                    window.Remove(src[t * n + j - h - 1]);
                if (j + h < n)
                    window.Insert(src[t * n + j + h]);
            }
            out[i * n + j] = window.At(window.Count() / 2);
        }
    }
    return out;
}

// Near full scale with many repeated values, so that equal values meet in the windows.
std::vector<float> TiedBlock(int samples, int traces, double fullScale, std::uint32_t seed)
{
    // Subtracting from fullScale - 1 turns the small values of a block made at scale 4 into values
    // just below full scale.
    auto block = MakeBlock(samples, traces, 4.0, seed);
    for (float& v : block)
        v = static_cast<float>(fullScale - 1.0 - v);
    return block;
}

// Sets the index directly, without Load, so that indexes outside 0 to 4 reach the filter
// unchanged.
template <typename Filter>
Filter WithIndex(int index)
{
    Filter filter;
    filter.m_nSizeIndex = index;
    return filter;
}

// Each shape is run at five sizes and two widths: the mean on whole and fractional values, the
// median on whole, tied and fractional blocks.
TEST(GridFilters, MatchTheReferencesForEverySizeAndShape)
{
    struct Shape {
        int samples, traces;
        const char* why;
    } shapes[] = {
        {30, 7, "a few traces"},
        {23, 40, "more traces than a group of output traces"},
        {40, 1, "one trace: a running window along it"},
        {25, 2, "two traces"},
        {1, 5, "one sample per trace"},
        {6, 9, "traces shorter than the larger grids"},
    };
    for (const Shape& shape : shapes)
        for (int index = 0; index < 5; ++index)
            for (const bool is32 : {false, true}) {
                // Full scales for the 32-bit and the 16-bit runs.
                const double fullScale = is32 ? 2.1e9 : 32767.0;
                const MeasureInfo info = MakeInfo(shape.samples, shape.traces);
                const int size = 2 * index + 3;
                const std::string what = std::string(shape.why) + ", size " + std::to_string(size) +
                                         (is32 ? " (32-bit)" : " (16-bit)");

                const auto wide = MakeBlock(shape.samples, shape.traces, fullScale, 11 + index);
                // Dividing by 3 gives values with long binary fractions, so any rounding
                // difference in the sums shows in the bits.
                auto fractional = wide;
                for (float& v : fractional)
                    v = v / 3.0f;
                auto mean = WithIndex<CMeanFilter>(index);
                EXPECT_TRUE(SameBits(MeanReference(wide, shape.samples, shape.traces, size),
                                     RunFilter(mean, wide, info, is32)))
                    << what;
                EXPECT_TRUE(SameBits(MeanReference(fractional, shape.samples, shape.traces, size),
                                     RunFilter(mean, fractional, info, is32)))
                    << what << ", fractional values";

                auto median = WithIndex<CMedianFilter>(index);
                const auto tied = TiedBlock(shape.samples, shape.traces, fullScale, 5 + index);
                const std::vector<float>* blocks[] = {&wide, &tied, &fractional};
                for (const std::vector<float>* block : blocks)
                    EXPECT_TRUE(SameBits(MedianReference(*block, shape.samples, shape.traces, size),
                                         RunFilter(median, *block, info, is32)))
                        << what;
            }
}

// Long traces across many groups of output traces: the ranking the median uses is made
// group by group, so the groups' seams are where a fault would show.
TEST(GridFilters, MedianOfALargeBlockMatchesSortingEveryWindow)
{
    // 130 traces spread across many groups of output traces; 300 samples keep each window sliding
    // a long way.
    const int samples = 300;
    const int traces = 130;
    const MeasureInfo info = MakeInfo(samples, traces);
    for (const int index : {1, 4}) {
        for (const bool is32 : {false, true}) {
            const auto block = MakeBlock(samples, traces, is32 ? 2.1e9 : 32767.0, 97 + index);
            auto median = WithIndex<CMedianFilter>(index);
            EXPECT_TRUE(SameBits(MedianReference(block, samples, traces, 2 * index + 3),
                                 RunFilter(median, block, info, is32)))
                << "size index " << index << (is32 ? " (32-bit)" : " (16-bit)");
        }
    }
}

TEST(GridFilters, NamedPointsOfTheThreeByThreeGrid)
{
    // Traces 0..2 of 4 samples; value = 10 * trace + sample.
    std::vector<float> src(12);
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 4; ++s)
            src[t * 4 + s] = static_cast<float>(10 * t + s);
    const MeasureInfo info = MakeInfo(4, 3);
    CMeanFilter mean;
    const auto avg = RunFilter(mean, src, info, false);
    // avg[0] is trace 0, sample 0; its window is traces 0 to 1 and samples 0 to 1.
    EXPECT_EQ((0 + 1 + 10 + 11) / 4.0f, avg[0]);                          // corner: 4 values
    // Index 5 is trace 1, sample 1, the only cell here with a full 3x3 window.
    EXPECT_EQ((0 + 1 + 2 + 10 + 11 + 12 + 20 + 21 + 22) / 9.0f, avg[4 + 1]);  // interior: 9 values
    EXPECT_EQ((12 + 13 + 22 + 23) / 4.0f, avg[11]);                        // last trace, last sample

    CMedianFilter median;
    const auto med = RunFilter(median, src, info, false);
    // Sorted 0, 1, 10, 11: index 4 / 2 = 2 gives 10.
    EXPECT_EQ(10.0f, med[0]);  // of 0, 1, 10, 11 the upper middle one
    // Sorted 0, 1, 2, 10, 11, 12, 20, 21, 22: index 4 gives 11.
    EXPECT_EQ(11.0f, med[5]);  // the 5th smallest of 9
    std::vector<float> corner = {1, 2, 3, 4};
    // In a 2x2 block every window holds all four values, and index 2 of 1, 2, 3, 4 is 3.
    EXPECT_EQ(3.0f, RunFilter(median, corner, MakeInfo(2, 2), false)[0]);
}

// Duplicates stay as separate entries, Remove takes away one copy, and removing a value not held
// changes nothing.
TEST(MedianFilter, SortedWindowKeepsEqualValuesAndRemovesOneAtATime)
{
    CMedianFilter::SortedWindow window(2);
    for (const float v : {2.0f, 1.0f, 2.0f})
        window.Insert(v);
    ASSERT_EQ(3, window.Count());
    EXPECT_EQ(1.0f, window.At(0));
    EXPECT_EQ(2.0f, window.At(1));
    EXPECT_EQ(2.0f, window.At(2));
    window.Remove(2.0f);
    ASSERT_EQ(2, window.Count());
    EXPECT_EQ(1.0f, window.At(0));
    EXPECT_EQ(2.0f, window.At(1));
    window.Remove(5.0f);
    EXPECT_EQ(2, window.Count());

    // -0 and +0 are equal: the first one held goes, whichever is asked for.
    window.Clear();
    // -0 goes in first, so removing +0 takes it, and the +0 that stays has its sign bit clear.
    window.Insert(-0.0f);
    window.Insert(0.0f);
    window.Remove(0.0f);
    ASSERT_EQ(1, window.Count());
    EXPECT_FALSE(std::signbit(window.At(0)));

    // A NaN is never equal to anything, so it stays until the window is cleared.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    window.Clear();
    window.Insert(nan);
    window.Remove(nan);
    EXPECT_EQ(1, window.Count());
    // The NaN still counts, so 20 more values give 21.
    for (int k = 0; k < 20; ++k)
        window.Insert(static_cast<float>(k));
    EXPECT_EQ(21, window.Count());
}

TEST(MedianFilter, SignedZerosAndNaNGiveWhatTheOrderedWindowGives)
{
    // -0 and +0 compare equal, so which of them a window gives back depends on the order
    // in which they came and went; a NaN never leaves. The reference replays the windows
    // through the ordered window itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int samples = 21, traces = 30;
    for (const bool withNaN : {false, true})
        for (int index = 0; index < 5; ++index) {
            auto src = TiedBlock(samples, traces, 3.0, 4 + index);  // small whole numbers, zeros among them
            // Roughly a third of the zeros become -0, in a pattern that moves with the index, so
            // +0 and -0 mix inside the windows.
            for (std::size_t k = 0; k < src.size(); ++k)
                if (src[k] == 0.0f && (k * 7 + static_cast<std::size_t>(index)) % 3 == 0)
                    src[k] = -0.0f;
            // The NaN sits on trace 20, sample 7, and stays in every window that has taken it.
            if (withNaN)
                src[20 * samples + 7] = nan;
            CMedianFilter median = WithIndex<CMedianFilter>(index);
            EXPECT_TRUE(SameBits(OrderedReference(src, samples, traces, 2 * index + 3),
                                 RunFilter(median, src, MakeInfo(samples, traces), false)))
                << "size " << 2 * index + 3 << (withNaN ? " with a NaN" : "");
        }
}

// A size s is expected to become index (s - 3) / 2, truncated and then held within 0 to 4: GRID:4
// gives 0, GRID:13 gives 4.
TEST(GridFilter, GridKeyMapsToTheFiveSizes)
{
    struct Case {
        const char* line;
        int index;
        const char* why;
    } cases[] = {
        {"GRID:3", 0, "3x3"},
        {"GRID:5", 1, "5x5"},
        {"GRID:4", 0, "even sizes round toward zero"},
        {"GRID:11", 4, "11x11"},
        // Values no writer produces are kept within the choices:
        {"GRID:13", 4, "beyond the largest size"},
        {"GRID:1", 0, "below the smallest size"},
        {"GRID:-7", 0, "negative"},
        {"GRID:2147483647", 4, "int maximum"},
        {"GRID:-2147483648", 0, "int minimum"},
        {"GRID:abc", 2, "no number: the size stays"},
    };
    for (const Case& c : cases) {
        CMedianFilter filter;
        // Preset to 2 so that the case with no number can show the index is kept.
        filter.m_nSizeIndex = 2;
        std::istringstream in(std::string(c.line) + "\r\n");
        ASSERT_TRUE(filter.Load(in)) << c.why;
        EXPECT_EQ(c.index, filter.m_nSizeIndex) << c.why;
    }
    // With no GRID line, Load fails.
    std::istringstream missing("LOW:3\r\n");
    EXPECT_FALSE(CMeanFilter().Load(missing));

    // What the mean filter saves, the median filter loads back to the same index, so both read and
    // write one key.
    for (int index = 0; index < 5; ++index) {
        CMeanFilter filter = WithIndex<CMeanFilter>(index);
        std::ostringstream out;
        ASSERT_TRUE(filter.Save(out));
        EXPECT_EQ("GRID:" + std::to_string(2 * index + 3) + "\r\n", out.str());
        CMedianFilter loaded;
        std::istringstream in(out.str());
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(index, loaded.m_nSizeIndex);
    }
}

TEST(GridFilter, AnIndexSetOutsideTheChoicesCountsAsTheNearestSize)
{
    // The main program writes the index through the choice set and may write anything.
    const auto src = MakeBlock(15, 14, 32767.0, 9);
    const MeasureInfo info = MakeInfo(15, 14);
    for (const int index : {5, 100, INT_MAX, -1, INT_MIN}) {
        // Negative indexes are expected to act as 3x3, those above 4 as 11x11, in filtering and in
        // Save alike.
        const int nearest = index < 0 ? 0 : 4;
        CMeanFilter mean = WithIndex<CMeanFilter>(index);
        CMeanFilter meanNearest = WithIndex<CMeanFilter>(nearest);
        EXPECT_TRUE(SameBits(RunFilter(meanNearest, src, info, false), RunFilter(mean, src, info, false))) << index;
        CMedianFilter median = WithIndex<CMedianFilter>(index);
        CMedianFilter medianNearest = WithIndex<CMedianFilter>(nearest);
        EXPECT_TRUE(SameBits(RunFilter(medianNearest, src, info, false), RunFilter(median, src, info, false)))
            << index;
        std::ostringstream out;
        ASSERT_TRUE(median.Save(out));
        EXPECT_EQ(index < 0 ? "GRID:3\r\n" : "GRID:11\r\n", out.str());
    }
}

// GetInfo hands out the object's own choice set, whose selected pointer writes straight into
// m_nSizeIndex. A clone and an assigned copy each keep a set that points at their own index.
TEST(GridFilter, ChoiceSetBelongsToEachObject)
{
    CMedianFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    EXPECT_STREQ("Median", record.info.name);
    ASSERT_EQ(1, record.info.count);
    const FilterParam& p = record.info.params[0];
    EXPECT_STREQ("Grid size", p.label);
    EXPECT_EQ(FILTER_PARAM_CHOICE, p.kind);
    EXPECT_EQ(nullptr, p.getter);
    EXPECT_EQ(nullptr, p.setter);
    const auto* choices = static_cast<const FilterChoiceSet*>(p.value);
    ASSERT_EQ(filter.m_pSizeChoices.get(), choices);
    ASSERT_EQ(5, choices->count);
    const char* names[] = {"3x3", "5x5", "7x7", "9x9", "11x11"};
    for (int k = 0; k < 5; ++k)
        EXPECT_STREQ(names[k], choices->names[k]);
    // Writing through selected, as the caller of GetInfo would, must change the filter itself.
    EXPECT_EQ(&filter.m_nSizeIndex, choices->selected);
    *choices->selected = 3;
    EXPECT_EQ(3, filter.m_nSizeIndex);

    filter.m_bEnabled = 0;
    std::unique_ptr<CFilter> copy(CFilterManager::CloneFilter(&filter));
    auto* clone = dynamic_cast<CMedianFilter*>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(0, clone->m_bEnabled);
    EXPECT_EQ(3, clone->m_nSizeIndex);
    EXPECT_EQ(&clone->m_nSizeIndex, clone->m_pSizeChoices->selected);

    CMedianFilter assigned;
    const FilterChoiceSet* own = assigned.m_pSizeChoices.get();
    // Assignment copies the index but keeps the set already owned, and that set's selected pointer
    // stays on the copy's own index.
    assigned = filter;
    EXPECT_EQ(3, assigned.m_nSizeIndex);
    EXPECT_EQ(own, assigned.m_pSizeChoices.get());
    EXPECT_EQ(&assigned.m_nSizeIndex, assigned.m_pSizeChoices->selected);
}

// Average is type 4 at place 3 and Median is type 5 at place 4; a newly made filter starts at
// index 0, the 3x3 grid.
TEST(GridFilter, RegistryKnowsAverageAndMedian)
{
    const struct {
        int type;
        std::size_t place;
        const char* name;
    } cases[] = {{4, 3, "Average"}, {5, 4, "Median"}};
    for (const auto& c : cases) {
        CFilterFactory* factory = CFilterManager::FindFactoryByType(c.type);
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(factory, FilterFactories()[c.place]);
        EXPECT_STREQ(c.name, factory->GetDisplayName());
        std::unique_ptr<CFilter> made(factory->Create());
        EXPECT_EQ(0, static_cast<CGridFilter*>(made.get())->m_nSizeIndex);
    }
}

}  // namespace

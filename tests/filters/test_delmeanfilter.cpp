/*
 * Checks CDelMeanFilter, which subtracts from every trace the mean of a range of traces. Its
 * output is compared with a double-precision reference for 16- and 32-bit runs. The tests also
 * cover its text save and load, and the parameter record from GetInfo, whose setters clamp first
 * and last against each other and refuse values outside the range with a warning box. The last
 * test checks its place in the factory registry and cloning. Get and Set reach the parameters
 * through the record's function pointers, the way a caller of GetInfo would.
 */
#include "delmeanfilter.h"
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "platform/core/messagebox.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

// Every trace minus the double-precision mean of traces [first, end); nothing is
// subtracted for an empty range.
std::vector<float> Reference(const std::vector<float>& src, int samples, int traces, int first, int end)
{
    const std::size_t n = static_cast<std::size_t>(samples);
    // One double sum per sample index, gathered over traces first .. end-1 of a trace-major block.
    std::vector<double> mean(n, 0.0);
    for (int i = first; i < end; ++i)
        for (std::size_t j = 0; j < n; ++j)
            mean[j] = mean[j] + src[static_cast<std::size_t>(i) * n + j];
    // An empty range (end <= first, for example first 9, end 9) keeps every mean at zero, so each
    // output equals its input.
    if (end > first)
        for (double& m : mean)
            m = m / (end - first);
    std::vector<float> out(src.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(traces); ++i)
        for (std::size_t j = 0; j < n; ++j)
            out[i * n + j] = static_cast<float>(src[i * n + j] - mean[j]);
    return out;
}

int Get(const FilterParam& p)
{
    // The record keeps the getter untyped, so it is cast to FilterIntGetter and called with the
    // owning filter.
    return reinterpret_cast<FilterIntGetter>(p.getter)(p.owner);
}

void Set(const FilterParam& p, int v)
{
    // The setter takes the new value by address, here the address of the local copy v.
    p.setter(p.owner, &v);
}

TEST(DelMeanFilter, SubtractsTheMeanOfItsRangeLikeTheReference)
{
    // entire, first and last are the filter settings; rangeFirst and rangeEnd give the half-open
    // range of traces the reference averages. For example, first 5000 and last 6000 over 24 traces
    // both land on trace 23, giving [23, 24), and first -20 with last 2 gives [0, 3).
    struct Case {
        int entire, first, last;
        int traces;
        int rangeFirst, rangeEnd;  // the averaged traces the case stands for
        const char* why;
    } cases[] = {
        {1, 0, 0, 24, 0, 24, "defaults: every trace"},
        {1, 7, 3, 24, 0, 24, "the flag wins over first and last"},
        {0, 10, 19, 24, 10, 20, "traces 10 ... 19"},
        {0, 0, 0, 24, 0, 1, "trace 0 alone"},
        {0, 5000, 6000, 24, 23, 24, "a range beyond the block becomes the last trace"},
        {0, 3, 100000, 24, 3, 24, "the range ends at the last trace"},
        {0, 0, 0, 1, 0, 1, "one trace"},
        // Values a hand-written definition file may hold:
        {0, 9, 4, 24, 9, 9, "last before first: nothing to average"},
        {0, -20, 2, 24, 0, 3, "negative first"},
        {0, 2, -5, 24, 2, 2, "negative last"},
        {0, 0, INT_MAX, 24, 0, 24, "last at the int limit"},
        {0, INT_MIN, INT_MIN, 24, 0, 0, "both at the int minimum"},
    };
    for (const Case& c : cases) {
        for (const bool is32 : {false, true}) {
            const int samples = 13;
            const MeasureInfo info = MakeInfo(samples, c.traces);
            const auto src = MakeBlock(samples, c.traces, is32 ? 2.1e9 : 32767.0, 3);
            CDelMeanFilter filter;
            filter.m_bEntireDataSet = c.entire;
            filter.m_nFirst = c.first;
            filter.m_nLast = c.last;
            // SameBits is a bit-for-bit comparison, so the filter must round exactly as the
            // reference does.
            EXPECT_TRUE(SameBits(Reference(src, samples, c.traces, c.rangeFirst, c.rangeEnd),
                                 RunFilter(filter, src, info, is32)))
                << c.why << (is32 ? " (32-bit)" : " (16-bit)");
        }
    }
}

TEST(DelMeanFilter, IdenticalTracesBecomeZeroAndAMeanTraceOfOneClearsItself)
{
    const int samples = 20, traces = 6;
    std::vector<float> same(samples * traces);
    for (std::size_t i = 0; i < same.size(); ++i)
        same[i] = static_cast<float>(32767 - static_cast<int>(i % samples) * 3000);
    CDelMeanFilter filter;
    EXPECT_EQ(std::vector<float>(same.size(), 0.0f), RunFilter(filter, same, MakeInfo(samples, traces), false));

    const auto src = MakeBlock(samples, traces, 32767.0, 5);
    // With the flag cleared and first and last still 0, only trace 0 is averaged. Trace 0 clears
    // itself, and trace 4 becomes trace 4 minus trace 0.
    filter.m_bEntireDataSet = 0;
    const auto out = RunFilter(filter, src, MakeInfo(samples, traces), false);
    for (int j = 0; j < samples; ++j) {
        EXPECT_EQ(0.0f, out[j]);
        EXPECT_EQ(src[samples * 4 + j] - src[j], out[samples * 4 + j]);
    }
}

TEST(DelMeanFilter, EmptyRangeLeavesTheBlockAsItIs)
{
    const auto src = MakeBlock(9, 5, 2.1e9, 8);
    CDelMeanFilter filter;
    filter.m_bEntireDataSet = 0;
    // First 3 after last 1 leaves nothing to average, so the 32-bit block must come back bit for
    // bit.
    filter.m_nFirst = 3;
    filter.m_nLast = 1;
    EXPECT_TRUE(SameBits(src, RunFilter(filter, src, MakeInfo(9, 5), true)));
}

TEST(DelMeanFilter, SavesAndLoadsItsThreeKeys)
{
    CDelMeanFilter filter;
    std::ostringstream defaults;
    ASSERT_TRUE(filter.Save(defaults));
    // Defaults are first 0, last 0 and FILE 1, which is m_bEntireDataSet. Each key ends in CRLF.
    EXPECT_EQ("FIRST:0\r\nLAST:0\r\nFILE:1\r\n", defaults.str());

    filter.m_nFirst = 10;
    filter.m_nLast = 19;
    filter.m_bEntireDataSet = 0;
    std::ostringstream out;
    ASSERT_TRUE(filter.Save(out));
    EXPECT_EQ("FIRST:10\r\nLAST:19\r\nFILE:0\r\n", out.str());
    CDelMeanFilter loaded;
    std::istringstream in(out.str());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(10, loaded.m_nFirst);
    EXPECT_EQ(19, loaded.m_nLast);
    EXPECT_EQ(0, loaded.m_bEntireDataSet);

    // A text without the FILE key makes Load fail.
    std::istringstream missingFile("FIRST:1\r\nLAST:2\r\n");
    EXPECT_FALSE(CDelMeanFilter().Load(missingFile));
}

TEST(DelMeanFilter, ParametersKeepFirstAtMostLastAndIgnoreTheRangeWhileTheFlagIsSet)
{
    CDelMeanFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    // There are three parameters. The flag is bound straight to its field through value, with no
    // getter. The two ints have no value pointer and go through getter and setter on the filter as
    // owner.
    ASSERT_EQ(3, record.info.count);
    EXPECT_STREQ("Delete mean trace", record.info.name);
    EXPECT_EQ(&filter.m_bEnabled, record.info.enabled);
    const FilterParam* p = record.info.params;
    EXPECT_STREQ("Use entire data set", p[0].label);
    EXPECT_EQ(FILTER_PARAM_FLAG, p[0].kind);
    EXPECT_EQ(&filter.m_bEntireDataSet, p[0].value);
    EXPECT_EQ(nullptr, p[0].getter);
    EXPECT_STREQ("First trace", p[1].label);
    EXPECT_STREQ("Last trace", p[2].label);
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(FILTER_PARAM_INT, p[k].kind);
        EXPECT_EQ(nullptr, p[k].value);
        EXPECT_EQ(&filter, p[k].owner);
    }

    // While the flag is set the range is neither shown nor changed.
    testsupport::ResetBoxes();
    filter.m_nFirst = 4;
    filter.m_nLast = 8;
    // While the flag is set, the getters report 0 and 1000000 and the setters change nothing,
    // without a box.
    EXPECT_EQ(0, Get(p[1]));
    EXPECT_EQ(1000000, Get(p[2]));
    Set(p[1], 50);
    Set(p[2], -3);
    EXPECT_EQ(4, filter.m_nFirst);
    EXPECT_EQ(8, filter.m_nLast);
    EXPECT_TRUE(testsupport::Boxes().empty());

    Set(p[0], 0);
    EXPECT_EQ(0, filter.m_bEntireDataSet);
    filter.m_nLast = 20;
    Set(p[1], 50);
    EXPECT_EQ(50, filter.m_nFirst);
    EXPECT_EQ(50, filter.m_nLast);
    Set(p[2], 10);
    EXPECT_EQ(10, filter.m_nFirst);
    EXPECT_EQ(10, filter.m_nLast);
    EXPECT_EQ(10, Get(p[1]));
    EXPECT_EQ(10, Get(p[2]));
    EXPECT_TRUE(testsupport::Boxes().empty());

    // 1000000 and -1 are refused for either bound. Each refusal shows exactly one warning box and
    // leaves both values at 10.
    for (const int refused : {1000000, -1}) {
        for (int k = 1; k < 3; ++k) {
            testsupport::ResetBoxes();
            Set(p[k], refused);
            EXPECT_EQ(10, filter.m_nFirst);
            EXPECT_EQ(10, filter.m_nLast);
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("Value must be between 0 and 1000000", testsupport::Boxes()[0].text);
            EXPECT_EQ("Invalid number", testsupport::Boxes()[0].caption);
            EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
        }
    }
    // 999999 is the largest value the setter accepts.
    Set(p[2], 999999);
    EXPECT_EQ(999999, filter.m_nLast);
}

TEST(DelMeanFilter, RegistryMakesAndCopiesIt)
{
    // The filter is registered under type 8, as the third entry of FilterFactories.
    CFilterFactory* factory = CFilterManager::FindFactoryByType(8);
    ASSERT_NE(nullptr, factory);
    EXPECT_STREQ("Delete mean trace", factory->GetDisplayName());
    EXPECT_EQ(factory, FilterFactories()[2]);
    CDelMeanFilter filter;
    filter.m_bEnabled = 0;
    filter.m_nFirst = 2;
    filter.m_nLast = 7;
    filter.m_bEntireDataSet = 0;
    // CloneFilter hands back a new filter that the caller owns. The enabled flag and the range
    // must carry over.
    std::unique_ptr<CFilter> copy(CFilterManager::CloneFilter(&filter));
    auto* same = dynamic_cast<CDelMeanFilter*>(copy.get());
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(0, same->m_bEnabled);
    EXPECT_EQ(2, same->m_nFirst);
    EXPECT_EQ(7, same->m_nLast);
    EXPECT_EQ(0, same->m_bEntireDataSet);
}

}  // namespace

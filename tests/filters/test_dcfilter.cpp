/*
 * Checks the filter that removes a trace's DC level. Its output must match, bit for bit, a
 * reference that subtracts each trace's mean over a sample window, for both 16-bit and 32-bit
 * input. GetWindow is checked to turn the stored start and end into a window of at least one
 * sample, including values that are out of order, negative or past the trace. Further tests cover
 * the START/END text format, the parameter setters' range checks and ordering, and a definition
 * file that mixes DC and time-gain filters with an unknown type.
 */
#include "dcfilter.h"
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

// Each trace minus its single-precision mean over samples [lo, hi), summed in order.
std::vector<float> Reference(const std::vector<float>& src, int samples, int lo, int hi)
{
    // Sums in float from lo upward, the order the filter is compared against, because SameBits
    // demands identical rounding. A one-sample window subtracts that sample from the whole trace.
    std::vector<float> out(src.size());
    const std::size_t n = static_cast<std::size_t>(samples);
    // Walks whole traces; t * n < size ends the loop after the last one.
    for (std::size_t t = 0; t * n < src.size(); ++t) {
        float sum = 0.0f;
        for (int j = lo; j < hi; ++j)
            sum += src[t * n + static_cast<std::size_t>(j)];
        const float mean = sum / static_cast<float>(hi - lo);
        for (std::size_t j = 0; j < n; ++j)
            out[t * n + j] = src[t * n + j] - mean;
    }
    return out;
}

TEST(DCFilter, SubtractsTheMeanOfItsWindowLikeTheReference)
{
    // Start and end as stored, with the window [lo, hi) that GetWindow must give. Both at 0 means
    // the default window, which is 409 ... 511 for 512 samples.
    struct Case {
        int samples, start, end;
        int lo, hi;  // the window the case stands for
        const char* why;
    } cases[] = {
        {512, 0, 0, 409, 511, "default window: the last fifth, without the last sample"},
        {10, 0, 0, 8, 9, "short trace: the default window starts at n - 2"},
        {100, 10, 20, 10, 20, "explicit window"},
        {512, 600, 900, 510, 511, "window beyond the trace is clamped to its end"},
        {37, 3, 36, 3, 36, "window up to the last sample"},
        // Values a hand-written definition file may hold:
        {100, 10, 10, 10, 11, "start = end keeps one sample"},
        {100, 30, 20, 30, 31, "end before start keeps one sample"},
        {1, 0, 0, 0, 1, "one-sample trace, default window"},
        {1, 600, 900, 0, 1, "one-sample trace, window beyond it"},
        {50, -100, 5, 0, 5, "negative start"},
        {50, 4, -9, 4, 5, "negative end"},
    };
    for (const Case& c : cases) {
        for (const bool is32 : {false, true}) {
            const MeasureInfo info = MakeInfo(c.samples, 3);
            // The sample amplitude matches the data width: up to 2e9 for 32-bit input and 32767
            // for 16-bit input.
            const auto src = MakeBlock(c.samples, 3, is32 ? 2.0e9 : 32767.0, 7);
            CDCFilter filter;
            filter.m_nStart = c.start;
            filter.m_nEnd = c.end;
            int lo = -1, hi = -1;
            filter.GetWindow(c.samples, lo, hi);
            EXPECT_EQ(c.lo, lo) << c.why;
            EXPECT_EQ(c.hi, hi) << c.why;
            // The filter's output must equal the reference bit for bit.
            EXPECT_TRUE(SameBits(Reference(src, c.samples, c.lo, c.hi), RunFilter(filter, src, info, is32)))
                << c.why << (is32 ? " (32-bit)" : " (16-bit)");
        }
    }
}

TEST(DCFilter, ConstantTraceBecomesZero)
{
    const std::vector<float> src(64, 1234.0f);
    CDCFilter filter;
    // A constant trace has its mean as every value, so every sample becomes exactly 0.
    EXPECT_EQ(std::vector<float>(64, 0.0f), RunFilter(filter, src, MakeInfo(32, 2), false));
}

TEST(DCFilter, SavesAndLoadsStartAndEnd)
{
    CDCFilter filter;
    // Text format: one KEY:value line per field, each ending in CR LF.
    EXPECT_EQ("START:0\r\nEND:0\r\n", SaveText(filter));

    filter.m_nStart = 3;
    filter.m_nEnd = 409;
    const std::string text = SaveText(filter);
    EXPECT_EQ("START:3\r\nEND:409\r\n", text);
    CDCFilter loaded;
    std::istringstream in(text);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(3, loaded.m_nStart);
    EXPECT_EQ(409, loaded.m_nEnd);

    std::istringstream missingEnd("START:3\r\n");
    // Load fails when END is missing.
    EXPECT_FALSE(CDCFilter().Load(missingEnd));
}

TEST(DCFilter, SettersCheckTheRangeAndKeepStartBeforeEnd)
{
    CDCFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    ASSERT_EQ(2, record.info.count);
    const FilterParam& start = record.info.params[0];
    const FilterParam& end = record.info.params[1];
    EXPECT_STREQ("Start sample", start.label);
    EXPECT_STREQ("End sample", end.label);
    EXPECT_EQ(FILTER_PARAM_INT, start.kind);
    // Each parameter points straight at its field.
    EXPECT_EQ(&filter.m_nStart, start.value);
    EXPECT_EQ(&filter.m_nEnd, end.value);

    int v = 50;
    filter.m_nEnd = 20;
    // Setting start to 50, above the end of 20, raises the end to 50. Then setting end to 5, below
    // the start of 50, lowers the start to 5.
    start.setter(&filter, &v);
    EXPECT_EQ(50, filter.m_nStart);
    EXPECT_EQ(50, filter.m_nEnd);  // raised to the start
    v = 5;
    end.setter(&filter, &v);
    EXPECT_EQ(5, filter.m_nStart);  // lowered to the end
    EXPECT_EQ(5, filter.m_nEnd);
    EXPECT_TRUE(testsupport::Boxes().empty());

    // 4096 and -1 are each refused with one message, and the end keeps 5. 4095 is accepted as the
    // start.
    for (const int bad : {4096, -1}) {
        testsupport::ResetBoxes();
        v = bad;
        end.setter(&filter, &v);
        EXPECT_EQ(5, filter.m_nEnd);
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ("Value must be between 0 and 4096", testsupport::Boxes()[0].text);
    }
    v = 4095;
    start.setter(&filter, &v);
    EXPECT_EQ(4095, filter.m_nStart);
}

TEST(DCFilter, DefinitionFileWithDCAndTimeGain)
{
    CFilterManager list;
    // Type 1 builds the DC filter, and type 2 builds a filter whose settings are START, LINEAR and
    // EXPONENT.
    list.Add(CFilterManager::FindFactoryByType(1)->Create());
    list.Add(CFilterManager::FindFactoryByType(2)->Create());
    std::string text;
    ASSERT_TRUE(list.Serialize(text));
    EXPECT_EQ("FILTER:1\r\nSTART:0\r\nEND:0\r\nFILTER:2\r\nSTART:0\r\nLINEAR:1\r\nEXPONENT:1\r\n", text);

    // Unknown type 6 and its stray line are passed over.
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf",
                                                    "FILTER:6\r\nSTART:10\r\nFILTER:1\r\nSTART:3\r\nEND:9\r\n");
    // Loading replaces the list: the two filters added above are gone, and only the DC entry
    // remains.
    ASSERT_TRUE(list.Load(path.c_str()));
    ASSERT_EQ(1, list.GetSize());
    const auto* dc = dynamic_cast<CDCFilter*>(list.GetAt(0));
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(3, dc->m_nStart);
    EXPECT_EQ(9, dc->m_nEnd);
}

}  // namespace

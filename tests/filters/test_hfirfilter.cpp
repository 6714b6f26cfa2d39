/*
 * Checks the HFIR filter bit for bit against a reference. For each sample row from START on, the
 * reference takes the values across the traces, subtracts a box-mean background of length wh and
 * smooths the rest with a box mean of length wl. The cases limit those lengths by the trace count,
 * and rows above START are copied. Further tests cover the LOW, HIGH and START keys in Save and
 * Load, the range checks the parameter setters apply with a warning box, and the registry entry.
 */
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "hfirfilter.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::BoxMeans;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

// Row by row across the traces from the start sample on; the window lengths limited by
// the trace count as the filter's two rules say (wh, wl; below 3 the block is copied).
std::vector<float> HfirReference(const std::vector<float>& src, int samples, int traces, int low, int high,
                                 int start, int* whOut = nullptr, int* wlOut = nullptr)
{
    // When the odd window 2 * (HIGH / 2) + 1 exceeds the trace count, half the trace count is
    // used. HIGH 16 on 16 traces gives 17 > 16, so 8; HIGH INT_MIN gives INT_MIN + 1, which does
    // not exceed, so wh = INT_MIN and the block is copied.
    const int wh = 2 * (high / 2) + 1 > traces ? traces / 2 : high;
    // LOW 15 on 15 traces meets the limit and gives 7.
    const int wl = low >= traces ? traces / 2 : low;
    if (whOut)
        *whOut = wh;
    if (wlOut)
        *wlOut = wl;
    std::vector<float> out = src;
    if (wh < 3 || wl < 3)
        return out;
    const std::size_t n = static_cast<std::size_t>(samples), T = static_cast<std::size_t>(traces);
    // A negative start counts from sample 0; a start at or past the trace length leaves every row
    // copied.
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < n; ++i) {
        std::vector<float> x(T), r(T);
        for (std::size_t j = 0; j < T; ++j)
            x[j] = src[j * n + i];
        // The box half-width is the length halved: 15 gives 7.
        const auto background = BoxMeans(x, static_cast<std::size_t>(wh / 2));
        // The residual is rounded to float before smoothing.
        for (std::size_t j = 0; j < T; ++j)
            r[j] = static_cast<float>(x[j] - background[j]);
        const auto smooth = BoxMeans(r, static_cast<std::size_t>(wl / 2));
        for (std::size_t j = 0; j < T; ++j)
            out[j * n + i] = static_cast<float>(smooth[j]);
    }
    return out;
}

TEST(HFIRFilter, MatchesTheReferenceAndLimitsTheWindowsByTheTraceCount)
{
    struct Case {
        int low, high, start, samples, traces;
        int wh, wl;  // the effective lengths the case stands for
        const char* why;
    } cases[] = {
        {5, 15, 40, 60, 40, 15, 5, "defaults"},
        {5, 15, 40, 60, 5, 2, 2, "5 traces: both below 3, copied"},
        {5, 15, 0, 20, 6, 3, 5, "6 traces: background over 3, smoothing over 5"},
        {5, 16, 0, 20, 16, 8, 5, "HIGH 16 on 16 traces: window 17 is too long"},
        {5, 15, 0, 20, 15, 15, 5, "HIGH 15 on 15 traces: window 15 fits"},
        {15, 15, 0, 20, 15, 15, 7, "LOW 15 on 15 traces"},
        {2, 15, 0, 20, 30, 15, 2, "LOW below 3: copied"},
        {4, 14, 7, 53, 23, 14, 4, "even lengths; rows in several batches"},
        // Values a hand-written definition file may hold:
        {5, 15, 60, 60, 30, 15, 5, "start at the trace length: nothing to filter"},
        {5, 15, 4095, 60, 30, 15, 5, "start far beyond the trace"},
        {5, 15, INT_MAX, 60, 30, 15, 5, "start at the int limit"},
        {5, 15, -9, 20, 30, 15, 5, "negative start: every sample"},
        {-5, 15, 0, 20, 30, 15, -5, "negative LOW: copied"},
        {5, INT_MAX, 0, 20, 30, 15, 5, "HIGH at the int limit"},
        {5, INT_MIN, 0, 20, 30, INT_MIN, 5, "HIGH at the int minimum: copied"},
    };
    for (const Case& c : cases)
        for (const bool is32 : {false, true}) {
            const auto src = MakeBlock(c.samples, c.traces, is32 ? 2.1e9 : 32767.0, 17);
            CHFIRFilter filter;
            filter.m_nLow = c.low;
            filter.m_nHigh = c.high;
            filter.m_nStart = c.start;
            int wh = 0, wl = 0;
            const auto expected = HfirReference(src, c.samples, c.traces, c.low, c.high, c.start, &wh, &wl);
            EXPECT_EQ(c.wh, wh) << c.why;
            EXPECT_EQ(c.wl, wl) << c.why;
            EXPECT_TRUE(SameBits(expected, RunFilter(filter, src, MakeInfo(c.samples, c.traces), is32)))
                << c.why << (is32 ? " (32-bit)" : " (16-bit)");
        }
}

TEST(HFIRFilter, KeepsTheSamplesAboveTheStartAndClearsEqualTraces)
{
    const int samples = 64, traces = 20;
    std::vector<float> equal(samples * traces);
    // Every trace is the same ramp, so each row across the traces is constant; the background then
    // equals the value and the residual is 0.
    for (std::size_t i = 0; i < equal.size(); ++i)
        equal[i] = static_cast<float>(30000 - static_cast<int>(i % samples) * 900);
    CHFIRFilter filter;
    // Default START of 40: samples 0 to 39 come through unchanged and the rest become 0.
    const auto out = RunFilter(filter, equal, MakeInfo(samples, traces), false);
    for (int t = 0; t < traces; ++t)
        for (int j = 0; j < samples; ++j)
            EXPECT_EQ(j < 40 ? equal[t * samples + j] : 0.0f, out[t * samples + j]);
}

TEST(HFIRFilter, SaveLoadAndParameters)
{
    CHFIRFilter filter;
    std::ostringstream defaults;
    ASSERT_TRUE(filter.Save(defaults));
    // Defaults: LOW 5, HIGH 15, START 40.
    EXPECT_EQ("LOW:5\r\nHIGH:15\r\nSTART:40\r\n", defaults.str());
    filter.m_nLow = 7;
    filter.m_nHigh = 31;
    filter.m_nStart = 0;
    std::ostringstream out;
    ASSERT_TRUE(filter.Save(out));
    EXPECT_EQ("LOW:7\r\nHIGH:31\r\nSTART:0\r\n", out.str());
    CHFIRFilter loaded;
    std::istringstream in(out.str());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(7, loaded.m_nLow);
    EXPECT_EQ(31, loaded.m_nHigh);
    EXPECT_EQ(0, loaded.m_nStart);
    // Without a START line, Load fails.
    std::istringstream missingStart("LOW:7\r\nHIGH:31\r\n");
    EXPECT_FALSE(CHFIRFilter().Load(missingStart));

    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    EXPECT_STREQ("HFIR", record.info.name);
    ASSERT_EQ(3, record.info.count);
    // Upper bounds of 500, 500 and 4096 are refused, like -1, with a warning and the value left
    // unchanged; one below the bound is taken silently.
    const struct {
        const char* label;
        int* member;
        int hi;
    } params[] = {{"Low", &filter.m_nLow, 500}, {"High", &filter.m_nHigh, 500}, {"Start", &filter.m_nStart, 4096}};
    for (int k = 0; k < 3; ++k) {
        const FilterParam& p = record.info.params[k];
        EXPECT_STREQ(params[k].label, p.label);
        EXPECT_EQ(FILTER_PARAM_INT, p.kind);
        EXPECT_EQ(params[k].member, p.value);
        EXPECT_EQ(nullptr, p.getter);
        const int before = *params[k].member;
        for (const int refused : {params[k].hi, -1}) {
            testsupport::ResetBoxes();
            p.setter(p.owner, &refused);
            EXPECT_EQ(before, *params[k].member);
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("Value must be between 0 and " + std::to_string(params[k].hi), testsupport::Boxes()[0].text);
        }
        const int last = params[k].hi - 1;
        testsupport::ResetBoxes();
        p.setter(p.owner, &last);
        EXPECT_EQ(last, *params[k].member);
        EXPECT_TRUE(testsupport::Boxes().empty());
    }
}

TEST(HFIRFilter, RegistryKnowsItLast)
{
    // Type 13 is expected as the last factory; a new filter starts at sample 40.
    CFilterFactory* factory = CFilterManager::FindFactoryByType(13);
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(factory, FilterFactories().back());
    EXPECT_STREQ("HFIR", factory->GetDisplayName());
    std::unique_ptr<CFilter> made(factory->Create());
    auto* filter = dynamic_cast<CHFIRFilter*>(made.get());
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(40, filter->m_nStart);
}

}  // namespace

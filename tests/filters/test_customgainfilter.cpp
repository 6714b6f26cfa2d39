/*
 * Checks the custom gain filter. Its curve comes from 32 relative points placed between the lower
 * and upper limits and joined by straight lines over each trace. Runs are compared bit for bit
 * with ReferenceCurve, including after the trace length, a point or a limit changes between runs.
 * Other tests cover the saved text, which holds absolute gains, loading with equal limits, the
 * limit and point setters and their message boxes, and copies.
 */
#include "customgainfilter.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

constexpr int kPoints = CCustomGainFilter::kPoints;

// 32 points at k * n / 31 joined by straight lines; x accumulates the step.
std::vector<float> ReferenceCurve(const float* points, float lower, float upper, int n)
{
    std::vector<float> curve;
    // With n = 62 the step is 0.5, so sample 3 lies at x = 1.5, halfway between points 1 and 2.
    const double step = 31.0 / n;
    double x = 0.0;
    for (int i = 0; i < n; ++i) {
        const int p = static_cast<int>(x);
        // A point of 0 gives the lower limit and 1 gives the upper limit: 0.5 between 1 and 20 is
        // 10.5.
        const double g0 = lower + (upper - lower) * points[p];
        const double g1 = lower + (upper - lower) * points[p + 1];
        curve.push_back(static_cast<float>(g0 + (g1 - g0) * (x - p)));
        x += step;
    }
    return curve;
}

std::vector<float> Reference(const std::vector<float>& src, const CCustomGainFilter& filter, int n)
{
    const std::vector<float> curve = ReferenceCurve(filter.m_gain, filter.m_fLower, filter.m_fUpper, n);
    std::vector<float> out;
    for (std::size_t i = 0; i < src.size(); ++i)
        out.push_back(src[i] * curve[i % static_cast<std::size_t>(n)]);
    return out;
}

CCustomGainFilter MakeFilter(float lower, float upper)
{
    CCustomGainFilter filter;
    filter.m_fLower = lower;
    filter.m_fUpper = upper;
    for (int k = 0; k < kPoints; ++k)
        filter.m_gain[k] = static_cast<float>(k * 7 % 11) / 10.0f;
    return filter;
}

std::string Repeat(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

TEST(CustomGainFilter, MultipliesByTheCurveLikeTheReference)
{
    // The three filters are the defaults, wide limits, and reversed limits with lower 3 above
    // upper 1.
    const CCustomGainFilter filters[] = {CCustomGainFilter(), MakeFilter(0.5f, 37.0f), MakeFilter(3.0f, 1.0f)};
    for (const CCustomGainFilter& prototype : filters)
        for (const int n : {1, 7, 31, 48, 64})
            for (const bool is32 : {false, true}) {
                CCustomGainFilter filter = prototype;
                const auto src = MakeBlock(n, 3, is32 ? 2.0e9 : 32767.0, 13);
                EXPECT_TRUE(SameBits(Reference(src, filter, n), RunFilter(filter, src, MakeInfo(n, 3), is32)))
                    << n << " " << prototype.m_fLower << " " << prototype.m_fUpper;
            }
}

TEST(CustomGainFilter, PointsLieEvenlyOverTheTrace)
{
    CCustomGainFilter filter;
    filter.BuildCurve(64);
    // Default points are 0, so the default curve sits at the lower limit, 1; all points at 1 give
    // the upper limit, 20.
    EXPECT_EQ(std::vector<float>(64, 1.0f), std::vector<float>(filter.GetCurve(), filter.GetCurve() + 64));

    for (float& point : filter.m_gain)
        point = 1.0f;
    filter.BuildCurve(64);
    EXPECT_EQ(std::vector<float>(64, 20.0f), std::vector<float>(filter.GetCurve(), filter.GetCurve() + 64));

    filter = CCustomGainFilter();
    filter.m_fLower = 0.0f;
    filter.m_fUpper = 10.0f;
    filter.m_gain[1] = 1.0f;
    // With 31 samples the step is 1, so each sample takes one point exactly: 0, 10, 0.
    filter.BuildCurve(31);
    ASSERT_EQ(31, filter.GetCurveLength());
    EXPECT_EQ(0.0f, filter.GetCurve()[0]);
    EXPECT_EQ(10.0f, filter.GetCurve()[1]);
    EXPECT_EQ(0.0f, filter.GetCurve()[2]);

    // A length of 0 leaves no curve.
    filter.BuildCurve(0);
    EXPECT_EQ(nullptr, filter.GetCurve());
}

TEST(CustomGainFilter, CurveFollowsTraceLengthAndPoints)
{
    CCustomGainFilter filter = MakeFilter(1.0f, 20.0f);
    const auto src31 = MakeBlock(31, 2, 30000.0, 1);
    const auto src64 = MakeBlock(64, 2, 30000.0, 2);
    // The 31-sample run leaves a curve of 31, which the 64-sample run must replace.
    RunFilter(filter, src31, MakeInfo(31, 2), false);
    EXPECT_TRUE(SameBits(Reference(src64, filter, 64), RunFilter(filter, src64, MakeInfo(64, 2), false)));
    EXPECT_EQ(64, filter.GetCurveLength());

    // The curve editor writes points directly; the next Apply must see them.
    filter.m_gain[5] = 0.9f;
    EXPECT_TRUE(SameBits(Reference(src64, filter, 64), RunFilter(filter, src64, MakeInfo(64, 2), false)));
    filter.m_fUpper = 25.0f;
    EXPECT_TRUE(SameBits(Reference(src64, filter, 64), RunFilter(filter, src64, MakeInfo(64, 2), false)));
}

TEST(CustomGainFilter, FileHoldsAbsoluteGains)
{
    CCustomGainFilter filter;
    // The default point 0 between limits 1 and 20 is saved as gain 1 and loads back as 0; the 32
    // GAIN lines come before UPPER and LOWER.
    EXPECT_EQ(Repeat("GAIN:1\r\n", 32) + "UPPER:20\r\nLOWER:1\r\n", SaveText(filter));
    std::istringstream defaults(SaveText(filter));
    CCustomGainFilter loaded = MakeFilter(1.0f, 20.0f);
    ASSERT_TRUE(loaded.Load(defaults));
    for (int k = 0; k < kPoints; ++k)
        EXPECT_EQ(0.0f, loaded.m_gain[k]);

    filter.m_fLower = 2.0f;
    filter.m_fUpper = 10.0f;
    const float points[] = {0.5f, 0.25f, 0.75f, 1.0f};
    std::copy(points, points + 4, filter.m_gain);
    const std::string text = SaveText(filter);
    // Between 2 and 10 the points save as 2 + 8 * 0.5 = 6, 4, 8 and 10, and the 28 points left at
    // 0 save as 2.
    EXPECT_EQ("GAIN:6\r\nGAIN:4\r\nGAIN:8\r\nGAIN:10\r\n" + Repeat("GAIN:2\r\n", 28) + "UPPER:10\r\nLOWER:2\r\n", text);
    std::istringstream in(text);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(2.0f, loaded.m_fLower);
    EXPECT_EQ(10.0f, loaded.m_fUpper);
    for (int k = 0; k < kPoints; ++k)
        EXPECT_EQ(filter.m_gain[k], loaded.m_gain[k]) << k;

    // A missing LOWER line or only 31 GAIN lines each make the load fail.
    std::istringstream missingLower(Repeat("GAIN:1\r\n", 32) + "UPPER:20\r\n");
    EXPECT_FALSE(CCustomGainFilter().Load(missingLower));
    std::istringstream fewGains(Repeat("GAIN:1\r\n", 31) + "UPPER:20\r\nLOWER:1\r\n");
    EXPECT_FALSE(CCustomGainFilter().Load(fewGains));
}

TEST(CustomGainFilter, EqualLimitsNeverGiveNaNPoints)
{
    CCustomGainFilter filter = MakeFilter(1.0f, 20.0f);
    // With both limits at 3 an absolute gain of 5 cannot be placed, so every point loads as 0 and
    // the curve is 3 throughout, tripling each sample.
    std::istringstream in(Repeat("GAIN:5\r\n", 32) + "UPPER:3\r\nLOWER:3\r\n");
    ASSERT_TRUE(filter.Load(in));
    for (int k = 0; k < kPoints; ++k)
        EXPECT_EQ(0.0f, filter.m_gain[k]) << k;
    const std::vector<float> src = {1.0f, -2.0f, 1000.0f, 0.0f};
    EXPECT_EQ((std::vector<float>{3.0f, -6.0f, 3000.0f, 0.0f}), RunFilter(filter, src, MakeInfo(4, 1), false));

    // Every value is refused between equal limits, so no point is set to 0/0.
    filter.SetGainPoint(4, 3.0f);
    EXPECT_EQ(0.0f, filter.m_gain[4]);
    EXPECT_EQ(0.0f, filter.ToRelative(3.0f));
}

TEST(CustomGainFilter, LimitSettersKeepLowerBelowUpper)
{
    CCustomGainFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    // 34 parameters: the two limits followed by the 32 points.
    ASSERT_EQ(34, record.info.count);
    const FilterParam& upper = record.info.params[0];
    const FilterParam& lower = record.info.params[1];
    EXPECT_STREQ("Upper limit", upper.label);
    EXPECT_STREQ("Lower Limit", lower.label);
    EXPECT_EQ(&filter.m_fUpper, upper.value);
    EXPECT_EQ(&filter.m_fLower, lower.value);

    float v = 0.5f;
    // Setting upper below lower pulls lower down with it, setting lower above upper pushes upper
    // up, and neither raises a box.
    upper.setter(&filter, &v);
    EXPECT_EQ(0.5f, filter.m_fUpper);
    EXPECT_EQ(0.5f, filter.m_fLower);  // pulled down
    v = 40.0f;
    lower.setter(&filter, &v);
    EXPECT_EQ(40.0f, filter.m_fLower);
    EXPECT_EQ(40.0f, filter.m_fUpper);  // pushed up
    EXPECT_TRUE(testsupport::Boxes().empty());

    // 100000 itself is refused, leaving upper at 40 and raising one box.
    v = 100000.0f;
    upper.setter(&filter, &v);
    EXPECT_EQ(40.0f, filter.m_fUpper);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Value must be between 0.000000 and 100000.000000", testsupport::Boxes()[0].text);
}

TEST(CustomGainFilter, PointEntriesTakeAbsoluteGainsBetweenTheLimits)
{
    CCustomGainFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    filter.m_gain[31] = 0.5f;
    for (int k = 0; k < kPoints; ++k) {
        const FilterParam& entry = record.info.params[2 + k];
        EXPECT_EQ("Gain " + std::to_string(k + 1), entry.label);
        EXPECT_EQ(FILTER_PARAM_FLOAT, entry.kind);
        // Point entries have no value pointer; their getter returns the absolute gain, so point
        // 0.5 between 1 and 20 reads 10.5.
        EXPECT_EQ(nullptr, entry.value);
        const float gain = reinterpret_cast<FilterFloatGetter>(entry.getter)(&filter);
        EXPECT_EQ(k == 31 ? 10.5f : 1.0f, gain) << k;
    }

    const FilterParam& gain5 = record.info.params[2 + 4];
    float v = 10.5f;
    // The setter maps an absolute gain back to a point: 10.5 gives 0.5 and the lower limit 1 gives
    // 0, but the upper limit 20 is refused with a box.
    gain5.setter(&filter, &v);
    EXPECT_EQ(0.5f, filter.m_gain[4]);
    v = 20.0f;  // the upper limit itself is refused
    gain5.setter(&filter, &v);
    EXPECT_EQ(0.5f, filter.m_gain[4]);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Value must be between 1.000000 and 20.000000", testsupport::Boxes()[0].text);
    v = 1.0f;
    gain5.setter(&filter, &v);
    EXPECT_EQ(0.0f, filter.m_gain[4]);
    EXPECT_EQ(1u, testsupport::Boxes().size());
}

TEST(CustomGainFilter, CopiesKeepPointsLimitsAndCurve)
{
    CCustomGainFilter filter = MakeFilter(2.0f, 9.0f);
    filter.m_bEnabled = 0;
    filter.BuildCurve(40);
    // The copy keeps the enabled flag, the limits and the points, and has its own curve buffer
    // with the same values.
    const CCustomGainFilter copy(filter);
    EXPECT_EQ(0, copy.m_bEnabled);
    EXPECT_EQ(2.0f, copy.m_fLower);
    EXPECT_EQ(9.0f, copy.m_fUpper);
    EXPECT_TRUE(std::equal(filter.m_gain, filter.m_gain + kPoints, copy.m_gain));
    ASSERT_EQ(40, copy.GetCurveLength());
    EXPECT_NE(filter.GetCurve(), copy.GetCurve());
    EXPECT_TRUE(std::equal(filter.GetCurve(), filter.GetCurve() + 40, copy.GetCurve()));
}

}  // namespace

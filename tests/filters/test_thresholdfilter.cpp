/*
 * Checks the threshold filter, which passes samples whose magnitude is strictly above the level
 * and sets all others to zero. Its output is compared with a local reference for 16-bit and 32-bit
 * runs. The level is saved as a LEVEL line holding a truncated int that saturates at the int's
 * maximum, and loading an empty stream fails. The filter reports one float parameter. Its setter's
 * upper bound depends on g_is32bit, and a refused value raises a message box and keeps the old
 * level.
 */
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"
#include "thresholdfilter.h"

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

// The rule written out directly: a sample passes when |v| > level, so a sample whose magnitude
// equals the level becomes 0.
std::vector<float> Reference(const std::vector<float>& src, float level)
{
    std::vector<float> out;
    for (const float v : src)
        out.push_back(std::fabs(v) > level ? v : 0.0f);
    return out;
}

TEST(ThresholdFilter, KeepsSamplesAboveTheLevelLikeTheReference)
{
    struct Case {
        bool is32;
        double amplitude;
        float level;
    } cases[] = {
        {false, 32767.0, 10.0f}, {false, 32767.0, 20000.0f}, {false, 300.0, 0.0f},
        {true, 2.0e9, 10.0f},    {true, 2.0e9, 1.5e9f},      {true, 2.0e9, 3.0e9f},
    };
    for (const Case& c : cases) {
        const auto src = MakeBlock(40, 4, c.amplitude, 3);
        CThresholdFilter filter;
        filter.m_fLevel = c.level;
        // Each level runs on the same 40 x 4 block at 16 or 32 bits, and the output must match the
        // reference bit for bit.
        EXPECT_TRUE(SameBits(Reference(src, c.level), RunFilter(filter, src, MakeInfo(40, 4), c.is32)))
            << c.level;
    }
}

TEST(ThresholdFilter, StrictlyGreaterMagnitudePasses)
{
    const std::vector<float> src = {10.0f, -10.0f, 9.5f, 10.5f, -11.0f, 0.0f};
    CThresholdFilter filter;
    // With the default level, 10 and -10 are dropped while 10.5 and -11 pass, so equal magnitude
    // is not enough.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 10.5f, -11.0f, 0.0f}),
              RunFilter(filter, src, MakeInfo(3, 2), false));
    // At level 0 every nonzero sample passes and 0 stays 0, so the output equals the input.
    filter.m_fLevel = 0.0f;
    EXPECT_EQ(src, RunFilter(filter, src, MakeInfo(3, 2), false));
}

TEST(ThresholdFilter, FileHoldsTheLevelAsATruncatedInt)
{
    struct Case {
        float level;
        const char* text;
        float loaded;
    } cases[] = {
        {10.0f, "LEVEL:10\r\n", 10.0f},
        {250.9f, "LEVEL:250\r\n", 250.0f},
        {0.0f, "LEVEL:0\r\n", 0.0f},
        {2147483520.0f, "LEVEL:2147483520\r\n", 2147483520.0f},  // the largest float below 2^31
        // Levels the int cannot hold are saturated, never wrapped negative.
        {2147483648.0f, "LEVEL:2147483647\r\n", 2147483648.0f},
        {3.0e9f, "LEVEL:2147483647\r\n", 2147483648.0f},
    };
    // 250.9 saves as 250 and loads as 250.0. 2147483648 and 3e9 both save as 2147483647, which
    // loads back as the float 2147483648, the float nearest to it.
    for (const Case& c : cases) {
        CThresholdFilter filter;
        filter.m_fLevel = c.level;
        const std::string text = SaveText(filter);
        EXPECT_EQ(c.text, text);
        CThresholdFilter loaded;
        std::istringstream in(text);
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(c.loaded, loaded.m_fLevel) << c.text;
    }
    // An empty stream holds no LEVEL line, so Load fails.
    std::istringstream empty("");
    EXPECT_FALSE(CThresholdFilter().Load(empty));
}

TEST(ThresholdFilter, SetterBoundsFollowTheDataWidth)
{
    CThresholdFilter filter;
    InfoRecord record;
    // The filter reports one float parameter whose value points straight at m_fLevel.
    ASSERT_TRUE(filter.GetInfo(&record.info));
    ASSERT_EQ(1, record.info.count);
    const FilterParam& level = record.info.params[0];
    EXPECT_STREQ("Threshold", level.label);
    EXPECT_EQ(FILTER_PARAM_FLOAT, level.kind);
    EXPECT_EQ(&filter.m_fLevel, level.value);

    struct Case {
        int is32bit;
        float v;
        bool accepted;
        const char* message;
    } cases[] = {
        {0, 99999.0f, true, ""},
        {0, 100000.0f, false, "Value must be between 0.000000 and 100000.000000"},
        {0, -1.0f, false, "Value must be between 0.000000 and 100000.000000"},
        {1, 3.0e9f, true, ""},
        {1, 3.2e9f, false, "Value must be between 0.000000 and 3200000000.000000"},
    };
    // At 16 bits, values from 0 up to but not including 100000 are accepted, so 100000 itself is
    // refused, as is -1. At 32 bits, 3e9 passes and 3.2e9 is refused. A refused value keeps 7.0
    // and raises exactly one box naming the bounds.
    for (const Case& c : cases) {
        // Boxes from earlier cases are cleared, so each case counts only its own.
        testsupport::ResetBoxes();
        g_is32bit = c.is32bit;
        filter.m_fLevel = 7.0f;
        level.setter(&filter, &c.v);
        EXPECT_EQ(c.accepted ? c.v : 7.0f, filter.m_fLevel) << c.v;
        if (c.accepted) {
            EXPECT_TRUE(testsupport::Boxes().empty());
        } else {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ(c.message, testsupport::Boxes()[0].text);
        }
    }
    // g_is32bit is global, so putting it back to 0 keeps later tests at 16 bits.
    g_is32bit = 0;
}

}  // namespace

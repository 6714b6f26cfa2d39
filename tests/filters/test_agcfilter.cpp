/*
 * Checks the AGC filter bit for bit against two independent references. Reference repeats the
 * running sum in its four stages for traces at least one window long. ClippedReference sums every
 * window afresh for shorter traces. The remaining tests pin down windows of one sample or less,
 * even windows, constant input, the saved text form and the range checks of the two parameter
 * setters, including the message boxes they raise.
 */
#include "agcfilter.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

double Gain(int scale, bool is32)
{
    // For 32-bit data the scale is multiplied by 65536, so 5000 becomes 327680000.
    return is32 ? scale * 65536.0 : static_cast<double>(scale);
}

float Scaled(double gain, float s, double mean, double floor)
{
    return static_cast<float>(gain * s / (mean < floor ? floor : mean));
}

// The running sum in its four stages, for traces at least one window long.
std::vector<float> Reference(const std::vector<float>& src, int n, int scale, int window, bool is32)
{
    // Every trace must hold at least 2h + 1 samples, or the growing stage reads past its end; h =
    // 0 leaves output 0 in the growing stage and all later outputs in the sliding one.
    const int h = window / 2;
    const int w = 2 * h + 1;
    const double gain = Gain(scale, is32);
    std::vector<float> out(src.size());
    for (std::size_t t = 0; t < src.size(); t += static_cast<std::size_t>(n)) {
        const float* s = &src[t];
        float* d = &out[t];
        double sum = 0.0;
        for (int k = 0; k < h; ++k)
            sum += std::fabs(s[k]);
        // Outputs 0 to h average the first k + 1 samples and use the smaller floor, 0.0005.
        for (int k = h; k <= 2 * h; ++k) {
            sum = sum + std::fabs(s[k]);
            d[k - h] = Scaled(gain, s[k - h], sum / (k + 1), 0.0005);
        }
        for (int k = w; k < n; ++k) {
            sum = (sum + std::fabs(s[k])) - std::fabs(s[k - w]);
            d[k - h] = Scaled(gain, s[k - h], sum / w, 0.005);
        }
        for (int j = n - h; j < n; ++j) {
            // l is the sample that leaves; the window left over, l + 1 to n - 1, holds n - l - 1
            // samples.
            const int l = j - h - 1;
            sum = sum - std::fabs(s[l]);
            d[j] = Scaled(gain, s[j], sum / (n - l - 1), 0.005);
        }
    }
    return out;
}

// Each window summed afresh and clipped to the trace: exact for whole-number samples.
std::vector<float> ClippedReference(const std::vector<float>& src, int n, int scale, int window, bool is32)
{
    // Sums of whole numbers are exact in double whatever their order, so this recount must match
    // the library's running sum bit for bit.
    const int h = window / 2;
    const double gain = Gain(scale, is32);
    std::vector<float> out(src.size());
    for (std::size_t t = 0; t < src.size(); t += static_cast<std::size_t>(n))
        for (int j = 0; j < n; ++j) {
            const int lo = std::max(0, j - h);
            const int hi = std::min(n - 1, j + h);
            double sum = 0.0;
            for (int k = lo; k <= hi; ++k)
                sum += std::fabs(src[t + k]);
            out[t + j] = Scaled(gain, src[t + j], sum / (hi - lo + 1), j <= h ? 0.0005 : 0.005);
        }
    return out;
}

// Small fractions with rare full-scale spikes: when a spike leaves the window the sum
// is small again, and the order of the running sum shows in the bits.
std::vector<float> RoughBlock(int samples, int traces, double amplitude)
{
    std::vector<float> block = MakeBlock(samples, traces, amplitude, 9);
    const float small = static_cast<float>(0.2 / amplitude);
    // Values at index 3 and every 37th index after it keep their full size, and the rest are
    // multiplied by 0.2 / amplitude.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = i % 37 == 3 ? block[i] : block[i] * small;
    return block;
}

CAGCFilter MakeFilter(int scale, int window)
{
    CAGCFilter filter;
    filter.m_nScale = scale;
    filter.m_nWindow = window;
    return filter;
}

TEST(AGCFilter, DividesByTheRunningWindowMeanLikeTheReference)
{
    struct Case {
        int samples, scale, window;
    } cases[] = {
        {64, 5000, 21}, {40, 5000, 0}, {40, 5000, 1}, {40, 123, 6}, {33, 0, 21}, {33, 9999, 33}, {520, 5000, 499},
    };
    for (const Case& c : cases) {
        for (const bool is32 : {false, true}) {
            const auto src = RoughBlock(c.samples, 3, is32 ? 2.0e9 : 32767.0);
            CAGCFilter filter = MakeFilter(c.scale, c.window);
            EXPECT_TRUE(SameBits(Reference(src, c.samples, c.scale, c.window, is32),
                                 RunFilter(filter, src, MakeInfo(c.samples, 3), is32)))
                << c.samples << " " << c.scale << " " << c.window << (is32 ? " (32-bit)" : " (16-bit)");
        }
    }
}

TEST(AGCFilter, OneSampleWindowUsesTheFloors)
{
    // Each output is the sample over its own magnitude or the floor: 3 / 3 * 5000 = 5000, 0.001
    // under the 0.005 floor gives 1, and the first sample, 0.0001, uses the 0.0005 floor and also
    // gives 1.
    const std::vector<float> src = {0.0001f, 3.0f, -2.0f, 0.001f, 0.0f, 7.0f};
    const std::vector<float> expected = {
        static_cast<float>(5000.0 * 0.0001f / 0.0005),  // first sample: the smaller floor
        5000.0f,
        -5000.0f,
        static_cast<float>(5000.0 * 0.001f / 0.005),
        0.0f,
        5000.0f,
    };
    // 0, 1 and -7 all give half width 0.
    for (const int window : {0, 1, -7}) {
        CAGCFilter filter = MakeFilter(5000, window);
        EXPECT_EQ(expected, RunFilter(filter, src, MakeInfo(6, 1), false)) << window;
    }
}

TEST(AGCFilter, EvenWindowActsLikeTheOddOneAbove)
{
    const auto src = RoughBlock(50, 2, 30000.0);
    CAGCFilter even = MakeFilter(5000, 20);
    CAGCFilter odd = MakeFilter(5000, 21);
    EXPECT_TRUE(SameBits(RunFilter(odd, src, MakeInfo(50, 2), false), RunFilter(even, src, MakeInfo(50, 2), false)));
}

TEST(AGCFilter, ConstantTraceComesOutAtTheScale)
{
    // The defaults are scale 5000 and window 21; a constant 7 divides by its own mean of 7, giving
    // 5000, or 5000 * 65536 for 32-bit data, and zeros stay 0 because of the floor.
    CAGCFilter filter;
    EXPECT_EQ(std::vector<float>(60, 5000.0f), RunFilter(filter, std::vector<float>(60, 7.0f), MakeInfo(30, 2), false));
    EXPECT_EQ(std::vector<float>(60, 327680000.0f),
              RunFilter(filter, std::vector<float>(60, 7.0f), MakeInfo(30, 2), true));
    EXPECT_EQ(std::vector<float>(60, 0.0f), RunFilter(filter, std::vector<float>(60, 0.0f), MakeInfo(30, 2), false));
}

TEST(AGCFilter, WindowLongerThanTheTraceIsClippedToIt)
{
    struct Case {
        int samples, window;
    } cases[] = {{1, 21}, {5, 21}, {20, 21}, {21, 499}, {2, 3}};
    for (const Case& c : cases) {
        for (const bool is32 : {false, true}) {
            const auto src = MakeBlock(c.samples, 3, is32 ? 2.0e9 : 32767.0, 4);
            CAGCFilter filter = MakeFilter(5000, c.window);
            EXPECT_TRUE(SameBits(ClippedReference(src, c.samples, 5000, c.window, is32),
                                 RunFilter(filter, src, MakeInfo(c.samples, 3), is32)))
                << c.samples << " " << c.window;
        }
    }
}

TEST(AGCFilter, SavesScaleAndWindow)
{
    CAGCFilter filter;
    // Each value is saved as a NAME:value line ending in CR LF.
    EXPECT_EQ("SCALE:5000\r\nWINDOW:21\r\n", SaveText(filter));
    filter = MakeFilter(123, 7);
    const std::string text = SaveText(filter);
    EXPECT_EQ("SCALE:123\r\nWINDOW:7\r\n", text);
    CAGCFilter loaded;
    std::istringstream in(text);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(123, loaded.m_nScale);
    EXPECT_EQ(7, loaded.m_nWindow);

    // A text without the WINDOW line fails to load.
    std::istringstream missing("SCALE:123\r\n");
    EXPECT_FALSE(CAGCFilter().Load(missing));
}

TEST(AGCFilter, SettersRefuseValuesOutsideTheirRanges)
{
    CAGCFilter filter;
    InfoRecord record;
    // The filter exposes two parameters, each pointing straight at its field.
    ASSERT_TRUE(filter.GetInfo(&record.info));
    ASSERT_EQ(2, record.info.count);
    EXPECT_STREQ("Scale", record.info.params[0].label);
    EXPECT_STREQ("Window", record.info.params[1].label);
    EXPECT_EQ(&filter.m_nScale, record.info.params[0].value);
    EXPECT_EQ(&filter.m_nWindow, record.info.params[1].value);

    struct Case {
        int param, v;
        bool accepted;
        const char* message;
    } cases[] = {
        {0, 9999, true, ""},
        {0, 10000, false, "Value must be between 0 and 10000"},
        {0, -1, false, "Value must be between 0 and 10000"},
        {1, 499, true, ""},
        {1, 500, false, "Value must be between 0 and 500"},
    };
    for (const Case& c : cases) {
        // Message boxes and the filter are reset for each case, so a refused value must leave the
        // defaults 5000 and 21 and raise exactly one box.
        testsupport::ResetBoxes();
        filter = CAGCFilter();
        record.info.params[c.param].setter(&filter, &c.v);
        const int stored = c.param == 0 ? filter.m_nScale : filter.m_nWindow;
        EXPECT_EQ(c.accepted ? c.v : (c.param == 0 ? 5000 : 21), stored) << c.v;
        if (c.accepted) {
            EXPECT_TRUE(testsupport::Boxes().empty());
        } else {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ(c.message, testsupport::Boxes()[0].text);
        }
    }
}

}  // namespace

/*
 * Checks the time-gain filter against a reference model and compares the results bit for bit.
 * ReferenceCurve gives each sample a gain: 1 up to and at the start sample, then
 * exp(min(t·exponent, 10)) + linear·t, where t is in seconds and comes from the sampling
 * frequency. Reference applies that curve to every trace of a block and rescales so the largest
 * positive product reaches full scale. The other tests drive BuildCurve, GetCurve and DropCurve
 * directly to cover rebuilding after changes, unusable frequencies, extreme parameters, the save
 * and load text, the parameter table, and deep copies. Filters get their parameters through public
 * members via MakeFilter, and BuildCurve must run before GetCurve is read.
 */
#include "filtermanager.h"
#include "filtertesting.h"
#include "testsupport.h"
#include "timegainfilter.h"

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

// One case: start sample, exponent and linear coefficients, and the sampling frequency in Hz. The
// frequency reaches the filter only through the MeasureInfo, never through its members.
struct Params {
    int start;
    float exponent, linear;
    double frequency;
};

std::vector<float> ReferenceCurve(int samples, const Params& p)
{
    std::vector<float> gain;
    // Seconds per sample; at 1000 Hz this is 1 ms.
    const double dt = 1.0 / p.frequency;
    for (int i = 0; i < samples; ++i) {
        // t is zero at the start sample itself, so that sample still gets gain 1. With start 100
        // at 1000 Hz, sample 600 gives t = 0.5 and a gain of exp(0.5) + 0.5.
        const double t = (i - p.start) * dt;
        if (t > 0.0) {
            // Only the exponent is capped, at e^10. With exponent 100 and t = 0.5 the product 50
            // becomes 10. A negative exponent is not limited from below.
            const double e = std::min(t * p.exponent, 10.0);
            // The sum is formed in double and rounded to float only here.
            gain.push_back(static_cast<float>(std::exp(e) + p.linear * t));
        } else {
            gain.push_back(1.0f);
        }
    }
    return gain;
}

// Gain every sample, then scale so that the largest positive product reaches full scale.
std::vector<float> Reference(const std::vector<float>& src, int samples, const Params& p, bool is32)
{
    // The curve has one entry per sample of a trace, while src holds the traces back to back, so i
    // % samples picks the sample's gain. With 48 samples, index 50 is sample 2 of trace 1.
    const std::vector<float> gain = ReferenceCurve(samples, p);
    // Starting at 0 means only positive products set the scale. A larger negative peak can
    // therefore end up beyond full scale, as -3 does in the scaling test.
    float largest = 0.0f;
    for (std::size_t i = 0; i < src.size(); ++i)
        if (src[i] * gain[i % samples] > largest)
            largest = src[i] * gain[i % samples];
    // If no product is positive, the block comes back unchanged and nothing is divided by zero.
    if (largest == 0.0f)
        return src;
    // 32-bit full scale is 2^31, one past the int range; 16-bit full scale is 32767.
    const float fullScale = is32 ? 2147483648.0f : 32767.0f;
    std::vector<float> out;
    for (std::size_t i = 0; i < src.size(); ++i)
        out.push_back(src[i] * gain[i % samples] / largest * fullScale);
    return out;
}

// Copies only the three filter parameters; the frequency stays out of the filter.
CTimeGainFilter MakeFilter(const Params& p)
{
    CTimeGainFilter filter;
    filter.m_nStart = p.start;
    filter.m_fExponent = p.exponent;
    filter.m_fLinear = p.linear;
    return filter;
}

// Each case runs at both sample widths on a block of 48 samples by 3 traces.
TEST(TimeGainFilter, GainsAndScalesLikeTheReference)
{
    const Params cases[] = {
        {0, 1.0f, 1.0f, 1000.0},   // defaults
        {5, 3.0f, 20.0f, 100.0},   // later start, strong gain
        {0, 100.0f, 0.5f, 50.0},   // the exponential term is capped at exp(10)
        {12, -2.0f, 0.0f, 10.0},   // a falling exponential
        {60, 1.0f, 1.0f, 1000.0},  // start beyond the trace: gain 1 throughout
    };
    for (const Params& p : cases) {
        for (const bool is32 : {false, true}) {
            const auto src = MakeBlock(48, 3, is32 ? 2.0e9 : 32767.0, 11);
            CTimeGainFilter filter = MakeFilter(p);
            // The filter takes the sample count and the sampling frequency for its curve from this
            // info.
            const MeasureInfo info = MakeInfo(48, 3, p.frequency);
            // SameBits fails on any float result that differs in its last bit.
            EXPECT_TRUE(SameBits(Reference(src, 48, p, is32), RunFilter(filter, src, info, is32)))
                << p.start << " " << p.exponent << " " << p.linear << (is32 ? " (32-bit)" : " (16-bit)");
        }
    }
}

TEST(TimeGainFilter, CurveStartsAtTheStartSampleAndCapsTheExponential)
{
    CTimeGainFilter filter = MakeFilter({100, 1.0f, 1.0f, 1000.0});
    const MeasureInfo info = MakeInfo(700, 1, 1000.0);
    filter.BuildCurve(&info);
    // The curve has one entry per sample, here 700.
    ASSERT_EQ(700, filter.GetCurveLength());
    EXPECT_EQ(1.0f, filter.GetCurve()[0]);
    // Sample 100 is the start itself: t = 0, so the gain is 1.
    EXPECT_EQ(1.0f, filter.GetCurve()[100]);
    // 500 samples past the start at 1 kHz gives t = 0.5 s.
    EXPECT_EQ(static_cast<float>(std::exp(0.5) + 0.5), filter.GetCurve()[600]);

    filter.m_fExponent = 100.0f;
    filter.BuildCurve(&info);
    // Exponent 100 times t 0.5 is 50, which is capped to 10. The linear term 0.5 is not capped.
    EXPECT_EQ(static_cast<float>(std::exp(10.0) + 0.5), filter.GetCurve()[600]);

    // Building from a null info leaves no curve: a null pointer and length 0.
    filter.BuildCurve(nullptr);
    EXPECT_EQ(nullptr, filter.GetCurve());
    EXPECT_EQ(0, filter.GetCurveLength());
}

TEST(TimeGainFilter, LargestGainedValueReachesFullScale)
{
    // Start beyond the trace: every gain is 1, so only the scaling acts.
    CTimeGainFilter filter = MakeFilter({4000, 1.0f, 1.0f, 1000.0});
    const std::vector<float> src = {2.0f, -3.0f, 1.0f, 0.0f};
    // With every gain at 1 the largest positive value is 2, so each sample x becomes x / 2 ·
    // 32767. That maps -3 to -49150.5 and 1 to 16383.5. The filter alone leaves values outside the
    // 16-bit range unclamped.
    EXPECT_EQ((std::vector<float>{32767.0f, -49150.5f, 16383.5f, 0.0f}), RunFilter(filter, src, MakeInfo(4, 1), false));
    // At 32 bits, 2 becomes 2^31 and -3 becomes -3·2^30.
    EXPECT_EQ((std::vector<float>{2147483648.0f, -3221225472.0f, 1073741824.0f, 0.0f}),
              RunFilter(filter, src, MakeInfo(4, 1), true));

    // The list clamps what lies beyond the sample range.
    CFilterManager list;
    // Through the list, the short input and output carry the float results into the 16-bit range:
    // -49150.5 becomes -32768 and 16383.5 becomes 16383.
    list.Add(new CTimeGainFilter(filter));
    const short in16[] = {2, -3, 1, 0};
    short out16[4] = {};
    const MeasureInfo info = MakeInfo(4, 1);
    ASSERT_TRUE(list.Apply(in16, out16, &info));
    EXPECT_EQ((std::vector<short>{32767, -32768, 16383, 0}), std::vector<short>(out16, out16 + 4));
}

TEST(TimeGainFilter, BlockWithoutPositiveProductPassesUnchanged)
{
    CTimeGainFilter filter;
    // An all-zero block and a block of zeros and negatives: in both, the largest positive product
    // stays 0.
    const std::vector<float> blocks[] = {std::vector<float>(6, 0.0f), {0.0f, -1.0f, -5.0f, 0.0f, -2.5f, -9.0f}};
    for (const std::vector<float>& src : blocks) {
        // dst is prefilled with 99, so the test only passes if the filter writes the unchanged
        // values into it.
        std::vector<float> dst(src.size(), 99.0f);
        const MeasureInfo info = MakeInfo(3, 2);
        EXPECT_TRUE(filter.Apply(src.data(), dst.data(), &info));
        EXPECT_EQ(src, dst);
    }
}

// For each change, a first run caches a curve, the change is applied, and then a copy with its
// curve dropped must match the original. The original therefore has to notice the change and
// rebuild its curve.
TEST(TimeGainFilter, CurveFollowsEveryChangeOfParametersAndBlock)
{
    const auto src = MakeBlock(40, 2, 30000.0, 5);
    struct Change {
        const char* what;
        void (*apply)(CTimeGainFilter&, MeasureInfo&);
    } changes[] = {
        {"exponent through the setter",
         [](CTimeGainFilter& f, MeasureInfo&) {
             InfoRecord record;
             f.GetInfo(&record.info);
             const float v = 7.0f;
             // params[2] is the exponent entry (the order is start, linear, exponent), and its
             // setter reads a float through the pointer.
             record.info.params[2].setter(&f, &v);
         }},
        {"linear member", [](CTimeGainFilter& f, MeasureInfo&) { f.m_fLinear = 50.0f; }},
        {"start member", [](CTimeGainFilter& f, MeasureInfo&) { f.m_nStart = 20; }},
        {"sampling frequency only", [](CTimeGainFilter&, MeasureInfo& i) { i.samplingFrequency = 40.0; }},
        {"sample count", [](CTimeGainFilter&, MeasureInfo& i) {
             // 20 samples by 4 traces keeps the total at 80, so the same src block still fits.
             i.samples = 20;
             i.traces = 4;
         }},
    };
    for (const Change& change : changes) {
        CTimeGainFilter filter = MakeFilter({3, 1.0f, 1.0f, 100.0});
        MeasureInfo info = MakeInfo(40, 2, 100.0);
        RunFilter(filter, src, info, false);  // builds the curve for the first state
        change.apply(filter, info);
        // The copy has the same parameters; dropping its curve forces it to build one from
        // scratch.
        CTimeGainFilter fresh = filter;
        fresh.DropCurve();
        EXPECT_TRUE(SameBits(RunFilter(fresh, src, info, false), RunFilter(filter, src, info, false))) << change.what;
    }
}

TEST(TimeGainFilter, NoUsableSamplingFrequencyMeansGainOne)
{
    // Zero, negative, NaN and the smallest subnormal; the last turns 1 / frequency into infinity.
    // Each of these must give an all-ones curve.
    for (const double frequency : {0.0, -500.0, std::nan(""), 4.9e-324}) {
        CTimeGainFilter filter = MakeFilter({2, 1.0f, 1.0f, frequency});
        const MeasureInfo info = MakeInfo(30, 2, frequency);
        filter.BuildCurve(&info);
        ASSERT_EQ(30, filter.GetCurveLength());
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(1.0f, filter.GetCurve()[i]) << frequency;
        const auto src = MakeBlock(30, 2, 1000.0, 2);
        // A start of 5000, far beyond 30 samples, makes the reference gain 1 everywhere, so only
        // the rescaling is compared.
        const Params gainOne = {5000, 1.0f, 1.0f, 1000.0};
        EXPECT_TRUE(SameBits(Reference(src, 30, gainOne, false), RunFilter(filter, src, info, false)));
    }
}

TEST(TimeGainFilter, AbsurdParametersGiveFiniteGains)
{
    // The first two cases sit about 2.1e9 samples before the start at dt = 1e300, a time beyond
    // double range; the second multiplies that time by zero factors. The third has an exponent and
    // a linear term near the float limits. Every gain must still be finite.
    const Params cases[] = {
        {-2147483647 - 1, 1.0f, 3.0e38f, 1.0e-300},  // the time and the linear term overflow
        {-2147483647 - 1, 0.0f, 0.0f, 1.0e-300},     // zero factors of an overflowing time
        {0, 3.0e38f, -3.0e38f, 1.0e-30},
    };
    for (const Params& p : cases) {
        CTimeGainFilter filter = MakeFilter(p);
        const MeasureInfo info = MakeInfo(8, 1, p.frequency);
        filter.BuildCurve(&info);
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::isfinite(filter.GetCurve()[i])) << i;
    }
}

TEST(TimeGainFilter, SavesStartLinearExponentInThatOrder)
{
    CTimeGainFilter filter;
    // The defaults are start 0, linear 1 and exponent 1, written with CR LF line ends.
    EXPECT_EQ("START:0\r\nLINEAR:1\r\nEXPONENT:1\r\n", SaveText(filter));

    filter = MakeFilter({12, 0.125f, 2.5f, 0.0});
    const std::string text = SaveText(filter);
    // Floats are written in their short forms, 2.5 and 0.125.
    EXPECT_EQ("START:12\r\nLINEAR:2.5\r\nEXPONENT:0.125\r\n", text);
    CTimeGainFilter loaded;
    std::istringstream in(text);
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(12, loaded.m_nStart);
    EXPECT_EQ(2.5f, loaded.m_fLinear);
    EXPECT_EQ(0.125f, loaded.m_fExponent);

    // Load fails when the EXPONENT line is absent.
    std::istringstream missing("START:12\r\nLINEAR:2.5\r\n");
    EXPECT_FALSE(CTimeGainFilter().Load(missing));
}

TEST(TimeGainFilter, OnlyTheStartIsRangeChecked)
{
    CTimeGainFilter filter;
    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    ASSERT_EQ(3, record.info.count);
    const char* labels[] = {"Start sample", "Linear", "Exponent"};
    const int kinds[] = {FILTER_PARAM_INT, FILTER_PARAM_FLOAT, FILTER_PARAM_FLOAT};
    // The table points at the filter's own members, so edits through it change this filter.
    const void* values[] = {&filter.m_nStart, &filter.m_fLinear, &filter.m_fExponent};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(labels[k], record.info.params[k].label);
        EXPECT_EQ(kinds[k], record.info.params[k].kind);
        EXPECT_EQ(values[k], record.info.params[k].value);
    }

    const int start = 4096;
    // A start of 4096 is refused: the member keeps 0 and exactly one message box with the range
    // text is recorded.
    record.info.params[0].setter(&filter, &start);
    EXPECT_EQ(0, filter.m_nStart);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Value must be between 0 and 4096", testsupport::Boxes()[0].text);

    const float linear = -5.0f;
    const float exponent = 1.0e6f;
    // Linear and exponent take any value, here -5 and 1e6, and no further box appears.
    record.info.params[1].setter(&filter, &linear);
    record.info.params[2].setter(&filter, &exponent);
    EXPECT_EQ(-5.0f, filter.m_fLinear);
    EXPECT_EQ(1.0e6f, filter.m_fExponent);
    EXPECT_EQ(1u, testsupport::Boxes().size());
}

// A copy, whether constructed or assigned, gets its own curve buffer with the same 16 values.
TEST(TimeGainFilter, CopiesOwnTheirCurve)
{
    CTimeGainFilter filter = MakeFilter({3, 2.0f, 4.0f, 100.0});
    const MeasureInfo info = MakeInfo(16, 1, 100.0);
    filter.BuildCurve(&info);
    CTimeGainFilter copy(filter);
    CTimeGainFilter assigned;
    assigned = filter;
    for (const CTimeGainFilter* other : {&copy, &assigned}) {
        ASSERT_EQ(16, other->GetCurveLength());
        EXPECT_NE(filter.GetCurve(), other->GetCurve());
        EXPECT_TRUE(std::equal(filter.GetCurve(), filter.GetCurve() + 16, other->GetCurve()));
    }
}

}  // namespace

/*
 * Checks the plain FIR and the triangular FIR filters against reference computations written here,
 * on 16-bit and 32-bit sample blocks alike. FirReference and TriangularMean rebuild each filter's
 * two passes trace by trace: a background mean is subtracted from every sample, then the residual
 * is averaged again. Both reference paths turn a window length into a half-width the same way, so
 * negative, even, tiny and oversized lengths can share one case table. The remaining tests cover
 * the saved text, loading, the parameter table with its range-checking setters, the registry
 * entries and cloning through a base pointer.
 */
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "firfilter.h"
#include "testsupport.h"
#include "triangularfirfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

namespace {

using filtertesting::MakeBlock;
using filtertesting::MakeInfo;
using filtertesting::RunFilter;
using filtertesting::BoxMeans;
using filtertesting::InfoRecord;
using filtertesting::SameBits;
using filtertesting::SaveText;

// Background removal with half-width hb, then the low-pass with half-width hl, along
// every trace; windows longer than the trace cut to the longest that fits.
std::vector<float> FirReference(const std::vector<float>& src, int samples, int high, int low)
{
    const std::size_t n = static_cast<std::size_t>(samples);
    // Length to half-width: lengths of 1 or less give 0, others length/2, capped at (n - 1)/2 so
    // the window fits the trace. For n = 64 and length 15 this is 7; for n = 6 it is min(7, 2) =
    // 2; INT_MAX with n = 5 gives 2.
    const auto half = [n](int length) { return std::min<std::size_t>(length > 1 ? length / 2 : 0, (n - 1) / 2); };
    std::vector<float> out(src.size());
    // Each trace is n consecutive samples of src, and t counts traces until the block is used up.
    for (std::size_t t = 0; t * n < src.size(); ++t) {
        const std::vector<float> s(src.begin() + t * n, src.begin() + (t + 1) * n);
        const auto background = BoxMeans(s, half(high));
        std::vector<float> r(n);
        for (std::size_t j = 0; j < n; ++j)
            r[j] = static_cast<float>(s[j] - background[j]);
        // LOW 0 and LOW 1 both map to half-width 0 here.
        const auto smooth = BoxMeans(r, half(low));
        for (std::size_t j = 0; j < n; ++j)
            out[t * n + j] = static_cast<float>(smooth[j]);
    }
    return out;
}

// The triangular mean straight from its definition: weights 1 - |d|/P around the
// centre, the centre counted once more from the second sample on, samples beyond the
// ends left out, divided by the weights applied.
double TriangularMean(const std::vector<double>& x, std::size_t j, std::size_t h)
{
    const double p = static_cast<double>(h + 1);
    const long n = static_cast<long>(x.size());
    // For j > 0 the centre enters once before the loop, and the loop from -h to h adds it again.
    // At j = 0 the loop starts at d = 0, so only the centre and the right side count. With h = 1
    // (P = 2), j = 0 gives (x0 + 0.5 x1)/1.5 and j = 1 gives (2 x1 + 0.5 x0 + 0.5 x2)/3.
    double num = j > 0 ? x[j] : 0.0, den = j > 0 ? 1.0 : 0.0;
    for (long d = j > 0 ? -static_cast<long>(h) : 0; d <= static_cast<long>(h); ++d) {
        const long e = static_cast<long>(j) + d;
        // Samples past either end are skipped, so their weights are left out of den as well.
        if (e < 0 || e >= n)
            continue;
        // With h = 0, P is 1 and only d = 0 keeps a weight, so the mean is the sample itself.
        const double w = 1.0 - std::abs(static_cast<double>(d)) / p;
        num += w * x[static_cast<std::size_t>(e)];
        den += w;
    }
    return num / den;
}

TEST(FIRFilter, MatchesTheReferenceForDefaultAndOtherWindows)
{
    struct Case {
        int low, high, samples;
        const char* why;
    } cases[] = {
        {5, 15, 64, "defaults"},
        {3, 31, 50, "long background"},
        {9, 4, 33, "long low-pass, short background"},
        {0, 15, 40, "LOW 0: no smoothing"},
        {1, 15, 40, "LOW 1: no smoothing"},
        {5, 15, 15, "a trace as long as the window"},
        // Values a hand-written definition file may hold:
        {-7, -3, 20, "negative lengths"},
        {5, 15, 6, "background window longer than the trace"},
        {40, 400, 9, "both windows longer than the trace"},
        {INT_MAX, INT_MAX, 5, "lengths at the int limit"},
        {5, 15, 1, "one sample"},
        {5, 15, 2, "two samples"},
    };
    // Every case runs over three traces at both widths, with MakeBlock scaled to the width's full
    // range.
    for (const Case& c : cases)
        for (const bool is32 : {false, true}) {
            const auto src = MakeBlock(c.samples, 3, is32 ? 2.1e9 : 32767.0, 21);
            CFIRFilter filter;
            filter.m_nLow = c.low;
            filter.m_nHigh = c.high;
            // SameBits demands identical floats, not near ones.
            EXPECT_TRUE(SameBits(FirReference(src, c.samples, c.high, c.low),
                                 RunFilter(filter, src, MakeInfo(c.samples, 3), is32)))
                << c.why << (is32 ? " (32-bit)" : " (16-bit)");
        }
}

TEST(FIRFilter, WindowRulesOnTheirOwn)
{
    const int samples = 48;
    const auto src = MakeBlock(samples, 2, 32767.0, 4);
    const MeasureInfo info = MakeInfo(samples, 2);
    const auto run = [&](int low, int high) {
        CFIRFilter filter;
        filter.m_nLow = low;
        filter.m_nHigh = high;
        return RunFilter(filter, src, info, false);
    };
    // 14/2 and 15/2 are both 7, so both lengths give the same half-width.
    EXPECT_TRUE(SameBits(run(5, 14), run(5, 15)));  // an even length acts like the next odd one
    // HIGH 0 and 1 give half-width 0, so the background equals each sample and every output is
    // zero.
    EXPECT_EQ(std::vector<float>(src.size(), 0.0f), run(5, 0));
    EXPECT_EQ(std::vector<float>(src.size(), 0.0f), run(5, 1));
    // A window longer than the trace acts like the longest one that fits.
    const auto shortSrc = MakeBlock(7, 2, 32767.0, 6);
    CFIRFilter longWindow, fitting;
    // On 7 samples, 499 is capped at (7 - 1)/2 = 3, the same half-width that length 7 gives.
    longWindow.m_nHigh = 499;
    fitting.m_nHigh = 7;
    EXPECT_TRUE(SameBits(RunFilter(fitting, shortSrc, MakeInfo(7, 2), false),
                         RunFilter(longWindow, shortSrc, MakeInfo(7, 2), false)));

    // The background of a constant trace is the trace itself, ends included.
    CFIRFilter box;
    // The default filter runs on two traces of 20 samples, all at -32768.
    EXPECT_EQ(std::vector<float>(40, 0.0f), RunFilter(box, std::vector<float>(40, -32768.0f), MakeInfo(20, 2), false));
    // Pass 1 is the trace minus the plain mean of its clipped window.
    box.m_nLow = 0;
    box.m_nHigh = 7;
    const auto out = RunFilter(box, src, info, false);
    for (int j = 0; j < samples; ++j) {
        double sum = 0.0;
        const int lo = std::max(0, j - 3), hi = std::min(samples - 1, j + 3);
        for (int k = lo; k <= hi; ++k)
            sum += src[k];
        EXPECT_EQ(static_cast<float>(src[j] - sum / (hi - lo + 1)), out[j]) << j;
    }
}

TEST(TriangularFIRFilter, NamedSamplesWithHighThree)
{
    // HIGH 3: P = 2, weights 1 and 0.5; LOW 0 shows the background removal alone.
    const int n = 16;
    for (const bool is32 : {false, true}) {
        const auto x = MakeBlock(n, 1, is32 ? 2.1e9 : 32767.0, 12);
        CTriangularFIRFilter filter;
        filter.m_nHigh = 3;
        filter.m_nLow = 0;
        const auto r = RunFilter(filter, x, MakeInfo(n, 1), is32);
        const auto removed = [&](int j, double background) { return static_cast<float>(x[j] - background); };
        // At j = 0 only the centre (weight 1) and x[1] (weight 0.5) enter, so den is 1.5.
        EXPECT_EQ(removed(0, (x[0] + 0.5 * x[1]) / 1.5), r[0]);
        // From j = 1 on the centre counts twice: 1 + 1 + 0.5 + 0.5 = 3.
        EXPECT_EQ(removed(1, (2.0 * x[1] + 0.5 * x[0] + 0.5 * x[2]) / 3.0), r[1]);
        for (int j = 2; j < n - 1; ++j)
            EXPECT_EQ(removed(j, (2.0 * x[j] + 0.5 * x[j - 1] + 0.5 * x[j + 1]) / 3.0), r[j]) << j;
        // The last sample has no right neighbour: 1 + 1 + 0.5 = 2.5.
        EXPECT_EQ(removed(n - 1, (2.0 * x[n - 1] + 0.5 * x[n - 2]) / 2.5), r[n - 1]);
    }
}

TEST(TriangularFIRFilter, AgreesWithTheWeightedSumsOfItsDefinition)
{
    struct Case {
        int low, high, samples;
    } cases[] = {{5, 15, 64}, {0, 7, 30}, {9, 22, 50}, {4, 1, 20}, {3, 61, 70}, {5, 15, 9},
                   {7, 300, 12}, {-4, -9, 10}, {5, 15, 1}, {5, 15, 2}, {3, 5, 3}};
    // The cases include HIGH 1 (the background is the trace, so the residual is zero), windows
    // longer than the trace, negative lengths and traces of 1 to 3 samples. In {3, 5, 3}, HIGH 5's
    // half-width 2 is capped at 1.
    for (const Case& c : cases)
        for (const bool is32 : {false, true}) {
            const double fullScale = is32 ? 2.1e9 : 32767.0;
            const auto src = MakeBlock(c.samples, 2, fullScale, 8);
            CTriangularFIRFilter filter;
            filter.m_nLow = c.low;
            filter.m_nHigh = c.high;
            const auto out = RunFilter(filter, src, MakeInfo(c.samples, 2), is32);
            const std::size_t n = static_cast<std::size_t>(c.samples);
            const auto half = [n](int length) {
                return std::min<std::size_t>(length > 1 ? length / 2 : 0, (n - 1) / 2);
            };
            for (std::size_t t = 0; t < 2; ++t) {
                std::vector<double> x(src.begin() + t * n, src.begin() + (t + 1) * n), r(n);
                for (std::size_t j = 0; j < n; ++j)
                    r[j] = static_cast<float>(x[j] - TriangularMean(x, j, half(c.high)));
                for (std::size_t j = 0; j < n; ++j)
                    EXPECT_NEAR(TriangularMean(r, j, half(c.low)), out[t * n + j], fullScale * 1e-6)
                        << c.low << "/" << c.high << " sample " << j;
            }
        }
}

TEST(FIRFilters, SaveLoadAndParameters)
{
    CTriangularFIRFilter filter;
    // The defaults are LOW 5 and HIGH 15, one CRLF-ended line each.
    EXPECT_EQ("LOW:5\r\nHIGH:15\r\n", SaveText(filter));
    filter.m_nLow = 3;
    filter.m_nHigh = 41;
    EXPECT_EQ("LOW:3\r\nHIGH:41\r\n", SaveText(filter));
    CTriangularFIRFilter loaded;
    std::istringstream in(SaveText(filter));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(3, loaded.m_nLow);
    EXPECT_EQ(41, loaded.m_nHigh);
    std::istringstream missingHigh("LOW:3\r\n");
    // Load fails when the HIGH line is absent.
    EXPECT_FALSE(CFIRFilter().Load(missingHigh));

    InfoRecord record;
    ASSERT_TRUE(filter.GetInfo(&record.info));
    EXPECT_STREQ("Triangular FIR", record.info.name);
    ASSERT_EQ(2, record.info.count);
    const FilterParam* p = record.info.params;
    const char* labels[] = {"Low", "High"};
    int* members[] = {&filter.m_nLow, &filter.m_nHigh};
    for (int k = 0; k < 2; ++k) {
        EXPECT_STREQ(labels[k], p[k].label);
        EXPECT_EQ(FILTER_PARAM_INT, p[k].kind);
        // Each parameter's value pointer must address the member itself, so the table reads and
        // writes the filter directly.
        EXPECT_EQ(members[k], p[k].value);
        EXPECT_EQ(nullptr, p[k].getter);
        const int before = *members[k];
        // Values outside 0..499 are turned away with exactly one message box and leave the member
        // unchanged.
        for (const int refused : {500, -1}) {
            testsupport::ResetBoxes();
            p[k].setter(p[k].owner, &refused);
            EXPECT_EQ(before, *members[k]);
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("Value must be between 0 and 500", testsupport::Boxes()[0].text);
        }
        // Both ends of the accepted range are stored without any message.
        for (const int accepted : {0, 499}) {
            testsupport::ResetBoxes();
            p[k].setter(p[k].owner, &accepted);
            EXPECT_EQ(accepted, *members[k]);
            EXPECT_TRUE(testsupport::Boxes().empty());
        }
    }
}

TEST(FIRFilters, RegistryKnowsBothAndCopiesTheMostDerivedClass)
{
    const struct {
        int type;
        std::size_t place;
        const char* name;
    } cases[] = {{11, 8, "FIR"}, {14, 9, "Triangular FIR"}};
    for (const auto& c : cases) {
        CFilterFactory* factory = CFilterManager::FindFactoryByType(c.type);
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(factory, FilterFactories()[c.place]);
        EXPECT_STREQ(c.name, factory->GetDisplayName());
    }
    CTriangularFIRFilter filter;
    filter.m_nLow = 9;
    filter.m_bEnabled = 0;
    // CloneFilter, given a base pointer, must return a CTriangularFIRFilter carrying the changed
    // LOW, the default HIGH and the cleared enabled flag.
    std::unique_ptr<CFilter> copy(CFilterManager::CloneFilter(&filter));
    auto* same = dynamic_cast<CTriangularFIRFilter*>(copy.get());
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(9, same->m_nLow);
    EXPECT_EQ(15, same->m_nHigh);
    EXPECT_EQ(0, same->m_bEnabled);
}

}  // namespace

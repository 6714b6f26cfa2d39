/*
 * Tests for the filter list: how it runs a chain of filters over 16- and 32-bit sample blocks
 * through floats, with clamping and truncation back to integers; how it keeps its filters; and how
 * it loads and saves definition files and copies lists. Further tests cover the factory registry,
 * what filters see during edits, and the editor table. Apply's return value decides which buffer
 * holds the chain's data: true means dst, false means src. The small test filters exercise that
 * protocol without real signal processing. Several tests share process-wide state: g_is32bit, the
 * preview globals, the editor table and the modal responder. Scratch files written by testsupport
 * are shared too.
 */
#include "delmeanfilter.h"
#include "filtereditors.h"
#include "filterfactory.h"
#include "filtermanager.h"
#include "filtertesting.h"
#include "hfirfilter.h"
#include "platform/core/modalresponder.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// Test filters: the list's protocol does not depend on what a filter computes.
class SetFilter : public CFilter {
public:
    // Fills every sample with m_value, whatever src holds. The chain tests can then tell exactly
    // which filter's output reached dst.
    explicit SetFilter(float value) : m_value(value) {}
    const char* GetName() const override { return "set"; }
    int GetType() const override { return 100; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
    // Returning true tells the list that the result is in dst, so dst becomes the next filter's
    // input.
    bool Apply(const float*, float* dst, const MeasureInfo* info) override
    {
        std::fill(dst, dst + BlockSize(info), m_value);
        return true;
    }
    float m_value;
};

// The SetFilter base value 0 is never used, because Apply is overridden: each sample becomes src *
// m_scale + m_offset.
class AffineFilter : public SetFilter {
public:
    AffineFilter(float scale, float offset) : SetFilter(0), m_scale(scale), m_offset(offset) {}
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override
    {
        for (std::size_t i = 0; i < BlockSize(info); ++i)
            dst[i] = src[i] * m_scale + m_offset;
        return true;
    }
    float m_scale;
    float m_offset;
};

// Scribbles over dst but says the result stays in src.
class InPlaceFilter : public SetFilter {
public:
    // The fill value 1e30 would clamp to 32767 or INT_MAX if the list ever took dst as the result.
    // A wrongly chosen buffer would therefore show up in the expected numbers.
    InPlaceFilter() : SetFilter(1e30f) {}
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override
    {
        SetFilter::Apply(src, dst, info);
        // False means "the result is still in src"; the list must ignore what was written to dst.
        return false;
    }
};

MeasureInfo Info(int samples, int traces)
{
    return filtertesting::MakeInfo(samples, traces);
}

TEST(FilterListApply, ResultsAreClampedAndTruncatedTowardZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case16 {
        float result;
        short stored;
    } cases16[] = {{40000.0f, 32767}, {-40000.0f, -32768}, {2.9f, 2}, {-2.9f, -2}, {32767.9f, 32767},
                   {-32768.9f, -32768}, {nan, 0}, {INFINITY, 32767}, {-0.5f, 0}};
    for (const Case16& c : cases16) {
        CFilterManager list;
        list.Add(new SetFilter(c.result));
        const std::vector<short> src(6, 1);
        // dst starts at 7, so any sample the list fails to write stays visible.
        std::vector<short> dst(6, 7);
        const MeasureInfo info = Info(3, 2);
        ASSERT_TRUE(list.Apply(src.data(), dst.data(), &info));
        EXPECT_EQ(std::vector<short>(6, c.stored), dst) << c.result;
        // Apply records the data width in the global g_is32bit: 0 after a 16-bit call and 1 after
        // Apply32.
        EXPECT_EQ(0, g_is32bit);
    }

    const struct Case32 {
        float result;
        int stored;
    } cases32[] = {{3.0e9f, INT_MAX}, {-3.0e9f, INT_MIN}, {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN},
                   {2147483520.0f, 2147483520}, {-2.9f, -2}, {nan, 0}, {-INFINITY, INT_MIN}};
    for (const Case32& c : cases32) {
        CFilterManager list;
        list.Add(new SetFilter(c.result));
        const std::vector<int> src(6, 1);
        std::vector<int> dst(6, 7);
        const MeasureInfo info = Info(2, 3);
        ASSERT_TRUE(list.Apply32(src.data(), dst.data(), &info));
        EXPECT_EQ(std::vector<int>(6, c.stored), dst) << c.result;
        EXPECT_EQ(1, g_is32bit);
    }
}

// An empty list copies 32-bit data unchanged. A list with only disabled filters still converts
// through float. For example, 16777217 (2^24 + 1) becomes 16777216, and INT_MAX becomes 2^31 as a
// float, which clamps back to INT_MAX.
TEST(FilterListApply, EmptyListCopiesExactlyDisabledFiltersRoundTripThroughFloat)
{
    const std::vector<int> src32 = {16777217, -16777217, INT_MAX, INT_MIN, 5, 0};
    std::vector<int> dst32(6, 0);
    const MeasureInfo info = Info(3, 2);

    CFilterManager empty;
    ASSERT_TRUE(empty.Apply32(src32.data(), dst32.data(), &info));
    EXPECT_EQ(src32, dst32);

    CFilterManager disabled;
    disabled.Add(new SetFilter(0.0f));
    disabled.GetAt(0)->m_bEnabled = 0;
    // dst32 still holds the empty list's copy; the disabled list's Apply32 rewrites every sample.
    ASSERT_TRUE(disabled.Apply32(src32.data(), dst32.data(), &info));
    EXPECT_EQ((std::vector<int>{16777216, -16777216, INT_MAX, INT_MIN, 5, 0}), dst32);

    // Every short is exactly representable as a float, so the 16-bit round trip through a disabled
    // filter changes nothing.
    const std::vector<short> src16 = {32767, -32768, 0, 1, -1, 12345};
    std::vector<short> dst16(6, 0);
    ASSERT_TRUE(disabled.Apply(src16.data(), dst16.data(), &info));
    EXPECT_EQ(src16, dst16);
}

// Worked through, src {0,1,2,-3} becomes {1,2,3,-2} after +1. InPlaceFilter returns false, so its
// 1e30 scribble is ignored and the data stay as they are. The *2 step then gives {2,4,6,-4}. The
// disabled *100 filter is skipped.
TEST(FilterListApply, ChainRunsInOrderAndSwapsOnlyOnTrue)
{
    CFilterManager list;
    list.Add(new AffineFilter(1.0f, 1.0f));  // +1
    list.Add(new InPlaceFilter);             // result stays where it is
    list.Add(new AffineFilter(2.0f, 0.0f));  // *2
    list.Add(new AffineFilter(100.0f, 0.0f));
    list.GetAt(3)->m_bEnabled = 0;
    const std::vector<short> src = {0, 1, 2, -3};
    std::vector<short> dst(4, 0);
    const MeasureInfo info = Info(2, 2);
    ASSERT_TRUE(list.Apply(src.data(), dst.data(), &info));
    EXPECT_EQ((std::vector<short>{2, 4, 6, -4}), dst);
}

// A block with zero or negative traces, or zero samples, succeeds without writing. Negative
// samples with positive traces, or a size too large to allocate, fail. In every case dst keeps its
// 9s.
TEST(FilterListApply, BlocksWithoutTracesOrWithBadSizes)
{
    CFilterManager list;
    list.Add(new SetFilter(5.0f));
    const std::vector<short> src(4, 1);
    std::vector<short> dst(4, 9);

    struct Case {
        int samples;
        int traces;
        bool ok;
    } cases[] = {{4, 0, true}, {4, -3, true}, {0, 5, true}, {-1, 1, false}, {INT_MIN, 2, false},
                 // Far more than can be allocated: refused, not a crash.
                 {INT_MAX, INT_MAX, false}};
    for (const Case& c : cases) {
        const MeasureInfo info = Info(c.samples, c.traces);
        EXPECT_EQ(c.ok, list.Apply(src.data(), dst.data(), &info)) << c.samples << " x " << c.traces;
        EXPECT_EQ(std::vector<short>(4, 9), dst) << "dst untouched";
    }
    const MeasureInfo info = Info(2, 2);
    // A null source, null destination or null info each make Apply fail.
    EXPECT_FALSE(list.Apply(nullptr, dst.data(), &info));
    EXPECT_FALSE(list.Apply(src.data(), nullptr, &info));
    EXPECT_FALSE(list.Apply(src.data(), dst.data(), nullptr));
}

// Add returns the new index. RemoveAt shifts later filters down, so the filter added second ends
// up at index 0. Out-of-range indexes give false or null rather than touching memory.
TEST(FilterList, AddRemoveAndIndexes)
{
    CFilterManager list;
    EXPECT_EQ(0, list.Add(new SetFilter(1)));
    EXPECT_EQ(1, list.Add(new SetFilter(2)));
    EXPECT_TRUE(list.IsValidIndex(1));
    EXPECT_FALSE(list.IsValidIndex(2));
    EXPECT_FALSE(list.IsValidIndex(-1));
    EXPECT_EQ(nullptr, list.GetAt(-1));
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_TRUE(list.RemoveAt(0));
    ASSERT_EQ(1, list.GetSize());
    EXPECT_EQ(2.0f, static_cast<SetFilter*>(list.GetAt(0))->m_value);
}

// The definition file tests use the registered DC adjustment (type 1: START, END) and
// time gain (type 2: START, LINEAR, EXPONENT) filters, read back through GetInfo.
std::vector<double> Values(CFilter* filter)
{
    FilterInfo info;
    filter->GetInfo(&info);
    std::vector<double> values;
    for (int i = 0; i < info.count; ++i) {
        const FilterParam& p = info.params[i];
        if (p.kind == FILTER_PARAM_FLOAT)
            values.push_back(p.value ? *static_cast<float*>(p.value)
                                     : reinterpret_cast<FilterFloatGetter>(p.getter)(filter));
        else if (p.kind == FILTER_PARAM_CHOICE)
            values.push_back(*static_cast<FilterChoiceSet*>(p.value)->selected);
        else
            values.push_back(p.value ? *static_cast<int*>(p.value) : reinterpret_cast<FilterIntGetter>(p.getter)(filter));
    }
    delete[] info.params;
    return values;
}

// The types and values are collected even when the load fails, so a test can check that the list
// kept what it held before.
struct Loaded {
    bool ok;
    std::vector<int> types;
    std::vector<std::vector<double>> values;
};

// Successive calls must give distinct paths, because the load tests compare the remembered file
// name with the one from an earlier load.
Loaded LoadText(CFilterManager& list, const std::string& text)
{
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", text);
    Loaded result{list.Load(path.c_str()), {}, {}};
    for (int i = 0; i < list.GetSize(); ++i) {
        result.types.push_back(list.GetAt(i)->GetType());
        result.values.push_back(Values(list.GetAt(i)));
    }
    return result;
}

class DefinitionFile : public testing::Test {
protected:
    void SetUp() override
    {
        // A failure in SetUp stops the test body, so no test runs against a registry missing these
        // two types.
        if (!CFilterManager::FindFactoryByType(1) || !CFilterManager::FindFactoryByType(2))
            GTEST_FAIL() << "the DC adjustment and time gain filters must be registered";
    }
    // A list holding one DC adjustment filter (start 1, end 2) from an earlier load.
    void LoadFormer(CFilterManager& list)
    {
        ASSERT_TRUE(LoadText(list, "FILTER:1\r\nSTART:1\r\nEND:2\r\n").ok);
        // former is the remembered path that a failing load or save must leave unchanged.
        former = list.GetFileName();
    }
    std::string former;
};

TEST_F(DefinitionFile, SavesDefaultsInTheDocumentedLayout)
{
    CFilterManager list;
    list.Add(CFilterManager::FindFactoryByType(1)->Create());
    list.Add(CFilterManager::FindFactoryByType(2)->Create());
    const std::string path = testsupport::ScratchDir() + "/chain.fdf";
    ASSERT_TRUE(list.Save(path.c_str()));
    // The layout is CRLF line ends, a FILTER:type line, then that filter's settings as KEY:value
    // lines in a fixed order.
    EXPECT_EQ("FILTER:1\r\nSTART:0\r\nEND:0\r\nFILTER:2\r\nSTART:0\r\nLINEAR:1\r\nEXPONENT:1\r\n",
              testsupport::ReadFile(path));
    EXPECT_EQ(path, list.GetFileName());

    // Loading it back gives the same bytes again, all filters enabled.
    list.GetAt(0)->m_bEnabled = 0;
    CFilterManager again;
    ASSERT_TRUE(again.Load(path.c_str()));
    ASSERT_EQ(2, again.GetSize());
    EXPECT_EQ(1, again.GetAt(0)->m_bEnabled);
    const std::string copy = testsupport::ScratchDir() + "/copy.fdf";
    ASSERT_TRUE(again.Save(copy.c_str()));
    EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(copy));
}

// What a load passes over is named entry by entry, with its line: a filter of an
// unknown type once (its own lines with it), a line of a known filter that is none of
// its settings, a setting without a number, and each run of other text. Blank lines
// hold nothing and are never named.
TEST_F(DefinitionFile, LoadSkipsStrayLinesUnknownTypesAndLongLinesAndNamesThem)
{
    const std::string text = "text that belongs to no filter";
    auto notSetting = [](const std::string& line) {
        return "a line that is not read as a setting of the filter \"DC adjustment\" (" + line + ")";
    };
    const struct Case {
        const char* name;
        std::string text;
        std::vector<int> types;
        std::vector<std::vector<double>> values;
        std::vector<std::string> passedOver;
    } cases[] = {
        {"unknown type", "FILTER:6\r\nSTART:10\r\nFILTER:1\r\nSTART:3\r\nEND:9\r\n", {1}, {{3, 9}},
         {"line 1: a filter of a type this program does not know (FILTER:6)"}},
        {"LF only", "FILTER:1\nSTART:3\nEND:9\n", {1}, {{3, 9}}, {}},
        {"blanks and trailing text", "FILTER: 2 time gain\r\nSTART:4\r\nLINEAR:2.5\r\nEXPONENT:0.5\r\n",
         {2}, {{4, 2.5, 0.5}}, {}},
        {"stray lines", "# comment\r\n\r\nFILTER:1\r\nnoise\r\nSTART:3\r\nEND:9\r\ntrailer\r\n\r\n", {1}, {{3, 9}},
         {"line 1: " + text, "line 4: " + text, "line 7: " + text}},
        {"long lines", std::string(300, 'x') + "\r\nFILTER:1" + std::string(100, ' ') + "\r\nFILTER:1\r\nSTART:" +
                           std::string(400, '7') + "\r\nSTART:5\r\nEND:6\r\n",
         {1}, {{5, 6}}, {"line 1: " + text, "line 4: " + notSetting("START:" + std::string(34, '7') + "...")}},
        {"unknown settings", "FILTER:1\r\nSTARTING\r\nLEVEL:4\r\nSTART:5\r\nSTART:6\r\nEND:7\r\nWINDOW:3\r\n", {1},
         {{0, 7}},
         {"line 2: a setting of the filter \"DC adjustment\" without a number (STARTING)",
          "line 3: " + notSetting("LEVEL:4"), "line 4: " + notSetting("START:5"), "line 5: " + notSetting("START:6"),
          "line 7: " + notSetting("WINDOW:3")}},
        {"no filter line", "nothing here\r\nnor here\r\n", {}, {}, {"line 1: " + text}},
        {"empty file", "", {}, {}, {}},
        {"blank lines only", "\r\n  \r\n\t\n", {}, {}, {}},
        {"huge type", "FILTER:99999999999\r\nFILTER:-1\r\n", {}, {},
         {"line 1: " + text, "line 2: a filter of a type this program does not know (FILTER:-1)"}},
    };
    for (const Case& c : cases) {
        CFilterManager list;
        LoadFormer(list);
        const Loaded loaded = LoadText(list, c.text);
        EXPECT_TRUE(loaded.ok) << c.name;
        EXPECT_EQ(c.types, loaded.types) << c.name;
        EXPECT_EQ(c.values, loaded.values) << c.name;
        // Even a load that finds no filters remembers the new path.
        EXPECT_NE(former, list.GetFileName()) << c.name << ": the loaded path is remembered";
        std::vector<std::string> passedOver;
        for (const platform::FileError& note : list.GetPassedOver()) {
            // Each note carries the path of the file it came from.
            EXPECT_EQ(list.GetFileName(), note.file) << c.name;
            passedOver.push_back(note.Reason());
        }
        EXPECT_EQ(c.passedOver, passedOver) << c.name;
    }
}

// A filter missing any of its keys fails the whole load. The list keeps its earlier filter {1, 2}
// and its path, and no passed-over notes are left behind.
TEST_F(DefinitionFile, MissingKeyFailsAndKeepsTheList)
{
    const char* texts[] = {
        "FILTER:1\r\nSTART:3\r\n",
        // The keys of the next filter never stand in for a missing one.
        "FILTER:1\r\nSTART:3\r\nFILTER:1\r\nSTART:4\r\nEND:8\r\n",
        "FILTER:2\r\nSTART:3\r\nLINEAR:1\r\nFILTER:1\r\nEXPONENT:2\r\n",
    };
    for (const char* text : texts) {
        CFilterManager list;
        LoadFormer(list);
        const Loaded loaded = LoadText(list, text);
        EXPECT_FALSE(loaded.ok) << text;
        EXPECT_TRUE(list.GetPassedOver().empty()) << text;
        EXPECT_EQ(std::vector<int>{1}, loaded.types) << text;
        EXPECT_EQ((std::vector<std::vector<double>>{{1, 2}}), loaded.values) << text;
        EXPECT_EQ(former, list.GetFileName()) << text;
    }
    CFilterManager list;
    LoadFormer(list);
    // A file that does not exist and a null path fail the same way and keep the list.
    EXPECT_FALSE(list.Load((testsupport::ScratchDir() + "/missing.fdf").c_str()));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_EQ(1, list.GetSize());
}

// Saving to a folder that does not exist, or to a path that is itself a folder, fails. Neither the
// remembered path nor the earlier file changes.
TEST_F(DefinitionFile, SaveFailureKeepsTheOldFileAndThePath)
{
    CFilterManager list;
    LoadFormer(list);
    const std::string oldText = testsupport::ReadFile(former);

    const std::string folder = testsupport::ScratchDir();
    EXPECT_FALSE(list.Save((folder + "/no/such/folder/list.fdf").c_str()));
    EXPECT_FALSE(list.Save(folder.c_str()));  // a folder is never replaced
    EXPECT_EQ(former, list.GetFileName());
    EXPECT_EQ(oldText, testsupport::ReadFile(former));

    // Null means the remembered path; a list that never had one cannot save.
    list.Clear();
    // After Clear, saving to the remembered path writes an empty list, which is an empty file.
    ASSERT_TRUE(list.Save(nullptr));
    EXPECT_EQ("", testsupport::ReadFile(former));
    CFilterManager fresh;
    EXPECT_FALSE(fresh.Save(nullptr));
}

// A definition file larger than any real list, or of more filters, is refused with
// its reason before it costs memory; the list keeps what it held, and a list beyond
// the limits is never written.
TEST_F(DefinitionFile, FilesBeyondTheLimitsAreRefusedAndKeepTheList)
{
    std::string tooMany;
    // The loop writes kMaxFilters + 1 threshold filters (type 12), one more than allowed.
    for (std::size_t i = 0; i <= CFilterManager::kMaxFilters; ++i)
        tooMany += "FILTER:12\nLEVEL:1\n";
    std::string tooLarge = "FILTER:1\r\nSTART:0\r\nEND:0\r\n";
    // This pads a valid one-filter file with newlines to one byte over kMaxFileBytes.
    tooLarge.resize(CFilterManager::kMaxFileBytes + 1, '\n');
    for (const std::string* text : {&tooMany, &tooLarge}) {
        CFilterManager list;
        LoadFormer(list);
        EXPECT_FALSE(LoadText(list, *text).ok);
        EXPECT_FALSE(list.GetError().message.empty());
        EXPECT_EQ(1, list.GetSize());
        EXPECT_EQ(former, list.GetFileName());
    }
    CFilterManager most;
    // Dropping the first filter leaves exactly kMaxFilters, which loads with no error message.
    ASSERT_TRUE(LoadText(most, tooMany.substr(std::string("FILTER:12\nLEVEL:1\n").size())).ok);
    EXPECT_EQ(static_cast<int>(CFilterManager::kMaxFilters), most.GetSize());
    EXPECT_TRUE(most.GetError().message.empty());
    const std::string path = testsupport::ScratchDir() + "/most.fdf";
    ASSERT_TRUE(most.Save(path.c_str()));
    most.Add(CFilterManager::FindFactoryByType(12)->Create());
    // One filter over the limit makes Save fail. The reload below shows the file written before is
    // still there, with kMaxFilters filters.
    EXPECT_FALSE(most.Save(path.c_str()));
    CFilterManager again;
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(static_cast<int>(CFilterManager::kMaxFilters), again.GetSize());
}

// Assign recreates each filter through its factory, so the factory-less SetFilter is dropped and
// the copy holds one filter. Unlike a load, the enabled flag and the file name are copied.
TEST_F(DefinitionFile, AssignMakesAnIndependentDeepCopy)
{
    CFilterManager list;
    LoadFormer(list);
    list.Add(new SetFilter(3.0f));  // a class without a factory is not copied
    list.GetAt(0)->m_bEnabled = 0;
    CFilterManager copy;
    ASSERT_TRUE(copy.Assign(list));
    ASSERT_EQ(1, copy.GetSize());
    EXPECT_NE(list.GetAt(0), copy.GetAt(0));
    EXPECT_EQ(0, copy.GetAt(0)->m_bEnabled);
    EXPECT_EQ(list.GetFileName(), copy.GetFileName());
    EXPECT_EQ(Values(list.GetAt(0)), Values(copy.GetAt(0)));

    // Assigning a list to itself leaves it intact.
    ASSERT_TRUE(copy.Assign(copy));
    EXPECT_EQ(1, copy.GetSize());
    list.Clear();
    // Clearing the source leaves the copy's values as they were, so no filter object is shared.
    EXPECT_EQ((std::vector<double>{1, 2}), Values(copy.GetAt(0)));
}

// Class-name lookup matches the name RuntimeClassName gives for an object, so a source-level name
// such as CDCFilter finds nothing. For every factory, the filter it creates is enabled and agrees
// with it on type and name. CloneFilter keeps the disabled state and the class.
TEST(FilterRegistry, LooksUpByTypeAndExactClass)
{
    EXPECT_EQ(nullptr, CFilterManager::FindFactoryByType(6));
    EXPECT_EQ(nullptr, CFilterManager::FindFactoryByType(0));
    EXPECT_EQ(nullptr, CFilterManager::FindFactoryByClassName("CDCFilter"));  // run-time names, not source names
    EXPECT_EQ(nullptr, CFilterManager::FindFactoryByClassName(nullptr));
    for (CFilterFactory* factory : FilterFactories()) {
        std::unique_ptr<CFilter> made(factory->Create());
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(1, made->m_bEnabled);
        EXPECT_EQ(factory->GetType(), made->GetType());
        EXPECT_STREQ(factory->GetDisplayName(), made->GetName());
        EXPECT_EQ(factory, CFilterManager::FindFactoryByType(factory->GetType()));
        EXPECT_EQ(factory, CFilterManager::FindFactoryByClassName(RuntimeClassName(*made)));
        made->m_bEnabled = 0;
        std::unique_ptr<CFilter> copy(CFilterManager::CloneFilter(made.get()));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(0, copy->m_bEnabled);
        EXPECT_EQ(factory, CFilterManager::FindFactoryByClassName(RuntimeClassName(*copy)));
    }
}

// Registry order is the order shown in the list of available filters; the type numbers do not
// follow it.
TEST(FilterRegistry, ElevenClassesInTheOrderUsersSee)
{
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "DC adjustment"}, {2, "Time gain"}, {8, "Delete mean trace"}, {4, "Average"},
        {5, "Median"},        {3, "Custom gain"}, {10, "AGC"},            {12, "Threshold"},
        {11, "FIR"},          {14, "Triangular FIR"}, {13, "HFIR"}};
    std::vector<std::pair<int, std::string>> actual;
    for (CFilterFactory* factory : FilterFactories())
        actual.emplace_back(factory->GetType(), factory->GetDisplayName());
    EXPECT_EQ(expected, actual);
}

// Blocks without samples or traces, with null buffers: every filter of the registry says
// the block is done without reading or writing, with its defaults and in the settings
// that take other paths.
TEST(FilterRegistry, EmptyBlockTouchesNoMemory)
{
    std::vector<std::unique_ptr<CFilter>> filters;
    for (CFilterFactory* factory : FilterFactories())
        filters.emplace_back(factory->Create());
    auto partMean = std::make_unique<CDelMeanFilter>();
    partMean->m_bEntireDataSet = 0;
    partMean->m_nLast = 5;
    filters.push_back(std::move(partMean));
    auto hfirFromTop = std::make_unique<CHFIRFilter>();
    hfirFromTop->m_nStart = 0;
    filters.push_back(std::move(hfirFromTop));

    // The blocks have zero or negative samples with some traces, or samples with zero or negative
    // traces. Each filter must return true with null buffers.
    const MeasureInfo blocks[] = {Info(0, 3), Info(0, 30), Info(-5, 3), Info(-5, 30), Info(8, 0), Info(8, -2)};
    for (const std::unique_ptr<CFilter>& filter : filters) {
        ASSERT_NE(nullptr, filter);
        for (const MeasureInfo& info : blocks)
            EXPECT_TRUE(filter->Apply(nullptr, nullptr, &info))
                << filter->GetName() << ", " << info.samples << " samples, " << info.traces << " traces";
    }
}

}  // namespace

namespace {

// Every registered filter with values other than its defaults, as the library writes it.
std::string AllFiltersText()
{
    std::string gains;
    // The gains cycle through 2, 5 and 8: for i = 3, (9 % 9) gives 0, so the gain is 2 again.
    for (int i = 0; i < 32; ++i)
        gains += "GAIN:" + std::to_string(2 + (i * 3) % 9) + "\r\n";
    const std::string text = "FILTER:1\r\nSTART:10\r\nEND:20\r\n"
                             "FILTER:2\r\nSTART:5\r\nLINEAR:1.5\r\nEXPONENT:0.25\r\n"
                             "FILTER:8\r\nFIRST:2\r\nLAST:7\r\nFILE:0\r\n"
                             "FILTER:4\r\nGRID:5\r\n"
                             "FILTER:5\r\nGRID:11\r\n"
                             "FILTER:3\r\n" +
                             gains +
                             "UPPER:10\r\nLOWER:2\r\n"
                             "FILTER:10\r\nSCALE:3000\r\nWINDOW:41\r\n"
                             "FILTER:12\r\nLEVEL:250\r\n"
                             "FILTER:11\r\nLOW:3\r\nHIGH:21\r\n"
                             "FILTER:14\r\nLOW:7\r\nHIGH:9\r\n"
                             "FILTER:13\r\nLOW:2\r\nHIGH:30\r\nSTART:64\r\n";
    return text;
}

// Loading and saving again gives the file back byte for byte.
TEST(DefinitionFileAllFilters, ElevenFiltersRoundTripByteForByte)
{
    const std::string text = AllFiltersText();
    const std::string dir = testsupport::ScratchDir();
    const std::string in = testsupport::WriteFile(dir + "/all.fdf", text);
    CFilterManager list;
    ASSERT_TRUE(list.Load(in.c_str()));
    ASSERT_EQ(11, list.GetSize());
    const std::string out = dir + "/again.fdf";
    ASSERT_TRUE(list.Save(out.c_str()));
    EXPECT_EQ(text, testsupport::ReadFile(out));
}

// A file from a Windows editor (a UTF-8 byte-order mark first) or an old Macintosh tool
// (CR alone ends each line) holds the same filters; they are saved the library's way.
TEST(DefinitionFileAllFilters, ByteOrderMarkAndCrLineEndsReadTheSameFilters)
{
    const std::string text = AllFiltersText();
    std::string crOnly;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\n')
            crOnly += text[i];
    const std::string dir = testsupport::ScratchDir();
    for (const std::string& form : {"\xEF\xBB\xBF" + text, crOnly, "\xEF\xBB\xBF" + crOnly}) {
        const std::string in = testsupport::WriteFile(dir + "/other.fdf", form);
        CFilterManager list;
        ASSERT_TRUE(list.Load(in.c_str())) << form;
        EXPECT_EQ(11, list.GetSize()) << form;
        const std::string out = dir + "/again.fdf";
        ASSERT_TRUE(list.Save(out.c_str()));
        EXPECT_EQ(text, testsupport::ReadFile(out)) << form;
    }
}

}  // namespace

namespace {

// Records what the preview globals hold while its settings "dialog" runs.
class PreviewProbe : public CFilter {
public:
    const char* GetName() const override { return "probe"; }
    int GetType() const override { return 101; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
    // Edit copies what g_previewIn holds and returns answer, so the list's edit call can be made
    // to succeed or fail.
    bool Edit(platform::WindowHandle) override
    {
        sawOut = g_previewOut != nullptr;
        sawInfo = g_previewInfo ? *g_previewInfo : MeasureInfo{};
        if (g_previewIn && g_previewInfo)
            seen.assign(g_previewIn, g_previewIn + BlockSize(g_previewInfo));
        return answer;
    }
    std::vector<float> seen;
    MeasureInfo sawInfo;
    bool sawOut = false;
    bool answer = true;
};

// The settings dialog previews the data as the enabled filters before it leave them; the
// edited filter itself and the ones after it do not count.
TEST(FilterListEditFilter, PreviewHoldsTheDataAfterTheEnabledFiltersBeforeIt)
{
    CFilterManager list;
    list.Add(new AffineFilter(1.0f, 10.0f));   // +10
    list.Add(new AffineFilter(3.0f, 0.0f));    // disabled below
    list.Add(new InPlaceFilter);               // leaves its result in place
    list.Add(new AffineFilter(2.0f, 0.0f));    // *2
    auto* probe = new PreviewProbe;
    list.Add(probe);
    list.Add(new AffineFilter(100.0f, 0.0f));  // after the edited filter
    list.GetAt(1)->m_bEnabled = 0;
    probe->m_bEnabled = 0;  // the edited filter opens whether it is enabled or not

    std::vector<int> data = {1, -2, 3, 16777217};
    const MeasureInfo info = Info(2, 2);
    EXPECT_TRUE(list.EditFilter32(4, nullptr, data.data(), &info));
    EXPECT_EQ((std::vector<float>{22.0f, 16.0f, 26.0f, 33554452.0f}), probe->seen);
    EXPECT_TRUE(probe->sawOut);
    EXPECT_EQ(2, probe->sawInfo.samples);
    EXPECT_EQ(2, probe->sawInfo.traces);
    EXPECT_EQ(1, g_is32bit);
    // After the edit the preview globals are null again, so nothing points at the block once the
    // call returns.
    EXPECT_EQ(nullptr, g_previewIn);
    EXPECT_EQ(nullptr, g_previewOut);
    EXPECT_EQ(nullptr, g_previewInfo);
    EXPECT_EQ((std::vector<int>{1, -2, 3, 16777217}), data) << "the data are only previewed";

    // With the probe answering false, EditFilter returns false. The 16-bit data {4,5,6,7} are
    // previewed as (x + 10) * 2 = {28,30,32,34}.
    probe->answer = false;
    std::vector<short> data16 = {4, 5, 6, 7};
    EXPECT_FALSE(list.EditFilter(4, nullptr, data16.data(), &info));
    EXPECT_EQ((std::vector<float>{28.0f, 30.0f, 32.0f, 34.0f}), probe->seen);
    EXPECT_EQ(0, g_is32bit);
    EXPECT_EQ(nullptr, g_previewIn);
}

}  // namespace

namespace {

// A user with a decimal comma writes and reads the same definition files.
TEST(DefinitionFileAllFilters, DecimalCommaLocaleChangesNothing)
{
    // The test is skipped rather than failed where the platform lacks such a locale.
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale is installed";
    // EXPONENT:3.2e+009 must come back with the same three-digit exponent, and every decimal point
    // must stay a point under the comma locale.
    std::string text = "FILTER:2\r\nSTART:5\r\nLINEAR:1.5\r\nEXPONENT:3.2e+009\r\nFILTER:3\r\nGAIN:2.5\r\nGAIN:1\r\n";
    for (int i = 2; i < 32; ++i)
        text += "GAIN:1.25\r\n";
    text += "UPPER:3\r\nLOWER:1\r\n";
    const std::string dir = testsupport::ScratchDir();
    const std::string in = testsupport::WriteFile(dir + "/comma.fdf", text);
    CFilterManager list;
    ASSERT_TRUE(list.Load(in.c_str()));
    ASSERT_EQ(2, list.GetSize());
    const std::string out = dir + "/again.fdf";
    ASSERT_TRUE(list.Save(out.c_str()));
    EXPECT_EQ(text, testsupport::ReadFile(out));

    const std::string rad = testsupport::WriteFile(dir + "/LINE01.RAD",
                                                   "SAMPLES:512\r\nFREQUENCY:1234.5678\r\nDISTANCE FLAG:0\r\n"
                                                   "TIME FLAG:1\r\nTIME INTERVAL:0.25\r\nANTENNA SEPARATION:0.5\r\n"
                                                   "LAST TRACE:10\r\n");
    MeasureInfo info;
    // MeasureInfoLoad returns 1 on success. The numbers with a decimal point must be read as
    // written, despite the locale.
    ASSERT_EQ(1, MeasureInfoLoad(&info, rad.c_str()));
    EXPECT_EQ(1234.5678, info.samplingFrequency);
    EXPECT_EQ(0.25, info.traceInterval);
}

}  // namespace

namespace {

// What the table's editors saw.
struct EditorCalls {
    int filterEdits = 0;
    int listEdits = 0;
    const CFilter* filter = nullptr;
    int listSize = -1;
    bool data32 = false;
};
// The fake editors write here; EditorTableScope resets it.
EditorCalls g_calls;

bool FakeFilterEditor(CFilter& filter, platform::WindowHandle)
{
    ++g_calls.filterEdits;
    g_calls.filter = &filter;
    // Disabling the filter lets the test see that the editor got the list's own object, not a
    // copy.
    filter.m_bEnabled = 0;
    return true;
}

// Confirms after adding a DC adjustment to the working copy.
bool FakeListEditor(CFilterManager& list, platform::WindowHandle, void*, bool data32, const MeasureInfo*)
{
    ++g_calls.listEdits;
    g_calls.listSize = list.GetSize();
    g_calls.data32 = data32;
    // The list's edit must take this added filter back when the editor returns true; the test sees
    // the size go from 1 to 2.
    list.Add(CFilterManager::FindFactoryByType(1)->Create());
    return true;
}

// Puts the table back as this program has it: no dialog part, so no editor.
struct EditorTableScope {
    // The destructor runs even when an ASSERT ends the test early, so later tests find the table
    // and the responder empty.
    ~EditorTableScope()
    {
        SetFilterEditFunction(1, nullptr);
        SetFilterListEditFunction(nullptr);
        platform::SetModalResponder({});
        g_calls = {};
    }
};

// The engine opens editors only through its table, which this program's engine fills
// with none: a filter's edit then gets the base's box and the list's edit is refused.
// What the table holds is called with the filter or a working copy of the list, and a
// responder answers in place of either.
TEST(FilterEditors, EditsGoThroughTheTable)
{
    EditorTableScope scope;
    CFilterManager list;
    list.Add(CFilterManager::FindFactoryByType(1)->Create());
    std::vector<short> data(8);
    const MeasureInfo info = Info(4, 2);

    // With no editor registered, a filter's Edit shows the base's "Not implemented" box and
    // returns false.
    EXPECT_FALSE(list.GetAt(0)->Edit(nullptr));
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Not implemented", testsupport::Boxes()[0].caption);
    EXPECT_FALSE(list.Edit(nullptr, data.data(), &info));
    EXPECT_EQ(1, list.GetSize());

    SetFilterEditFunction(1, &FakeFilterEditor);
    SetFilterListEditFunction(&FakeListEditor);
    EXPECT_TRUE(list.EditFilter(0, nullptr, data.data(), &info));
    EXPECT_EQ(1, g_calls.filterEdits);
    EXPECT_EQ(list.GetAt(0), g_calls.filter);
    EXPECT_EQ(0, list.GetAt(0)->m_bEnabled);

    std::vector<int> data32(8);
    EXPECT_TRUE(list.Edit32(nullptr, data32.data(), &info));
    EXPECT_EQ(1, g_calls.listEdits);
    EXPECT_EQ(1, g_calls.listSize);
    EXPECT_TRUE(g_calls.data32);
    EXPECT_EQ(2, list.GetSize());

    std::vector<std::string> titles;
    platform::SetModalResponder([&](const platform::ModalRequest& request) {
        titles.push_back(request.title);
        return platform::IDCANCEL;
    });
    // The responder answers IDCANCEL before either fake is reached: both calls return false, the
    // call counts stay at 1 and the list keeps 2 filters.
    EXPECT_FALSE(list.EditFilter(1, nullptr, data.data(), &info));
    EXPECT_FALSE(list.Edit(nullptr, data.data(), &info));
    EXPECT_EQ((std::vector<std::string>{"DC adjustment filter settings", "Filter Manager"}), titles);
    EXPECT_EQ(1, g_calls.filterEdits);
    EXPECT_EQ(1, g_calls.listEdits);
    EXPECT_EQ(2, list.GetSize());
}

}  // namespace

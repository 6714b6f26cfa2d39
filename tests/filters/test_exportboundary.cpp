// The library as the program sees it: only its exported functions.

#include "filters/tracefx.h"
#include "platform/core/fileerror.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two filters: type 1 with START 3 and END 9, read back as "DC adjustment", then type 2 with
// START, LINEAR and EXPONENT, read back as "Time gain". The text has seven lines.
const char kTwoFilters[] = "FILTER:1\r\nSTART:3\r\nEND:9\r\nFILTER:2\r\nSTART:0\r\nLINEAR:2\r\nEXPONENT:1\r\n";

// The load is checked with EXPECT so the test goes on after a failure. The caller owns the handle
// and must pass it to FilterListDestroy.
FilterListHandle LoadedList(const std::string& text = kTwoFilters)
{
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", text);
    FilterListHandle list = FilterListCreate();
    EXPECT_EQ(1, FilterListLoad(list, path.c_str()));
    return list;
}

MeasureInfo Block(int samples, int traces)
{
    MeasureInfo info;
    info.samples = samples;
    info.traces = traces;
    info.samplingFrequency = 1000.0;
    return info;
}

// For a null handle, buffer, record or path, the exports return 0. The two Destroy calls return 1
// for null, as freeing nothing succeeds.
TEST(ExportBoundary, NullHandlesAndArgumentsAreRefused)
{
    short s16[4] = {};
    int s32[4] = {};
    const MeasureInfo info = Block(2, 2);
    FilterInfo* record = FilterInfoCreate();
    EXPECT_EQ(0, FilterListApply(nullptr, s16, s16, info));
    EXPECT_EQ(0, FilterListApply32(nullptr, s32, s32, info));
    EXPECT_EQ(nullptr, FilterListCreateCopy(nullptr));
    EXPECT_EQ(1, FilterListDestroy(nullptr));
    EXPECT_EQ(0, FilterListEdit(nullptr, nullptr, s16, info));
    EXPECT_EQ(0, FilterListEdit32(nullptr, nullptr, s32, info));
    EXPECT_EQ(0, FilterListEditFilter(nullptr, nullptr, s16, info, 0));
    EXPECT_EQ(0, FilterListEditFilter32(nullptr, nullptr, s32, info, 0));
    EXPECT_EQ(0, FilterListGetFilter(nullptr, record, 0));
    EXPECT_EQ(0, FilterListGetSize(nullptr));
    EXPECT_EQ(0, FilterListLoad(nullptr, "x.fdf"));
    EXPECT_EQ(0, FilterListRemoveFilter(nullptr, 0));
    EXPECT_EQ(0, FilterListSave(nullptr, "x.fdf"));
    EXPECT_EQ(0, MeasureInfoLoad(nullptr, "x.rad"));
    EXPECT_EQ(1, FilterInfoDestroy(nullptr));

    // On a real list, a refused call leaves it intact with both filters.
    FilterListHandle list = LoadedList();
    EXPECT_EQ(0, FilterListApply(list, nullptr, s16, info));
    EXPECT_EQ(0, FilterListApply32(list, s32, nullptr, info));
    EXPECT_EQ(0, FilterListEditFilter(list, nullptr, nullptr, info, 0));
    EXPECT_EQ(0, FilterListGetFilter(list, nullptr, 0));
    EXPECT_EQ(0, FilterListLoad(list, nullptr));
    EXPECT_EQ(2, FilterListGetSize(list));
    FilterListDestroy(list);
    FilterInfoDestroy(record);
    // No refusal may raise a message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(ExportBoundary, FilterInfoIsReusedForEveryIndexWithoutLeaks)
{
    // A fresh record has no name, flag or parameters until FilterListGetFilter fills it.
    FilterInfo* record = FilterInfoCreate();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(nullptr, record->name);
    EXPECT_EQ(nullptr, record->enabled);
    EXPECT_EQ(0, record->count);
    EXPECT_EQ(nullptr, record->params);

    FilterListHandle list = LoadedList();
    ASSERT_EQ(1, FilterListGetFilter(list, record, 0));
    EXPECT_STREQ("DC adjustment", record->name);
    ASSERT_EQ(2, record->count);
    // Parameter values point at the filter's own int fields, here START 3 and END 9.
    EXPECT_EQ(3, *static_cast<int*>(record->params[0].value));
    EXPECT_EQ(9, *static_cast<int*>(record->params[1].value));

    // The enabled flag is the filter's own: clearing it through the record disables it.
    *record->enabled = 0;
    std::vector<short> src = {100, 100, 100, 100};
    std::vector<short> dst(4, 0);
    ASSERT_EQ(1, FilterListGetFilter(list, record, 1));
    EXPECT_STREQ("Time gain", record->name);
    *record->enabled = 0;
    // Both filters were disabled through their records, so Apply copies src to dst unchanged.
    ASSERT_EQ(1, FilterListApply(list, src.data(), dst.data(), Block(2, 2)));
    EXPECT_EQ(src, dst);

    const FilterParam* params = record->params;
    // Indices outside 0 .. size-1 return 0 and leave the record as last filled, with the same
    // params pointer.
    for (int bad : {-1, 2, 1000}) {
        EXPECT_EQ(0, FilterListGetFilter(list, record, bad));
        EXPECT_STREQ("Time gain", record->name);
        EXPECT_EQ(params, record->params);
    }
    // Refilling the same record many times must release each earlier parameter array.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < FilterListGetSize(list); ++i)
            ASSERT_EQ(1, FilterListGetFilter(list, record, i));
    EXPECT_EQ(1, FilterInfoDestroy(record));
    EXPECT_EQ(1, FilterListDestroy(list));
    // LeakSanitizer fails the run if any parameter array was lost.
}

TEST(ExportBoundary, CopiesAreIndependent)
{
    FilterListHandle original = LoadedList();
    // The copy is deep. After index 0 is removed from the original, only one filter is left there,
    // so removing index 1 fails.
    FilterListHandle copy = FilterListCreateCopy(original);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, FilterListRemoveFilter(original, 0));
    EXPECT_EQ(0, FilterListRemoveFilter(original, 1));
    EXPECT_EQ(1, FilterListGetSize(original));
    EXPECT_EQ(2, FilterListGetSize(copy));
    FilterListDestroy(original);

    FilterInfo* record = FilterInfoCreate();
    ASSERT_EQ(1, FilterListGetFilter(copy, record, 0));
    EXPECT_STREQ("DC adjustment", record->name);
    FilterInfoDestroy(record);

    // The copy also remembers the file: saving it without a path writes there.
    ASSERT_EQ(1, FilterListSave(copy, nullptr));
    FilterListDestroy(copy);
}

// The exports take no reporter: a load tells what it passed over in the file to the
// innermost scope its caller opened, once per entry with its line, and only when the
// load succeeds. Without a scope nothing is heard.
TEST(ExportBoundary, LoadTellsTheCallersScopeWhatItPassedOver)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string partly = testsupport::WriteFile(dir + "/partly.fdf", std::string(kTwoFilters) +
                                                                               "FILTER:42\r\nWINDOW:7\r\n");
    // The unreadable first line makes the whole load fail.
    const std::string cutOff = testsupport::WriteFile(dir + "/cut.fdf", "FOO\r\nFILTER:1\r\nSTART:3\r\n");
    FilterListHandle list = FilterListCreate();
    // No scope is open, so the warning about FILTER:42 goes nowhere.
    EXPECT_EQ(1, FilterListLoad(list, partly.c_str()));

    testsupport::RecordingReporter outer;
    testsupport::RecordingReporter inner;
    {
        const platform::ReportScope outerScope(outer);
        {
            const platform::ReportScope innerScope(inner);
            // Only the innermost open scope hears the warning, and the outer one gets nothing.
            EXPECT_EQ(1, FilterListLoad(list, partly.c_str()));
            // A failed load reports nothing, even inside a scope, so inner keeps exactly one
            // entry.
            EXPECT_EQ(0, FilterListLoad(list, cutOff.c_str()));
        }
        // The inner scope has ended: a failed load tells the outer one nothing.
        EXPECT_EQ(0, FilterListLoad(list, cutOff.c_str()));
    }
    EXPECT_TRUE(outer.entries.empty());
    ASSERT_EQ(1u, inner.entries.size());
    EXPECT_EQ("a filter of a type this program does not know (FILTER:42)", inner.entries[0].error.message);
    EXPECT_EQ(partly, inner.entries[0].error.file);
    EXPECT_EQ(8, inner.entries[0].error.line);
    EXPECT_EQ(platform::FileErrorReporter::Kind::Warning, inner.entries[0].kind);
    // Each successful load replaces the list rather than appending, and failed loads leave it
    // alone, so two filters remain.
    EXPECT_EQ(2, FilterListGetSize(list));
    FilterListDestroy(list);
}

TEST(ExportBoundary, ApplyAndEditOnEmptyOrBadBlocks)
{
    FilterListHandle list = LoadedList();
    std::vector<short> src(8, 50);
    std::vector<short> dst(8, 7);
    std::vector<int> dst32(8, 7);
    std::vector<int> src32(8, 50);

    // Zero traces means there is nothing to filter: it succeeds and leaves dst untouched. A
    // negative sample count is refused.
    EXPECT_EQ(1, FilterListApply(list, src.data(), dst.data(), Block(4, 0)));
    EXPECT_EQ(1, FilterListApply32(list, src32.data(), dst32.data(), Block(4, 0)));
    EXPECT_EQ(0, FilterListApply(list, src.data(), dst.data(), Block(-4, 2)));
    EXPECT_EQ(std::vector<short>(8, 7), dst);
    EXPECT_EQ(std::vector<int>(8, 7), dst32);

    // A DC filter over a constant block leaves zeros: the block description arrived intact.
    FilterListHandle dcOnly = LoadedList("FILTER:1\r\nSTART:0\r\nEND:0\r\n");
    // A constant 50 with its DC removed gives 0 only if the samples and traces reached the filter
    // as given.
    ASSERT_EQ(1, FilterListApply(dcOnly, src.data(), dst.data(), Block(4, 2)));
    EXPECT_EQ(std::vector<short>(8, 0), dst);
    FilterListDestroy(dcOnly);

    // An empty block succeeds without a dialog, even for index 7. A real block refuses indices -1
    // and 2.
    EXPECT_EQ(1, FilterListEditFilter(list, nullptr, dst.data(), Block(4, 0), 0));
    EXPECT_EQ(1, FilterListEditFilter32(list, nullptr, dst32.data(), Block(4, 0), 7));
    EXPECT_EQ(0, FilterListEditFilter(list, nullptr, dst.data(), Block(4, 2), -1));
    EXPECT_EQ(0, FilterListEditFilter32(list, nullptr, dst32.data(), Block(4, 2), 2));
    EXPECT_TRUE(testsupport::Boxes().empty()) << "no dialog for an empty block or a bad index";
    FilterListDestroy(list);
}

TEST(ExportBoundary, MeasureInfoLoadReadsTheHeaderKeysInOrder)
{
    const std::string head = "SAMPLES:512\r\nFREQUENCY:2000.5\r\nFREQUENCY STEPS:1\r\n";
    const std::string tail = "ANTENNA SEPARATION:0.25\r\nLAST TRACE:1200\r\n";
    const struct Case {
        const char* name;
        std::string text;
        int result;
        int traces;
        double interval;
        int flag;
    } cases[] = {
        {"distance", head + "DISTANCE FLAG:1\r\nTIME FLAG:0\r\nDISTANCE INTERVAL:0.05\r\nTIME INTERVAL:0.1\r\n" + tail,
         1, 1200, 0.05, 1},
        {"time", head + "DISTANCE FLAG:0\r\nTIME FLAG:1\r\nDISTANCE INTERVAL:0.05\r\nTIME INTERVAL:0.1\r\n" + tail, 1,
         1200, 0.1, 0},
        {"neither", head + "DISTANCE FLAG:0\r\nTIME FLAG:0\r\n" + tail, 1, 1200, -1.0, -1},
        {"no last trace", head + "DISTANCE FLAG:1\r\nTIME FLAG:0\r\nDISTANCE INTERVAL:0.05\r\nANTENNA SEPARATION:0.25\r\n",
         0, -1, 0.05, 1},
    };
    for (const Case& c : cases) {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/LINE01.RAD", c.text);
        MeasureInfo info;
        // The -1 values show which fields a load leaves untouched.
        info.traces = -1;
        info.traceInterval = -1.0;
        info.intervalFlag = -1;
        // 9.0 shows that a successful load sets the antenna frequency to 0.
        info.antennaFrequency = 9.0;
        // Distance flag 1 takes DISTANCE INTERVAL with flag 1, and time flag 1 takes TIME INTERVAL
        // with flag 0. When neither is set, both stay untouched. Without LAST TRACE the load
        // returns 0, yet the samples, frequency and interval read before it are already filled in.
        EXPECT_EQ(c.result, MeasureInfoLoad(&info, path.c_str())) << c.name;
        EXPECT_EQ(512, info.samples) << c.name;
        EXPECT_EQ(2000.5, info.samplingFrequency) << c.name;
        EXPECT_EQ(c.traces, info.traces) << c.name;
        EXPECT_EQ(c.interval, info.traceInterval) << c.name;
        EXPECT_EQ(c.flag, info.intervalFlag) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(0.25, info.antennaSeparation) << c.name;
            EXPECT_EQ(0.0, info.antennaFrequency) << c.name;
        }
    }
    MeasureInfo info;
    // A file that does not exist makes the load return 0.
    EXPECT_EQ(0, MeasureInfoLoad(&info, (testsupport::ScratchDir() + "/missing.rad").c_str()));
}

}  // namespace

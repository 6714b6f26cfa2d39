/*
 * Tests CFilterList, which loads filter definition files through the filter library, applies the
 * loaded filters to 16- or 32-bit blocks of traces, and exposes each filter as a CFilterInfo whose
 * properties read and write the library's settings. A list is loaded from a file and described,
 * then edited through its properties. It is then saved back to the file last loaded and read
 * again, to check that the values were kept. Copying, removing and failed loads are checked to
 * keep each list's descriptions tied to its own filters. Message boxes raised on bad values are
 * counted through testsupport::Boxes.
 */
#include "model/filterlist.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <vector>

// The binding is tested through the real library's exports: lists come from filter
// definition files written here.
namespace {

// A DC adjustment (start 3, end 9), an average over a 7x7 grid and a second DC
// adjustment with its default window.
const char kThreeFilters[] =
    "FILTER:1\r\nSTART:3\r\nEND:9\r\n"
    "FILTER:4\r\nGRID:7\r\n"
    "FILTER:1\r\nSTART:0\r\nEND:0\r\n";

// Writes text as list.fdf under testsupport::ScratchDir() and returns that path, ready for Load.
std::string WriteDefinition(const std::string& text)
{
    return testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", text);
}

// A block of samples by traces; only the sampling frequency is fixed, at 1000.
MeasureInfo Block(int samples, int traces)
{
    MeasureInfo info;
    info.samples = samples;
    info.traces = traces;
    info.samplingFrequency = 1000.0;
    return info;
}

// Collects the description pointers, so tests can check that an operation keeps the very same
// CFilterInfo objects, not just equal ones.
std::vector<const CFilterInfo*> Descriptions(const CFilterList& list)
{
    std::vector<const CFilterInfo*> infos;
    for (int i = 0; i < list.GetSize(); ++i)
        infos.push_back(list.GetAt(i));
    return infos;
}

TEST(FilterList, EmptyListCopiesBlocksAndSavesNothing)
{
    CFilterList list;
    EXPECT_EQ(0, list.GetSize());
    EXPECT_EQ(nullptr, list.GetAt(0));

    const MeasureInfo info = Block(3, 2);
    const std::vector<short> src16 = {1, -2, 3, 32767, -32768, 0};
    // Filled with 99, so an exact match proves every element was written.
    std::vector<short> dst16(6, 99);
    EXPECT_TRUE(list.Apply(src16.data(), dst16.data(), &info));
    EXPECT_EQ(src16, dst16);
    // Values beyond 16 bits, including both int limits, which Apply32 must pass through unchanged.
    const std::vector<int> src32 = {16777217, -2147483647 - 1, 2147483647, 5, 6, 7};
    std::vector<int> dst32(6, 99);
    EXPECT_TRUE(list.Apply32(src32.data(), dst32.data(), &info));
    EXPECT_EQ(src32, dst32);
    // Without a MeasureInfo there is no block size, and Apply fails.
    EXPECT_FALSE(list.Apply(src16.data(), dst16.data(), nullptr));

    // A line that starts no FILTER entry yields an empty list, and the load still succeeds.
    const std::string path = WriteDefinition("stray line\r\n");
    EXPECT_TRUE(list.Load(path.c_str()));
    EXPECT_EQ(0, list.GetSize());
    EXPECT_TRUE(list.Save(nullptr));  // the file last loaded
    // Saving an empty list to the path last loaded leaves that file empty.
    EXPECT_EQ("", testsupport::ReadFile(path));

    // A missing file, a null path and a directory that does not exist all fail.
    EXPECT_FALSE(list.Load((testsupport::ScratchDir() + "/missing.fdf").c_str()));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_FALSE(list.Save((testsupport::ScratchDir() + "/missing/list.fdf").c_str()));
}

TEST(FilterList, DescriptionsFollowTheLoadedFilters)
{
    CFilterList list;
    ASSERT_TRUE(list.Load(WriteDefinition(kThreeFilters).c_str()));
    ASSERT_EQ(3, list.GetSize());
    EXPECT_EQ(nullptr, list.GetAt(3));
    EXPECT_EQ(nullptr, list.GetAt(-1));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CFilterInfo* info = list.GetAt(i);
        ASSERT_NE(nullptr, info);
        // Property 0 of every filter is the Enabled flag, and each loaded filter starts enabled.
        ASSERT_FALSE(info->m_properties.empty());
        EXPECT_EQ("Enabled", info->m_properties[0]->m_label);
        EXPECT_EQ(FILTER_PARAM_FLAG, info->m_properties[0]->m_kind);
        ASSERT_NE(nullptr, info->GetProperty<int>(0));
        EXPECT_EQ(1, info->GetProperty<int>(0)->GetValue());
    }

    const CFilterInfo* dc = list.GetAt(0);
    EXPECT_EQ("DC adjustment", dc->m_name);
    ASSERT_EQ(3u, dc->m_properties.size());
    struct Expected {
        const char* label;
        int value;
    };
    const Expected dcParams[] = {{"Start sample", 3}, {"End sample", 9}};
    for (std::size_t k = 0; k < 2; ++k) {
        const CBaseProperty<int>* p = dc->GetProperty<int>(k + 1);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(dcParams[k].label, p->m_label);
        EXPECT_EQ(FILTER_PARAM_INT, p->m_kind);
        EXPECT_EQ(1, p->m_flag);
        EXPECT_EQ(dcParams[k].value, p->GetValue());
    }

    // The grid filter: "Enabled" and one choice list of five sizes.
    const CFilterInfo* grid = list.GetAt(1);
    EXPECT_EQ("Average", grid->m_name);
    ASSERT_EQ(2u, grid->m_properties.size());
    // The size choice has no m_pValue; it reads and writes only through the ParamSetGetChoices and
    // ParamSetSetSelection functions.
    CBaseProperty<paramSET>* size = grid->GetProperty<paramSET>(1);
    ASSERT_NE(nullptr, size);
    EXPECT_EQ(FILTER_PARAM_CHOICE, size->m_kind);
    EXPECT_EQ(nullptr, size->m_pValue);
    EXPECT_EQ(&ParamSetGetChoices, size->m_getter);
    EXPECT_EQ(&ParamSetSetSelection, size->m_setter);
    const paramSET choices = size->GetValue();
    EXPECT_EQ((std::vector<std::string>{"3x3", "5x5", "7x7", "9x9", "11x11"}), choices.m_choices);
    // GRID:7 selects "7x7", which is index 2 of the five sizes.
    EXPECT_EQ(2, choices.m_selected);
}

// Values written through the descriptions change the filters inside the library.
TEST(FilterList, PropertiesReachTheLibrarysFilters)
{
    CFilterList list;
    const std::string path = WriteDefinition(kThreeFilters);
    ASSERT_TRUE(list.Load(path.c_str()));

    CBaseProperty<int>* start = list.GetAt(0)->GetProperty<int>(1);
    ASSERT_NE(nullptr, start);
    start->SetValue(5);
    EXPECT_EQ(5, start->GetValue());
    EXPECT_TRUE(testsupport::Boxes().empty());
    start->SetValue(5000);  // outside the range: the library warns and keeps 5
    EXPECT_EQ(5, start->GetValue());
    // The rejected value raises exactly one message box.
    EXPECT_EQ(1u, testsupport::Boxes().size());

    CBaseProperty<paramSET>* size = list.GetAt(1)->GetProperty<paramSET>(1);
    paramSET choice = size->GetValue();
    choice.m_selected = 4;
    size->SetValue(choice);
    choice.m_selected = 7;  // no such size: ignored
    size->SetValue(choice);
    choice.m_selected = -1;
    size->SetValue(choice);
    // Only the selection 4 ("11x11") takes effect; 7 and -1 lie outside the indexes 0 to 4.
    EXPECT_EQ(4, size->GetValue().m_selected);

    // Save(nullptr) writes to path, the file last loaded, and a fresh list read from it shows both
    // edits were kept.
    ASSERT_TRUE(list.Save(nullptr));
    CFilterList reread;
    ASSERT_TRUE(reread.Load(path.c_str()));
    EXPECT_EQ(5, reread.GetAt(0)->GetProperty<int>(1)->GetValue());
    EXPECT_EQ(4, reread.GetAt(1)->GetProperty<paramSET>(1)->GetValue().m_selected);
}

TEST(FilterList, DisabledFilterIsPassedOver)
{
    CFilterList list;
    // One DC adjustment over samples 0 to 4 of a block of 4 samples and 2 traces.
    ASSERT_TRUE(list.Load(WriteDefinition("FILTER:1\r\nSTART:0\r\nEND:4\r\n").c_str()));
    ASSERT_EQ(1, list.GetSize());
    const MeasureInfo info = Block(4, 2);
    const std::vector<short> src = {100, 100, 100, 100, -300, -300, -300, -300};
    std::vector<short> dst(src.size());

    ASSERT_TRUE(list.Apply(src.data(), dst.data(), &info));
    // Each trace is constant, first 100 and then -300, and the enabled adjustment brings every
    // sample to 0.
    EXPECT_EQ(std::vector<short>(8, 0), dst);

    // Once Enabled is cleared, Apply and Apply32 copy the block unchanged.
    list.GetAt(0)->GetProperty<int>(0)->SetValue(0);
    ASSERT_TRUE(list.Apply(src.data(), dst.data(), &info));
    EXPECT_EQ(src, dst);
    const std::vector<int> src32(src.begin(), src.end());
    std::vector<int> dst32(src.size());
    ASSERT_TRUE(list.Apply32(src32.data(), dst32.data(), &info));
    EXPECT_EQ(src32, dst32);
}

TEST(FilterList, AssignmentCopiesAndSelfAssignmentIsHarmless)
{
    CFilterList a;
    ASSERT_TRUE(a.Load(WriteDefinition(kThreeFilters).c_str()));

    // Assigning a list to itself through a reference must keep the three filters and their values.
    CFilterList& same = a;
    a = same;
    ASSERT_EQ(3, a.GetSize());
    EXPECT_EQ(3, a.GetAt(0)->GetProperty<int>(1)->GetValue());
    EXPECT_EQ(1, a.GetAt(2)->GetProperty<int>(0)->GetValue());

    CFilterList b;
    b = a;
    ASSERT_EQ(3, b.GetSize());
    // Each list's descriptions point into its own filters.
    b.GetAt(0)->GetProperty<int>(0)->SetValue(0);
    // b has its own filters: disabling b's first filter and removing a's first filter each leave
    // the other list as it was.
    EXPECT_EQ(1, a.GetAt(0)->GetProperty<int>(0)->GetValue());
    EXPECT_EQ(0, b.GetAt(0)->GetProperty<int>(0)->GetValue());
    ASSERT_TRUE(a.RemoveFilter(0));
    EXPECT_EQ(2, a.GetSize());
    EXPECT_EQ(3, b.GetSize());
    EXPECT_EQ(3, b.GetAt(0)->GetProperty<int>(1)->GetValue());
}

TEST(FilterList, RemovingKeepsTheOtherDescriptions)
{
    CFilterList list;
    ASSERT_TRUE(list.Load(WriteDefinition(kThreeFilters).c_str()));
    const std::vector<const CFilterInfo*> before = Descriptions(list);
    // Indexes 3 and -1 are out of range; they are refused and the descriptions stay the same
    // objects.
    EXPECT_FALSE(list.RemoveFilter(3));
    EXPECT_FALSE(list.RemoveFilter(-1));
    EXPECT_EQ(before, Descriptions(list));

    ASSERT_TRUE(list.RemoveFilter(1));
    // After index 1 is removed, the remaining descriptions are the same objects as before, now at
    // indexes 0 and 1.
    EXPECT_EQ((std::vector<const CFilterInfo*>{before[0], before[2]}), Descriptions(list));
    EXPECT_EQ(nullptr, list.GetAt(2));
}

// Operations that fail, and editing one filter, leave the descriptions as they are.
TEST(FilterList, FailuresKeepListAndDescriptions)
{
    CFilterList list;
    ASSERT_TRUE(list.Load(WriteDefinition(kThreeFilters).c_str()));
    const std::vector<const CFilterInfo*> before = Descriptions(list);

    // A DC adjustment without its END line.
    EXPECT_FALSE(list.Load(WriteDefinition("FILTER:1\r\nSTART:3\r\n").c_str()));
    // The failed load keeps the three filters, and the first filter's start sample is still 3.
    EXPECT_EQ(before, Descriptions(list));
    EXPECT_EQ(3, list.GetAt(0)->GetProperty<int>(1)->GetValue());

    // No data to edit: refused by the library before any dialog.
    const MeasureInfo info = Block(4, 2);
    // Null data is refused for both widths, and also with null info.
    EXPECT_FALSE(list.Edit(nullptr, nullptr, &info));
    EXPECT_FALSE(list.Edit32(nullptr, nullptr, &info));
    EXPECT_FALSE(list.Edit(nullptr, nullptr, nullptr));
    EXPECT_EQ(before, Descriptions(list));

    // A block without traces needs no settings dialog; an invalid index fails.
    const std::vector<short> data(8);
    const MeasureInfo noTraces = Block(4, 0);
    // With zero traces EditFilter returns true without a dialog; indexes 3 and -1 are out of range
    // and fail.
    EXPECT_TRUE(list.EditFilter(0, nullptr, data.data(), &noTraces));
    EXPECT_FALSE(list.EditFilter(3, nullptr, data.data(), &info));
    EXPECT_FALSE(list.EditFilter32(-1, nullptr, reinterpret_cast<const int*>(data.data()), &info));
    EXPECT_EQ(before, Descriptions(list));
    // None of these failures shows a message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(FilterList, GlobalListHoldsTheProjectFilters)
{
    const std::string path = WriteDefinition(kThreeFilters);
    // g_filterList is a global list; the test loads it and then loads an empty definition, so it
    // ends with no filters.
    ASSERT_TRUE(g_filterList.Load(path.c_str()));
    EXPECT_EQ(3, g_filterList.GetSize());
    ASSERT_TRUE(g_filterList.Load(WriteDefinition("").c_str()));
    EXPECT_EQ(0, g_filterList.GetSize());
    EXPECT_EQ(nullptr, g_filterList.GetAt(0));
}

}  // namespace

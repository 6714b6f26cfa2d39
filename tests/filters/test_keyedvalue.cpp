/*
 * Tests the reading and writing of KEY:value lines and the defaults of the filter base class.
 * ReadValue scans forward, consumes lines, matches the key as a prefix and stops at a FILTER line.
 * It parses only after a colon found within 80 characters. A listener attached to the stream hears
 * whether each line was taken, had no number or was passed over. WriteValue ends each line with CR
 * LF and reports a failed stream. The range setters refuse a value with a warning box.
 */
#include "filter.h"
#include "keyedvalue.h"
#include "platform/core/messagebox.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(KeyedValue, ReadMatchesKeysAsPrefixesAndConsumesLines)
{
    // STARTX begins with START, so the first read takes 7; each read consumes its line, so the
    // second finds 3 and the third finds nothing and leaves the value alone.
    std::istringstream in("STARTX:7\r\nSTART:3\r\n");
    int value = 0;
    ASSERT_TRUE(ReadValue(in, "START", &value));
    EXPECT_EQ(7, value);
    ASSERT_TRUE(ReadValue(in, "START", &value));
    EXPECT_EQ(3, value);
    EXPECT_FALSE(ReadValue(in, "START", &value));
    EXPECT_EQ(3, value);
}

// Hears what ReadValue did with each line: T taken, N no number, P passed over.
class Heard : public KeyedLineListener {
public:
    // Records each line with its outcome, joined as "T:text|" and so on.
    void OnKeyedLine(const std::string& text, KeyedLine what) override
    {
        lines += (what == KeyedLine::Taken ? "T:" : what == KeyedLine::NoNumber ? "N:" : "P:") + text + "|";
    }
    std::string lines;
};

// A listener on the stream hears of every line read, so that the list reader can tell
// which lines of a file it could not take.
TEST(KeyedValue, ReadSkipsOtherLinesAndParsesAfterTheColon)
{
    struct Case {
        const char* text;
        bool found;
        int value;
        const char* heard;
    } cases[] = {
        {"END: 25\r\n", true, 25, "T:END: 25|"},
        {"END:abc\r\n", true, -1, "N:END:abc|"},          // found, value unchanged
        {"END\r\n", true, -1, "N:END|"},                  // no colon: unchanged
        {"junk\r\nEND:9 ms\r\n", true, 9, "P:junk|T:END:9 ms|"},  // other lines are passed over
        {"END:-4\n", true, -4, "T:END:-4|"},
        {"", false, -1, ""},
        {"OTHER:1\r\n", false, -1, "P:OTHER:1|"},
        {"END:99999999999\r\n", true, -1, "N:END:99999999999|"},  // does not fit an int
    };
    // Each case runs once with a listener and once without, to show that listening does not change
    // what is read.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        int value = -1;
        Heard heard;
        ListenToKeyedLines(in, &heard);
        EXPECT_EQ(c.found, ReadValue(in, "END", &value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
        EXPECT_EQ(c.heard, heard.lines) << c.text;
        ListenToKeyedLines(in, nullptr);
        std::istringstream again(c.text);
        value = -1;
        EXPECT_EQ(c.found, ReadValue(again, "END", &value)) << c.text << ": without a listener";
        EXPECT_EQ(c.value, value) << c.text;
    }
}

TEST(KeyedValue, ColonBeyondEightyCharactersIsNotLookedFor)
{
    // The colon sits 83 characters in, so the key counts as found but the value stays -1.
    std::istringstream in("KEY" + std::string(80, ' ') + ":5\r\n");
    int value = -1;
    EXPECT_TRUE(ReadValue(in, "KEY", &value));
    EXPECT_EQ(-1, value);
}

TEST(KeyedValue, OverLongLinesArePassedOverWithoutHanging)
{
    // The over-long line starts with the key but is not taken; reading goes on and returns 12 from
    // the next line.
    std::istringstream in("START:" + std::string(5000, '1') + "\r\nSTART:12\r\n");
    int value = 0;
    ASSERT_TRUE(ReadValue(in, "START", &value));
    EXPECT_EQ(12, value);
}

TEST(KeyedValue, ReadStopsAtTheNextFilter)
{
    // The FILTER line ends the search, so END:9 beyond it is not read.
    std::istringstream in("START:3\r\nFILTER:2\r\nEND:9\r\n");
    int start = 0;
    int end = 0;
    ASSERT_TRUE(ReadValue(in, "START", &start));
    EXPECT_FALSE(ReadValue(in, "END", &end));
    EXPECT_EQ(0, end);
}

TEST(KeyedValue, ReadsFloatsAndDoubles)
{
    // An exponent form and spaces after the colon are both accepted.
    std::istringstream in("LINEAR:1.5\r\nEXPONENT:3.2e+009\r\nFREQUENCY:  1000.25\r\n");
    float linear = 0;
    float exponent = 0;
    double frequency = 0;
    ASSERT_TRUE(ReadValue(in, "LINEAR", &linear));
    ASSERT_TRUE(ReadValue(in, "EXPONENT", &exponent));
    ASSERT_TRUE(ReadValue(in, "FREQUENCY", &frequency));
    EXPECT_EQ(1.5f, linear);
    EXPECT_EQ(3.2e9f, exponent);
    EXPECT_EQ(1000.25, frequency);
}

TEST(KeyedValue, WriteUsesTheStreamFormatsAndCrLf)
{
    std::ostringstream out;
    const float one = 1.0f;
    const float big = 3.2e9f;
    const float half = -0.5f;
    const int start = 40;
    EXPECT_TRUE(WriteValue(out, "LINEAR", &one));
    EXPECT_TRUE(WriteValue(out, "EXPONENT", &big));
    EXPECT_TRUE(WriteValue(out, "GAIN", &half));
    EXPECT_TRUE(WriteValue(out, "START", &start));
    // The stream's default formats are used: 1.0 is written as 1.
    EXPECT_EQ("LINEAR:1\r\nEXPONENT:3.2e+009\r\nGAIN:-0.5\r\nSTART:40\r\n", out.str());

    std::ostringstream failed;
    // With badbit set, the write reports failure.
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(WriteValue(failed, "START", &start));
}

TEST(KeyedValue, RangeValidatorsAcceptLowRefuseHighAndNameTheBounds)
{
    struct Case {
        int v;
        bool accepted;
    } cases[] = {{0, true}, {4095, true}, {4096, false}, {-1, false}};
    // The upper bound is excluded: 4095 is taken, while 4096 and -1 keep the old value and raise
    // one warning box that names the bounds.
    for (const Case& c : cases) {
        testsupport::ResetBoxes();
        int out = 77;
        SetIntInRange(&out, c.v, 0, 4096);
        EXPECT_EQ(c.accepted ? c.v : 77, out) << c.v;
        if (c.accepted) {
            EXPECT_TRUE(testsupport::Boxes().empty());
        } else {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_EQ("Value must be between 0 and 4096", testsupport::Boxes()[0].text);
            EXPECT_EQ("Invalid number", testsupport::Boxes()[0].caption);
            EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
        }
    }

    testsupport::ResetBoxes();
    float f = 2.0f;
    // 100000 is refused for the float setter too, and its message shows the bounds with six
    // decimals.
    SetFloatInRange(&f, 100000.0f, 0.0f, 100000.0f);
    EXPECT_EQ(2.0f, f);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Value must be between 0.000000 and 100000.000000", testsupport::Boxes()[0].text);
    SetFloatInRange(&f, 0.0f, 0.0f, 100000.0f);
    EXPECT_EQ(0.0f, f);
}

// Overrides only the required members, so Apply, Edit and PrepareInfo come from CFilter.
class PlainFilter : public CFilter {
public:
    const char* GetName() const override { return "plain"; }
    int GetType() const override { return 99; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 2); }
};

TEST(FilterBase, DefaultsApplyCopiesEditRefusesInfoDescribes)
{
    PlainFilter filter;
    EXPECT_EQ(1, filter.m_bEnabled);

    const MeasureInfo info{4, 3, 100.0, 0, 0, 0, 0};
    std::vector<float> src(12);
    for (int i = 0; i < 12; ++i)
        src[i] = static_cast<float>(i * 3 - 5);
    std::vector<float> dst(12, 0.0f);
    // The default Apply copies the block unchanged.
    EXPECT_TRUE(filter.Apply(src.data(), dst.data(), &info));
    EXPECT_EQ(src, dst);

    // The default Edit refuses and shows a "Not implemented" box.
    EXPECT_FALSE(filter.Edit(nullptr));
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Editing of this filter is not yet implemented", testsupport::Boxes()[0].text);
    EXPECT_EQ("Not implemented", testsupport::Boxes()[0].caption);

    FilterInfo record;
    ASSERT_TRUE(filter.GetInfo(&record));
    EXPECT_STREQ("plain", record.name);
    EXPECT_EQ(&filter.m_bEnabled, record.enabled);
    EXPECT_EQ(2, record.count);
    ASSERT_NE(nullptr, record.params);
    // The prepared parameters start without an owner.
    EXPECT_EQ(nullptr, record.params[1].owner);
    ASSERT_TRUE(filter.GetInfo(&record));  // the first array is released, not leaked
    // The caller releases the parameter array with delete[].
    delete[] record.params;
}

}  // namespace

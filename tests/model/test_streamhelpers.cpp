/*
 * Tests for helpers that write and read "key value" lines. The writers put the key, then the
 * value, then CRLF, and return false on a failed stream. Doubles come out with fixed decimals,
 * left-justified in a 13-character field; a value that rounds to zero loses its sign. The number
 * readers pass over the key's length without comparing it. They set fail on bad or out-of-range
 * text and keep the old value. The string reader cuts the value to 60 characters and drops
 * trailing blanks.
 */
#include "model/streamhelpers.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs one writer on a fresh stream and returns the text. A false return fails the test, but the
// text is still compared. Only capture-free lambdas convert to this function pointer.
std::string Written(bool (*write)(std::ostringstream&))
{
    std::ostringstream out;
    EXPECT_TRUE(write(out));
    return out.str();
}

TEST(StreamHelpers, WritersPutKeyValueAndCrLf)
{
    // Doubles get three decimals padded to 13 characters, so 2.5 becomes "2.500" plus eight
    // blanks. Longer values are not cut. The precision variant, with 10 decimals, pads to the same
    // width. A float is written unpadded.
    const std::pair<std::string, std::string> cases[] = {
        {"SAMPLES:512\r\n", Written([](std::ostringstream& o) { return WriteKeyInt(o, "SAMPLES:", 512); })},
        {"VERSION:-7\r\n", Written([](std::ostringstream& o) { return WriteKeyInt(o, "VERSION:", -7); })},
        {"N:4000000000\r\n", Written([](std::ostringstream& o) { return WriteKeyInt(o, "N:", 4000000000u); })},
        {"X_LENGTH:2.500        \r\n",
         Written([](std::ostringstream& o) { return WriteKeyDouble(o, "X_LENGTH:", 2.5); })},
        {"START_Y: -12.346      \r\n",
         Written([](std::ostringstream& o) { return WriteKeyDouble(o, "START_Y: ", -12.3456); })},
        {"X:123456789012.500\r\n",
         Written([](std::ostringstream& o) { return WriteKeyDouble(o, "X:", 123456789012.5); })},
        {"CAL:0.0001000000 \r\n",
         Written([](std::ostringstream& o) { return WriteKeyDoublePrec(o, "CAL:", 0.0001, 10); })},
        {"F:1.5\r\n", Written([](std::ostringstream& o) { return WriteKeyFloat(o, "F:", 1.5f); })},
        {"line 1\r\n", Written([](std::ostringstream& o) { return WriteKeyString(o, "", "line 1"); })},
        // A value that rounds to zero carries no sign; one that does not keeps it.
        {"Z:0.000        \r\n", Written([](std::ostringstream& o) { return WriteKeyDouble(o, "Z:", -0.0); })},
        {"Z:0.000        \r\n", Written([](std::ostringstream& o) { return WriteKeyDouble(o, "Z:", -0.0004); })},
        {"Z:-0.001       \r\n", Written([](std::ostringstream& o) { return WriteKeyDouble(o, "Z:", -0.0006); })},
        {"Z:0.0000000000 \r\n",
         Written([](std::ostringstream& o) { return WriteKeyDoublePrec(o, "Z:", -1e-12, 10); })},
    };
    for (const auto& [expected, actual] : cases)
        EXPECT_EQ(expected, actual);
}

TEST(StreamHelpers, WritersReportAFailedStream)
{
    // The directory does not exist, so the open fails and the stream starts out in a failed state.
    std::ofstream out(testsupport::ScratchDir() + "/missing/file.txt", std::ios::binary);
    ASSERT_FALSE(out.is_open());
    EXPECT_FALSE(WriteKeyInt(out, "VERSION:", 1));
    EXPECT_FALSE(WriteKeyDouble(out, "X:", 1.0));
    EXPECT_FALSE(WriteKeyString(out, "", "name"));
}

// The order of reads a project file takes, on a file written on Windows.
TEST(StreamHelpers, ReadersFollowAProjectFileWithCrLf)
{
    std::istringstream in(
        "VERSION:3\r\nCHANNELS:2\r\n\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\n"
        "START_X:1.500        \r\nSTART_Y: -2.250       \r\n"
        "   LINE01   \r\nX_LENGTH:12.5e1\r\n");
    // CHANNELS:2 is followed by an empty line, and NUMBER_OF_BASELINES is still found by the next
    // number read.
    int version = 0, channels = 0, baselines = 0;
    double x = 0, y = 0, length = 0;
    std::string name;
    ReadKeyInt(in, "VERSION:", version);
    ReadKeyInt(in, "CHANNELS:", channels);
    ReadKeyInt(in, "NUMBER_OF_BASELINES:", baselines);
    // Passes over the BASELINE:1 line, whose value is not read here.
    SkipLine(in);
    ReadKeyDouble(in, "START_X:", x);
    // The key is read without its trailing blank; the number parse skips the blank before -2.250.
    ReadKeyDouble(in, "START_Y:", y);
    ReadKeyString(in, "", name);
    ReadKeyDouble(in, "X_LENGTH:", length);
    EXPECT_TRUE(!in.fail());
    EXPECT_EQ(3, version);
    EXPECT_EQ(2, channels);
    EXPECT_EQ(1, baselines);
    EXPECT_EQ(1.5, x);
    EXPECT_EQ(-2.25, y);
    // The number reader before it skipped the blanks that start the line.
    EXPECT_EQ("LINE01", name);
    // Exponent notation is accepted: 12.5e1 gives 125.
    EXPECT_EQ(125.0, length);
    // Every character was consumed, CRLF endings included.
    EXPECT_TRUE(in.eof());
}

TEST(StreamHelpers, NumberReadersSkipTheKeyLengthWithoutComparing)
{
    // "XXXXXXXX" has the same eight characters as "SAMPLES:", so 512 is still read.
    std::istringstream in("XXXXXXXX512\nHEADER VERSION:101\n");
    int samples = 0, version = 0;
    ReadKeyInt(in, "SAMPLES:", samples);
    ReadKeyInt(in, "HEADER VERSION:", version);
    EXPECT_EQ(512, samples);
    EXPECT_EQ(101, version);
}

TEST(StreamHelpers, NumberReadersFailAndKeepTheValueOnText)
{
    // Letters, a value beyond int, a lone sign, a key with nothing after it, and empty input.
    const char* const inputs[] = {"SAMPLES:abc\r\n", "SAMPLES:99999999999\r\n", "SAMPLES:-\r\n", "SAMPLES:", ""};
    for (const char* text : inputs) {
        std::istringstream in(text);
        int value = 42;
        ReadKeyInt(in, "SAMPLES:", value);
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(42, value) << text;
    }
    // A double beyond range fails the same way.
    std::istringstream in("X:1e999\r\n");
    double d = 7.0;
    ReadKeyDouble(in, "X:", d);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(7.0, d);
}

TEST(StreamHelpers, StringReaderCutsTo60AndDropsTrailingBlanks)
{
    // 58 a's, two blanks, then 20 b's. Cut at 60, this leaves the a's and the two blanks, and the
    // blanks are dropped as trailing.
    const std::string eighty = std::string(58, 'a') + "  " + std::string(20, 'b');
    std::istringstream in(eighty + "\r\n" + std::string(300, 'c') + "\r\nNEXT\t \r\n");
    std::string value = "old";
    ReadKeyString(in, "", value);
    EXPECT_EQ(std::string(58, 'a'), value);
    // An over-long line is consumed whole: the next read gets the next line.
    ReadKeyString(in, "", value);
    EXPECT_EQ(std::string(60, 'c'), value);
    ReadKeyString(in, "", value);
    // The trailing tab and blank are dropped as well.
    EXPECT_EQ("NEXT", value);
    ReadKeyString(in, "", value);
    // Read at the end of the input: it fails and the last value stays.
    EXPECT_TRUE(in.fail());
    EXPECT_EQ("NEXT", value);

    std::istringstream keyed("NAME:  Br\xfc" "cke  \r\n");
    ReadKeyString(keyed, "NAME:", value);
    // The five-character key is removed, leading blanks are kept, and a byte above 0x7F passes
    // through unchanged.
    EXPECT_EQ("  Br\xfc" "cke", value);
}

TEST(StreamHelpers, WrittenValuesReadBack)
{
    std::ostringstream out;
    WriteKeyInt(out, "VERSION:", 4);
    WriteKeyDouble(out, "START_Y: ", -0.125);
    WriteKeyString(out, "", "Profile 7");
    // 3.2e9f comes back equal, so the float writer keeps enough digits for this value.
    WriteKeyFloat(out, "F:", 3.2e9f);
    std::istringstream in(out.str());
    int version = 0;
    double y = 0;
    float f = 0;
    std::string name;
    ReadKeyInt(in, "VERSION:", version);
    // The key given to the reader matches the written one, blank included, so the reader skips it
    // exactly.
    ReadKeyDouble(in, "START_Y: ", y);
    ReadKeyString(in, "", name);
    ReadKeyFloat(in, "F:", f);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(4, version);
    EXPECT_EQ(-0.125, y);
    EXPECT_EQ("Profile 7", name);
    EXPECT_EQ(3.2e9f, f);
}

}  // namespace

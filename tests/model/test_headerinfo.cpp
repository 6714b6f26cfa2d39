/*
 * Checks how KHeaderInfo reads and rewrites the .rad text header. The header is key:value lines,
 * matched by their exact upper-case keys, parsed into fields, and written back in place so that
 * lines the program does not know, or could not parse, come out as the file had them. Tests write
 * header text into the scratch folder, built with WindowsHeader and Col. They call Read with a
 * base name (the .rad is added and the file found regardless of case or slash direction), then
 * Write or CopyToFolder, and pick lines out of the result with Line. The remaining tests cover
 * refusal with a reason and a line number, the reset of fields on failure, derived values and the
 * stop position, and independence from a decimal-comma locale.
 */
#include "model/headerinfo.h"

#include "platform/core/textnumbers.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <locale>

namespace fs = std::filesystem;

namespace {

// "%-13.3f" and the like: a number left-aligned in 13 columns.
std::string Col(const std::string& number)
{
    // "2000.000" is 8 characters and gets 5 blanks. The size check keeps a number of 13 or more
    // characters as it is, since 13 − size on std::size_t would otherwise wrap to a huge count.
    return number + std::string(number.size() < 13 ? 13 - number.size() : 0, ' ');
}

// A header as the acquisition program on a Windows machine writes it: CR LF, the
// written-only keys, code-page bytes in the texts.
std::string WindowsHeader()
{
    // Line order and number formats must be exactly what Write produces, since the round-trip test
    // compares the rewritten file with this text byte for byte: decimals padded by Col, whole
    // numbers unpadded.
    const std::string lines[] = {
        "SAMPLES:512",
        "FREQUENCY:" + Col("2000.000"),
        "FREQUENCY STEPS:32",
        "SIGNAL POSITION:" + Col("0.000"),
        "RAW SIGNAL POSITION:32767",
        "DISTANCE FLAG:1",
        "TIME FLAG:0",
        "PROGRAM FLAG:0",
        "EXTERNAL FLAG:0",
        "TIME INTERVAL:" + Col("0.100"),
        "DISTANCE INTERVAL:" + Col("0.050"),
        "OPERATOR:J\xf6rg",
        "CUSTOMER:  Stadtwerke ",
        "SITE:Br\xfc" "cke Nord",
        "ANTENNAS:500 MHz shielded",
        "ANTENNA ORIENTATION:PARALLEL",
        "ANTENNA SEPARATION:" + Col("0.180"),
        "COMMENT:Line 1, 20\xb0 north",
        "TIMEWINDOW:" + Col("256.000"),
        "STACKS:4",
        "STACK EXPONENT:2",
        "STACKING TIME:" + Col("0.020"),
        "LAST TRACE:100",
        "STOP POSITION:" + Col("5.000"),
        "SYSTEM CALIBRATION:" + Col("0.0000156250"),
        "START POSITION:" + Col("0.000"),
        "SHORT FLAG:0",
        "INTERMEDIATE FLAG:0",
        "LONG FLAG:0",
        "PREPROCESSING:0",
        "HIGH:0",
        "LOW:0",
        "FIXED INCREMENT:" + Col("0.050"),
        "FIXED MOVES UP:0",
        "FIXED MOVES DOWN:1",
        "FIXED POSITION:" + Col("0.000"),
        "WHEEL CALIBRATION:" + Col("1234.567"),
        "POSITIVE DIRECTION:1",
        "UNITS:metres",
        "DEPTH UNITS:m",
        "LENGTH UNITS:m",
        "MATERIAL:sand",
        "QV_GPS_HEIGHT:" + Col("1.750"),
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Line(const std::string& text, const std::string& key)
{
    // A key is only found right after a CR LF, so it has to start a line, and the first line of a
    // text cannot be matched. SAMPLES, first in these texts, is never looked up.
    const std::size_t at = text.find("\r\n" + key);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + 2;
    // Without a following CR LF, find gives npos and substr takes the rest of the text; a missing
    // key gives "".
    return text.substr(start, text.find("\r\n", start) - start);
}

TEST(HeaderInfo, WindowsHeaderReadsAndWritesBackByteForByte)
{
    const std::string dir = testsupport::ScratchDir();
    fs::create_directories(dir + "/Survey");
    const std::string file = dir + "/Survey/LINE01.RAD";
    testsupport::WriteFile(file, WindowsHeader());

    KHeaderInfo header;
    // Backslashes and lower case still find Survey/LINE01.RAD, and the path reported afterwards
    // has the file's own spelling.
    ASSERT_TRUE(header.Read(dir + "\\survey\\line01")) << header.GetError().message;
    EXPECT_EQ(file, header.GetPathName());
    EXPECT_EQ(512, header.GetSamples());
    EXPECT_EQ(32, header.m_frequencySteps);
    EXPECT_EQ(100, header.m_lastTrace);
    // With DISTANCE FLAG 1 the trace interval is the distance interval, 0.05.
    EXPECT_EQ(0.05, header.GetTraceInterval());
    // The code-page bytes and the blanks around the customer value are kept as they are.
    EXPECT_EQ("J\xf6rg", header.m_operator);
    EXPECT_EQ("  Stadtwerke ", header.m_customer);
    EXPECT_EQ("Line 1, 20\xb0 north", header.m_comment);
    EXPECT_EQ(1.75, header.m_gpsHeight);
    EXPECT_EQ(500.0, header.GetAntennaFrequency());
    // 2000 equals 1 / (32 × 0.0000156250). DerivedValues gives 1.0 for 4 steps and calibration
    // 0.25, which fits the same product.
    EXPECT_NEAR(2000.0, header.GetSamplingFrequency(), 1e-9);
    EXPECT_EQ(2, header.GetStackExponent());

    ASSERT_TRUE(header.Write()) << header.GetError().message;
    EXPECT_EQ(WindowsHeader(), testsupport::ReadFile(file));
    // Rewritten in place: no second spelling beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir + "/Survey"), fs::directory_iterator()));
}

TEST(HeaderInfo, RewritingKeepsWhatTheProgramDoesNotKnow)
{
    const std::string dir = testsupport::ScratchDir();
    std::string text = WindowsHeader();
    // An unknown key followed by a blank line goes in before TIME FLAG.
    text.insert(text.find("TIME FLAG:"), "GPS SOURCE:NMEA COM3\r\n\r\n");
    // 28, 15 and 6 are the lengths of the replaced texts "ANTENNA ORIENTATION:PARALLEL",
    // "PREPROCESSING:0" and "HIGH:0".
    text.replace(text.find("ANTENNA ORIENTATION:PARALLEL"), 28, "ANTENNA ORIENTATION:CROSS");
    text.replace(text.find("PREPROCESSING:0"), 15, "PREPROCESSING:3");
    text.replace(text.find("HIGH:0"), 6, "HIGH:800");
    text += "CH_X_OFFSET: -0.25\n   \nZ_OPTION:\xe9t\xe9";  // LF only, no line end at the end
    testsupport::WriteFile(dir + "/a.rad", text);

    KHeaderInfo header;
    ASSERT_TRUE(header.Read(dir + "/a")) << header.GetError().message;
    // The one change made in memory; only its line should differ among the known keys.
    header.m_gpsHeight = 2.0;
    ASSERT_TRUE(header.Write());
    const std::string written = testsupport::ReadFile(dir + "/a.rad");
    EXPECT_EQ("ANTENNA ORIENTATION:CROSS", Line(written, "ANTENNA ORIENTATION:"));
    EXPECT_EQ("PREPROCESSING:3", Line(written, "PREPROCESSING:"));
    EXPECT_EQ("HIGH:800", Line(written, "HIGH:"));
    EXPECT_EQ("LOW:0", Line(written, "LOW:"));
    EXPECT_EQ("QV_GPS_HEIGHT:" + Col("2.000"), Line(written, "QV_GPS_HEIGHT:"));
    // The unknown lines end up at the end, in their order, with CR LF endings. The blank lines are
    // gone, and the file's last line gains its line end.
    const std::string tail = "GPS SOURCE:NMEA COM3\r\nCH_X_OFFSET: -0.25\r\nZ_OPTION:\xe9t\xe9\r\n";
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(tail, written.substr(written.size() - tail.size()));

    // Saving again changes nothing more.
    KHeaderInfo again;
    ASSERT_TRUE(again.Read(dir + "/a"));
    ASSERT_TRUE(again.Write());
    EXPECT_EQ(written, testsupport::ReadFile(dir + "/a.rad"));
}

TEST(HeaderInfo, ReadingFollowsTheKeysExactly)
{
    const std::string dir = testsupport::ScratchDir();
    KHeaderInfo header;

    // A header of only SAMPLES is enough: every other field keeps its reset value, which is 0 or
    // empty except positive direction 1.
    testsupport::WriteFile(dir + "/only.rad", "SAMPLES:512");
    ASSERT_TRUE(header.Read(dir + "/only"));
    EXPECT_EQ(512, header.m_samples);
    EXPECT_EQ(0, header.m_lastTrace);
    EXPECT_EQ(0.0, header.m_systemCalibration);
    EXPECT_EQ("", header.m_comment);
    EXPECT_EQ(1, header.m_positiveDirection);

    // The lower-case "samples" line is no key, so the first SAMPLES value of 512 stands, blank
    // before the number and all. The later COMMENT replaces the first, with all 300 characters.
    // "\t77 traces" reads as 77, so text after the number is ignored here, unlike for SAMPLES. An
    // empty TIME INTERVAL reads as 0.
    testsupport::WriteFile(dir + "/b.rad",
                           "SAMPLES: 512\n"
                           "samples: 1024\n"
                           "COMMENT:  two blanks\n"
                           "LAST TRACE:\t77 traces\n"
                           "TIME INTERVAL:\n"
                           "COMMENT:" + std::string(300, 'x') + "\n"
                           "STACKS:8\n");
    // The same object is read again, so the checks also show that fields from the earlier file do
    // not carry over.
    ASSERT_TRUE(header.Read(dir + "/b")) << header.GetError().message;
    EXPECT_EQ(512, header.m_samples);
    EXPECT_EQ(std::string(300, 'x'), header.m_comment);
    EXPECT_EQ(77, header.m_lastTrace);
    EXPECT_EQ(0.0, header.m_timeInterval);
    EXPECT_EQ(8, header.m_stacks);

    testsupport::WriteFile(dir + "/c.rad", "COMMENT:  two blanks\r\nSAMPLES:1\r\n");
    ASSERT_TRUE(header.Read(dir + "/c"));
    // The blanks after the colon belong to the value.
    EXPECT_EQ("  two blanks", header.m_comment);
}

struct BadHeader {
    const char* name;
    std::string text;
    // Lines are counted from 1.
    int line;  // the line to blame, 0 for none
};

// Whatever a header holds, reading it ends in a clear answer; the values are reset.
TEST(HeaderInfo, BadHeadersAreRefusedWithAReason)
{
    // Samples must be a positive count: 70000 is refused, while 65536 is accepted in a later test.
    // "stacks x samples overflow" is 512 × 4194304 = 2^31, one past int's maximum.
    const BadHeader cases[] = {
        {"no samples line", "LAST TRACE:100\r\nSTACKS:4\r\n", 0},
        {"samples in lower case", "samples: 512\r\n", 0},
        {"samples text", "LAST TRACE:100\r\nSAMPLES:abc\r\n", 2},
        {"samples overflow", "SAMPLES:99999999999\r\n", 1},
        {"samples negative", "SAMPLES:-512\r\n", 1},
        {"samples zero", "SAMPLES:0\r\n", 1},
        {"samples huge", "SAMPLES:70000\r\n", 1},
        {"traces negative", "SAMPLES:512\r\nLAST TRACE:-1\r\n", 2},
        {"stacks negative", "SAMPLES:512\r\nSTACKS:-3\r\n", 2},
        {"stacks x samples overflow", "SAMPLES:512\r\nSTACKS:4194304\r\n", 2},
        {"frequency steps negative", "SAMPLES:512\r\nFREQUENCY STEPS:-32\r\n", 2},
        {"binary", std::string("\x00\xff\xfe\x01SAMPLES\x00:\r\n\x80", 14), 0},
        {"empty", "", 0},
    };
    const std::string dir = testsupport::ScratchDir();
    for (const BadHeader& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir + "/bad.rad", c.text);
        KHeaderInfo header;
        // A value set before Read shows that a refused header resets the fields and keeps nothing
        // from before.
        header.m_samples = 9;
        EXPECT_FALSE(header.Read(dir + "/bad"));
        EXPECT_FALSE(header.GetError().message.empty());
        EXPECT_EQ(c.line, header.GetError().line) << header.GetError().message;
        EXPECT_EQ(0, header.m_samples);
        EXPECT_EQ(0, header.m_lastTrace);
        EXPECT_EQ(0, header.m_stacks);
        EXPECT_EQ(1, header.m_positiveDirection);
    }
}

// The samples per trace are needed to show any trace: a count followed by anything but
// white space refuses the header, naming the line and what follows the key.
TEST(HeaderInfo, SamplesAreTakenOnlyAsANumberAlone)
{
    const struct Case {
        const char* line;
        int samples;  // 0: refused
    } cases[] = {
        {"SAMPLES:5x2", 0},
        {"SAMPLES:5 x", 0},
        {"SAMPLES:5.0", 0},
        {"SAMPLES:5,0", 0},
        {"SAMPLES:5  ", 5},
        {"SAMPLES:5\t", 5},
        {"SAMPLES: \t5 \t ", 5},
    };
    const std::string dir = testsupport::ScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::WriteFile(dir + "/s.rad", std::string("SITE:x\r\n") + c.line + "\r\nLAST TRACE:4\r\n");
        KHeaderInfo header;
        EXPECT_EQ(c.samples != 0, header.Read(dir + "/s"));
        EXPECT_EQ(c.samples, header.m_samples);
        if (c.samples != 0)
            continue;
        // substr(8) drops the 8 characters of "SAMPLES:", and the reason quotes the rest with its
        // blanks trimmed. The line is 2 because SITE comes first.
        const std::string value(platform::TrimBlanks(std::string(c.line).substr(8)));
        EXPECT_EQ("line 2: \"SAMPLES:\" is followed by \"" + value + "\", which is not a number alone",
                  header.GetError().Reason());
        EXPECT_EQ(dir + "/s.rad", header.GetError().file);
        // LAST TRACE follows the refused line in the file, yet it stays 0: a refused header keeps
        // no field.
        EXPECT_EQ(0, header.m_lastTrace);
    }
}

// A number the reader cannot take (text, or one that does not fit) does not refuse the
// header: its field is at the reset value, and a rewrite keeps the line as the file had
// it, unless the program has set the field since. Such a line refuses neither the
// whole header nor, with it, the project.
TEST(HeaderInfo, NumbersThatCannotBeReadStayAsTheFileHadThem)
{
    struct Case {
        const char* line;
        // Tells whether the field for the case's key still holds its reset value after reading.
        std::function<bool(const KHeaderInfo&)> atReset;
    };
    // 2147483648 is one past int's maximum, and 4294967296 is 2^32. 1e999 is beyond any double,
    // and the others are text without a number.
    const Case cases[] = {
        {"WHEEL CALIBRATION:n/a", [](const KHeaderInfo& h) { return h.m_wheelCalibration == 0.0; }},
        {"LAST TRACE:2147483648", [](const KHeaderInfo& h) { return h.m_lastTrace == 0; }},
        {"STACKS:4294967296", [](const KHeaderInfo& h) { return h.m_stacks == 0; }},
        {"TIME INTERVAL:fast", [](const KHeaderInfo& h) { return h.m_timeInterval == 0.0; }},
        {"SYSTEM CALIBRATION:1e999", [](const KHeaderInfo& h) { return h.m_systemCalibration == 0.0; }},
        {"TIME FLAG:yes", [](const KHeaderInfo& h) { return h.m_timeFlag == 0; }},
        {"POSITIVE DIRECTION: up", [](const KHeaderInfo& h) { return h.m_positiveDirection == 1; }},
        {"QV_GPS_HEIGHT:-", [](const KHeaderInfo& h) { return h.m_gpsHeight == 0.0; }},
    };
    const std::string dir = testsupport::ScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The key is everything up to and including the colon, for example "STACKS:".
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find(':') + 1);
        // A good value first: the line that cannot be read, last, is the one that counts.
        testsupport::WriteFile(dir + "/h.rad", "SAMPLES:512\r\n" + key + "7\r\nSITE:x\r\n" + c.line + "\r\n");
        KHeaderInfo header;
        ASSERT_TRUE(header.Read(dir + "/h")) << header.GetError().message;
        EXPECT_EQ(512, header.m_samples);
        EXPECT_EQ("x", header.m_site);
        EXPECT_TRUE(c.atReset(header));
        ASSERT_TRUE(header.Write());
        // The unreadable line is written back as it was, not as the reset value.
        EXPECT_EQ(c.line, Line(testsupport::ReadFile(dir + "/h.rad"), key));

        // Read again and written again, nothing changes.
        KHeaderInfo again;
        ASSERT_TRUE(again.Read(dir + "/h"));
        EXPECT_TRUE(c.atReset(again));
        const std::string written = testsupport::ReadFile(dir + "/h.rad");
        ASSERT_TRUE(again.Write());
        EXPECT_EQ(written, testsupport::ReadFile(dir + "/h.rad"));
    }

    // A value the program sets (the options set the GPS height) replaces the text; so
    // does a trace count taken from the data file only when it differs from none.
    testsupport::WriteFile(dir + "/s.rad", "SAMPLES:512\r\nQV_GPS_HEIGHT:-\r\nLAST TRACE:many\r\n");
    KHeaderInfo set;
    ASSERT_TRUE(set.Read(dir + "/s"));
    set.m_gpsHeight = 2.0;
    // The count taken from the data, 40, is held in memory, but the next Write keeps "LAST
    // TRACE:many". Only the value 39, set directly, replaces the text.
    set.TakeTraceCountFromData(40);
    EXPECT_EQ(40, set.m_lastTrace);
    ASSERT_TRUE(set.Write());
    const std::string text = testsupport::ReadFile(dir + "/s.rad");
    EXPECT_EQ("QV_GPS_HEIGHT:" + Col("2.000"), Line(text, "QV_GPS_HEIGHT:"));
    EXPECT_EQ("LAST TRACE:many", Line(text, "LAST TRACE:"));
    set.m_lastTrace = 39;
    ASSERT_TRUE(set.Write());
    EXPECT_EQ("LAST TRACE:39", Line(testsupport::ReadFile(dir + "/s.rad"), "LAST TRACE:"));
}

TEST(HeaderInfo, FilesThatAreNoHeadersAreRefused)
{
    const std::string dir = testsupport::ScratchDir();
    KHeaderInfo header;
    EXPECT_FALSE(header.Read(dir + "/missing"));
    // The path is set with .rad added even when the file is missing.
    EXPECT_EQ(dir + "/missing.rad", header.GetPathName());
    EXPECT_FALSE(header.GetError().message.empty());

    // A folder named like the header is refused.
    fs::create_directories(dir + "/folder.rad");
    EXPECT_FALSE(header.Read(dir + "/folder"));

    std::string big = "SAMPLES:512\r\n";
    // Over 2 MiB of text after a good SAMPLES line is refused, and the samples are reset.
    big += std::string(2 * 1024 * 1024, 'x');
    testsupport::WriteFile(dir + "/big.rad", big);
    EXPECT_FALSE(header.Read(dir + "/big"));
    EXPECT_EQ(0, header.m_samples);
}

TEST(HeaderInfo, WriteComputesTheDerivedValues)
{
    const std::string dir = testsupport::ScratchDir();
    // TIME FLAG 1 gives a stop position of 10 + 100 × 0.5 = 60, replacing the file's 3. Without a
    // calibration, FREQUENCY and TIMEWINDOW are written as 0 instead of the file's 999. Zero
    // stacks give STACK EXPONENT −1, and a missing orientation is written as "NOT VALID FIELD".
    testsupport::WriteFile(dir + "/t.rad",
                           "SAMPLES:512\r\nTIME FLAG:1\r\nLAST TRACE:100\r\nTIME INTERVAL:0.5\r\n"
                           "START POSITION:10\r\nSTOP POSITION:3\r\nFREQUENCY:999\r\nTIMEWINDOW:999\r\n");
    KHeaderInfo header;
    ASSERT_TRUE(header.Read(dir + "/t"));
    ASSERT_TRUE(header.Write());
    EXPECT_EQ(60.0, header.m_stopPosition);
    const std::string text = testsupport::ReadFile(dir + "/t.rad");
    EXPECT_EQ("STOP POSITION:" + Col("60.000"), Line(text, "STOP POSITION:"));
    EXPECT_EQ("FREQUENCY:" + Col("0.000"), Line(text, "FREQUENCY:"));
    EXPECT_EQ("TIMEWINDOW:" + Col("0.000"), Line(text, "TIMEWINDOW:"));
    EXPECT_EQ("STACK EXPONENT:-1", Line(text, "STACK EXPONENT:"));
    EXPECT_EQ("SIGNAL POSITION:" + Col("0.000"), Line(text, "SIGNAL POSITION:"));
    EXPECT_EQ("ANTENNA ORIENTATION:NOT VALID FIELD", Line(text, "ANTENNA ORIENTATION:"));
    EXPECT_EQ("SYSTEM CALIBRATION:" + Col("0.0000000000"), Line(text, "SYSTEM CALIBRATION:"));
    // Empty unit texts are not written at all, which is why the count below is 39 lines.
    EXPECT_EQ("", Line(text, "UNITS:"));
    EXPECT_EQ(std::string::npos, text.find("999"));
    EXPECT_EQ(std::string::npos, text.find("-0.0"));
    // 39 lines without the four unit texts, every one ended by CR LF.
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(39u, lines);
    // Every LF in the file belongs to a CR LF.
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

TEST(HeaderInfo, DerivedValues)
{
    KHeaderInfo header;
    // The exponent is the whole part of log2 of the stacks (1000 gives 9), and −1 for zero or
    // negative stacks.
    for (const auto& [stacks, exponent] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{4, 2}, std::pair{1000, 9}}) {
        header.m_stacks = stacks;
        EXPECT_EQ(exponent, header.GetStackExponent()) << stacks;
    }
    header.m_stacks = -5;
    EXPECT_EQ(-1, header.GetStackExponent());

    header.m_stacks = 4;
    header.m_samples = 512;
    // 4 stacks and 512 samples give 0.02048.
    EXPECT_DOUBLE_EQ(0.02048, header.GetStackingTime());
    header.m_rawSignalPosition = 32767 + 100;
    header.m_systemCalibration = 0.5;
    // 100 raw steps past 32767 at calibration 0.5 give −50.
    EXPECT_EQ(-50.0, header.GetSignalPosition());
    header.m_rawSignalPosition = -2147483647 - 1;
    // The lowest int as raw position still yields a positive value.
    EXPECT_GT(header.GetSignalPosition(), 0.0);

    header.m_antennas = "  250MHz";
    // The antenna frequency is the number that starts the text after leading blanks, and 0 when it
    // starts with no number.
    EXPECT_EQ(250.0, header.GetAntennaFrequency());
    header.m_antennas = "shielded";
    EXPECT_EQ(0.0, header.GetAntennaFrequency());

    header.m_frequencySteps = 4;
    header.m_systemCalibration = 0.25;
    header.m_lastTrace = 30;
    header.m_timeFlag = 1;
    header.m_timeInterval = 0.125;
    header.m_distanceInterval = 0.75;
    header.m_antennaSeparation = 0.3;
    MeasureInfo info;
    header.GetMeasureInfo(info);
    EXPECT_EQ(512, info.samples);
    EXPECT_EQ(30, info.traces);
    // 1.0 equals 1 / (4 steps × 0.25).
    EXPECT_EQ(1.0, info.samplingFrequency);
    EXPECT_EQ(0.3, info.antennaSeparation);
    // With the time flag set, the trace interval is the time interval, 0.125.
    EXPECT_EQ(0.125, info.traceInterval);
    EXPECT_EQ(1, info.intervalFlag);
}

TEST(HeaderInfo, CopiesSurviveAfterTheOriginalGoes)
{
    auto* original = new KHeaderInfo;
    original->m_comment = "kept";
    original->m_pathName = "/x/a.rad";
    // Both copies are taken before or after the original is deleted, and must keep their own text.
    KHeaderInfo copy(*original);
    delete original;
    EXPECT_EQ("kept", copy.m_comment);
    EXPECT_EQ("/x/a.rad", copy.GetPathName());
    KHeaderInfo assigned;
    assigned = copy;
    EXPECT_EQ("kept", assigned.m_comment);
}

TEST(HeaderInfo, WriteReportsFailureAndLeavesTheFile)
{
    const std::string dir = testsupport::ScratchDir();
    KHeaderInfo header;
    EXPECT_FALSE(header.Write());  // no file name yet

    header.m_samples = 512;
    // Missing folders are not created.
    header.m_pathName = dir + "/missing/folder/a.rad";
    EXPECT_FALSE(header.Write());
    EXPECT_FALSE(header.GetError().message.empty());

    // A plain file stands where a folder is needed.
    testsupport::WriteFile(dir + "/plain", "x");
    header.m_pathName = dir + "/plain/a.rad";
    EXPECT_FALSE(header.Write());

    fs::create_directories(dir + "/taken.rad");
    header.m_pathName = dir + "/taken.rad";
    // A folder already holds the header's name, and Write fails without replacing it.
    EXPECT_FALSE(header.Write());
    EXPECT_TRUE(fs::is_directory(dir + "/taken.rad"));
}

// Values derived from the others that would not be numbers (a header without a
// calibration, intervals and counts at the ends of their types) count as unknown: the
// header opens, the derived values are 0, and a rewrite writes nothing its reader
// refuses. A stop position that cannot be computed keeps the file's own.
TEST(HeaderInfo, DerivedValuesThatAreNoNumbersAreUnknown)
{
    struct Case {
        const char* name;
        std::string text;
        double stopPosition;  // in memory after Write
    };
    // 10 traces × 1e308 overflows and leaves the stop position at 0. In the distance case
    // 2147483647 × 1e300 overflows too, but the file's own 7 is kept. Without a calibration the
    // sampling frequency has no finite value. The lowest int raw position at calibration 1e308,
    // and 2147483647 steps at 1e300, overflow as well.
    const Case cases[] = {
        {"stop position overflows", "SAMPLES:512\r\nTIME FLAG:1\r\nTIME INTERVAL:1e308\r\nLAST TRACE:10\r\n", 0.0},
        {"distance stop position overflows",
         "SAMPLES:512\r\nDISTANCE FLAG:1\r\nLAST TRACE:2147483647\r\nDISTANCE INTERVAL:1e300\r\nSTOP POSITION:7\r\n",
         7.0},
        {"start position tips the stop position over",
         "SAMPLES:512\r\nTIME FLAG:1\r\nTIME INTERVAL:1e308\r\nLAST TRACE:1\r\nSTART POSITION:1e308\r\n", 0.0},
        {"sampling frequency without a calibration", "SAMPLES:512\r\nFREQUENCY STEPS:32\r\n", 0.0},
        {"signal position overflows",
         "SAMPLES:512\r\nRAW SIGNAL POSITION:-2147483648\r\nSYSTEM CALIBRATION:1e308\r\n", 0.0},
        {"time window overflows", "SAMPLES:65536\r\nFREQUENCY STEPS:2147483647\r\nSYSTEM CALIBRATION:1e300\r\n", 0.0},
    };
    const std::string dir = testsupport::ScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir + "/odd.rad", c.text);
        KHeaderInfo header;
        ASSERT_TRUE(header.Read(dir + "/odd")) << header.GetError().message;
        // The derived values must be finite even though the inputs that feed them are not.
        for (const double v : {header.GetSamplingFrequency(), header.GetSignalPosition(), header.GetTimeWindow()})
            EXPECT_TRUE(std::isfinite(v)) << v;
        ASSERT_TRUE(header.Write()) << header.GetError().message;
        EXPECT_EQ(c.stopPosition, header.m_stopPosition);
        const std::string written = testsupport::ReadFile(dir + "/odd.rad");
        EXPECT_EQ(std::string::npos, written.find("inf")) << written;
        EXPECT_EQ(std::string::npos, written.find("nan")) << written;
        // A second read of the rewritten file must succeed with the same values, so the writer
        // produced nothing its own reader refuses.
        KHeaderInfo reread;
        ASSERT_TRUE(reread.Read(dir + "/odd")) << reread.GetError().message;
        EXPECT_EQ(header.m_lastTrace, reread.m_lastTrace);
        EXPECT_EQ(header.m_systemCalibration, reread.m_systemCalibration);
        EXPECT_EQ(header.m_stopPosition, reread.m_stopPosition);
    }
}

// A data file shorter than the header says: the profile has the traces the file holds,
// while a rewrite keeps the file's count (and the stop position that goes with it).
TEST(HeaderInfo, LimitedTraceCountIsNotWrittenBack)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/t.rad", "SAMPLES:512\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.5\r\nLAST TRACE:1000\r\n");
    KHeaderInfo header;
    ASSERT_TRUE(header.Read(dir + "/t"));
    // A limit above the header's count leaves the count alone.
    header.LimitTraceCount(2000);  // no limit: the file holds more
    EXPECT_EQ(1000, header.m_lastTrace);
    header.LimitTraceCount(600);
    EXPECT_EQ(600, header.m_lastTrace);
    ASSERT_TRUE(header.Write());
    const std::string text = testsupport::ReadFile(dir + "/t.rad");
    // The file keeps 1000 traces and the stop position 1000 × 0.5 = 500, not the 300 that the 600
    // in memory would give.
    EXPECT_EQ("LAST TRACE:1000", Line(text, "LAST TRACE:"));
    EXPECT_EQ("STOP POSITION:" + Col("500.000"), Line(text, "STOP POSITION:"));
    KHeaderInfo copy(header);
    // A copy carries the limited count of 600.
    EXPECT_EQ(600, copy.m_lastTrace);
}

TEST(HeaderInfo, CopyToFolder)
{
    const std::string dir = testsupport::ScratchDir();
    fs::create_directories(dir + "/src");
    fs::create_directories(dir + "/Target");
    testsupport::WriteFile(dir + "/src/LINE01.RAD", WindowsHeader());
    testsupport::WriteFile(dir + "/Target/line01.rad", "old");

    KHeaderInfo header;
    ASSERT_TRUE(header.Read(dir + "/src/Line01"));
    // The target is spelled with backslashes and different case. The existing line01.rad is
    // replaced under its own spelling, so the folder still holds one file.
    ASSERT_TRUE(header.CopyToFolder(dir + "\\target\\"));
    EXPECT_EQ(WindowsHeader(), testsupport::ReadFile(dir + "/Target/line01.rad"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir + "/Target"), fs::directory_iterator()));

    fs::create_directories(dir + "/other");
    ASSERT_TRUE(header.CopyToFolder(dir + "/other"));
    // In a folder without the header, the copy takes the source's spelling, LINE01.RAD.
    EXPECT_EQ(WindowsHeader(), testsupport::ReadFile(dir + "/other/LINE01.RAD"));

    // Onto itself: refused, the file stays whole.
    EXPECT_FALSE(header.CopyToFolder(dir + "/SRC/"));
    EXPECT_EQ(WindowsHeader(), testsupport::ReadFile(dir + "/src/LINE01.RAD"));
    // A missing target folder is refused.
    EXPECT_FALSE(header.CopyToFolder(dir + "/none/"));
}

// A user whose locale writes "0,100" still reads and writes "0.100".
TEST(HeaderInfo, DecimalCommaLocaleChangesNothing)
{
    std::string text;
    char probe[16] = "";
    bool read = false, written = false, reread = false;
    // Declared outside the block so that its values can be checked after the locale object's scope
    // ends.
    KHeaderInfo again;
    {
        testsupport::DecimalCommaLocale comma;
        if (!comma.Active())
            GTEST_SKIP() << "no decimal-comma locale is installed";
        // The printed probe, checked below, shows that the locale really formats with a comma
        // while the header is read and written.
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        const std::string dir = testsupport::ScratchDir();
        testsupport::WriteFile(dir + "/LINE01.RAD", WindowsHeader());
        KHeaderInfo header;
        read = header.Read(dir + "/line01");
        header.m_timeInterval = 0.25;
        header.m_gpsHeight = -1.5;
        written = header.Write();
        reread = again.Read(dir + "/line01");
        text = testsupport::ReadFile(dir + "/LINE01.RAD");
    }

    EXPECT_STREQ("1,5", probe) << "the locale really uses a decimal comma";
    ASSERT_TRUE(read);
    ASSERT_TRUE(written);
    ASSERT_TRUE(reread);
    EXPECT_EQ("TIME INTERVAL:" + Col("0.250"), Line(text, "TIME INTERVAL:"));
    EXPECT_EQ("QV_GPS_HEIGHT:" + Col("-1.500"), Line(text, "QV_GPS_HEIGHT:"));
    EXPECT_EQ("SYSTEM CALIBRATION:" + Col("0.0000156250"), Line(text, "SYSTEM CALIBRATION:"));
    // Looks for a comma between two digits anywhere in the written text.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        EXPECT_FALSE(text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                     std::isdigit(static_cast<unsigned char>(text[i + 1])))
            << "decimal comma at " << i;
    EXPECT_EQ(0.25, again.m_timeInterval);
    EXPECT_EQ(-1.5, again.m_gpsHeight);
    // The distance interval was read from "0.050" while the comma locale was active.
    EXPECT_EQ(0.05, again.m_distanceInterval);
    EXPECT_EQ(1.5625e-5, again.m_systemCalibration);
}

}  // namespace

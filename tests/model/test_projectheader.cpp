#include "model/projectheader.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Write(const std::string& text)
{
    return testsupport::WriteFile(testsupport::ScratchDir() + "/PROJECT.QVX", text);
}

// Two baseline blocks as the program writes them (CR LF, padded reals); the second
// block's first name has blanks in it and its angle is 45.5.
const char kTwoBaselines[] =
    "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:2\r\n"
    "BASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\nSTOP_X:10.000       \r\n"
    "STOP_Y:0.000        \r\nNUMBER_OF_PROFILES:1\r\nLINE01\r\nX_LENGTH:0.000        \r\n"
    "X_ANGLE:270.000      \r\nX_DIST2BASE:2.500        \r\n"
    "BASELINE:2\r\nSTART_X:1.250        \r\nSTART_Y: -2.000       \r\nSTOP_X:3.000        \r\n"
    "STOP_Y:4.500        \r\nNUMBER_OF_PROFILES:2\r\nLINE 02 a\r\nX_LENGTH:7.000        \r\n"
    "X_ANGLE:45.500       \r\nX_DIST2BASE:8.000        \r\nLINE03\r\nX_LENGTH:9.000        \r\n"
    "X_ANGLE:90.000       \r\nX_DIST2BASE:11.000       \r\n";

TEST(ProjectHeader, CountsFromTheirKeys)
{
    KProjectHeader header(Write("VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:2\r\nBASELINE:1\r\n").c_str());
    EXPECT_EQ(3, header.GetVersion());
    EXPECT_EQ(2, header.GetChannels());
    EXPECT_EQ(2, header.GetBaselineCount());

    // No VERSION line, or no file at all: every count is 0 and no baseline is found.
    for (const std::string& path : {Write("CHANNELS:2\nNUMBER_OF_BASELINES:x\n"), std::string("/nonexistent/p.qvx")}) {
        SCOPED_TRACE(path);
        KProjectHeader empty(path.c_str());
        EXPECT_EQ(0, empty.GetVersion());
        EXPECT_EQ(0, empty.GetBaselineCount());
        EXPECT_EQ(nullptr, empty.ReadBaseline(1));
    }
}

TEST(ProjectHeader, ReadBaselineFindsItsBlock)
{
    KProjectHeader header(Write(kTwoBaselines).c_str());
    const KProjectBaseline* b = header.ReadBaseline(2);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1.25f, b->m_fStartX);
    EXPECT_EQ(-2.0f, b->m_fStartY);
    EXPECT_EQ(3.0f, b->m_fStopX);
    EXPECT_EQ(4.5f, b->m_fStopY);
    EXPECT_EQ(2, b->m_nProfiles);
    ASSERT_EQ(2u, b->m_profiles.size());
    EXPECT_EQ("LINE 02 a", b->m_profiles[0].name);
    EXPECT_EQ(7.0f, b->m_profiles[0].xLength);
    EXPECT_EQ(45, b->m_profiles[0].xAngle);
    EXPECT_EQ(8.0f, b->m_profiles[0].xDist2Base);
    EXPECT_EQ("LINE03", b->m_profiles[1].name);
    EXPECT_EQ(90, b->m_profiles[1].xAngle);
    EXPECT_EQ(11.0f, b->m_profiles[1].xDist2Base);

    b = header.ReadBaseline(1);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1u, b->m_profiles.size());
    EXPECT_EQ("LINE01", b->m_profiles[0].name);
    EXPECT_EQ(270, b->m_profiles[0].xAngle);
    EXPECT_EQ(10.0f, b->m_fStopX);

    EXPECT_EQ(nullptr, header.ReadBaseline(3));
    EXPECT_EQ(nullptr, header.ReadBaseline(0));
}

TEST(ProjectHeader, OnlyTheFirstCountedBlocksAndThePresentNamesCount)
{
    // NUMBER_OF_BASELINES says 1: the second block is not looked at. Its count of
    // profiles is larger than the names that follow in the block: the names of the
    // next block are not its own.
    const std::string text = "VERSION:1\nNUMBER_OF_BASELINES:1\nBASELINE:1\nNUMBER_OF_PROFILES:5\nA\nX_LENGTH:1\n"
                             "B\nX_ANGLE:2\nBASELINE:2\nNUMBER_OF_PROFILES:1\nC\nX_LENGTH:7\n";
    KProjectHeader header(Write(text).c_str());
    EXPECT_EQ(nullptr, header.ReadBaseline(2));
    const KProjectBaseline* b = header.ReadBaseline(1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(5, b->m_nProfiles);
    ASSERT_EQ(2u, b->m_profiles.size());
    EXPECT_EQ("B", b->m_profiles[1].name);
    EXPECT_EQ(0.0f, b->m_profiles[1].xLength);  // not the next block's
    EXPECT_EQ(0.0f, b->m_fStartX);  // keys the block lacks read as 0
    EXPECT_EQ(1.0f, b->m_profiles[0].xLength);
    EXPECT_EQ(2, b->m_profiles[1].xAngle);

    // An absurd count runs into the end of the entries, not into memory.
    KProjectHeader absurd(
        Write("NUMBER_OF_BASELINES:2147483647\nBASELINE:1\nNUMBER_OF_PROFILES:2147483647\nA\nB\n").c_str());
    b = absurd.ReadBaseline(1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(2u, b->m_profiles.size());
    EXPECT_EQ(nullptr, absurd.ReadBaseline(2));
}

TEST(ProjectHeader, NumbersFromText)
{
    struct IntCase {
        const char* text;
        int expected;
    };
    const IntCase ints[] = {{"270.000", 270}, {"45.5", 45}, {" -7", -7}, {"+3x", 3}, {"", -1}, {"x1", -1},
                            {"2147483647", 2147483647}, {"2147483648", -1}, {"-2147483649", -1}};
    for (const IntCase& c : ints)
        EXPECT_EQ(c.expected, KProjectHeader::ToIntOr(c.text, -1)) << c.text;
    struct FloatCase {
        const char* text;
        float expected;
    };
    const FloatCase floats[] = {{"2.500        ", 2.5f}, {"-0.125", -0.125f}, {"1e3", 1000.0f}, {"", -1.0f},
                                {"abc", -1.0f}, {"1e60", -1.0f}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(c.expected, KProjectHeader::ToFloatOr(c.text, -1.0f)) << c.text;
}

TEST(ProjectHeader, WrittenEntriesReadBack)
{
    KProjectHeader out;
    out.AddVersion(3, 2);
    out.AddBaselineCount(1);
    out.AddBaseline(1, 0.5f, 1.5f, 10.0f, -1.0f, 2);
    out.AddProfile("LINE01", 2.5f, 270, 3.0f);
    out.AddProfile("LINE02", 0.0f, 90, 6.0f);
    const std::string path = testsupport::ScratchDir() + "/out.qvx";
    ASSERT_TRUE(out.Save(path.c_str()));
    EXPECT_EQ(0u, testsupport::ReadFile(path).find("VERSION : 3\r\nCHANNELS : 2\r\n"));

    KProjectHeader in(path.c_str());
    EXPECT_EQ(3, in.GetVersion());
    EXPECT_EQ(2, in.GetChannels());
    const KProjectBaseline* b = in.ReadBaseline(1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1.5f, b->m_fStartY);
    EXPECT_EQ(-1.0f, b->m_fStopY);
    ASSERT_EQ(2u, b->m_profiles.size());
    EXPECT_EQ(270, b->m_profiles[0].xAngle);
    EXPECT_EQ(2.5f, b->m_profiles[0].xLength);
    EXPECT_EQ("LINE02", b->m_profiles[1].name);
    EXPECT_EQ(6.0f, b->m_profiles[1].xDist2Base);
}

}  // namespace

namespace {

// A project file of one block that claims a hundred million profiles, followed by
// 128 KiB of one-letter lines: each line is a profile without its values. Reading it
// searched the rest of the file for every line's keys (17.6 s in a release build, on
// the window's thread, through Add Project); it is now one pass over the file.
TEST(ProjectHeader, AbsurdCountsOverManyBareLinesReadInOnePass)
{
    std::string text = "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nNUMBER_OF_PROFILES:100000000\r\n";
    for (int i = 0; i < 64 * 1024; ++i)
        text += "a\n";
    KProjectHeader header(Write(text).c_str());
    const KProjectBaseline* b = header.ReadBaseline(1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(100000000, b->m_nProfiles);
    ASSERT_EQ(64u * 1024u, b->m_profiles.size());
    EXPECT_EQ("a", b->m_profiles.back().name);
    EXPECT_EQ(0.0f, b->m_profiles.back().xLength);

    // The merge reads every block: thousands of blocks, each claiming all the profiles
    // of the file, give each block its own lines only.
    std::string blocks = "VERSION:3\r\nNUMBER_OF_BASELINES:20000\r\n";
    for (int i = 1; i <= 20000; ++i)
        blocks += "BASELINE:" + std::to_string(i) + "\r\nNUMBER_OF_PROFILES:2147483647\r\nL" + std::to_string(i) +
                  "\r\nX_ANGLE:" + std::to_string(i % 360) + "\r\n";
    KProjectHeader merged(Write(blocks).c_str());
    std::size_t profiles = 0;
    for (int n = 1; n <= merged.GetBaselineCount(); ++n) {
        const KProjectBaseline* block = merged.ReadBaseline(n);
        ASSERT_NE(nullptr, block) << n;
        ASSERT_EQ(1u, block->m_profiles.size()) << n;
        EXPECT_EQ("L" + std::to_string(n), block->m_profiles[0].name);
        EXPECT_EQ(n % 360, block->m_profiles[0].xAngle);
        profiles += block->m_profiles.size();
    }
    EXPECT_EQ(20000u, profiles);
}

}  // namespace

/*
 * Tests the line reader, which takes one line at a time from an input stream up to a cap on
 * characters. A line ends at LF or CR LF, and its terminator is never part of the text. ReadLine
 * answers Ok for a whole line, TooLong for a line cut at the cap whose rest is still consumed, and
 * End when the input is over or a read fails, without throwing. ReadAll collects every line with
 * its status through the helper in testsupport.
 */
#include "platform/core/linereader.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <sstream>

using platform::LineStatus;
using platform::ReadLine;

namespace {

// Wraps the text in a string stream so each case reads from memory with the given cap.
std::vector<std::pair<LineStatus, std::string>> ReadAll(const std::string& text, std::size_t maxChars)
{
    std::istringstream in(text);
    return testsupport::ReadAllLines(in, maxChars);
}

TEST(LineReader, AcceptsLfAndCrLfAndKeepsOtherBytes)
{
    // The cap of 79 is far above every line here, so all five come back whole. The 0xE9 byte is
    // kept as it is, the empty line between two CR LF pairs gives "", and "last" counts as a line
    // without any terminator.
    const auto lines = ReadAll("a:1\r\nb:2\nc\xe9:3\r\n\r\nlast", 79);
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("a:1", lines[0].second);
    EXPECT_EQ("b:2", lines[1].second);
    EXPECT_EQ("c\xe9:3", lines[2].second);
    EXPECT_EQ("", lines[3].second);
    EXPECT_EQ("last", lines[4].second);
    for (const auto& [status, text] : lines)
        EXPECT_EQ(LineStatus::Ok, status) << text;
}

TEST(LineReader, OverLongLinesAreCutAndConsumedToTheirEnd)
{
    const std::string longLine(1000, 'x');
    // The 1000-character line is cut to the cap of 4 and read to its CR LF, so "next" is the third
    // line and not the rest of the long one.
    const auto lines = ReadAll("abcd\r\n" + longLine + "\r\nnext\r\n", 4);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(LineStatus::Ok, lines[0].first);  // exactly the limit, CR LF not counted
    EXPECT_EQ("abcd", lines[0].second);
    EXPECT_EQ(LineStatus::TooLong, lines[1].first);
    EXPECT_EQ("xxxx", lines[1].second);
    EXPECT_EQ(LineStatus::Ok, lines[2].first);
    EXPECT_EQ("next", lines[2].second);
}

TEST(LineReader, EmptyInputAndCrAtTheEnd)
{
    EXPECT_TRUE(ReadAll("", 10).empty());
    // A lone CR at the very end is dropped like the CR of a CR LF, leaving "abc".
    const auto lines = ReadAll("abc\r", 10);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("abc", lines[0].second);
}

TEST(LineReader, ReadErrorEndsTheReadWithoutThrowing)
{
    testsupport::FailingBuffer buffer("first\r\nsecond");
    std::istream in(&buffer);
    std::string line;
    EXPECT_EQ(LineStatus::Ok, ReadLine(in, line, 80));
    EXPECT_EQ("first", line);
    // The buffer fails on the second read, so ReadLine answers End instead of throwing, and the
    // stream is left bad; a further call stays at End.
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
}

}  // namespace

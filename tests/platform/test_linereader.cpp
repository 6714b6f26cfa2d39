#include "platform/core/linereader.h"

#include <gtest/gtest.h>

#include <sstream>

using platform::LineStatus;
using platform::ReadLine;

namespace {

std::vector<std::pair<LineStatus, std::string>> ReadAll(const std::string& text, std::size_t maxChars)
{
    std::istringstream in(text);
    std::vector<std::pair<LineStatus, std::string>> lines;
    std::string line;
    for (;;) {
        const LineStatus status = ReadLine(in, line, maxChars);
        if (status == LineStatus::End)
            break;
        lines.emplace_back(status, line);
        if (lines.size() > 100)
            break;  // a reader that never ends fails here instead of hanging
    }
    return lines;
}

TEST(LineReader, AcceptsLfAndCrLfAndKeepsOtherBytes)
{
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
    const auto lines = ReadAll("abc\r", 10);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("abc", lines[0].second);
}

}  // namespace

namespace {

// A buffer whose device fails after some bytes, as a pulled stick or a dropped share does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : m_text(std::move(text)) {}

protected:
    int_type underflow() override
    {
        if (m_given)
            throw std::ios_base::failure("read error");
        m_given = true;
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(m_text[0]);
    }

private:
    std::string m_text;
    bool m_given = false;
};

TEST(LineReader, ReadErrorEndsTheReadWithoutThrowing)
{
    FailingBuffer buffer("first\r\nsecond");
    std::istream in(&buffer);
    std::string line;
    EXPECT_EQ(LineStatus::Ok, ReadLine(in, line, 80));
    EXPECT_EQ("first", line);
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
}

}  // namespace

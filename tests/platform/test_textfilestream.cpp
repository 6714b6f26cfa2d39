/*
 * Checks that TextStreamBuffer, set over another stream buffer, gives an istream the text with a
 * leading byte order mark dropped and each lone CR read as LF, and that ReadLine splits that text
 * into lines, cutting any line over its limit to a TooLong part. Most cases send bytes through
 * ReadText and compare Describe strings, so a failure prints short, readable lines. Later tests
 * check that stream positions count from after the mark across chunk boundaries, that a read error
 * ends reading with badbit set, and that TextFileStream opens only regular files within a size
 * limit.
 */
#include "platform/core/linereader.h"
#include "platform/core/textfilestream.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using platform::LineStatus;
using platform::ReadLine;
using platform::TextFileStream;
using platform::TextStreamBuffer;

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";
// The buffer's chunk size. Cases put a CR at byte kChunk-1, so it ends the first chunk and the
// next chunk's first byte decides whether the CR is alone or part of CR LF.
constexpr std::size_t kChunk = TextStreamBuffer::kChunkBytes;

using Lines = std::vector<std::pair<LineStatus, std::string>>;

Lines ReadAll(std::istream& in, std::size_t maxChars)
{
    return testsupport::ReadAllLines(in, maxChars);
}

// The source, buffer and stream are locals declared in that order. The buffer reads from the
// source and the stream reads from the buffer, so each is destroyed before what it reads from.
Lines ReadText(const std::string& bytes, std::size_t maxChars)
{
    std::istringstream source(bytes);
    TextStreamBuffer text(source.rdbuf());
    std::istream in(&text);
    return ReadAll(in, maxChars);
}

Lines Ok(std::initializer_list<std::string> texts)
{
    Lines lines;
    for (const std::string& t : texts)
        lines.emplace_back(LineStatus::Ok, t);
    return lines;
}

// Each line becomes its status, its length and at most 20 characters, such as "ok 3 [a:1]". A
// mismatch in a 10000-character line then prints as one short line and not the whole text.
std::string Describe(const Lines& lines)
{
    std::string out;
    for (const auto& [status, text] : lines)
        out += (status == LineStatus::Ok ? "ok " : "long ") + std::to_string(text.size()) + " [" +
               (text.size() > 20 ? text.substr(0, 20) + "..." : text) + "]\n";
    return out;
}

TEST(TextFileLines, EveryKindOfLineEndAndTheByteOrderMark)
{
    const std::string x4095(kChunk - 1, 'x');
    const std::string x10000(10000, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maxChars;
        Lines expected;
    };
    // With a limit of 4, "abcd" ended by a CR is still Ok, while "abcde" gives TooLong "abcd" and
    // its fifth character is dropped. In the marked chunk case, the 3 mark bytes plus kChunk-4 x's
    // place the CR at byte kChunk-1, the same place as in the unmarked case.
    const Case cases[] = {
        {"LF", "a:1\nb:2\n", 79, Ok({"a:1", "b:2"})},
        {"CR LF", "a:1\r\nb:2\r\n", 79, Ok({"a:1", "b:2"})},
        {"CR alone", "a:1\rb:2\r", 79, Ok({"a:1", "b:2"})},
        {"CR alone, last line without its end", "a:1\rb:2", 79, Ok({"a:1", "b:2"})},
        {"CR alone, empty lines", "\r\ra\r", 79, Ok({"", "", "a"})},
        {"mixed", "a\r\nb\rc\nd", 79, Ok({"a", "b", "c", "d"})},
        {"CR, then CR LF", "a\r\r\nb", 79, Ok({"a", "", "b"})},
        {"LF, then CR", "a\n\rb", 79, Ok({"a", "", "b"})},
        {"mark, LF", std::string(kMark) + "VERSION:1\nX", 79, Ok({"VERSION:1", "X"})},
        {"mark, CR LF", std::string(kMark) + "VERSION:1\r\nX\r\n", 79, Ok({"VERSION:1", "X"})},
        {"mark, CR alone", std::string(kMark) + "VERSION:1\rX\r", 79, Ok({"VERSION:1", "X"})},
        {"mark only", kMark, 79, {}},
        {"mark and one line end", std::string(kMark) + "\r\n", 79, Ok({""})},
        {"part of a mark is text", "\xEF\xBB" "a\n", 79, Ok({"\xEF\xBB" "a"})},
        {"a mark after the start is text", std::string("a\n") + kMark + "b", 79, Ok({"a", std::string(kMark) + "b"})},
        {"lone CR ending the first chunk", x4095 + "\ry", kChunk, Ok({x4095, "y"})},
        {"CR LF split between two chunks", x4095 + "\r\ny", kChunk, Ok({x4095, "y"})},
        {"lone CR ending the first chunk, after a mark", std::string(kMark) + x4095.substr(3) + "\ry", kChunk,
         Ok({x4095.substr(3), "y"})},
        {"CR at the end of the file, ending a chunk", x4095 + "\r", kChunk, Ok({x4095})},
        {"lone CR right at the limit", "abcd\refgh\r", 4, Ok({"abcd", "efgh"})},
        {"lone CR one past the limit", "abcde\rf", 4, {{LineStatus::TooLong, "abcd"}, {LineStatus::Ok, "f"}}},
        {"long line ended by CR", x10000 + "\rnext", 79, {{LineStatus::TooLong, x10000.substr(0, 79)}, {LineStatus::Ok, "next"}}},
        {"long line ended by LF", x10000 + "\nnext", 79, {{LineStatus::TooLong, x10000.substr(0, 79)}, {LineStatus::Ok, "next"}}},
        {"long line without an end", x10000, 79, {{LineStatus::TooLong, x10000.substr(0, 79)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.expected), Describe(ReadText(c.bytes, c.maxChars))) << c.name;
}

TEST(TextFileLines, ReadersThatSkipToTheLineEndSeeTheSameLines)
{
    // The number readers pass over the rest of a line with the stream's own ignore, and a
    // refusal counts line ends to name its line: both look for LF alone.
    for (const std::string& bytes : {std::string(kMark) + "A:1\rB:2\rC:3", std::string("A:1\r\nB:2\nC:3")}) {
        std::istringstream source(bytes);
        TextStreamBuffer text(source.rdbuf());
        std::istream in(&text);
        // The lone CR after "A:1" reaches the stream as LF, so skipping to '\n' lands on "B:2" for
        // both inputs.
        in.ignore(1000, '\n');
        std::string rest;
        std::getline(in, rest, '\n');
        EXPECT_EQ('B', rest.front()) << bytes;
        std::istringstream again(bytes);
        TextStreamBuffer text2(again.rdbuf());
        std::istream all(&text2);
        const std::string whole((std::istreambuf_iterator<char>(all)), std::istreambuf_iterator<char>());
        EXPECT_EQ(2, std::count(whole.begin(), whole.end(), '\n')) << bytes;
        // For the marked input this shows the mark never reaches the reader.
        EXPECT_EQ(std::string::npos, whole.find('\xEF'));
    }
}

TEST(TextFileLines, PositionsCountTheTextAfterTheMark)
{
    // A line number found by counting from position 0 must be the file's, and a reader
    // that looks ahead and seeks back to 0 must not land in the mark.
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "LINE" + std::to_string(i) + "\r";
    const std::string bytes = kMark + body;
    ASSERT_GT(bytes.size(), 2 * kChunk);
    std::istringstream source(bytes);
    TextStreamBuffer text(source.rdbuf());
    std::istream in(&text);
    // The 3 mark bytes come before this point, yet the position is 0, so positions count only the
    // text after the mark.
    EXPECT_EQ(0, in.tellg());
    std::string line;
    ASSERT_EQ(LineStatus::Ok, ReadLine(in, line, 79));
    EXPECT_EQ("LINE0", line);
    // "LINE0\r" is 6 bytes, so the next line starts at 6.
    EXPECT_EQ(6, in.tellg());
    // Far into the text, beyond the first chunk, and back.
    const std::streamoff far = static_cast<std::streamoff>(body.find("LINE15000\r"));
    ASSERT_GT(far, static_cast<std::streamoff>(kChunk));
    in.seekg(far);
    ASSERT_EQ(LineStatus::Ok, ReadLine(in, line, 79));
    EXPECT_EQ("LINE15000", line);
    // "LINE15000\r" is 10 bytes, so reading it moves the position from far to far + 10.
    EXPECT_EQ(far + 10, in.tellg());
    in.seekg(0);
    ASSERT_EQ(LineStatus::Ok, ReadLine(in, line, 79));
    EXPECT_EQ("LINE0", line);
    // Within the chunk at hand.
    in.seekg(1);
    EXPECT_EQ('I', in.peek());
    // The body ends "LINE19999\r", so the last 3 bytes are "99\r" and the line read is "99", after
    // which there is nothing more to read.
    in.seekg(-3, std::ios::end);
    ASSERT_EQ(LineStatus::Ok, ReadLine(in, line, 79));
    EXPECT_EQ("99", line);
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 79));
    // Seeking before anything is read still passes the mark.
    std::istringstream fresh(bytes);
    TextStreamBuffer text2(fresh.rdbuf());
    std::istream in2(&text2);
    // Position 4 of the text is the '0' of "LINE0", not a byte counted from the mark.
    in2.seekg(4);
    EXPECT_EQ('0', in2.peek());
}

// A seek from the end reads on from where it lands, whichever chunk that is in: the one
// at hand (measuring the end must not leave the source there), an earlier or a later one.
TEST(TextFileLines, SeekFromTheEndReadsOnFromWhereItLands)
{
    // The text as read: a CR alone reads as LF.
    std::string body, text;
    // Every third number ends with a lone CR and the rest with CR LF. text is the same with LF in
    // place of each lone CR, so both strings have the same length and the same positions.
    for (int i = 0; body.size() < 4 * kChunk; ++i) {
        body += std::to_string(i) + (i % 3 == 0 ? "\r" : "\r\n");
        text += std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    }
    // This is the size without the mark, so seeks from the end are measured in text positions. For
    // example, target size-1 seeks -1 from the end.
    const auto size = static_cast<std::streamoff>(body.size());
    struct Case {
        const char* name;
        std::streamoff readFirst;  // bytes read before the seek
        std::streamoff target;
    };
    const Case cases[] = {
        {"within the chunk at hand", 1, 10},
        {"at the start of the chunk at hand", 1, 0},
        {"in an earlier chunk", 3 * static_cast<std::streamoff>(kChunk), 10},
        {"in a later chunk", 1, 2 * static_cast<std::streamoff>(kChunk) + 5},
        {"the last byte", 1, size - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream source(kMark + body);
        TextStreamBuffer buffer(source.rdbuf());
        std::istream in(&buffer);
        // In the earlier-chunk case, three chunks are read before the seek goes back to position
        // 10.
        in.ignore(c.readFirst);
        ASSERT_EQ(c.readFirst, in.tellg());
        in.seekg(c.target - size, std::ios::end);
        ASSERT_EQ(c.target, in.tellg());
        const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.size() - static_cast<std::size_t>(c.target), rest.size());
        EXPECT_TRUE(rest == text.substr(static_cast<std::size_t>(c.target)));
    }
}

TEST(TextFileLines, ReadErrorEndsTheReadWithoutThrowing)
{
    testsupport::FailingBuffer failing(std::string(kMark) + "first\rsecond");
    TextStreamBuffer text(&failing);
    std::istream in(&text);
    std::string line;
    // At most three reads, so the loop stops even if the failing source never produces End. The
    // two lines need only two reads.
    for (int i = 0; i < 3 && ReadLine(in, line, 80) != LineStatus::End; ++i) {
    }
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
    EXPECT_TRUE(in.bad());
}

TEST(TextFileStream, OpensRegularFilesOnly)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string file = testsupport::WriteFile(dir + "/a.rad", std::string(kMark) + "SAMPLES:512\rLAST TRACE:3\r");
    TextFileStream in;
    ASSERT_TRUE(in.Open(file));
    EXPECT_TRUE(in.IsOpen());
    EXPECT_EQ(Describe(Ok({"SAMPLES:512", "LAST TRACE:3"})), Describe(ReadAll(in, 254)));

    // Opened again on another file, it starts over.
    const std::string other = testsupport::WriteFile(dir + "/b.rad", "X\n");
    ASSERT_TRUE(in.Open(other));
    EXPECT_EQ(Describe(Ok({"X"})), Describe(ReadAll(in, 254)));

    std::string error;
    // A folder is refused with a message naming it, and the stream is left failed, so ReadLine at
    // once returns End.
    EXPECT_FALSE(in.Open(dir, 0, &error));
    EXPECT_EQ(dir + " is not a file", error);
    EXPECT_TRUE(in.fail());
    std::string line;
    EXPECT_EQ(LineStatus::End, ReadLine(in, line, 80));
    // The file is larger than 4 bytes, so a limit of 4 refuses it as too large.
    EXPECT_FALSE(in.Open(file, 4, &error));
    EXPECT_NE(std::string::npos, error.find("too large"));
    EXPECT_FALSE(in.Open(dir + "/missing.rad", 0, &error));
}

}  // namespace

/*
 * Checks how KKeyValueFile turns text into entries and back. Load trims each line, splits it at
 * its first colon, skips comment and blank lines, and numbers the entries it keeps. Save writes
 * those entries rather than the original lines. Find, Next and First walk the entries through a
 * cursor that Find sets. Failures are covered too: files that cannot be opened, files over the
 * size limits, saves to paths that do not exist, and lines that start with byte-order-mark bytes.
 */
#include "model/keyvaluefile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One row of the parse we expect. hasValue is false for a line with no colon; its key and value
// are then empty and only rawLine holds the text.
struct ExpectedEntry {
    std::string key;
    std::string value;
    bool hasValue;
    std::string rawLine;
};

TEST(KeyValueFile, LoadTrimsSplitsAtTheFirstColonAndDropsComments)
{
    // The input mixes CR LF, a lone LF and a last line with no newline at all. Blanks and tabs
    // around keys and values must be trimmed. The comment line, the empty line and the blanks-only
    // line must produce no entry.
    const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/p.qvx",
                                                    "  NUMBER_OF_PROFILES : 3  \r\n"
                                                    "A:B:C\r\n"
                                                    "// a comment: not kept\r\n"
                                                    "\r\n"
                                                    "   \t\r\n"
                                                    "BASELINE 2\r\n"
                                                    "\tSITE:\t Br\xfc" "cke \r\n"
                                                    ":lonely\n"
                                                    "LAST:");
    KKeyValueFile file;
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(path, file.FileName());
    // "A:B:C" splits at its first colon, so the value keeps "B:C". ":lonely" gives an empty key
    // with a value. The hex escape is split into two literals so that it does not swallow the
    // following 'c'.
    const ExpectedEntry expected[] = {
        {"NUMBER_OF_PROFILES", "3", true, "NUMBER_OF_PROFILES : 3"},
        {"A", "B:C", true, "A:B:C"},
        {"", "", false, "BASELINE 2"},
        {"SITE", "Br\xfc" "cke", true, "SITE:\t Br\xfc" "cke"},
        {"", "lonely", true, ":lonely"},
        {"LAST", "", true, "LAST:"},
    };
    ASSERT_EQ(std::size(expected), file.Entries().size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const KKeyValueEntry& entry = file.Entries()[i];
        EXPECT_EQ(expected[i].key, entry.key) << i;
        EXPECT_EQ(expected[i].value, entry.value) << i;
        EXPECT_EQ(expected[i].hasValue, entry.hasValue) << i;
        EXPECT_EQ(expected[i].rawLine, entry.rawLine) << i;
        // index counts kept entries, not file lines, so the skipped comment and blank lines do not
        // move it.
        EXPECT_EQ(static_cast<int>(i), entry.index);
    }

    // Save writes entries, not the file's lines: comments and blank lines are gone
    // and every key gets a blank on each side of its colon.
    const std::string saved = testsupport::ScratchDir() + "/saved.qvx";
    ASSERT_TRUE(file.Save(saved.c_str()));
    // The entry without a colon is written as its raw line, and the entry with an empty key starts
    // with the blank before its colon.
    EXPECT_EQ("NUMBER_OF_PROFILES : 3\r\nA : B:C\r\nBASELINE 2\r\nSITE : Br\xfc" "cke\r\n : lonely\r\nLAST : \r\n",
              testsupport::ReadFile(saved));
}

TEST(KeyValueFile, FindNextAndFirst)
{
    KKeyValueFile file;
    // An empty list gives null both from First and from a Next with no cursor.
    EXPECT_EQ(nullptr, file.First());
    EXPECT_EQ(nullptr, file.Next());
    file.Add("VERSION", "1");
    file.Add("NAME", "a");
    // A line without a colon still takes an index, so the second NAME entry gets index 3.
    file.AddLine("BASELINE 1");
    file.Add("NAME", "b");

    KKeyValueEntry* first = file.Find("NAME");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("a", first->value);
    // The start entry itself is searched.
    EXPECT_EQ(first, file.Find("NAME", first));
    // The start entry is searched too, so the next match is found by starting from Next(first).
    KKeyValueEntry* second = file.Find("NAME", file.Next(first));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("b", second->value);
    EXPECT_EQ(3, second->index);
    EXPECT_EQ(nullptr, file.Next(second));
    // Key matching is case-sensitive.
    EXPECT_EQ(nullptr, file.Find("name"));
    // A null start searches from the beginning, the same as passing no start.
    EXPECT_EQ(first, file.Find("NAME", nullptr));

    // Next without an entry goes on from the cursor.
    file.Find("VERSION");
    // Find left the cursor on VERSION, at index 0, so Next returns the entry at index 1.
    KKeyValueEntry* after = file.Next();
    ASSERT_NE(nullptr, after);
    EXPECT_EQ("a", after->value);
    EXPECT_EQ("VERSION", file.First()->key);

    // An entry of another list is not a place in this one.
    KKeyValueFile other;
    other.Add("NAME", "x");
    EXPECT_EQ(nullptr, file.Find("NAME", other.First()));
}

TEST(KeyValueFile, CursorSurvivesGrowingTheList)
{
    // After 1000 appends, the cursor that Find("A") set must still lead Next to B, whatever
    // growing the list did to where the entries are stored.
    KKeyValueFile file;
    file.Add("A", "1");
    file.Add("B", "2");
    ASSERT_NE(nullptr, file.Find("A"));
    for (int i = 0; i < 1000; ++i)
        file.Add("K", std::to_string(i));
    KKeyValueEntry* next = file.Next();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ("B", next->key);
    // Clear also forgets the cursor.
    file.Clear();
    EXPECT_EQ(nullptr, file.Next());
}

TEST(KeyValueFile, LoadFailsOnlyWhenTheFileCannotBeOpened)
{
    const std::string dir = testsupport::ScratchDir();
    KKeyValueFile file;
    file.Add("OLD", "1");
    // A failed Load still drops the entries that were there before it.
    EXPECT_FALSE(file.Load(dir + "/missing.qvx"));
    EXPECT_TRUE(file.Entries().empty());
    // A directory cannot be opened as a file.
    EXPECT_FALSE(file.Load(dir));

    // An empty file loads successfully and yields no entries.
    EXPECT_TRUE(file.Load(testsupport::WriteFile(dir + "/empty.qvx", "")));
    EXPECT_TRUE(file.Entries().empty());

    // Names from Windows: other case, backslashes.
    testsupport::WriteFile(dir + "/PROJECT1.QVX", "VERSION:2\r\n");
    // Load must find PROJECT1.QVX even though it is asked for a lower-case name behind a
    // backslash.
    ASSERT_TRUE(file.Load(dir + "\\project1.qvx"));
    ASSERT_EQ(1u, file.Entries().size());
    EXPECT_EQ("2", file.Entries()[0].value);
}

// Entries cost far more than their lines: a file of more lines, or more bytes, than
// any project has is refused with the reason, and nothing of it is kept.
TEST(KeyValueFile, FilesBeyondTheLimitsAreRefused)
{
    const std::string dir = testsupport::ScratchDir();
    std::string manyLines;
    // Using <= gives kMaxEntries + 1 lines, one over the limit. Each line is two bytes.
    for (std::size_t i = 0; i <= KKeyValueFile::kMaxEntries; ++i)
        manyLines += "a\n";
    // One byte over the byte limit, all on a single line.
    std::string manyBytes(KKeyValueFile::kMaxFileBytes + 1, 'x');
    for (const std::string* text : {&manyLines, &manyBytes}) {
        const std::string path = testsupport::WriteFile(dir + "/big.qvx", *text);
        KKeyValueFile file;
        EXPECT_FALSE(file.Load(path));
        EXPECT_TRUE(file.Entries().empty());
        EXPECT_NE(std::string::npos, file.GetError().message.find(path)) << file.GetError().message;
    }
    // Removing one "a\n" leaves exactly kMaxEntries lines. That is at the limit, so the file must
    // load and report no error.
    manyLines.resize(manyLines.size() - 2);
    KKeyValueFile most;
    EXPECT_TRUE(most.Load(testsupport::WriteFile(dir + "/most.qvx", manyLines)));
    EXPECT_EQ(KKeyValueFile::kMaxEntries, most.Entries().size());
    EXPECT_TRUE(most.GetError().message.empty());
}

TEST(KeyValueFile, SaveReplacesTheExistingFileAndReportsFailure)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/PROJECT1.QVX", "old\r\n");
    KKeyValueFile file;
    file.Add("VERSION", "2");
    // Saving to the lower-case name must overwrite the existing upper-case file. The check after
    // this confirms that no second file appeared.
    ASSERT_TRUE(file.Save((dir + "/project1.qvx").c_str()));
    EXPECT_EQ("VERSION : 2\r\n", testsupport::ReadFile(dir + "/PROJECT1.QVX"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/project1.qvx"));

    // Save returns false for a folder that does not exist, for a directory, and for a null path.
    EXPECT_FALSE(file.Save((dir + "/no/such/folder/p.qvx").c_str()));
    EXPECT_FALSE(file.Save(dir.c_str()));
    EXPECT_FALSE(file.Save(nullptr));
}

// A file that begins with a byte-order mark is read without it; a saved list whose first
// line begins with those bytes (after a comment line before it was dropped) reads back
// whole, with no mark written.
TEST(KeyValueFile, SavedLinesThatBeginWithTheBytesOfAMarkReadBackWhole)
{
    const std::string dir = testsupport::ScratchDir();
    // The first of the two lines has no colon, so its raw line is kept; the second has a key and a
    // value.
    for (const std::string& first : {std::string("\xEF\xBB\xBF" "A"), std::string("\xEF\xBB\xBF" "KEY:1")}) {
        SCOPED_TRACE(first);
        KKeyValueFile file;
        // The comment line comes first, so the mark bytes sit at the start of the second line, not
        // at the start of the file, and become part of the first entry.
        ASSERT_TRUE(file.Load(testsupport::WriteFile(dir + "/in.txt", "// made by hand\r\n" + first + "\r\nB:2\r\n")));
        ASSERT_EQ(2u, file.Entries().size());
        ASSERT_TRUE(file.Save((dir + "/out.txt").c_str()));
        // rfind with position 0 tests for a prefix, so this checks that the saved file does not
        // begin with the mark bytes.
        EXPECT_NE(0u, testsupport::ReadFile(dir + "/out.txt").rfind("\xEF\xBB\xBF", 0));
        KKeyValueFile again;
        ASSERT_TRUE(again.Load(dir + "/out.txt"));
        ASSERT_EQ(2u, again.Entries().size());
        // Only an entry without a colon is compared by its raw line; for the keyed line, comparing
        // the key and value covers it.
        if (!file.Entries()[0].hasValue)
            EXPECT_EQ(file.Entries()[0].rawLine, again.Entries()[0].rawLine);
        EXPECT_EQ(file.Entries()[0].key, again.Entries()[0].key);
        EXPECT_EQ(file.Entries()[0].value, again.Entries()[0].value);
    }
}

}  // namespace

#include "model/markerlist.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A marker file as it arrives from Windows: CR LF line ends, a comment with inner
// blanks and tabs and trailing blanks, an empty comment, a Windows-1252 comment, and a
// type stored as an unsigned 16-bit number.
const std::string kWindowsFile =
    "HEADER VERSION:100\r\n"
    "120\t45\t3\tpipe\r\n"
    "0\t0\t0\t\r\n"
    "40000\t511\t13\tcable  crossing\tnorth side \r\n"
    "7\t-2\t65535\tsigned type\r\n"
    "8\t9\t1\t\xe9tang\r\n";

std::string BasePath(const std::string& dir)
{
    return dir + "/LINE01";
}

struct Fields {
    int trace;
    int sample;
    int type;
    std::string comment;
};

void ExpectMarkers(const KMarkerList& list, const std::vector<Fields>& expected)
{
    ASSERT_EQ(expected.size(), list.m_markers.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "marker " << i);
        const KMarker& m = list.m_markers[i];
        EXPECT_EQ(expected[i].trace, m.m_nTrace);
        EXPECT_EQ(expected[i].sample, m.m_nSample);
        EXPECT_EQ(expected[i].type, m.m_nType);
        EXPECT_EQ(expected[i].comment, m.m_strComment);
        EXPECT_EQ(1, m.m_bVisible);
    }
}


TEST(MarkerList, WindowsFileRoundTripsByteForByte)
{
    testsupport::DecimalCommaLocale locale;
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(BasePath(dir) + ".mrk", kWindowsFile);

    KMarkerList list;
    ASSERT_TRUE(list.Load(BasePath(dir)));
    EXPECT_EQ(BasePath(dir) + ".mrk", list.GetPathName());
    ExpectMarkers(list, {{120, 45, 3, "pipe"},
                         {0, 0, 0, ""},
                         {40000, 511, 13, "cable  crossing\tnorth side "},
                         {7, -2, -1, "signed type"},
                         {8, 9, 1, "\xe9tang"}});

    ASSERT_TRUE(list.Save());
    EXPECT_EQ(kWindowsFile, testsupport::ReadFile(list.GetPathName()));
    list.SetPathName(dir + "/COPY.mrk");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(kWindowsFile, testsupport::ReadFile(dir + "/COPY.mrk"));

    // The same file with bare line feeds loads the same; it stays as it is while its
    // markers do, and is written with CR LF.
    std::string unixFile = kWindowsFile;
    for (std::size_t at; (at = unixFile.find("\r\n")) != std::string::npos;)
        unixFile.erase(at, 1);
    testsupport::WriteFile(BasePath(dir) + ".mrk", unixFile);
    KMarkerList again;
    ASSERT_TRUE(again.Load(BasePath(dir)));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(unixFile, testsupport::ReadFile(again.GetPathName()));
    again.SetPathName(dir + "/UNIX.mrk");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(kWindowsFile, testsupport::ReadFile(dir + "/UNIX.mrk"));
}

// Versions 100 and 101 are read; any other file is refused with its reason, which names
// it, and is kept on disk as it is.
TEST(MarkerList, AcceptsVersions100And101Only)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string noVersion = " does not begin with a \"HEADER VERSION:\" line: it is no marker file this "
                                  "program can read";
    struct Case {
        std::string header;
        bool accepted;
        std::string reason;  // after the file's path
    };
    const Case cases[] = {
        {"HEADER VERSION:100\r\n", true, ""},
        {"HEADER VERSION:101\r\n", true, ""},
        {"HEADER VERSION: 101\n", true, ""},
        {"HEADER VERSION:102\r\n", false, " is a marker file of version 102; this program reads versions 100 and 101"},
        {"HEADER VERSION:99\r\n", false, " is a marker file of version 99; this program reads versions 100 and 101"},
        {"HEADER VERSION:abc\r\n", false, noVersion},
        // The reader skips the key's length and takes the next number, here the trace.
        {"HEADER VERSION:\r\n", false, " is a marker file of version 1; this program reads versions 100 and 101"},
        {"", false, noVersion},
        {std::string("\x7f""ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20), false, noVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string path =
            testsupport::WriteFile(BasePath(dir) + ".mrk", c.header + "1\t2\t3\tx\r\n");
        KMarkerList list;
        list.Add(KMarker());  // replaced in any case
        EXPECT_EQ(c.accepted, list.Load(BasePath(dir)));
        if (c.accepted) {
            ExpectMarkers(list, {{1, 2, 3, "x"}});
            EXPECT_TRUE(list.GetError().IsEmpty());
            continue;
        }
        EXPECT_TRUE(list.m_markers.empty());
        EXPECT_EQ(path + c.reason, list.GetError().message);
        EXPECT_EQ(path, list.GetError().file);
        EXPECT_TRUE(list.IsRefusedFileKept());
        EXPECT_TRUE(list.Save());
        EXPECT_EQ(c.header + "1\t2\t3\tx\r\n", testsupport::ReadFile(path));
    }

    // Something else under the name is refused with what it is.
    const std::string folder = BasePath(dir) + "F";
    std::filesystem::create_directories(folder + ".mrk");
    KMarkerList other;
    EXPECT_FALSE(other.Load(folder));
    EXPECT_EQ(folder + ".mrk cannot be read: it is a folder, not a file", other.GetError().message);
    EXPECT_TRUE(other.IsRefusedFileKept());

    // Version 101 stays as it is while its markers do, and is written back as 100.
    testsupport::WriteFile(BasePath(dir) + ".mrk", "HEADER VERSION:101\r\n5\t6\t7\tc\r\n");
    KMarkerList list;
    ASSERT_TRUE(list.Load(BasePath(dir)));
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:101\r\n5\t6\t7\tc\r\n", testsupport::ReadFile(list.GetPathName()));
    list.m_markers[0].m_strComment = "d";
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n5\t6\t7\td\r\n", testsupport::ReadFile(list.GetPathName()));

    // No file: no markers.
    KMarkerList none;
    EXPECT_FALSE(none.Load(dir + "/NOFILE"));
    EXPECT_TRUE(none.m_markers.empty());
    EXPECT_FALSE(none.IsRefusedFileKept());
}

TEST(MarkerList, LinesWithoutThreeNumbersAreSkipped)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string longComment(300, 'x');
    testsupport::WriteFile(BasePath(dir) + ".mrk",
                           "HEADER VERSION:100\r\n"
                           "1\t1\t1\tfirst\r\n"
                           "2\t2\t-1\tnegative type\r\n"
                           "3\t3\r\n"                          // two numbers: must not repeat "first"
                           "\r\n   \r\n"                        // blank lines
                           "  4   5   6   spaced comment\r\n"   // blanks instead of tabs
                           "x\t1\t2\tnot a trace\r\n"
                           "99999999999\t1\t2\ttoo large\r\n"
                           "7\t8\t9pipe\r\n"                    // the comment needs no blank
                           "10\t11\t12\r\n"                     // no comment at all
                           "13\t14\t70000\tnarrowed\r\n"
                           "15\t16\t2\t" + longComment + "\r\n"  // a long comment is read whole
                           "17\t18\t3\tafter the long line");   // no final line end
    KMarkerList list;
    ASSERT_TRUE(list.Load(BasePath(dir)));
    ExpectMarkers(list, {{1, 1, 1, "first"},
                         {4, 5, 6, "spaced comment"},
                         {7, 8, 9, "pipe"},
                         {10, 11, 12, ""},
                         {13, 14, 70000 - 65536, "narrowed"},
                         {15, 16, 2, longComment},
                         {17, 18, 3, "after the long line"}});

    // Loading again leaves each marker once.
    ASSERT_TRUE(list.Load(BasePath(dir)));
    EXPECT_EQ(7u, list.m_markers.size());
}

TEST(MarkerList, SavedMarkersLoadBackTheSame)
{
    const std::string dir = testsupport::ScratchDir();
    KMarkerList list;
    list.SetPathName(BasePath(dir) + ".mrk");
    KMarker a;
    a.m_nTrace = 12;
    a.m_nSample = 300;
    a.m_nType = 4;
    a.m_strComment = "two\r\nlines";  // a line break would split the marker
    a.m_bVisible = 0;                  // not stored
    list.Add(a);
    list.Add(KMarker());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n12\t300\t4\ttwo  lines\r\n0\t0\t0\t\r\n",
              testsupport::ReadFile(list.GetPathName()));

    KMarkerList loaded;
    ASSERT_TRUE(loaded.Load(BasePath(dir)));
    ExpectMarkers(loaded, {{12, 300, 4, "two  lines"}, {0, 0, 0, ""}});
}

// Comments of any length come back unchanged: the reader takes whole lines (it used
// to keep 254 characters of a line, so 250, 300 and 1000 came back as 244).
TEST(MarkerList, LongCommentsReloadUnchanged)
{
    const std::string dir = testsupport::ScratchDir();
    KMarkerList list;
    list.SetPathName(BasePath(dir) + ".mrk");
    for (const std::size_t length : {250u, 300u, 1000u, 100000u}) {
        KMarker marker;
        marker.m_nTrace = static_cast<int>(length);
        for (std::size_t i = 0; i < length; ++i)
            marker.m_strComment += static_cast<char>('a' + i % 26);
        list.Add(marker);
    }
    ASSERT_TRUE(list.Save());
    KMarkerList loaded;
    ASSERT_TRUE(loaded.Load(BasePath(dir)));
    ASSERT_EQ(list.m_markers.size(), loaded.m_markers.size());
    for (std::size_t i = 0; i < list.m_markers.size(); ++i)
        EXPECT_EQ(list.m_markers[i].m_strComment, loaded.m_markers[i].m_strComment) << i;
}

// A marker file larger than any real one is refused with its reason, before it is read,
// and kept on disk; the writer never writes what the reader would refuse.
TEST(MarkerList, FilesBeyondTheLimitsAreRefusedAndKept)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string tooMany = "HEADER VERSION:100\n" + [] {
        std::string lines;
        for (std::size_t i = 0; i <= KMarkerList::kMaxMarkers; ++i)
            lines += "0\t0\t0\t\n";
        return lines;
    }();
    std::string tooLarge = "HEADER VERSION:100\n1\t2\t3\t";
    tooLarge.resize(KMarkerList::kMaxFileBytes + 1, 'x');
    const std::string* texts[] = {&tooMany, &tooLarge};
    for (const std::string* text : texts) {
        const std::string path = testsupport::WriteFile(BasePath(dir) + ".mrk", *text);
        KMarkerList list;
        EXPECT_FALSE(list.Load(BasePath(dir)));
        EXPECT_TRUE(list.m_markers.empty());
        EXPECT_FALSE(list.GetError().message.empty());
        EXPECT_NE(std::string::npos, list.GetError().message.find(path)) << list.GetError().message;
        EXPECT_TRUE(list.IsRefusedFileKept());
        EXPECT_TRUE(list.Save());
        EXPECT_EQ(text->size(), std::filesystem::file_size(path));
    }
    // The most the reader takes loads.
    const std::string most = "HEADER VERSION:100\n" + tooMany.substr(tooMany.find('\n') + 1 + 7);
    testsupport::WriteFile(BasePath(dir) + ".mrk", most);
    KMarkerList full;
    ASSERT_TRUE(full.Load(BasePath(dir)));
    EXPECT_EQ(KMarkerList::kMaxMarkers, full.m_markers.size());
    EXPECT_TRUE(full.GetError().message.empty());

    full.Add(KMarker());
    EXPECT_FALSE(full.Save());
    EXPECT_FALSE(full.GetError().IsEmpty());
    EXPECT_EQ(most, testsupport::ReadFile(BasePath(dir) + ".mrk"));
    full.m_markers.resize(2);
    full.m_markers[1].m_strComment.assign(KMarkerList::kMaxFileBytes, 'y');
    EXPECT_FALSE(full.Save());
    EXPECT_EQ(most, testsupport::ReadFile(BasePath(dir) + ".mrk"));

    // Missing files fail without a message.
    KMarkerList none;
    EXPECT_FALSE(none.Load(dir + "/NONE"));
    EXPECT_TRUE(none.GetError().message.empty());
}

// A marker file this program cannot read is not replaced by an empty list when the
// project is saved, only once the user has given that profile markers.
TEST(MarkerList, RefusedFileIsKeptUntilTheMarkersChange)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string newer = "HEADER VERSION:102\r\n1\t2\t3\tfrom a newer program\r\n";
    const std::string path = testsupport::WriteFile(BasePath(dir) + ".mrk", newer);

    KMarkerList list;
    EXPECT_FALSE(list.Load(BasePath(dir)));
    EXPECT_TRUE(list.IsRefusedFileKept());
    EXPECT_FALSE(list.WouldReplaceUnreadFile());
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(newer, testsupport::ReadFile(path));

    // A copy of the list (a set copies lists) keeps the protection.
    KMarkerList copy = list;
    EXPECT_TRUE(copy.Save());
    EXPECT_EQ(newer, testsupport::ReadFile(path));

    // Saving under another name writes there.
    KMarkerList moved = list;
    moved.SetPathName(dir + "/OTHER.mrk");
    EXPECT_FALSE(moved.IsRefusedFileKept());
    ASSERT_TRUE(moved.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n", testsupport::ReadFile(dir + "/OTHER.mrk"));

    // Loaded again from a copy of the file (the profile moved to another folder), the
    // list treats the copy as it treated the file: kept while unchanged, replaced once
    // changed, with the question that it holds markers this program cannot read.
    const std::string elsewhere = testsupport::ScratchDir();
    const std::string copied = testsupport::WriteFile(BasePath(elsewhere) + ".mrk", newer);
    KMarkerList unchanged;
    EXPECT_FALSE(unchanged.Load(BasePath(elsewhere)));
    unchanged.TakeEditsFrom(list);
    EXPECT_TRUE(unchanged.IsRefusedFileKept());
    EXPECT_TRUE(unchanged.Save());
    EXPECT_EQ(newer, testsupport::ReadFile(copied));
    KMarkerList edited = list;
    edited.Add(KMarker());
    KMarkerList relocated;
    EXPECT_FALSE(relocated.Load(BasePath(elsewhere)));
    relocated.TakeEditsFrom(edited);
    EXPECT_TRUE(relocated.WouldReplaceUnreadFile());

    // The user adds a marker: that is written, and the file then holds only what the
    // list does.
    KMarker added;
    added.m_nTrace = 5;
    list.Add(added);
    EXPECT_FALSE(list.IsRefusedFileKept());
    EXPECT_TRUE(list.WouldReplaceUnreadFile());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n5\t0\t0\t\r\n", testsupport::ReadFile(path));
    EXPECT_FALSE(list.WouldReplaceUnreadFile());
    // Deleted again: the file holds what the user last saved, and is written again.
    list.m_markers.clear();
    EXPECT_FALSE(list.WouldReplaceUnreadFile());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n", testsupport::ReadFile(path));

    // A marker added to the refused file's list and removed again leaves the list as the
    // file left it: the file stays, and nothing is asked.
    testsupport::WriteFile(path, newer);
    KMarkerList undone;
    EXPECT_FALSE(undone.Load(BasePath(dir)));
    undone.Add(added);
    EXPECT_TRUE(undone.WouldReplaceUnreadFile());
    undone.m_markers.clear();
    EXPECT_TRUE(undone.IsRefusedFileKept());
    EXPECT_FALSE(undone.WouldReplaceUnreadFile());
    ASSERT_TRUE(undone.Save());
    EXPECT_EQ(newer, testsupport::ReadFile(path));

    // A file that exists but cannot be read is refused the same way.
    if (geteuid() != 0) {
        testsupport::WriteFile(path, kWindowsFile);
        ASSERT_EQ(0, chmod(path.c_str(), 0));
        KMarkerList locked;
        EXPECT_FALSE(locked.Load(BasePath(dir)));
        EXPECT_TRUE(locked.IsRefusedFileKept());
        EXPECT_TRUE(locked.Save());
        ASSERT_EQ(0, chmod(path.c_str(), 0644));
        EXPECT_EQ(kWindowsFile, testsupport::ReadFile(path));
    }
}

// A marker file that was read is not written again while the list holds what it held:
// what the reader passed over (lines that are no marker, bare line feeds, version 101,
// a change another program made since) stays byte for byte. Once the markers differ,
// Save writes them.
TEST(MarkerList, FileStaysAsItIsWhileItsMarkersDo)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string file = "HEADER VERSION:101\n1\t2\t3\ta\njunk line\n4\t5\t-1\tnegative type\n\n6\t7\n";
    const std::string path = testsupport::WriteFile(BasePath(dir) + ".mrk", file);
    KMarkerList list;
    ASSERT_TRUE(list.Load(BasePath(dir)));
    ExpectMarkers(list, {{1, 2, 3, "a"}});
    EXPECT_TRUE(list.IsFileKept());
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(file, testsupport::ReadFile(path));

    // Markers set to what they were (a copy from the other channel, an edit undone) and
    // hidden markers change nothing on disk.
    list.m_markers = {list.m_markers[0]};
    list.m_markers[0].m_bVisible = 0;
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(file, testsupport::ReadFile(path));

    // Another program changes the file meanwhile: nothing to ask about, its file stays.
    const std::string theirs = "HEADER VERSION:100\r\n9\t9\t9\ttheirs\r\n";
    testsupport::WriteFile(path, theirs);
    EXPECT_FALSE(list.IsChangedOnDisk());
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(theirs, testsupport::ReadFile(path));

    // The user moves the marker: written, and asked about first, since the other
    // program's marker would go.
    list.m_markers[0].m_nTrace = 8;
    EXPECT_FALSE(list.IsFileKept());
    EXPECT_TRUE(list.IsChangedOnDisk());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n8\t2\t3\ta\r\n", testsupport::ReadFile(path));
    EXPECT_TRUE(list.IsFileKept());

    // Removed meanwhile: the markers are written again.
    std::filesystem::remove(path);
    EXPECT_FALSE(list.IsFileKept());
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n8\t2\t3\ta\r\n", testsupport::ReadFile(path));

    // No file at all: Save makes one.
    KMarkerList none;
    EXPECT_FALSE(none.Load(dir + "/NONE"));
    EXPECT_FALSE(none.IsFileKept());
    ASSERT_TRUE(none.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n", testsupport::ReadFile(dir + "/NONE.mrk"));
}

TEST(MarkerList, SaveReportsWhatCannotBeWritten)
{
    const std::string dir = testsupport::ScratchDir();
    std::filesystem::create_directory(dir + "/FOLDER.mrk");
    struct Case {
        std::string path;
    };
    const Case cases[] = {{dir + "/missing/LINE01.mrk"}, {dir + "/FOLDER.mrk"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        KMarkerList list;
        list.SetPathName(c.path);
        list.Add(KMarker());
        EXPECT_FALSE(list.Save());
        EXPECT_FALSE(list.GetError().IsEmpty());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/FOLDER.mrk"));
}

// Windows names ignore case: the file on disk is read and rewritten in place.
TEST(MarkerList, FindsAndRewritesTheFileWhateverItsCase)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/LINE01.MRK", "HEADER VERSION:100\r\n1\t2\t3\tupper\r\n");
    KMarkerList list;
    ASSERT_TRUE(list.Load(dir + "/Line01"));
    ExpectMarkers(list, {{1, 2, 3, "upper"}});
    list.m_markers[0].m_strComment = "changed";
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("HEADER VERSION:100\r\n1\t2\t3\tchanged\r\n", testsupport::ReadFile(dir + "/LINE01.MRK"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(1, files);
}

TEST(MarkerList, CopiesItsFileIntoAFolder)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string target = testsupport::ScratchDir();
    testsupport::WriteFile(BasePath(dir) + ".mrk", kWindowsFile);
    KMarkerList list;
    ASSERT_TRUE(list.Load(BasePath(dir)));

    for (const std::string& folder : {target, target + "/", target + "\\"}) {
        SCOPED_TRACE(folder);
        std::filesystem::remove(target + "/LINE01.mrk");
        EXPECT_TRUE(list.CopyToFolder(folder));
        EXPECT_EQ(kWindowsFile, testsupport::ReadFile(target + "/LINE01.mrk"));
    }
    // Onto itself, or without a file to copy: refused, nothing destroyed.
    EXPECT_FALSE(list.CopyToFolder(dir));
    EXPECT_EQ(kWindowsFile, testsupport::ReadFile(BasePath(dir) + ".mrk"));
    KMarkerList none;
    EXPECT_FALSE(none.Load(dir + "/NOFILE"));
    EXPECT_FALSE(none.CopyToFolder(target));
}

}  // namespace

/*
 * Checks the path helpers and the case-insensitive resolver against real files in scratch folders.
 * SplitPath and its one-part getters are compared case by case on drive, POSIX, UNC and relative
 * paths. FindPathNoCase and ResolvePathCase turn a path of any case and either separator into the
 * spelling on disk. The existence, folder-creation and file-numbering helpers are then checked
 * through that lookup. Some tests move a folder's time stamp with utimensat, because the
 * resolver's kept listings depend on it, and one groups lookups under a FolderListingScope.
 */
#include "model/pathhelpers.h"

#include "platform/core/pathcase.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Holds the expected SplitPath outputs for one input; folder comes back with forward slashes and a
// trailing slash.
struct SplitCase {
    std::string path;
    std::string drive, folder, title, extension;
};

TEST(PathHelpers, SplitPathAcceptsBothSeparators)
{
    const std::string cwd = fs::current_path().string();
    // Both separators count, repeated separators collapse, and . and .. are resolved, so
    // /srv/a/b/.. ends in title a. A UNC path keeps server and share as its folder, and a relative
    // name is placed under the current directory. Only the last dot starts the extension. The last
    // input is 17 bytes long but is read only up to its embedded NUL.
    const SplitCase cases[] = {
        {"C:\\data\\line1.rad", "C:", "C:/data/", "line1", ".rad"},
        {"C:/data\\sub/LINE01.RD3", "C:", "C:/data/sub/", "LINE01", ".RD3"},
        {"/srv/a/../b/./LINE01.RD3", "", "/srv/b/", "LINE01", ".RD3"},
        {"/srv//a\\\\b\\", "", "/srv/a/b/", "", ""},
        {"\\\\server\\share\\x.qvx", "", "/server/share/", "x", ".qvx"},
        {"/srv/archive.tar.gz", "", "/srv/", "archive.tar", ".gz"},
        {"/srv/name.", "", "/srv/", "name", "."},
        {"/srv/a/b/..", "", "/srv/", "a", ""},
        {"line1.rad", "", cwd + "/", "line1", ".rad"},
        {"", "", "", "", ""},
        {std::string("/srv/a.rad\0/b.qvx", 17), "", "/srv/", "a", ".rad"},
    };
    for (const SplitCase& c : cases) {
        // The outputs start as x, so every field, empty ones included, must be written by
        // SplitPath.
        std::string drive = "x", folder = "x", title = "x", extension = "x";
        SplitPath(c.path, &drive, &folder, &title, &extension);
        EXPECT_EQ(c.drive, drive) << c.path;
        EXPECT_EQ(c.folder, folder) << c.path;
        EXPECT_EQ(c.title, title) << c.path;
        EXPECT_EQ(c.extension, extension) << c.path;
        EXPECT_EQ(c.drive, GetDriveOfPath(c.path));
        EXPECT_EQ(c.folder, GetFolderOfPath(c.path));
        EXPECT_EQ(c.title, GetTitleOfPath(c.path));
        EXPECT_EQ(c.extension, GetExtensionOfPath(c.path));
        EXPECT_EQ(c.title + c.extension, GetNameExtOfPath(c.path));
    }
    // All four output pointers may be null; the call just has to return.
    SplitPath("C:\\a.rad", nullptr, nullptr, nullptr, nullptr);
}

TEST(PathHelpers, ResolverFindsNamesAsWindowsDoes)
{
    const std::string dir = testsupport::ScratchDir();
    fs::create_directories(dir + "/Survey/Data");
    testsupport::WriteFile(dir + "/Survey/Data/LINE01.RD3", "x");
    testsupport::WriteFile(dir + "/Survey/Data/Line01.rad", "x");

    // Each component matches regardless of case, and backslashes are accepted. The result uses the
    // spelling on disk with forward slashes, and a missing last name or missing folder gives an
    // empty string.
    EXPECT_EQ(dir + "/Survey/Data/LINE01.RD3", platform::FindPathNoCase(dir + "\\survey\\DATA\\line01.rd3"));
    EXPECT_EQ(dir + "/Survey/Data/Line01.rad", platform::FindPathNoCase(dir + "/Survey/Data/LINE01.RAD"));
    EXPECT_EQ(dir + "/Survey/Data", platform::FindPathNoCase(dir + "/SURVEY/data"));
    EXPECT_EQ("", platform::FindPathNoCase(dir + "/Survey/Data/LINE01.mrk"));
    EXPECT_EQ("", platform::FindPathNoCase(dir + "/Nothing/LINE01.RD3"));
    EXPECT_EQ("", platform::FindPathNoCase(""));

    // A writer rewrites the existing file, or creates a new one in the existing folder.
    EXPECT_EQ(dir + "/Survey/Data/LINE01.RD3", platform::ResolvePathCase(dir + "/survey/data/Line01.Rd3"));
    EXPECT_EQ(dir + "/Survey/Data/Line01.mrk", platform::ResolvePathCase(dir + "\\SURVEY\\data\\Line01.mrk"));
    EXPECT_EQ(dir + "/Survey/New/x.rad", platform::ResolvePathCase(dir + "/survey/New/x.rad"));

    // With two spellings on disk the exact one wins, else the first in byte order.
    testsupport::WriteFile(dir + "/Survey/Data/line01.rd3", "y");
    EXPECT_EQ(dir + "/Survey/Data/line01.rd3", platform::FindPathNoCase(dir + "/Survey/Data/line01.rd3"));
    // Line01.rd3 matches neither spelling exactly, so byte order decides, and upper-case letters
    // sort before lower-case ones.
    EXPECT_EQ(dir + "/Survey/Data/LINE01.RD3", platform::FindPathNoCase(dir + "/Survey/Data/Line01.rd3"));
}

// Listings of settled folders are kept; a folder that changes is listed afresh.
TEST(PathHelpers, ResolverSeesFilesAddedToAnOldFolder)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/LINE01.RAD", "x");
    // Setting the folder's time an hour back makes it look settled. The later write and removal
    // must still be seen by the lookups that follow.
    const timespec past{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {past, past};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.c_str(), times, 0));
    EXPECT_EQ(dir + "/LINE01.RAD", platform::FindPathNoCase(dir + "/line01.rad"));
    EXPECT_EQ("", platform::FindPathNoCase(dir + "/line02.rad"));

    testsupport::WriteFile(dir + "/LINE02.RAD", "x");
    EXPECT_EQ(dir + "/LINE02.RAD", platform::FindPathNoCase(dir + "/line02.rad"));
    std::filesystem::remove(dir + "/LINE01.RAD");
    EXPECT_EQ("", platform::FindPathNoCase(dir + "/line01.rad"));
}

// A project read lists each folder once, also one written a moment ago; the names it
// finds are the ones a lookup without the scope finds, and a change that moves the
// folder's time stamp is seen at once.
TEST(PathHelpers, ResolverInAProjectReadListsFreshFoldersOnce)
{
    const std::string dir = testsupport::ScratchDir();
    // Both line01.rad and b.cor exist in two cases, so their lookups have to pick by byte order.
    for (const char* name : {"LINE01.RD3", "Line01.rad", "line01.rad", "LINE02.MRK", "b.cor", "B.COR"})
        testsupport::WriteFile(dir + "/" + name, "x");
    const char* lookups[] = {"line01.rd3", "LINE01.RAD", "Line02.mrk", "B.cor", "line03.rad"};
    // These unscoped results are the reference. The scoped lookups must match them in two rounds,
    // so that the second round can come from a kept listing.
    std::vector<std::string> outside;
    for (const char* name : lookups)
        outside.push_back(platform::FindPathNoCase(dir + "/" + name));
    EXPECT_EQ(dir + "/LINE01.RD3", outside[0]);
    EXPECT_EQ(dir + "/Line01.rad", outside[1]);  // the first in byte order of the two
    EXPECT_EQ(dir + "/B.COR", outside[3]);
    EXPECT_EQ("", outside[4]);
    {
        const platform::FolderListingScope scope;
        for (int round = 0; round < 2; ++round)
            for (std::size_t k = 0; k < std::size(lookups); ++k)
                EXPECT_EQ(outside[k], platform::FindPathNoCase(dir + "/" + lookups[k])) << lookups[k];
        testsupport::WriteFile(dir + "/LINE03.RAD", "x");
        // After the write, the folder's time is set two hours back, a stamp different from the one
        // the write left, and the new file must be found at once.
        const timespec moved{std::time(nullptr) - 7200, 0};
        const timespec times[2] = {moved, moved};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.c_str(), times, 0));
        EXPECT_EQ(dir + "/LINE03.RAD", platform::FindPathNoCase(dir + "/line03.rad"));
    }
    // Once the scope has ended, the removal is seen.
    std::filesystem::remove(dir + "/LINE03.RAD");
    EXPECT_EQ("", platform::FindPathNoCase(dir + "/line03.rad"));
}

TEST(PathHelpers, ExistenceTests)
{
    const std::string dir = testsupport::ScratchDir();
    fs::create_directories(dir + "/Projects");
    testsupport::WriteFile(dir + "/Projects/LINE01.RD3", "x");

    EXPECT_TRUE(IsExistingFile(dir + "/Projects/LINE01.RD3"));
    // Existence goes through the resolver, so case and separators don't matter.
    EXPECT_TRUE(IsExistingFile(dir + "\\projects\\line01.rd3"));
    EXPECT_FALSE(IsExistingFile(dir + "/Projects"));
    EXPECT_FALSE(IsExistingFile(dir + "/Projects/LINE01.RD7"));
    EXPECT_FALSE(IsExistingFile(""));

    EXPECT_TRUE(IsExistingFolder(dir + "/Projects"));
    EXPECT_TRUE(IsExistingFolder(dir + "/projects/"));
    EXPECT_TRUE(IsExistingFolder(dir + "\\PROJECTS\\"));
    EXPECT_FALSE(IsExistingFolder(dir + "/Projects/LINE01.RD3"));
    // Missing folders whose parent exists are missing, with or without a separator.
    EXPECT_FALSE(IsExistingFolder(dir + "/Projects/New"));
    EXPECT_FALSE(IsExistingFolder(dir + "/Projects/New/"));
    EXPECT_FALSE(IsExistingFolder(dir + "/Projects/New\\"));
    EXPECT_FALSE(IsExistingFolder(""));

    EXPECT_TRUE(IsSameFolder(dir + "/Projects", dir + "\\projects\\"));
    EXPECT_TRUE(IsSameFolder(dir + "/Projects/../Projects/", dir + "/Projects"));
    EXPECT_FALSE(IsSameFolder(dir + "/Projects", dir));
    // Folders that don't exist still compare equal when only a trailing separator differs.
    EXPECT_TRUE(IsSameFolder(dir + "/Gone", dir + "/Gone/"));
    EXPECT_FALSE(IsSameFolder(dir + "/Gone", dir + "/Other"));
}

TEST(PathHelpers, CreateFolder)
{
    const std::string dir = testsupport::ScratchDir();
    EXPECT_TRUE(CreateFolder(dir, false));
    EXPECT_TRUE(CreateFolder(dir + "/one", false));
    EXPECT_TRUE(fs::is_directory(dir + "/one"));
    // Without the chain flag only the last folder is made, so a missing parent fails; an existing
    // file with that name fails too.
    EXPECT_FALSE(CreateFolder(dir + "/a/b", false));
    testsupport::WriteFile(dir + "/file", "x");
    EXPECT_FALSE(CreateFolder(dir + "/file", false));

    // A chain stops before the last name.
    EXPECT_TRUE(CreateFolder(dir + "\\chain\\x\\project.qvx", true));
    EXPECT_TRUE(fs::is_directory(dir + "/chain/x"));
    EXPECT_FALSE(fs::exists(dir + "/chain/x/project.qvx"));
    EXPECT_TRUE(CreateFolder(dir + "/chain/x/y/", true));
    EXPECT_TRUE(fs::is_directory(dir + "/chain/x/y"));

    // A folder there in another case is used, not doubled.
    EXPECT_TRUE(CreateFolder(dir + "/ONE", false));
    EXPECT_TRUE(CreateFolder(dir + "/CHAIN/X/z/name", true));
    EXPECT_TRUE(fs::is_directory(dir + "/chain/x/z"));
    EXPECT_FALSE(fs::exists(dir + "/ONE"));
    EXPECT_FALSE(fs::exists(dir + "/CHAIN"));

    // Too short to hold a folder: nothing is made.
    EXPECT_FALSE(CreateFolder("/a", true));
    EXPECT_FALSE(CreateFolder("C:\\a", true));
    EXPECT_FALSE(CreateFolder("", true));
    // A file standing in the chain blocks it.
    EXPECT_FALSE(CreateFolder(dir + "/file/sub/name", true));
}

struct NumberCase {
    std::vector<std::string> files;
    std::string prefix;
    int expected;
};

TEST(PathHelpers, NextFreeFileNumber)
{
    // The result is one more than the highest number after the prefix among names with the
    // extension, with case ignored. An empty folder gives 0, and files without a usable number
    // give 1: ProjectX, Project-5, or a number too big for int. A number of 2147483647 gives -1.
    // Digits followed by more text still count, so Project12.old gives 13.
    const NumberCase cases[] = {
        {{"Project1.qvx", "Project7.qvx"}, "Project", 8},
        {{}, "Project", 0},
        {{"ProjectX.qvx"}, "Project", 1},
        {{"Project.qvx"}, "Project", 1},
        {{"project3.QVX", "Project2.qvx.bak", "Other9.qvx"}, "Project", 4},
        {{"Project2.qvx", "Project5.qvx", "Other7.qvx", "Project9.txt"}, "Project", 6},
        {{"project3.QVX", "Project.qvx"}, "Project", 4},
        {{"Project12.old.qvx"}, "Project", 13},
        {{"Project-5.qvx"}, "Project", 1},
        {{"Project99999999999.qvx"}, "Project", 1},
        {{"Project2147483647.qvx"}, "Project", -1},
        // Patterns are names, not wildcards.
        {{"Pro*5.qvx", "Project9.qvx", "Pro?6.qvx"}, "Pro*", 6},
        {{"Project[1].qvx", "Project1.qvx"}, "Project[", 2},
    };
    for (const NumberCase& c : cases) {
        const std::string dir = testsupport::ScratchDir();
        for (const std::string& name : c.files)
            testsupport::WriteFile(dir + "/" + name, "");
        EXPECT_EQ(c.expected, NextFreeFileNumber(dir + "/", c.prefix, ".qvx")) << c.prefix << " " << c.files.size();
    }
    const std::string dir = testsupport::ScratchDir();
    fs::create_directories(dir + "/Sub");
    testsupport::WriteFile(dir + "/Sub/Project4.qvx", "");
    // The folder is found whatever its case and separator, and so is the extension. A prefix that
    // starts with a slash joins a folder that lacks one, and a missing folder gives 0.
    EXPECT_EQ(5, NextFreeFileNumber(dir + "\\sub\\", "Project", ".QVX"));
    EXPECT_EQ(5, NextFreeFileNumber(dir + "/Sub", "/Project", ".qvx"));
    EXPECT_EQ(0, NextFreeFileNumber(dir + "/missing/", "Project", ".qvx"));
}

}  // namespace

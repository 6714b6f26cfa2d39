// Whether two paths name one file: as Windows tells it where a name is missing, as the
// disk tells it where both files exist.

#include "platform/core/fileidentity.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder from Windows beside two projects whose names differ only in case (this disk
// holds both), reached also through links and another spelling of its folder.
TEST(FileIdentity, OneFileHoweverItIsReachedAndCaseTwinsAreTwo)
{
    const std::string dir = testsupport::ScratchDir();
    fs::create_directory(dir + "/Survey");
    const std::string folder = dir + "/Survey";
    testsupport::WriteFile(folder + "/Site.qvx", "one project");
    testsupport::WriteFile(folder + "/SITE.QVX", "another project");
    testsupport::WriteFile(folder + "/LINE01.RAD", "header");
    fs::create_symlink(folder + "/LINE01.RAD", dir + "/alias.rad");
    fs::create_hard_link(folder + "/LINE01.RAD", dir + "/second.rad");
    fs::create_directory_symlink(folder, dir + "/linked");
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {folder + "/Site.qvx", folder + "/SITE.QVX", false},  // both there: two files
        {folder + "/Site.qvx", folder + "/Site.qvx", true},
        {folder + "/SITE.QVX", dir + "/linked/SITE.QVX", true},
        {folder + "/LINE01.RAD", folder + "/line01.rad", true},  // found as Windows finds it
        {folder + "/LINE01.RAD", folder + "\\LINE01.RAD", true},
        {folder + "/LINE01.RAD", dir + "/alias.rad", true},
        {folder + "/LINE01.RAD", dir + "/second.rad", true},
        {folder + "/LINE01.RAD", dir + "/SURVEY/../Survey/LINE01.RAD", true},
        {folder + "/LINE01.mrk", folder + "/line01.MRK", true},  // neither there
        {folder + "/LINE01.mrk", dir + "/linked/LINE01.MRK", true},
        {folder + "/LINE01.mrk", dir + "/LINE01.mrk", false},
        {folder + "/LINE01.mrk", folder + "/LINE02.mrk", false},
        {dir + "/Gone/A.rad", dir + "/Gone/a.RAD", true},  // nor their folder
        {dir + "/Gone/A.rad", dir + "/Other/A.rad", false},
        {folder + "/LINE01.RAD", folder + "/LINE01.RD3", false},
        {"", "", false},
        {"", folder + "/Site.qvx", false},
    };
    platform::FileIdentitySet set;
    set.Add(folder + "/SITE.QVX");
    set.Add(folder + "/LINE01.RAD");
    set.Add(folder + "/LINE01.mrk");
    set.Add(dir + "/Gone/A.rad");
    set.Add("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(c.same, platform::IsSameFile(c.a, c.b));
        EXPECT_EQ(c.same, platform::IsSameFile(c.b, c.a));
        // The set holds the first of each pair but Site.qvx and "": it answers alike.
        if (c.a != folder + "/Site.qvx" && !c.a.empty())
            EXPECT_EQ(c.same, set.Contains(c.b));
    }
    EXPECT_FALSE(set.Contains(folder + "/Site.qvx"));
    EXPECT_FALSE(set.Contains(""));
}

}  // namespace

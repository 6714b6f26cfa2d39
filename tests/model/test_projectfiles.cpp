// The files of a project, as writers of other files ask about them.

#include "model/appsettings.h"
#include "model/projectfiles.h"
#include "model/quarvisproject.h"

#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A project from Windows: LINE01.RAD and LINE01.RD3 without markers, and a channel pair
// of a second project beside it; the files are reached by other spellings, links and
// folders that lead to them.
TEST(ProjectFiles, EveryFileOfTheProjectHoweverItIsReached)
{
    const std::string dir = testsupport::ScratchDir();
    projectfixtures::WriteProfile(dir, "LINE01");
    const std::string qvx = testsupport::WriteFile(dir + "/Site.qvx", projectfixtures::OneBaselineProject({"LINE01"}));
    AppSettings settings;
    KQuarvisProject project(settings);
    testsupport::RecordingReporter reporter;
    ASSERT_TRUE(project.Read(qvx, reporter));
    const KProjectFiles files(project);

    const std::string elsewhere = testsupport::ScratchDir();
    fs::create_symlink(dir + "/LINE01.RD3", elsewhere + "/alias.rd3");
    fs::create_hard_link(dir + "/LINE01.RAD", elsewhere + "/second.rad");
    fs::create_directory_symlink(dir, elsewhere + "/site");
    struct Case {
        std::string path;
        bool own;
    };
    const Case cases[] = {
        {dir + "/Site.qvx", true},
        {dir + "/SITE.QVX", true},
        {dir + "/filters.dat", true},  // not there: a Save may write it
        {dir + "/Filters.DAT", true},
        {dir + "/LINE01.RAD", true},
        {dir + "/line01.rd3", true},
        {dir + "/LINE01.mrk", true},  // not there either
        {dir + "/line01.COR", true},
        {dir + "/LINE01.rd7", true},
        {dir + "/LINE01.srd", true},
        {dir + "\\LINE01.rad", true},
        {elsewhere + "/alias.rd3", true},
        {elsewhere + "/second.rad", true},
        {elsewhere + "/site/LINE01.mrk", true},
        {dir + "/LINE01.add", false},
        {dir + "/LINE02.rad", false},
        {dir + "/LINE010.rad", false},
        {dir + "/Site0001.rad", false},
        {dir + "/Other.qvx", false},
        {elsewhere + "/LINE01.rad", false},
        {elsewhere + "/filters.dat", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.own, files.Contains(c.path)) << c.path;

    // An empty project has only its project file and filter list.
    KQuarvisProject empty(settings);
    empty.m_strBasePath = dir + "/New";
    const KProjectFiles none(empty);
    EXPECT_TRUE(none.Contains(dir + "/New.qvx"));
    EXPECT_TRUE(none.Contains(dir + "/filters.dat"));
    EXPECT_FALSE(none.Contains(dir + "/Site.qvx"));
    EXPECT_FALSE(none.Contains(dir + "/LINE01.RAD"));
}

}  // namespace

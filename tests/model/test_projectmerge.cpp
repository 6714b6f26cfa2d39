#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/quarvisproject.h"

#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/pathcase.h"
#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using projectfixtures::Describe;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

const char kCaption[] = "NVX Quarvis 2018";

struct Project {
    AppSettings settings;
    KQuarvisProject project{settings};
};

struct Line {
    std::string name;
    double dist;
};

// A baseline project file as the program writes it, one block per baseline.
std::string BaselineProject(int version, const std::vector<std::vector<Line>>& baselines)
{
    std::string text = platform::Format("VERSION:%d\r\n", version);
    if (version == 3)
        text += "CHANNELS:2\r\n";
    text += platform::Format("NUMBER_OF_BASELINES:%zu\r\n", baselines.size());
    for (std::size_t b = 0; b < baselines.size(); ++b) {
        text += platform::Format("BASELINE:%zu\r\nSTART_X:0.000        \r\nSTART_Y: %-13.3f\r\nSTOP_X:10.000       \r\n"
                                 "STOP_Y:%-13.3f\r\nNUMBER_OF_PROFILES:%zu\r\n",
                                 b + 1, double(b), double(b), baselines[b].size());
        for (const Line& line : baselines[b])
            text += platform::Format("%s\r\nX_LENGTH:0.000        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:%-13.3f\r\n",
                                     line.name.c_str(), line.dist);
    }
    return text;
}

// Copies keep the name a project gives them, in whatever case.
std::string ReadNoCase(const std::string& path)
{
    const std::string found = platform::FindPathNoCase(path);
    return found.empty() ? "(missing " + path + ")" : testsupport::ReadFile(found);
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

std::vector<std::string> DataPaths(const KQuarvisProject& project, std::size_t set, int row = 0)
{
    std::vector<std::string> paths;
    for (const auto& p : project.m_sets[set]->m_matrix.m_channels[static_cast<std::size_t>(row)])
        paths.push_back(p->GetDataPath());
    return paths;
}

// This project: folder "here" with LINE01 in one baseline. The other: folder "there"
// with LINE10 and LINE11, files as they come from Windows.
struct BaselineFolders {
    BaselineFolders()
    {
        const std::string root = testsupport::ScratchDir();
        here = root + "/here";
        there = root + "/there";
        fs::create_directories(here);
        fs::create_directories(there);
        WriteProfile(here, "LINE01");
        testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(1, {{{"LINE01", 1}}}));
        ProfileFiles marked;
        marked.markers = "5\t6\t7\tmerged marker\r\n";
        WriteProfile(there, "LINE10", marked, 1000);
        WriteProfile(there, "LINE11", {}, 2000);
        testsupport::WriteFile(there + "/OTHER.QVX", BaselineProject(1, {{{"line10", 4}, {"LINE11", 2}}}));
    }
    std::string here, there;
};

TEST(ProjectMerge, BaselineProjectFromAnotherFolderIsCopiedIn)
{
    BaselineFolders f;
    // The other project's filter list stays with it.
    testsupport::WriteFile(f.there + "/filters.dat", "FILTER:1\r\nSTART:3\r\nEND:9\r\n");
    const auto theirs = testsupport::ReadFolder(f.there);
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    const std::string ownFile = testsupport::ReadFile(f.here + "/SITE.QVX");
    testsupport::ResetBoxes();

    EXPECT_TRUE(p.project.Merge(f.there + "\\OTHER.QVX", platform::MessageBoxReporter()));
    EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
    ASSERT_EQ(2u, p.project.m_sets.size());
    EXPECT_EQ((std::vector<std::string>{f.here + "/LINE11.RD3", f.here + "/LINE10.RD3"}), DataPaths(p.project, 1));
    const auto& merged = dynamic_cast<const KBaseLineProfile&>(*p.project.m_sets[1]->m_matrix.GetProfile(1));
    EXPECT_EQ(4.0, merged.m_dDist2Base);
    EXPECT_EQ(10.0, merged.m_end.x);
    ASSERT_EQ(1u, merged.m_markerList.m_markers.size());
    EXPECT_EQ("merged marker", merged.m_markerList.m_markers[0].m_strComment);
    for (const char* name : {"LINE10.RAD", "LINE10.MRK", "LINE10.RD3", "LINE11.RAD", "LINE11.RD3"})
        EXPECT_EQ(theirs.at(name), ReadNoCase(f.here + "/" + name)) << name;
    EXPECT_EQ(theirs, testsupport::ReadFolder(f.there));
    EXPECT_EQ(ownFile, testsupport::ReadFile(f.here + "/SITE.QVX"));  // the document saves later
    EXPECT_FALSE(fs::exists(f.here + "/filters.dat"));
    EXPECT_EQ(0, g_filterList.GetSize());
}

TEST(ProjectMerge, BaselineProjectFromThisFolderCopiesNothing)
{
    BaselineFolders f;
    WriteProfile(f.here, "LINE02");  // of another project in this folder
    testsupport::WriteFile(f.here + "/MORE.QVX", BaselineProject(1, {{{"LINE02", 3}, {"LINE01", 2}}, {}}));
    // The same folder under another name: a link to it.
    const std::string link = f.here + "-link";
    fs::create_directory_symlink(f.here, link);
    for (const std::string& path : {f.here + "/MORE.QVX", link + "/MORE.QVX"}) {
        SCOPED_TRACE(path);
        Project p;
        ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
        const auto before = testsupport::ReadFolder(f.here);
        testsupport::ResetBoxes();
        KQuarvisProject::MergeLeftOut leftOut;
        EXPECT_TRUE(p.project.Merge(path, platform::MessageBoxReporter(), -1, {}, {}, &leftOut));
        EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
        ASSERT_EQ(3u, p.project.m_sets.size());
        // LINE01 is this project's own: it is not listed twice.
        EXPECT_EQ((std::vector<std::string>{f.here + "/LINE02.RD3"}), DataPaths(p.project, 1));
        EXPECT_EQ(std::vector<std::string>{"LINE01"}, leftOut.held);
        EXPECT_TRUE(leftOut.kept.empty());
        EXPECT_EQ(0, p.project.m_sets[2]->m_matrix.GetCount());
        EXPECT_EQ(before, testsupport::ReadFolder(f.here));
    }
}

TEST(ProjectMerge, ProfileThatCannotBeCopiedIsLeftOut)
{
    BaselineFolders f;
    fs::create_directory(f.here + "/LINE10.RAD");  // in the way of the header's copy
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    testsupport::ResetBoxes();
    EXPECT_TRUE(p.project.Merge(f.there + "/OTHER.QVX", platform::MessageBoxReporter()));
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Cannot copy *.RD3 or *.RAD file.", testsupport::Boxes()[0].text);
    EXPECT_EQ(kCaption, testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_ICONWARNING, testsupport::Boxes()[0].flags & platform::MB_ICONMASK);
    EXPECT_EQ((std::vector<std::string>{f.here + "/LINE11.RD3"}), DataPaths(p.project, 1));
}

// A profile whose samples cannot be copied (the disk is full) leaves nothing of it here:
// a later merge or copy finds no header without its samples.
TEST(ProjectMerge, ProfileWhoseSamplesDoNotFitLeavesNoFilesBehind)
{
    BaselineFolders f;
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    const auto before = testsupport::ReadFolder(f.here);
    platform::SetWriteFaultHook([](const std::string& path, std::uint64_t) {
        return path.ends_with("/LINE10.RD3") ? ENOSPC : 0;
    });
    testsupport::ResetBoxes();
    EXPECT_TRUE(p.project.Merge(f.there + "/OTHER.QVX", platform::MessageBoxReporter()));
    platform::SetWriteFaultHook({});
    EXPECT_EQ(std::vector<std::string>{"Cannot copy *.RD3 or *.RAD file."}, BoxTexts());
    EXPECT_EQ((std::vector<std::string>{f.here + "/LINE11.RD3"}), DataPaths(p.project, 1));
    auto after = testsupport::ReadFolder(f.here);
    for (const char* name : {"LINE11.RAD", "LINE11.RD3"})
        EXPECT_EQ(1u, after.erase(name)) << name;
    EXPECT_EQ(before, after);
}

// Cancel in the middle of a merge's copies (after any number of pieces) leaves every
// file as it was: those the merge added go, those it replaced are back; the project is
// as it was and no box is shown. While the
// copies run (and the user interface paints), the project holds none of the new sets.
TEST(ProjectMerge, ACancelledMergeLeavesProjectAndFolderAsTheyWere)
{
    for (const int version : {1, 3}) {
        // Three files a profile (header, markers, samples): the first, one amid, the last.
        const int last = version == 1 ? 6 : 12;
        for (const int stopAt : {1, 4, last}) {
            SCOPED_TRACE(platform::Format("version %d, stopped at piece %d", version, stopAt));
            const std::string root = testsupport::ScratchDir();
            const std::string here = root + "/here", there = root + "/there";
            fs::create_directories(here);
            fs::create_directories(there);
            const char* own = version == 1 ? "LINE01" : "LINE01_1";
            WriteProfile(here, own);
            if (version == 3)
                WriteProfile(here, "LINE01_2");
            ProfileFiles marked;
            marked.markers = "5\t6\t7\tm\r\n";
            for (const char* name : {"A", "B"}) {
                const std::string line = name;
                if (version == 1) {
                    WriteProfile(there, line, marked);
                } else {
                    WriteProfile(there, line + "_1", marked);
                    WriteProfile(there, line + "_2", marked);
                }
            }
            testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(version, {{{"LINE01", 1}}}));
            testsupport::WriteFile(there + "/OTHER.QVX", BaselineProject(version, {{{"A", 1}}, {{"B", 2}}}));
            // A file the user lets the merge replace is back as it was.
            testsupport::WriteFile(here + (version == 1 ? "/A.RAD" : "/A_1.RAD"), "an old header");

            Project p;
            ASSERT_TRUE(p.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
            const std::string described = Describe(p.project);
            auto before = testsupport::ReadFolder(here);
            int pieces = 0;
            std::size_t mostSets = 0;
            testsupport::ResetBoxes();
            {
                platform::CopyProgressScope scope([&](const platform::CopyProgress&) {
                    mostSets = std::max(mostSets, p.project.m_sets.size());
                    return ++pieces < stopAt;
                });
                // The user lets A's old header be replaced.
                const auto replace = [](const std::string&, const std::vector<std::string>&) { return true; };
                EXPECT_FALSE(p.project.Merge(there + "/OTHER.QVX", platform::MessageBoxReporter(), -1, {}, replace));
            }
            EXPECT_EQ(stopAt, pieces);
            EXPECT_EQ(1u, mostSets);
            EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
            EXPECT_EQ(described, Describe(p.project));
            EXPECT_EQ(before, testsupport::ReadFolder(here));
        }
    }
}

// Dualspan projects: this one of three baselines, the other of two.
struct PairFolders {
    PairFolders()
    {
        const std::string root = testsupport::ScratchDir();
        here = root + "/here";
        there = root + "/there";
        fs::create_directories(here);
        fs::create_directories(there);
        for (const char* name : {"P1_1", "P1_2", "P2_1", "P2_2", "P3_1", "P3_2"})
            WriteProfile(here, name);
        ProfileFiles marked;
        marked.markers = "1\t2\t3\tfrom there\r\n";
        int seed = 0;
        for (const char* name : {"Q1_1", "Q1_2", "Q2_1", "Q2_2", "Q3_1", "Q3_2"})
            WriteProfile(there, name, marked, seed += 100);
        testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(3, {{{"P1", 1}}, {{"P2", 1}}, {{"P3", 1}}}));
        testsupport::WriteFile(there + "/OTHER.QVX", BaselineProject(3, {{{"Q1", 1}}, {{"q2", 2}, {"Q3", 1}}}));
    }
    std::string here, there;
};

TEST(ProjectMerge, PairProjectIsCopiedInAndWrittenAtOnce)
{
    PairFolders f;
    const auto theirs = testsupport::ReadFolder(f.there);
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    testsupport::ResetBoxes();
    EXPECT_TRUE(p.project.Merge(f.there + "/OTHER.QVX", platform::MessageBoxReporter()));
    EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(p.project.GetError().message.empty());

    ASSERT_EQ(5u, p.project.m_sets.size());
    EXPECT_EQ((std::vector<std::string>{f.here + "/P3_2.RD3"}), DataPaths(p.project, 2, 1));
    EXPECT_EQ((std::vector<std::string>{f.here + "/Q1_1.RD3"}), DataPaths(p.project, 3, 0));
    EXPECT_EQ((std::vector<std::string>{f.here + "/Q3_2.RD3", f.here + "/Q2_2.RD3"}), DataPaths(p.project, 4, 1));
    for (const char* name : {"Q1_1", "Q1_2", "Q2_1", "Q2_2", "Q3_1", "Q3_2"})
        for (const char* ext : {".RAD", ".RD3", ".MRK"})
            EXPECT_EQ(theirs.at(std::string(name) + ext), ReadNoCase(f.here + "/" + name + ext)) << name;
    EXPECT_EQ(theirs, testsupport::ReadFolder(f.there));
    EXPECT_EQ(0u, testsupport::ReadFolder(f.here).count("OTHER.QVX"));

    // This project's file already names the merged sets.
    Project back;
    ASSERT_TRUE(back.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    EXPECT_EQ(Describe(p.project), Describe(back.project));
}

// A project file of the other project's name in this folder is not replaced, nor
// deleted, by the merge; and the other project's own file stays where it lies, however
// its folder is spelled.
TEST(ProjectMerge, PairMergeLeavesEveryProjectFileAlone)
{
    PairFolders f;
    testsupport::WriteFile(f.here + "/OTHER.QVX", "an unrelated project");
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    EXPECT_TRUE(p.project.Merge(f.there + "/OTHER.QVX", platform::MessageBoxReporter()));
    EXPECT_EQ("an unrelated project", testsupport::ReadFile(f.here + "/OTHER.QVX"));

    const std::string link = f.here + "-link";
    fs::create_directory_symlink(f.here, link);
    WriteProfile(f.here, "P4_1");
    WriteProfile(f.here, "P4_2");
    const std::string text = BaselineProject(3, {{{"P4", 5}}});
    testsupport::WriteFile(f.here + "/MORE.QVX", text);
    for (const std::string& path : {f.here + "/MORE.QVX", link + "/MORE.QVX", link + "/./more.qvx"}) {
        SCOPED_TRACE(path);
        const std::size_t sets = p.project.m_sets.size();
        EXPECT_TRUE(p.project.Merge(path, platform::MessageBoxReporter()));
        // Added once: after that the project holds P4.
        EXPECT_EQ(path == f.here + "/MORE.QVX" ? sets + 1 : sets, p.project.m_sets.size());
        EXPECT_EQ(text, testsupport::ReadFile(f.here + "/MORE.QVX"));
    }
}

// The files of profile line `name`: one profile, or a pair of channels.
std::vector<std::string> ChannelNames(int version, const std::string& name)
{
    return version == 1 ? std::vector<std::string>{name} : std::vector<std::string>{name + "_1", name + "_2"};
}

void WriteLine(int version, const std::string& dir, const std::string& name, const ProfileFiles& files = {},
               int seed = 1)
{
    for (const std::string& channel : ChannelNames(version, name))
        WriteProfile(dir, channel, files, seed);
}

// The names of the lines of a set, as the project file names them.
std::vector<std::string> LineNames(const KQuarvisProject& project, std::size_t set)
{
    std::vector<std::string> names;
    for (const std::string& path : DataPaths(project, set)) {
        std::string name = fs::path(path).stem().string();
        if (project.m_nVersion == 3)
            name.resize(name.size() - 2);
        names.push_back(name);
    }
    return names;
}

// A profile this project holds is never added a second time, however the other project
// names it: from this folder (a copy of this project), from another folder under the same
// name or one that differs only in case (as from Windows), or through links to its files.
// It is left out and named; its files stay as they were, with the markers of the first
// day; the other profiles are added. An entry of the other project that repeats one of
// its own profiles is left out and named as such, without the other project's warning.
TEST(ProjectMerge, ProfilesThisProjectHoldsAreNeverAddedAgain)
{
    struct Case {
        const char* name;
        bool otherHere;                    // the other project lies in this project's folder
        std::vector<std::string> theirs;   // the lines of the other project, in file order
        std::vector<std::string> links;    // lines of this folder whose files link to LINE01's
        std::vector<std::string> written;  // lines written into the other project's folder
        std::vector<std::string> held;
        std::vector<std::string> added;
        std::vector<std::string> repeated = {};
    };
    const Case cases[] = {
        {"a copy of this project in its folder", true, {"LINE01", "LINE02"}, {}, {}, {"LINE01", "LINE02"}, {}},
        {"the same name from another folder", false, {"LINE01", "NEW"}, {}, {"LINE01", "NEW"}, {"LINE01"}, {"NEW"}},
        {"a name of another case from another folder", false, {"line02", "NEW"}, {}, {"line02", "NEW"}, {"line02"},
         {"NEW"}},
        {"links in this folder", true, {"ALIAS", "NEW"}, {"ALIAS"}, {"NEW"}, {"ALIAS"}, {"NEW"}},
        {"links in this folder, from another folder", false, {"ALIAS", "NEW"}, {"ALIAS"}, {"ALIAS", "NEW"},
         {"ALIAS"}, {"NEW"}},
        {"named twice by the other project", false, {"NEW", "new"}, {}, {"NEW"}, {}, {"NEW"}, {"new"}},
    };
    for (const int version : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(platform::Format("version %d: %s", version, c.name));
            const std::string root = testsupport::ScratchDir();
            const std::string here = root + "/here";
            const std::string there = c.otherHere ? here : root + "/there";
            fs::create_directories(here);
            fs::create_directories(there);
            ProfileFiles firstDay;
            firstDay.markers = "5\t6\t7\tfirst day\r\n";
            WriteLine(version, here, "LINE01", firstDay, 10);
            WriteLine(version, here, "LINE02", {}, 20);
            testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(version, {{{"LINE01", 1}, {"LINE02", 2}}}));
            for (const std::string& line : c.links)
                for (std::size_t k = 0; k < ChannelNames(version, line).size(); ++k)
                    for (const char* ext : {".RAD", ".RD3", ".MRK"})
                        fs::create_symlink(here + "/" + ChannelNames(version, "LINE01")[k] + ext,
                                           here + "/" + ChannelNames(version, line)[k] + ext);
            ProfileFiles secondDay;
            secondDay.markers = "1\t2\t3\tsecond day\r\n";
            int seed = 100;
            for (const std::string& line : c.written) {
                ProfileFiles files = secondDay;
                files.upperCase = line != "line02";
                WriteLine(version, there, line, files, seed += 100);
            }
            std::vector<Line> lines;
            for (const std::string& line : c.theirs)
                lines.push_back({line, static_cast<double>(lines.size() + 1)});
            const std::string other =
                testsupport::WriteFile(there + "/OTHER.QVX", BaselineProject(version, {lines}));

            Project p;
            ASSERT_TRUE(p.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
            const auto before = testsupport::ReadFolder(here);
            testsupport::ResetBoxes();
            int questions = 0;
            KQuarvisProject::MergeLeftOut leftOut;
            EXPECT_TRUE(p.project.Merge(
                other, platform::MessageBoxReporter(), -1, {},
                [&](const std::string&, const std::vector<std::string>&) { return ++questions, true; }, &leftOut));
            EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
            EXPECT_EQ(0, questions);
            EXPECT_EQ(c.held, leftOut.held);
            EXPECT_TRUE(leftOut.kept.empty());
            EXPECT_EQ(c.repeated, leftOut.repeated);
            ASSERT_EQ(c.added.empty() ? 1u : 2u, p.project.m_sets.size());
            EXPECT_EQ((std::vector<std::string>{"LINE01", "LINE02"}), LineNames(p.project, 0));
            if (!c.added.empty())
                EXPECT_EQ(c.added, LineNames(p.project, 1));
            // Nothing of this project was replaced; only the added lines' files are new (and
            // a merge of channel pairs that adds a line writes the project file at once).
            auto after = testsupport::ReadFolder(here);
            for (const auto& [name, bytes] : before)
                if (name != "SITE.QVX" || version == 1 || c.added.empty())
                    EXPECT_EQ(bytes, after[name]) << name;
            const auto& first = *p.project.m_sets[0]->m_matrix.GetProfile(0);
            ASSERT_EQ(1u, first.m_markerList.m_markers.size());
            EXPECT_EQ("first day", first.m_markerList.m_markers[0].m_strComment);
            // Saved, the project names every line once, and its markers are the first day's.
            ASSERT_TRUE(p.project.Write());
            Project back;
            ASSERT_TRUE(back.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
            EXPECT_EQ(Describe(p.project), Describe(back.project));
            EXPECT_EQ(before.at(version == 1 ? "LINE01.MRK" : "LINE01_1.MRK"),
                      testsupport::ReadFile(here + (version == 1 ? "/LINE01.MRK" : "/LINE01_1.MRK")));
        }
    }
}

// Files of a profile's name in this folder that belong to no profile of this project
// (another survey's) are replaced only when the user says so, asked once per profile
// with its files and before anything is copied: No leaves the profile out and the files
// as they were; Yes replaces them. Files found in any case count.
TEST(ProjectMerge, FilesOfAnotherSurveyAreReplacedOnlyWhenTheUserSaysSo)
{
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        const std::string root = testsupport::ScratchDir();
        const std::string here = root + "/here";
        const std::string there = root + "/there";
        fs::create_directories(here);
        fs::create_directories(there);
        WriteLine(version, here, "LINE01");
        testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(version, {{{"LINE01", 1}}}));
        // Another survey's files, written on Windows in lower case.
        ProfileFiles stray;
        stray.upperCase = false;
        stray.markers = "9\t9\t9\tanother survey\r\n";
        stray.site = "another survey";
        WriteLine(version, here, "line05", stray, 500);
        for (const std::string& channel : ChannelNames(version, "LINE06"))
            testsupport::WriteFile(here + "/" + channel + ".RAD", "another survey's header");
        ProfileFiles theirs;
        theirs.markers = "1\t2\t3\tadded\r\n";
        WriteLine(version, there, "LINE05", theirs, 50);
        WriteLine(version, there, "LINE06", theirs, 60);
        WriteLine(version, there, "LINE07", theirs, 70);
        const std::string other = testsupport::WriteFile(
            there + "/OTHER.QVX", BaselineProject(version, {{{"LINE05", 1}, {"LINE06", 2}, {"LINE07", 3}}}));

        Project p;
        ASSERT_TRUE(p.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
        const auto before = testsupport::ReadFolder(here);
        struct Question {
            std::string name;
            std::vector<std::string> files;
        };
        std::vector<Question> questions;
        KQuarvisProject::MergeLeftOut leftOut;
        testsupport::ResetBoxes();
        EXPECT_TRUE(p.project.Merge(
            other, platform::MessageBoxReporter(), -1, {},
            [&](const std::string& name, const std::vector<std::string>& files) {
                EXPECT_EQ(before, testsupport::ReadFolder(here)) << "asked after a copy";
                questions.push_back({name, files});
                return name == "LINE06";
            },
            &leftOut));
        EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
        ASSERT_EQ(2u, questions.size());
        EXPECT_EQ("LINE05", questions[0].name);
        std::vector<std::string> files05, files06;
        for (const std::string& channel : ChannelNames(version, "line05"))
            for (const char* ext : {".rad", ".mrk", ".rd3"})
                files05.push_back(here + "/" + channel + ext);
        for (const std::string& channel : ChannelNames(version, "LINE06"))
            files06.push_back(here + "/" + channel + ".RAD");
        EXPECT_EQ(files05, questions[0].files);
        EXPECT_EQ("LINE06", questions[1].name);
        EXPECT_EQ(files06, questions[1].files);
        EXPECT_TRUE(leftOut.held.empty());
        EXPECT_EQ(std::vector<std::string>{"LINE05"}, leftOut.kept);

        ASSERT_EQ(2u, p.project.m_sets.size());
        EXPECT_EQ((std::vector<std::string>{"LINE06", "LINE07"}), LineNames(p.project, 1));
        auto after = testsupport::ReadFolder(here);
        for (const std::string& channel : ChannelNames(version, "line05"))
            for (const char* ext : {".rad", ".mrk", ".rd3"})
                EXPECT_EQ(before.at(channel + ext), after[channel + ext]) << channel << ext;
        for (const std::string& channel : ChannelNames(version, "LINE06"))
            EXPECT_EQ(testsupport::ReadFile(there + "/" + channel + ".RAD"), after[channel + ".RAD"]) << channel;
    }
}

// Another survey's LINE06 lies in this folder, and the user lets the merge replace it.
// When the disk fills amid the samples of LINE06's last channel, LINE06 is left out with
// the refusal and its files are as they were (no channel of the line placed), while
// LINE07 is added. When a file the copies would replace is marked read-only by then (by
// another program, while LINE07 is copied), no copy takes its place: nothing is merged,
// and every file is as it was.
TEST(ProjectMerge, CopiesThatFailLeaveTheFilesTheyWouldReplace)
{
    for (const int version : {1, 3}) {
        for (const bool diskFull : {true, false}) {
            SCOPED_TRACE(platform::Format("version %d, %s", version, diskFull ? "a full disk" : "a read-only file"));
            const std::string root = testsupport::ScratchDir();
            const std::string here = root + "/here", there = root + "/there";
            fs::create_directories(here);
            fs::create_directories(there);
            WriteLine(version, here, "LINE01");
            testsupport::WriteFile(here + "/SITE.QVX", BaselineProject(version, {{{"LINE01", 1}}}));
            ProfileFiles stray;
            stray.markers = "9\t9\t9\tanother survey\r\n";
            stray.site = "another survey";
            WriteLine(version, here, "LINE06", stray, 600);
            ProfileFiles theirs;
            theirs.markers = "1\t2\t3\tadded\r\n";
            theirs.traces = 5;
            WriteLine(version, there, "LINE06", theirs, 60);
            WriteLine(version, there, "LINE07", theirs, 70);
            const std::string other = testsupport::WriteFile(
                there + "/OTHER.QVX", BaselineProject(version, {{{"LINE06", 1}, {"LINE07", 2}}}));
            const std::string lastSamples = "/" + ChannelNames(version, "LINE06").back() + ".RD3";
            const std::string header = here + "/" + ChannelNames(version, "LINE06").front() + ".RAD";

            Project p;
            ASSERT_TRUE(p.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
            const std::string described = Describe(p.project);
            const auto before = testsupport::ReadFolder(here);
            platform::SetWriteFaultHook([&](const std::string& path, std::uint64_t) {
                return diskFull && path.ends_with(lastSamples) ? ENOSPC : 0;
            });
            testsupport::ResetBoxes();
            bool merged = false;
            {
                platform::CopyProgressScope scope([&](const platform::CopyProgress& piece) {
                    if (!diskFull && piece.target.find("/LINE07") != std::string::npos)
                        ::chmod(header.c_str(), 0444);
                    return true;
                });
                merged = p.project.Merge(other, platform::MessageBoxReporter(), -1, {},
                                         [](const std::string&, const std::vector<std::string>&) { return true; });
            }
            platform::SetWriteFaultHook({});
            ::chmod(header.c_str(), 0644);

            const auto after = testsupport::ReadFolder(here);
            if (diskFull) {
                EXPECT_TRUE(merged);
                EXPECT_EQ(std::vector<std::string>{"Cannot copy *.RD3 or *.RAD file."}, BoxTexts());
                ASSERT_EQ(2u, p.project.m_sets.size());
                EXPECT_EQ(std::vector<std::string>{"LINE07"}, LineNames(p.project, 1));
                // Only LINE07's files are new (and a merge of channel pairs writes the project).
                for (const auto& [name, bytes] : before)
                    if (name != "SITE.QVX" || version == 1)
                        EXPECT_EQ(bytes, after.at(name)) << name;
                for (const std::string& channel : ChannelNames(version, "LINE07"))
                    EXPECT_EQ(testsupport::ReadFile(there + "/" + channel + ".RD3"),
                              ReadNoCase(here + "/" + channel + ".RD3"));
            } else {
                EXPECT_FALSE(merged);
                EXPECT_EQ(std::vector<std::string>{"Cannot copy *.RD3 or *.RAD file.\n" + header +
                                                   ": The file is read-only."},
                          BoxTexts());
                EXPECT_EQ(described, Describe(p.project));
                EXPECT_EQ(before, after);
            }
        }
    }
}

TEST(ProjectMerge, OtherVersionsAndGpsProjectsAreRefused)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles gps;
    gps.coordinates = projectfixtures::Fix(1, 1, 1, 1);
    WriteProfile(dir, "G_1", gps);
    WriteProfile(dir, "G_2", gps);
    WriteProfile(dir, "G", gps);
    WriteProfile(dir, "A");
    testsupport::WriteFile(dir + "/V1.QVX", BaselineProject(1, {{{"A", 1}}}));
    testsupport::WriteFile(dir + "/V2.QVX", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
    testsupport::WriteFile(dir + "/V2B.QVX", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
    testsupport::WriteFile(dir + "/V4.QVX", "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
    testsupport::WriteFile(dir + "/V4B.QVX", "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nG\r\n");
    testsupport::WriteFile(dir + "/NONE.QVX", "no project\r\n");
    struct Case {
        const char* own;
        const char* other;
        std::string box;
    };
    const std::string versions = "It is not possible to merge project files with different version numbers";
    const Case cases[] = {
        {"V1.QVX", "V2.QVX", versions},
        {"V2.QVX", "V1.QVX", versions},
        {"V1.QVX", "NONE.QVX", versions},
        {"V1.QVX", "MISSING.QVX", versions},
        // GPS projects were left unmerged without a word while the document marked
        // the project modified.
        {"V2.QVX", "V2B.QVX", "It is not possible to merge GPS projects."},
        {"V4.QVX", "V4B.QVX", "It is not possible to merge GPS projects."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " + " + c.other);
        Project p;
        ASSERT_TRUE(p.project.Read(dir + "/" + c.own, platform::MessageBoxReporter()));
        const std::string before = Describe(p.project);
        const auto files = testsupport::ReadFolder(dir);
        testsupport::ResetBoxes();
        EXPECT_FALSE(p.project.Merge(dir + "/" + c.other, platform::MessageBoxReporter()));
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ(c.box, testsupport::Boxes()[0].text);
        EXPECT_EQ(kCaption, testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_ICONWARNING, testsupport::Boxes()[0].flags & platform::MB_ICONMASK);
        EXPECT_EQ(before, Describe(p.project));
        EXPECT_EQ(files, testsupport::ReadFolder(dir));
    }
}

TEST(ProjectMerge, NamesThatLeaveTheFolderCopyNothing)
{
    // root/this/here is this project's folder, root/other/there the other's: the name
    // "../x" would reach root/other/x_1 as source and root/this/x_1 as target.
    const std::string root = testsupport::ScratchDir();
    const std::string here = root + "/this/here";
    const std::string there = root + "/other/there";
    fs::create_directories(here);
    fs::create_directories(there);
    ProfileFiles keep;
    keep.site = "keep";
    ProfileFiles evil;
    evil.site = "evil";
    for (const char* name : {"x", "x_1", "x_2"}) {
        WriteProfile(root + "/this", name, keep);
        WriteProfile(root + "/other", name, evil);
    }
    WriteProfile(here, "LINE01");
    WriteProfile(here, "P_1");
    WriteProfile(here, "P_2");
    const auto victims = testsupport::ReadFolder(root + "/this");
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        testsupport::WriteFile(here + "/SITE.QVX",
                               BaselineProject(version, {{{version == 1 ? "LINE01" : "P", 1}}}));
        testsupport::WriteFile(there + "/OTHER.QVX", BaselineProject(version, {{{"../x", 1}}, {{"..\\x", 2}}}));
        Project p;
        ASSERT_TRUE(p.project.Read(here + "/SITE.QVX", platform::MessageBoxReporter()));
        testsupport::ResetBoxes();
        static_cast<void>(p.project.Merge(there + "/OTHER.QVX", platform::MessageBoxReporter()));
        EXPECT_EQ((std::vector<std::string>{"Quarvis cannot open datafile " + there + "/../x.rd3"}), BoxTexts());
        EXPECT_EQ(victims, testsupport::ReadFolder(root + "/this"));
        static_cast<void>(p.project.Write());
        EXPECT_EQ(victims, testsupport::ReadFolder(root + "/this"));
    }
}

TEST(ProjectMerge, DataOfAnotherWidthIsRefused)
{
    BaselineFolders f;
    ProfileFiles wide;
    wide.data32 = true;
    const std::string wideDir = testsupport::ScratchDir();
    WriteProfile(wideDir, "WIDE01", wide);
    testsupport::WriteFile(wideDir + "/WIDE.QVX", BaselineProject(1, {{{"WIDE01", 1}}}));
    Project p;
    ASSERT_TRUE(p.project.Read(f.here + "/SITE.QVX", platform::MessageBoxReporter()));
    ASSERT_EQ(0, p.settings.m_bData32);
    const auto before = testsupport::ReadFolder(f.here);
    testsupport::ResetBoxes();
    EXPECT_FALSE(p.project.Merge(wideDir + "/WIDE.QVX", platform::MessageBoxReporter()));
    EXPECT_EQ((std::vector<std::string>{"It is not possible to merge projects with 16-bit and 32-bit data files."}),
              BoxTexts());
    EXPECT_EQ(1u, p.project.m_sets.size());
    EXPECT_EQ(0, p.settings.m_bData32);
    EXPECT_EQ(before, testsupport::ReadFolder(f.here));
}

}  // namespace

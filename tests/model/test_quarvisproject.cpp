#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/quarvisproject.h"

#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/namedlock.h"
#include "platform/core/pathcase.h"
#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <locale>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using projectfixtures::Describe;
using projectfixtures::Fix;
using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

struct Project {
    AppSettings settings;
    KQuarvisProject project{settings};
};


class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir) : m_saved(fs::current_path()) { fs::current_path(dir); }
    ~CurrentDir() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

// g_filterList holds `definition` while the scope lives and is empty afterwards.
class FilterListScope {
public:
    explicit FilterListScope(const char* definition = "") { Set(definition); }
    ~FilterListScope() { Set(""); }
    static bool Set(const char* definition)
    {
        const std::string path = testsupport::WriteFile(testsupport::ScratchDir() + "/list.fdf", definition);
        return g_filterList.Load(path.c_str());
    }
};

const char kTwoFilters[] = "FILTER:1\r\nSTART:3\r\nEND:9\r\nFILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";

std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// ---------------------------------------------------------------------------------
// What the program writes.

TEST(QuarvisProject, BaselineProjectIsWrittenByteForByte)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles lower;
    lower.upperCase = false;
    WriteProfile(dir, "LINE01", lower);
    Project p;
    p.project.m_strBasePath = dir + "/Project";
    p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, 1));
    ASSERT_TRUE(p.project.m_sets[0]->AddBaseLineProfile(dir + "/LINE01", point3D(0, 0, 0), point3D(10, 0, 0), 0, 90, 2.5, platform::MessageBoxReporter()));
    ASSERT_TRUE(p.project.Write());
    EXPECT_EQ("VERSION:1\r\n"
              "NUMBER_OF_BASELINES:1\r\n"
              "BASELINE:1\r\n"
              "START_X:0.000        \r\n"
              "START_Y: 0.000        \r\n"
              "STOP_X:10.000       \r\n"
              "STOP_Y:0.000        \r\n"
              "NUMBER_OF_PROFILES:1\r\n"
              "LINE01\r\n"
              "X_LENGTH:0.000        \r\n"
              "X_ANGLE:90.000       \r\n"
              "X_DIST2BASE:2.500        \r\n",
              testsupport::ReadFile(dir + "/Project.qvx"));
    EXPECT_EQ("HEADER VERSION:100\r\n", testsupport::ReadFile(dir + "/LINE01.mrk"));
    EXPECT_TRUE(p.project.GetError().message.empty());
}

TEST(QuarvisProject, PairProjectStoresTheLineOnceAndReadsBothChannels)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles f;
    f.markers = "3\t4\t1\tfirst channel\r\n";
    WriteProfile(dir, "LINE01_1", f);
    f.markers = "5\t6\t2\tsecond channel\r\n";
    WriteProfile(dir, "LINE01_2", f);
    Project p;
    p.project.m_strBasePath = dir + "/Pairs";
    p.project.m_nVersion = 3;
    p.project.m_nChannels = 2;
    p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, 2));
    ASSERT_TRUE(p.project.m_sets[0]->AddBaseLineChannels(2, dir + "/LINE01", point3D(0, 0, 0), point3D(10, 0, 0), 0,
                                                          90, 2.5, platform::MessageBoxReporter()));
    p.project.m_sets[0]->m_matrix.m_nCurChannel = 1;
    ASSERT_TRUE(p.project.Write());
    EXPECT_EQ("VERSION:3\r\n"
              "CHANNELS:2\r\n"
              "NUMBER_OF_BASELINES:1\r\n"
              "BASELINE:1\r\n"
              "START_X:0.000        \r\n"
              "START_Y: 0.000        \r\n"
              "STOP_X:10.000       \r\n"
              "STOP_Y:0.000        \r\n"
              "NUMBER_OF_PROFILES:1\r\n"
              "LINE01\r\n"
              "X_LENGTH:0.000        \r\n"
              "X_ANGLE:90.000       \r\n"
              "X_DIST2BASE:2.500        \r\n",
              testsupport::ReadFile(dir + "/Pairs.qvx"));
    // No current set was named: each channel keeps its own markers.
    EXPECT_EQ("HEADER VERSION:100\r\n3\t4\t1\tfirst channel\r\n", testsupport::ReadFile(dir + "/LINE01_1.MRK"));

    Project back;
    ASSERT_TRUE(back.project.Read(dir + "/Pairs.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(3, back.project.m_nVersion);
    EXPECT_EQ(2, back.project.m_nChannels);
    ASSERT_EQ(1u, back.project.m_sets.size());
    const KProfileMatrix& m = back.project.m_sets[0]->m_matrix;
    ASSERT_EQ(2, m.GetChannelCount());
    EXPECT_EQ(dir + "/LINE01_1.RD3", m.GetProfileAt(0, 0)->GetDataPath());
    EXPECT_EQ(dir + "/LINE01_2.RD3", m.GetProfileAt(1, 0)->GetDataPath());

    // With the document's current set named, the other channel gets the current one's markers.
    ASSERT_TRUE(p.project.Write(0));
    EXPECT_EQ("HEADER VERSION:100\r\n5\t6\t2\tsecond channel\r\n", testsupport::ReadFile(dir + "/LINE01_1.MRK"));
    EXPECT_EQ("HEADER VERSION:100\r\n5\t6\t2\tsecond channel\r\n", testsupport::ReadFile(dir + "/LINE01_2.MRK"));
}

// A project file that names one profile twice loads it once and tells it once, as a
// warning naming the repeated line and the one it repeats. The repeated entries are left
// out: a write names each profile once, and once that profile is removed, not at all.
TEST(QuarvisProject, RepeatedEntriesAreLeftOutAtOpenAndByTheWrite)
{
    ProfileFiles gps;
    gps.coordinates = Fix(1, 52.1, 13.1, 30.0) + Fix(3, 52.2, 13.2, 30.0);
    const std::string pairBlock = "NUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000        \r\n"
                                  "START_Y: 0.000        \r\nSTOP_X:10.000       \r\nSTOP_Y:0.000        \r\n";
    auto entry = [](const char* name, double dist) {
        return platform::Format("%s\r\nX_LENGTH:%-13.3f\r\nX_ANGLE:%-13.3f\r\nX_DIST2BASE:%-13.3f\r\n", name, 0.0,
                                90.0, dist);
    };
    struct Case {
        const char* name;
        std::vector<std::string> profiles;
        ProfileFiles files;
        std::string file, written, withoutFirst;
        std::string told;
    };
    const Case cases[] = {
        {"version 2",
         {"GPS01", "GPS02"},
         gps,
         "VERSION:2\r\nNUMBER_OF_PROFILES:4\r\nGPS01\r\ngps01\r\nGPS02\r\nGPS01\r\n",
         "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nGPS01\r\nGPS02\r\n",
         "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nGPS02\r\n",
         "line 4: gps01 (as line 3)\nline 6: GPS01 (as line 3)"},
        {"version 3",
         {"P_1", "P_2", "Q_1", "Q_2"},
         {},
         "VERSION:3\r\nCHANNELS:2\r\n" + pairBlock + "NUMBER_OF_PROFILES:3\r\n" + entry("P", 1) + entry("Q", 2) +
             entry("p", 3),
         "VERSION:3\r\nCHANNELS:2\r\n" + pairBlock + "NUMBER_OF_PROFILES:2\r\n" + entry("P", 1) + entry("Q", 2),
         "VERSION:3\r\nCHANNELS:2\r\n" + pairBlock + "NUMBER_OF_PROFILES:1\r\n" + entry("Q", 2),
         "line 18: p (as line 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        for (const std::string& profile : c.profiles)
            WriteProfile(dir, profile, c.files);
        const std::string path = testsupport::WriteFile(dir + "/Site.qvx", c.file);
        Project p;
        testsupport::RecordingReporter report;
        ASSERT_TRUE(p.project.Read(path, report));
        ASSERT_EQ(1u, report.entries.size());
        EXPECT_EQ(platform::FileErrorReporter::Kind::Warning, report.entries[0].kind);
        EXPECT_EQ("The project file\n" + path + "\nnames a profile it names already:\n" + c.told +
                      "\nEach profile is shown once, as first named; a save writes the project without the lines "
                      "that repeat it.",
                  report.entries[0].error.message);
        EXPECT_EQ(path, report.entries[0].error.file);
        KProfileMatrix& m = p.project.m_sets[0]->m_matrix;
        ASSERT_EQ(2, m.GetCount());
        ASSERT_TRUE(p.project.Write());
        EXPECT_EQ(c.written, testsupport::ReadFile(path));

        p.project.m_sets[0]->RemoveProfile(0);
        ASSERT_TRUE(p.project.Write());
        EXPECT_EQ(c.withoutFirst, testsupport::ReadFile(path));
    }
}

// A GPS project without profiles, or a baseline without any, is written and opened
// again without reaching for a profile.
TEST(QuarvisProject, ProjectsWithoutProfiles)
{
    struct Case {
        int version;
        int setChannels;
        std::string text;
        int channelsBack;
    };
    const Case cases[] = {
        {2, 1, "VERSION:2\r\n", 1},
        {4, 2, "VERSION:4\r\n", 1},
        {1, 1,
         "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\n"
         "STOP_X:0.000        \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:0\r\n",
         1},
        {3, 2,
         "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000        \r\n"
         "START_Y: 0.000        \r\nSTOP_X:0.000        \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:0\r\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        testsupport::ResetBoxes();
        const std::string dir = testsupport::ScratchDir();
        Project p;
        p.project.m_strBasePath = dir + "/Empty";
        p.project.m_nVersion = c.version;
        p.project.m_nChannels = c.setChannels;
        p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, c.setChannels));
        ASSERT_TRUE(p.project.Write(0));
        EXPECT_EQ(c.text, testsupport::ReadFile(dir + "/Empty.qvx"));
        EXPECT_FALSE(fs::exists(dir + "/filters.dat"));

        Project back;
        ASSERT_TRUE(back.project.Read(dir + "/Empty.qvx", platform::MessageBoxReporter()));
        EXPECT_EQ(c.version, back.project.m_nVersion);
        EXPECT_EQ(c.channelsBack, back.project.m_nChannels);
        ASSERT_EQ(1u, back.project.m_sets.size());
        EXPECT_EQ(c.channelsBack, back.project.m_sets[0]->m_matrix.GetChannelCount());
        EXPECT_EQ(0, back.project.m_sets[0]->m_matrix.GetCount());
        back.project.m_sets[0]->ArrangeProfiles();
        ASSERT_TRUE(back.project.Write(0));
        EXPECT_EQ(c.text, testsupport::ReadFile(dir + "/Empty.qvx"));
        EXPECT_TRUE(testsupport::Boxes().empty());
    }
}

// A baseline without profiles keeps the points its file gave: through Read and Write,
// after its last profile is removed, and when it is added to another project.
TEST(QuarvisProject, BaselinesWithoutProfilesKeepTheirPoints)
{
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    const std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:2\r\n"
                             "BASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\nSTOP_X:10.000       \r\n"
                             "STOP_Y:0.000        \r\nNUMBER_OF_PROFILES:1\r\n"
                             "LINE01\r\nX_LENGTH:0.000        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:2.500        \r\n"
                             "BASELINE:2\r\nSTART_X:1.500        \r\nSTART_Y: -2.000       \r\nSTOP_X:10.000       \r\n"
                             "STOP_Y:3.250        \r\nNUMBER_OF_PROFILES:0\r\n";
    testsupport::WriteFile(dir + "/Site.qvx", text);
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/Site.qvx", platform::MessageBoxReporter()));
    ASSERT_TRUE(p.project.Write(0));
    EXPECT_EQ(text, testsupport::ReadFile(dir + "/Site.qvx"));

    // The first baseline's only profile goes: its points stay with the baseline.
    p.project.m_sets[0]->RemoveProfile(0);
    ASSERT_TRUE(p.project.Write(0));
    const std::string noProfiles = "VERSION:1\r\nNUMBER_OF_BASELINES:2\r\n"
                                   "BASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\n"
                                   "STOP_X:10.000       \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:0\r\n" +
                                   text.substr(text.find("BASELINE:2"));
    EXPECT_EQ(noProfiles, testsupport::ReadFile(dir + "/Site.qvx"));
    Project back;
    ASSERT_TRUE(back.project.Read(dir + "/Site.qvx", platform::MessageBoxReporter()));
    ASSERT_TRUE(back.project.Write(0));
    EXPECT_EQ(noProfiles, testsupport::ReadFile(dir + "/Site.qvx"));

    // Added to another project, the empty baselines come along with their points.
    const std::string here = testsupport::ScratchDir();
    WriteProfile(here, "OWN");
    testsupport::WriteFile(here + "/Own.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\n"
                                              "START_Y: 0\r\nSTOP_X:5\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\nOWN\r\n"
                                              "X_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n");
    Project own;
    ASSERT_TRUE(own.project.Read(here + "/Own.qvx", platform::MessageBoxReporter()));
    ASSERT_TRUE(own.project.Merge(dir + "/Site.qvx", platform::MessageBoxReporter()));
    ASSERT_TRUE(own.project.Write(0));
    const std::string merged = testsupport::ReadFile(here + "/Own.qvx");
    EXPECT_NE(std::string::npos, merged.find("NUMBER_OF_BASELINES:3\r\n")) << merged;
    EXPECT_NE(std::string::npos,
              merged.find("BASELINE:3\r\nSTART_X:1.500        \r\nSTART_Y: -2.000       \r\nSTOP_X:10.000       \r\n"
                          "STOP_Y:3.250        \r\nNUMBER_OF_PROFILES:0\r\n"))
        << merged;
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// ---------------------------------------------------------------------------------
// Files as they come from Windows machines: CR LF, upper-case extensions, names in
// another case than on disk, keys misspelt with the right length, read under a
// decimal-comma locale.

struct FixtureProfile {
    std::string name;
    ProfileFiles files;
};

struct Fixture {
    const char* title;
    std::string project;
    std::vector<FixtureProfile> profiles;
    int sets;
    int channels;
    std::vector<int> columns;  // per set
};

std::vector<Fixture> WindowsFixtures()
{
    ProfileFiles plain;
    ProfileFiles marked;
    marked.markers = "12\t5\t3\tpipe crossing\r\n40\t7\t0\t\r\n";
    ProfileFiles gps32;
    gps32.data32 = true;
    gps32.coordinates = Fix(1, 59.91234567891, 10.75432198765, 12.5) + Fix(3, 59.91244567891, 10.75452198765, 13.0);
    gps32.markers = "2\t1\t4\tcable\r\n";
    ProfileFiles gpsNoCor = gps32;
    gpsNoCor.coordinates.clear();
    gpsNoCor.markers.clear();

    return {
        {"version 1",
         "VERSION:1\r\nNUMBER_OF_BASELINES:2\r\nBASELINE:1\r\nSTART_X:0.000        \r\nSTART_Y: 0.000        \r\n"
         "STOP_X:10.000       \r\nSTOP_Y:0.000        \r\nNUMBER_OF_PROFILES:2\r\nline01\r\n"
         "X_LENGTH:1.500        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:4.000        \r\nLine02\r\n"
         "X_LENGHT:0.000        \r\nX_ANGLE:270.000      \r\nX_DIST2BASE:2.500        \r\n"
         "BASELINE:2\r\nSTRAT_X:5.000        \r\nSTART_Y: -3.250       \r\nSTOP_X:5.000        \r\n"
         "STOP_Y:20.000       \r\nNUMBER_OF_PROFILSE:1\r\nLINE03\r\nX_LENGTH:2.000        \r\n"
         "X_ANGEL:180.000      \r\nX_DIST2BASE:0.000        \r\n",
         {{"LINE01", marked}, {"LINE02", plain}, {"Line03", plain}},
         2,
         1,
         {2, 1}},
        {"version 2",
         "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nGPS01\r\ngps02\r\n",
         {{"GPS01", gps32}, {"GPS02", gps32}},
         1,
         1,
         {2}},
        {"version 3",
         "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:1.000        \r\n"
         "START_Y: 2.000        \r\nSTOP_X:1.000        \r\nSTOP_Y:-30.000      \r\nNUMBER_OF_PROFILES:2\r\n"
         "PAIR01\r\nX_LENGTH:0.000        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:6.000        \r\n"
         "pair02\r\nX_LENGTH:0.500        \r\nX_ANGLE:90.000       \r\nX_DIST2BASE:3.000        \r\n",
         {{"PAIR01_1", marked}, {"PAIR01_2", plain}, {"PAIR02_1", plain}, {"PAIR02_2", marked}},
         1,
         2,
         {2}},
        {"version 4",
         "VERSION:4\r\nCHANNELS:2\r\nNUMBER_OF_PROFILES:1\r\nTRACK\r\n",
         {{"TRACK_1", gps32}, {"TRACK_2", gpsNoCor}},
         1,
         2,
         {1}},
    };
}

TEST(QuarvisProject, WindowsProjectsOfEveryVersionReadWriteAndReadAgain)
{
    testsupport::DecimalCommaLocale comma;
    for (const Fixture& fixture : WindowsFixtures()) {
        SCOPED_TRACE(fixture.title);
        testsupport::ResetBoxes();
        const std::string dir = testsupport::ScratchDir();
        int seed = 1;
        for (const FixtureProfile& profile : fixture.profiles)
            WriteProfile(dir, profile.name, profile.files, seed += 100);
        testsupport::WriteFile(dir + "/SITE.QVX", fixture.project);

        Project first;
        ASSERT_TRUE(first.project.Read(dir + "\\SITE.QVX", platform::MessageBoxReporter())) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(dir + "/SITE", first.project.GetPathName());
        EXPECT_EQ(fixture.channels, first.project.m_nChannels);
        ASSERT_EQ(static_cast<std::size_t>(fixture.sets), first.project.m_sets.size());
        for (int s = 0; s < fixture.sets; ++s) {
            const KProfileMatrix& m = first.project.m_sets[static_cast<std::size_t>(s)]->m_matrix;
            EXPECT_EQ(fixture.channels, m.GetChannelCount());
            for (const auto& row : m.m_channels)
                EXPECT_EQ(static_cast<std::size_t>(fixture.columns[static_cast<std::size_t>(s)]), row.size());
        }
        const std::string described = Describe(first.project);
        ASSERT_TRUE(first.project.Write()) << first.project.GetError().message;
        const std::string written = testsupport::ReadFile(dir + "/SITE.QVX");
        EXPECT_EQ(std::string::npos, written.find(','));
        EXPECT_FALSE(fs::exists(dir + "/SITE.qvx"));

        Project second;
        ASSERT_TRUE(second.project.Read(dir + "/SITE.QVX", platform::MessageBoxReporter()));
        EXPECT_EQ(described, Describe(second.project));
        ASSERT_TRUE(second.project.Write());
        EXPECT_EQ(written, testsupport::ReadFile(dir + "/SITE.QVX"));
        EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
        // Files are rewritten where they are, whatever the case of their names: no
        // two names in the folder differ only in case.
        std::set<std::string> folded;
        for (const std::string& name : FilesIn(dir))
            EXPECT_TRUE(folded.insert(platform::ToUpperAscii(name)).second) << name;
    }
}

// Spot checks of what the fixtures hold once read: the values under misspelt keys, the
// order of the profiles, markers and coordinates.
TEST(QuarvisProject, WindowsFixturesHoldTheirValues)
{
    const std::vector<Fixture> fixtures = WindowsFixtures();
    const std::string dir = testsupport::ScratchDir();
    for (const FixtureProfile& profile : fixtures[0].profiles)
        WriteProfile(dir, profile.name, profile.files);
    testsupport::WriteFile(dir + "/SITE.QVX", fixtures[0].project);
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/SITE.QVX", platform::MessageBoxReporter()));
    const KProfileMatrix& first = p.project.m_sets[0]->m_matrix;
    const auto& a = dynamic_cast<const KBaseLineProfile&>(*first.GetProfile(0));
    const auto& b = dynamic_cast<const KBaseLineProfile&>(*first.GetProfile(1));
    EXPECT_EQ(dir + "/LINE02.RD3", a.GetDataPath());  // 2.5 along the baseline before 4.0
    EXPECT_EQ(270.0, a.m_dAngle);
    EXPECT_EQ(dir + "/LINE01.RD3", b.GetDataPath());
    EXPECT_EQ(1.5, b.m_dLength);
    ASSERT_EQ(2u, b.m_markerList.m_markers.size());
    EXPECT_EQ("pipe crossing", b.m_markerList.m_markers[0].m_strComment);
    const auto& c = dynamic_cast<const KBaseLineProfile&>(*p.project.m_sets[1]->m_matrix.GetProfile(0));
    EXPECT_EQ(5.0, c.m_start.x);
    EXPECT_EQ(-3.25, c.m_start.y);
    EXPECT_EQ(20.0, c.m_end.y);
    EXPECT_EQ(180.0, c.m_dAngle);
    EXPECT_EQ(dir + "/Line03.RD3", c.GetDataPath());
    EXPECT_EQ(0, p.settings.m_bData32);

    const std::string gpsDir = testsupport::ScratchDir();
    for (const FixtureProfile& profile : fixtures[3].profiles)
        WriteProfile(gpsDir, profile.name, profile.files);
    testsupport::WriteFile(gpsDir + "/SITE.QVX", fixtures[3].project);
    Project g;
    ASSERT_TRUE(g.project.Read(gpsDir + "/SITE.QVX", platform::MessageBoxReporter()));
    for (int row = 0; row < 2; ++row) {
        const auto& track = dynamic_cast<const KGPSProfile&>(*g.project.m_sets[0]->m_matrix.GetProfileAt(row, 0));
        ASSERT_EQ(2u, track.m_coords.size());  // both from TRACK_1.COR
        EXPECT_NEAR(10.75452198765, track.m_coords[1].longitude, 1e-11);
        EXPECT_TRUE(track.IsData32());
    }
    EXPECT_EQ(1, g.settings.m_bData32);
}

TEST(QuarvisProject, KeysAreSkippedByLengthSoLineOrderBinds)
{
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "A");
    const std::string head = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\nSTART_Y: 0\r\n"
                             "STOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\nA\r\n";
    struct Case {
        std::string tail;
        double length, angle;
    };
    const Case cases[] = {
        {"X_LENGTH:1.5\r\nX_ANGLE:90\r\nX_DIST2BASE:3\r\n", 1.5, 90},
        {"ABCDEFGH:1.5\r\nabcdefg:90\r\nxxxxxxxxxxx:3\r\n", 1.5, 90},
        {"X_ANGLE::90\r\nX_LENGTH1.5\r\nX_DIST2BASE:3\r\n", 90, 1.5},  // swapped lines swap the values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        testsupport::WriteFile(dir + "/p.qvx", head + c.tail);
        Project p;
        ASSERT_TRUE(p.project.Read(dir + "/p.qvx", platform::MessageBoxReporter()));
        const auto& a = dynamic_cast<const KBaseLineProfile&>(*p.project.m_sets[0]->m_matrix.GetProfile(0));
        EXPECT_EQ(c.length, a.m_dLength);
        EXPECT_EQ(c.angle, a.m_dAngle);
        EXPECT_EQ(3.0, a.m_dDist2Base);
    }
}

// Names were cut to 60 characters when read, so a project with a longer name that the
// program had written could not be opened again.
TEST(QuarvisProject, LongProfileNamesReopen)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string name = "SURVEY_2024_NORTH_FIELD_GRID_A_LINE_0001_REPEATED_PASS_WITH_FILTERS_X";
    ASSERT_GT(name.size(), 60u);
    WriteProfile(dir, name);
    Project p;
    p.project.m_strBasePath = dir + "/Long";
    p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, 1));
    ASSERT_TRUE(p.project.m_sets[0]->AddBaseLineProfile(dir + "/" + name, point3D(), point3D(1, 0, 0), 0, 90, 1, platform::MessageBoxReporter()));
    ASSERT_TRUE(p.project.Write());
    testsupport::ResetBoxes();
    Project back;
    ASSERT_TRUE(back.project.Read(dir + "/Long.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(dir + "/" + name + ".RD3", back.project.m_sets[0]->m_matrix.GetProfile(0)->GetDataPath());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// ---------------------------------------------------------------------------------
// Refusals.

TEST(QuarvisProject, NamesThatLeaveTheProjectFolderAreRefused)
{
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        const std::string root = testsupport::ScratchDir();
        const std::string dir = root + "/project";
        fs::create_directories(dir + "/sub");
        ProfileFiles victim;
        victim.markers = "1\t1\t1\tkeep\r\n";
        victim.coordinates = Fix(1, 1, 1, 1);
        victim.upperCase = false;
        WriteProfile(root, "victim", victim);
        WriteProfile(dir + "/sub", "x", victim);
        WriteProfile(dir, "..", victim);
        const std::string kept = testsupport::ReadFile(root + "/victim.mrk");
        const std::string names[] = {"../victim", "..", ".", "sub/x", "sub\\x", "x\x01y", std::string("a\0b", 3),
                                     "..\\victim"};
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            testsupport::ResetBoxes();
            const std::string text =
                version == 1 ? "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\nSTART_Y: 0\r\n"
                               "STOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\n" +
                                   name + "\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n"
                             : "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\n" + name + "\r\n";
            testsupport::WriteFile(dir + "/p.qvx", text);
            Project p;
            EXPECT_FALSE(p.project.Read(dir + "/p.qvx", platform::MessageBoxReporter()));
            const std::string base = dir + "/" + name;
            EXPECT_EQ((std::vector<std::string>{(version == 1 ? "Quarvis cannot open datafile " : "Error opening file ") +
                                                base + ".rd7"}),
                      BoxTexts());
            // What the partly read project writes stays in its folder.
            static_cast<void>(p.project.Write());
            EXPECT_EQ(kept, testsupport::ReadFile(root + "/victim.mrk"));
            EXPECT_EQ(kept, testsupport::ReadFile(dir + "/sub/x.mrk"));
        }
    }
}

TEST(QuarvisProject, NamesFromFilesMustBePlainFileNames)
{
    for (const char* good : {"LINE01", "line 01", "a.b", "...", "_1", "ÆØÅ"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    for (const std::string& bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("a\\b"), std::string("a\tb"), std::string("a\x7f"),
                                   std::string("a\0b", 3), std::string("/etc/passwd")})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(QuarvisProject, ProfilesThatCannotBeLoadedAreReported)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles noHeader;
    noHeader.header = false;
    ProfileFiles noData;
    noData.data = false;
    ProfileFiles gps;
    gps.coordinates = Fix(1, 1, 1, 1);
    ProfileFiles gpsNoHeader = gps;
    gpsNoHeader.header = false;
    WriteProfile(dir, "GOOD", gps);
    WriteProfile(dir, "NOHEADER", noHeader);
    WriteProfile(dir, "NODATA", noData);
    WriteProfile(dir, "NOCOR");
    WriteProfile(dir, "GPSNOHEADER", gpsNoHeader);
    WriteProfile(dir, "PAIR_1");
    WriteProfile(dir, "PAIR_2", noData);
    const std::string block = "BASELINE:1\r\nSTART_X:0\r\nSTART_Y: 0\r\nSTOP_X:10\r\nSTOP_Y:0\r\n";
    auto entry = [](const char* name) { return std::string(name) + "\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n"; };
    struct Case {
        const char* title;
        std::string text;
        std::vector<std::string> boxes;
        std::vector<std::size_t> rowLengths;  // of the last set read
    };
    const std::string d = dir + "/";
    const Case cases[] = {
        {"header missing", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:2\r\n" +
                               entry("GOOD") + entry("NOHEADER"),
         {"Cannot read header file:\n" + d + "NOHEADER.rad\nthe file cannot be opened"},
         {1}},
        {"data missing", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:1\r\n" + entry("NODATA"),
         {"Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + d + "NODATA.rd7\n" + d +
          "NODATA.rd3"},
         {0}},
        // The second channel's data file is missing: the first channel leaves again.
        {"pair half missing", "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\n" + block +
                                  "NUMBER_OF_PROFILES:1\r\n" + entry("PAIR"),
         {"Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + d + "PAIR_2.rd7\n" + d +
          "PAIR_2.rd3"},
         {0, 0}},
        {"gps coordinates missing", "VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nGOOD\r\nNOCOR\r\n",
         {"Can not find file with coordinates for " + d + "NOCOR.rd3"},
         {1}},
        {"gps header missing", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nGPSNOHEADER\r\n",
         {"Cannot read header file:\n" + d + "GPSNOHEADER.rad\nthe file cannot be opened"},
         {0}},
        // A missing data file is not added: counted as added, the profile would vanish on
        // save.
        {"gps data missing", "VERSION:2\r\nNUMBER_OF_PROFILES:1\r\nNODATA\r\n",
         {"Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + d + "NODATA.rd7\n" + d +
          "NODATA.rd3"},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::ResetBoxes();
        testsupport::WriteFile(dir + "/p.qvx", c.text);
        Project p;
        EXPECT_FALSE(p.project.Read(dir + "/p.qvx", platform::MessageBoxReporter()));
        EXPECT_EQ(c.boxes, BoxTexts());
        for (const auto& box : testsupport::Boxes()) {
            EXPECT_EQ("Error", box.caption);
            EXPECT_EQ(platform::MB_ICONERROR, box.flags & platform::MB_ICONMASK);
        }
        ASSERT_FALSE(p.project.m_sets.empty());
        std::vector<std::size_t> lengths;
        for (const auto& row : p.project.m_sets.back()->m_matrix.m_channels)
            lengths.push_back(row.size());
        EXPECT_EQ(c.rowLengths, lengths);
    }
}

// Headers as field units and other programs leave them, opened through the project
// reader. A header whose derived values would not be numbers opens with them unknown;
// one naming more traces than its data file holds opens, after its warning, with the
// traces the file holds; one that cannot be read is refused with a box naming the
// file, the line and what is wrong. A header that opens is rewritten (as Options > OK
// does): the project opens again and the header keeps the file's own values.
TEST(QuarvisProject, HeadersOpenOrAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::string lines;  // ".rad" lines after the fixture's seven
        int traces;         // in the data file
        int lastTrace;      // the profile's trace count once open; -1: refused
        std::string box;    // the text after the header's path; empty: no box
        std::string kept;   // a line a rewrite of the header holds as the file had it
    };
    const Case cases[] = {
        {"no calibration", "FREQUENCY STEPS:32\r\n", 600, 600, ""},
        {"calibration of zero", "FREQUENCY STEPS:32\r\nSYSTEM CALIBRATION:0.0000000000\r\n", 600, 600, ""},
        {"no frequency steps", "FREQUENCY STEPS:0\r\nSYSTEM CALIBRATION:0.0000156250\r\n", 600, 600, ""},
        {"interval of 1e300", "DISTANCE INTERVAL:1e300\r\n", 600, 600, ""},
        {"last trace beyond the data", "LAST TRACE:2147483647\r\n", 600, 600,
         "\nnames 2147483647 traces, but the data file\n%DATA%\nholds 600. Only the traces it holds are shown."},
        {"both", "DISTANCE INTERVAL:1e300\r\nLAST TRACE:2147483647\r\n", 600, 600,
         "\nnames 2147483647 traces, but the data file\n%DATA%\nholds 600. Only the traces it holds are shown."},
        {"signal position beyond a double",
         "RAW SIGNAL POSITION:-2147483648\r\nSYSTEM CALIBRATION:1e308\r\n", 600, 600, ""},
        // A number that cannot be read leaves its field at the reset value and goes back
        // as it was; only one the traces cannot be shown without refuses the header.
        {"interval no number", "LAST TRACE:600\r\nDISTANCE INTERVAL:far\r\n", 600, 600, "",
         "DISTANCE INTERVAL:far"},
        {"wheel calibration no number", "WHEEL CALIBRATION:n/a\r\n", 600, 600, "", "WHEEL CALIBRATION:n/a"},
        {"trace count no number", "LAST TRACE:many\r\n", 600, 600, "", "LAST TRACE:many"},
        {"trace count beyond an int", "LAST TRACE:99999999999\r\n", 600, 600, "", "LAST TRACE:99999999999"},
        {"samples no number", "SAMPLES:n/a\r\n", 600, -1, "\nline 8: \"SAMPLES:\" is not followed by a number that fits"},
        {"negative trace count", "LAST TRACE:-1\r\n", 600, -1, "\nline 8: trace count -1 out of range"},
    };
    const std::string dir = testsupport::ScratchDir();
    const std::string project = testsupport::WriteFile(dir + "/p.qvx", projectfixtures::OneBaselineProject({"LINE"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFiles files;
        files.upperCase = false;
        files.traces = c.traces;
        files.headerLines = c.lines;
        WriteProfile(dir, "LINE", files);
        const std::string rad = dir + "/LINE.rad";
        const std::string original = testsupport::ReadFile(rad);
        std::string box;
        if (!c.box.empty()) {
            box = (c.lastTrace < 0 ? "Cannot read header file:\n" : "The header file\n") + rad + c.box;
            const std::size_t at = box.find("%DATA%");
            if (at != std::string::npos)
                box.replace(at, 6, dir + "/LINE.rd3");
        }
        testsupport::ResetBoxes();
        Project p;
        const bool read = p.project.Read(project, platform::MessageBoxReporter());
        EXPECT_EQ(c.lastTrace >= 0, read);
        EXPECT_EQ(box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box}, BoxTexts());
        if (!read) {
            // The project's own reason names its entry of the profile.
            const platform::FileError& why = p.project.GetError();
            EXPECT_EQ(project, why.file);
            EXPECT_EQ(9, why.line);
            EXPECT_EQ("the profile LINE cannot be loaded", why.message);
            continue;
        }
        KRadarProfile& profile = *p.project.m_sets[0]->m_matrix.GetProfile(0);
        const KHeaderInfo& header = profile.m_header;
        EXPECT_EQ(c.lastTrace, header.m_lastTrace);
        EXPECT_EQ(c.traces, profile.GetDataTraces());
        for (const double v : {header.GetSamplingFrequency(), header.GetSignalPosition(), header.GetTimeWindow()})
            EXPECT_TRUE(std::isfinite(v)) << v;

        ASSERT_TRUE(profile.m_header.Write()) << profile.m_header.GetError().message;
        const std::string written = testsupport::ReadFile(rad);
        EXPECT_EQ(std::string::npos, written.find("inf")) << written;
        EXPECT_EQ(std::string::npos, written.find("nan")) << written;
        KHeaderInfo before;
        testsupport::WriteFile(dir + "/ORIG.rad", original);
        ASSERT_TRUE(before.Read(dir + "/ORIG"));
        KHeaderInfo after;
        ASSERT_TRUE(after.Read(dir + "/LINE")) << after.GetError().message;
        EXPECT_EQ(before.m_lastTrace, after.m_lastTrace);
        EXPECT_EQ(before.m_distanceInterval, after.m_distanceInterval);
        EXPECT_EQ(before.m_systemCalibration, after.m_systemCalibration);
        EXPECT_EQ(before.m_frequencySteps, after.m_frequencySteps);
        EXPECT_EQ(before.m_rawSignalPosition, after.m_rawSignalPosition);
        EXPECT_EQ(before.m_wheelCalibration, after.m_wheelCalibration);
        if (!c.kept.empty())
            EXPECT_NE(std::string::npos, written.find("\r\n" + c.kept + "\r\n")) << written;
        testsupport::ResetBoxes();
        Project again;
        EXPECT_TRUE(again.project.Read(project, platform::MessageBoxReporter()));
        EXPECT_EQ(box.empty() ? 0u : 1u, testsupport::Boxes().size());
    }
}

// Counts are checked against what the file can hold before anything is made for them.
// The reader shows no box; it holds the reason for its caller's.
TEST(QuarvisProject, MalformedFilesAreRefusedWithTheirReason)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles either;  // loads as a baseline or a GPS profile
    either.coordinates = Fix(1, 1, 1, 1);
    WriteProfile(dir, "A", either);
    const std::string block = "BASELINE:1\r\nSTART_X:0\r\nSTART_Y: 0\r\nSTOP_X:0\r\nSTOP_Y:0\r\n";
    const std::string entry = "A\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n";
    struct Case {
        std::string text;
        int line;  // 0: none to blame
        const char* reason;
    };
    const Case cases[] = {
        {"", 0, "the file ends before \"VERSION:\""},
        {"VERSION:0\r\n", 1, "project version 0 is not one of 1 to 4"},
        {"VERSION:5\r\n", 1, "project version 5 is not one of 1 to 4"},
        {"VERSION:x\r\nNUMBER_OF_BASELINES:0\r\n", 1, "no number that fits for \"VERSION:\""},
        {"VERSION:-2147483648\r\n", 1, "project version -2147483648 is not one of 1 to 4"},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:2000000000\r\n", 2,
         "\"NUMBER_OF_BASELINES:\" counts 2000000000, more than the rest of the file holds"},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:-1\r\n", 2, "\"NUMBER_OF_BASELINES:\" gives a negative count"},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:99999999999999\r\n" + block, 2,
         "no number that fits for \"NUMBER_OF_BASELINES:\""},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:1000000000\r\nA\r\n", 8,
         "\"NUMBER_OF_PROFILES:\" counts 1000000000, more than the rest of the file holds"},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:-4\r\n", 8,
         "\"NUMBER_OF_PROFILES:\" gives a negative count"},
        {"VERSION:2\r\nNUMBER_OF_PROFILES:2147483647\r\nA\r\n", 2,
         "\"NUMBER_OF_PROFILES:\" counts 2147483647, more than the rest of the file holds"},
        {"VERSION:3\r\nCHANNELS:100000\r\nNUMBER_OF_BASELINES:0\r\n", 2, "channel count 100000 is not one of 1 to 64"},
        {"VERSION:3\r\nCHANNELS:0\r\nNUMBER_OF_BASELINES:0\r\n", 2, "channel count 0 is not one of 1 to 64"},
        {"VERSION:4\r\nCHANNELS:-3\r\nNUMBER_OF_PROFILES:0\r\n", 2, "channel count -3 is not one of 1 to 64"},
        {"VERSION:4\r\nCHANNELS:2000000000\r\nNUMBER_OF_PROFILES:1\r\nA\r\n", 2,
         "channel count 2000000000 is not one of 1 to 64"},
        // Text where a number belongs, and files that end early.
        {"VERSION:1\r\n", 0, "the file ends before \"NUMBER_OF_BASELINES:\""},
        {"VERSION:3\r\nNUMBER_OF_BASELINES:0\r\n", 2, "no number that fits for \"CHANNELS:\""},
        {"VERSION:2\r\nNUMBER_OF_PROFILES:many\r\nA\r\n", 2, "no number that fits for \"NUMBER_OF_PROFILES:\""},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\nSTART_Y: 0\r\nSTOP_X:zero\r\n"
         "STOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\n" + entry,
         6, "no number that fits for \"STOP_X:\""},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:1\r\nA\r\nX_LENGTH:0\r\n"
         "X_ANGLE:ninety\r\nX_DIST2BASE:1\r\n",
         11, "no number that fits for \"X_ANGLE:\""},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:2\r\n" + block + "NUMBER_OF_PROFILES:1\r\n" + entry + "BASELINE:2\r\n", 0,
         "the file ends before \"START_X:\""},
        {"VERSION:1\r\nNUMBER_OF_BASELINES:1\r\n" + block + "NUMBER_OF_PROFILES:2\r\n" + entry, 0,
         "the file ends before profile 2 of baseline 1"},
        {"VERSION:2\r\nNUMBER_OF_PROFILES:2\r\nA\r\n", 0, "the file ends before profile 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::ResetBoxes();
        const std::string path = testsupport::WriteFile(dir + "/bad.qvx", c.text);
        Project p;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(p.project.Read(dir + "/bad.qvx", platform::MessageBoxReporter()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(testsupport::Boxes().empty()) << ::testing::PrintToString(BoxTexts());
        // The caller's box names the file, the line and what is wrong.
        EXPECT_EQ(path, p.project.GetError().file);
        EXPECT_EQ(c.line, p.project.GetError().line);
        EXPECT_EQ(c.reason, p.project.GetError().message);
    }

    // A version out of range leaves the project empty.
    Project empty;
    empty.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(empty.settings, 1));
    testsupport::WriteFile(dir + "/bad.qvx", "VERSION:9\r\nNUMBER_OF_BASELINES:0\r\n");
    EXPECT_FALSE(empty.project.Read(dir + "/bad.qvx", platform::MessageBoxReporter()));
    EXPECT_TRUE(empty.project.m_sets.empty());

    // A file that cannot be opened changes the base path and nothing else; the reason
    // says what is there instead, or is the system's.
    const std::string fifo = dir + "/pipe.qvx";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    Project p;
    p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, 1));
    for (const auto& [path, why] : {std::pair{dir + "/missing.qvx", "No such file or directory"},
                                    std::pair{fifo, "it is a named pipe, not a file"},
                                    std::pair{std::string("/dev/null"), "it is a device, not a file"},
                                    std::pair{dir, "it is a folder, not a file"}}) {
        EXPECT_FALSE(p.project.Read(path, platform::MessageBoxReporter()));
        EXPECT_EQ(1u, p.project.m_sets.size());
        EXPECT_EQ(why, p.project.GetError().message);
    }
    EXPECT_EQ(dir, p.project.GetPathName());
}

// A filter list of which the program cannot read every entry (a filter cut off, text
// where a number belongs, a filter of a type it does not know, a line that is no
// setting, text that is no filter list) keeps every whole filter, and the user is told
// once which entries were left out, with their lines. A save that leaves the list as it
// was read leaves the file byte for byte (also after a Save As into the same folder);
// a changed list replaces it, and only then is a file with entries left out named for
// the question before. An empty file holds no entry: nothing is told. A list with no
// filter at all makes no file, also when the disk is full; a save that cannot write the
// list says why, as for any file.
TEST(QuarvisProject, FilterListEntriesThatAreNotReadAreToldAndKeptByteForByte)
{
    FilterListScope scope;
    const std::string text = projectfixtures::OneBaselineProject({"LINE01"});
    const std::string dc = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";
    const std::string mean = "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";
    const char kChanged[] = "FILTER:12\r\nLEVEL:7\r\n";
    struct Case {
        const char* name;
        std::string filters;
        int kept;                        // whole filters
        std::vector<std::string> told;   // the entries left out, as the warning lists them
    };
    const std::string notWhole = ": its settings are cut off or not numbers";
    const std::string noText = "text that belongs to no filter";
    const Case cases[] = {
        {"whole", dc + mean, 2, {}},
        {"blank lines around whole filters", "\r\n" + dc + "  \r\n\r\n" + mean + "\r\n", 2, {}},
        {"0 bytes", "", 0, {}},
        {"last cut off", dc + mean + "FILTER:1\r\nSTART:45", 2,
         {"line 8: filter 3 of the list (FILTER:1) is not whole" + notWhole}},
        {"garbage in the middle", dc + "FILTER:1\r\n\x01\x02\xff garbage\r\n" + mean, 2,
         {"line 4: filter 2 of the list (FILTER:1) is not whole" + notWhole}},
        {"two cut off", "FILTER:8\r\nFIRST:0\r\n" + dc + "FILTER:1\r\n", 1,
         {"line 1: filter 1 of the list (FILTER:8) is not whole" + notWhole,
          "line 6: filter 3 of the list (FILTER:1) is not whole" + notWhole}},
        {"none whole", "FILTER:1\r\nSTART:45", 0,
         {"line 1: filter 1 of the list (FILTER:1) is not whole" + notWhole}},
        {"a filter of an unknown type", "FILTER:99\r\nFOO:1\r\n", 0,
         {"line 1: a filter of a type this program does not know (FILTER:99)"}},
        {"plain text", "Filters for the north field\r\nuse a gain of 4\r\n", 0, {"line 1: " + noText}},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xfe\xff\x01", 19), 0, {"line 1: " + noText}},
        {"a whole filter, then one of an unknown type", mean + "FILTER:42\r\nWINDOW:7\r\nSTRENGTH:3\r\n", 1,
         {"line 5: a filter of a type this program does not know (FILTER:42)"}},
        {"a whole filter, then an unknown key", dc + "FOO:1\r\n", 1,
         {"line 4: a line that is not read as a setting of the filter \"DC adjustment\" (FOO:1)"}},
        {"a whole filter, then NUL garbage", dc + std::string("\0\0\x01 junk\0\r\n\0\r\n", 12), 1,
         {"line 4: " + noText}},
        {"an unknown key between the settings", "FILTER:1\r\nSTART:3\r\nGAIN:2\r\nEND:9\r\n", 1,
         {"line 3: a line that is not read as a setting of the filter \"DC adjustment\" (GAIN:2)"}},
        {"a setting without a number, then a cut-off filter", "FILTER:1\r\nSTART:x3\r\nEND:9\r\nFILTER:8\r\n", 1,
         {"line 2: a setting of the filter \"DC adjustment\" without a number (START:x3)",
          "line 4: filter 2 of the list (FILTER:8) is not whole" + notWhole}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        WriteProfile(dir, "LINE01");
        testsupport::WriteFile(dir + "/P.qvx", text);
        const std::string path = testsupport::WriteFile(dir + "/filters.dat", c.filters);
        std::string expected;
        if (!c.told.empty()) {
            expected = "The filter list\n" + path + "\nis not read whole. Left out:";
            for (const std::string& entry : c.told)
                expected += "\n" + entry;
            expected += c.kept > 0 ? "\nThe other filters are used; a save leaves the file as it is until you change "
                                     "the filters."
                                   : "\nNo filters are used; a save leaves the file as it is.";
        }
        auto open = [&](Project& p) {
            testsupport::RecordingReporter report;
            ASSERT_TRUE(p.project.Read(dir + "/P.qvx", report));
            EXPECT_EQ(c.kept, g_filterList.GetSize());
            if (c.told.empty()) {
                EXPECT_TRUE(report.entries.empty());
                return;
            }
            ASSERT_EQ(1u, report.entries.size());
            EXPECT_EQ(expected, report.entries[0].error.message);
            EXPECT_EQ(path, report.entries[0].error.file);
            EXPECT_EQ(std::stoi(c.told[0].substr(5)), report.entries[0].error.line);
            EXPECT_EQ(platform::FileErrorReporter::Kind::Warning, report.entries[0].kind);
        };
        FilterListScope::Set(kTwoFilters);
        Project p;
        open(p);

        // Saved as it was read (also under another name beside it): the file as it was,
        // and nothing to ask about. Reopened, the same is told again.
        ASSERT_TRUE(p.project.Write()) << p.project.GetError().message;
        ASSERT_TRUE(p.project.SaveAs(dir + "/Q"));
        EXPECT_EQ(c.filters, testsupport::ReadFile(path));
        EXPECT_EQ("", p.project.GetUnreadFilterList(p.project.GetPathName()));
        EXPECT_TRUE(p.project.GetChangedFiles(p.project.GetPathName()).empty());
        FilterListScope::Set(kTwoFilters);
        Project again;
        open(again);

        // Changed: a file with entries left out is named, and kept when told so;
        // otherwise the list replaces it. Then all of it is read.
        ASSERT_TRUE(FilterListScope::Set(kChanged));
        EXPECT_EQ(c.told.empty() ? "" : path, again.project.GetUnreadFilterList(again.project.GetPathName()));
        ASSERT_TRUE(again.project.Write(-1, {path}));
        EXPECT_EQ(c.filters, testsupport::ReadFile(path));
        ASSERT_TRUE(again.project.Write());
        EXPECT_EQ(kChanged, testsupport::ReadFile(path));
        EXPECT_EQ("", again.project.GetUnreadFilterList(again.project.GetPathName()));
        testsupport::RecordingReporter quiet;
        Project third;
        ASSERT_TRUE(third.project.Read(dir + "/P.qvx", quiet));
        EXPECT_TRUE(quiet.entries.empty());
        EXPECT_EQ(1, g_filterList.GetSize());
    }

    // The last filter removed: a list read whole goes, one with entries left out is
    // named first.
    for (const Case& c : cases) {
        if (c.kept == 0)
            continue;
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        WriteProfile(dir, "LINE01");
        testsupport::WriteFile(dir + "/P.qvx", text);
        const std::string path = testsupport::WriteFile(dir + "/filters.dat", c.filters);
        testsupport::RecordingReporter report;
        Project p;
        ASSERT_TRUE(p.project.Read(dir + "/P.qvx", report));
        for (int i = g_filterList.GetSize() - 1; i >= 0; --i)
            g_filterList.RemoveFilter(i);
        EXPECT_EQ(c.told.empty() ? "" : path, p.project.GetUnreadFilterList(p.project.GetPathName()));
        ASSERT_TRUE(p.project.Write(-1, c.told.empty() ? std::vector<std::string>() : std::vector<std::string>{path}));
        EXPECT_EQ(c.told.empty(), !fs::exists(path));
    }

    // Nothing there to read: a folder named like the list is told with what it is.
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    testsupport::WriteFile(dir + "/P.qvx", text);
    fs::create_directories(dir + "/filters.dat");
    testsupport::RecordingReporter report;
    FilterListScope::Set(kTwoFilters);
    Project folder;
    ASSERT_TRUE(folder.project.Read(dir + "/P.qvx", report));
    EXPECT_EQ(0, g_filterList.GetSize());
    ASSERT_EQ(1u, report.entries.size());
    EXPECT_EQ("The filter list\n" + dir +
                  "/filters.dat\ncannot be read: it is a folder, not a file\nNo filters are used; a save leaves the "
                  "file as it is.",
              report.entries[0].error.message);
    ASSERT_TRUE(folder.project.Write());
    EXPECT_TRUE(fs::is_directory(dir + "/filters.dat"));
    fs::remove(dir + "/filters.dat");

    // No filters, a full disk: the save fails on the other files and makes no list file.
    Project bare;
    ASSERT_TRUE(bare.project.Read(dir + "/P.qvx", report));
    platform::SetWriteFaultHook([](const std::string&, std::uint64_t) { return ENOSPC; });
    EXPECT_FALSE(bare.project.Write());
    platform::SetWriteFaultHook({});
    EXPECT_FALSE(fs::exists(dir + "/filters.dat"));
    ASSERT_TRUE(bare.project.Write());
    EXPECT_FALSE(fs::exists(dir + "/filters.dat"));

    // Filters that cannot be written: the reason is the system's, as for the other files.
    FilterListScope::Set(kTwoFilters);
    const std::string list = dir + "/filters.dat";
    platform::SetWriteFaultHook([&](const std::string& target, std::uint64_t) { return target == list ? ENOSPC : 0; });
    EXPECT_FALSE(bare.project.Write());
    platform::SetWriteFaultHook({});
    EXPECT_EQ(list + ": cannot write " + list + ": No space left on device", bare.project.GetError().message);
    EXPECT_FALSE(fs::exists(list));
}

// A filter list the program took no filter from (refused whole, or no entry whole)
// holds what the user may still need: while no filter is set, Save leaves it as it is,
// and does not ask about it. Filters the user sets are saved over it as usual, and
// once the program has written the list, removing every filter removes the file.
TEST(QuarvisProject, FilterListsThatAreNotReadStayUntilFiltersAreSet)
{
    FilterListScope scope;
    const std::string text = projectfixtures::OneBaselineProject({"LINE01"});
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "FILTER:1\r\nSTART:1\r\n";
    std::string large = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";
    large.resize(1024 * 1024 + 1, '\n');
    struct Case {
        const char* name;
        std::string filters;
        std::string told;  // after "cannot be read: ", or "" for a list read in part
    };
    const Case cases[] = {
        {"no entry whole", "FILTER:1\r\nSTART:45", ""},
        {"too many entries", many, "the file holds more than 4096 filter entries"},
        {"too large", large, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        WriteProfile(dir, "LINE01");
        testsupport::WriteFile(dir + "/P.qvx", text);
        const std::string list = testsupport::WriteFile(dir + "/filters.dat", c.filters);
        testsupport::RecordingReporter report;
        FilterListScope::Set(kTwoFilters);
        Project p;
        ASSERT_TRUE(p.project.Read(dir + "/P.qvx", report));
        EXPECT_EQ(0, g_filterList.GetSize());
        ASSERT_EQ(1u, report.entries.size());
        EXPECT_NE(std::string::npos, report.entries[0].error.message.find(c.told));
        EXPECT_TRUE(report.entries[0].error.message.ends_with("\nNo filters are used; a save leaves the file as it is."));

        // Another program changes the list meanwhile: nothing to ask, it is not written.
        const std::string theirs = c.filters + "\r\n";
        testsupport::WriteFile(list, theirs);
        EXPECT_TRUE(p.project.GetChangedFiles(p.project.GetPathName()).empty());
        ASSERT_TRUE(p.project.Write()) << p.project.GetError().message;
        EXPECT_EQ(theirs, testsupport::ReadFile(list));
        ASSERT_TRUE(p.project.Write());
        EXPECT_EQ(theirs, testsupport::ReadFile(list));

        // Filters the user sets replace it, after the question Save asks for a file
        // another program changed; removed again, the list the program wrote goes.
        FilterListScope::Set(kTwoFilters);
        EXPECT_EQ(std::vector<std::string>{list}, p.project.GetChangedFiles(p.project.GetPathName()));
        ASSERT_TRUE(p.project.Write()) << p.project.GetError().message;
        EXPECT_EQ(kTwoFilters, testsupport::ReadFile(list));
        g_filterList.RemoveFilter(1);
        g_filterList.RemoveFilter(0);
        ASSERT_TRUE(p.project.Write());
        EXPECT_FALSE(fs::exists(list));
    }
}

// A project file larger than any project needs is refused before it is read, with the
// reason for the caller's box.
TEST(QuarvisProject, FilesBeyondTheLimitAreRefusedWithTheReason)
{
    const std::string dir = testsupport::ScratchDir();
    std::string huge = "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n";
    huge.resize(KQuarvisProject::kMaxFileBytes + 1, '\n');
    testsupport::WriteFile(dir + "/huge.qvx", huge);
    Project p;
    EXPECT_FALSE(p.project.Read(dir + "/huge.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ("the file is too large for a project file (4194305 bytes, at most 4194304)",
              p.project.GetError().message);
    EXPECT_EQ(dir + "/huge.qvx", p.project.GetError().file);
    EXPECT_TRUE(testsupport::Boxes().empty());

    WriteProfile(dir, "A");
    testsupport::WriteFile(dir + "/small.qvx", "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n");
    ASSERT_TRUE(p.project.Read(dir + "/small.qvx", platform::MessageBoxReporter()));
    EXPECT_TRUE(p.project.GetError().message.empty());
}

// Every loaded profile holds the lock of its data file for the whole session; a project
// of thousands of profiles opens under the usual limit of 1024 open files.
TEST(QuarvisProject, ThousandsOfProfilesOpenUnderTheUsualFileLimit)
{
    const std::string dir = testsupport::ScratchDir();
    constexpr int kProfiles = 3000;
    std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                       "STOP_X:100.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:" +
                       std::to_string(kProfiles) + "\r\n";
    for (int i = 0; i < kProfiles; ++i) {
        const std::string name = platform::Format("L%04d", i);
        WriteProfile(dir, name, {}, i);
        text += name + platform::Format("\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:%d.000\r\n", i);
    }
    testsupport::WriteFile(dir + "/site.qvx", text);

    rlimit saved {};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    rlimit usual = saved;
    usual.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &usual));
    Project p;
    const bool read = p.project.Read(dir + "/site.qvx", platform::MessageBoxReporter());
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(read) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(testsupport::Boxes().empty());
    ASSERT_EQ(1u, p.project.m_sets.size());
    const KProfileMatrix& matrix = p.project.m_sets[0]->m_matrix;
    ASSERT_EQ(kProfiles, matrix.GetCount());
    for (int i = 0; i < kProfiles; ++i) {
        const KRadarProfile* profile = matrix.GetProfile(i);
        ASSERT_TRUE(profile->IsLoaded()) << i;
        ASSERT_TRUE(profile->m_mapFile.IsOpen()) << i;
    }
    EXPECT_EQ(1, platform::NamedLock::OpenDescriptorCount());
}

TEST(QuarvisProject, SixteenAndThirtyTwoBitDataAreNotMixed)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles wide;
    wide.data32 = true;
    WriteProfile(dir, "NARROW");
    WriteProfile(dir, "WIDE", wide);
    WriteProfile(dir, "P_1");
    WriteProfile(dir, "P_2", wide);
    const std::string block = "START_X:0\r\nSTART_Y: 0\r\nSTOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\n";
    const std::string entry = "\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n";
    struct Case {
        std::string text;
        std::string offender;
    };
    const Case cases[] = {
        {"VERSION:1\r\nNUMBER_OF_BASELINES:2\r\nBASELINE:1\r\n" + block + "NARROW" + entry + "BASELINE:2\r\n" + block +
             "WIDE" + entry,
         dir + "/WIDE.RD7"},
        {"VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\n" + block + "P" + entry, dir + "/P_2.RD7"},
    };
    for (const Case& c : cases) {
        testsupport::ResetBoxes();
        testsupport::WriteFile(dir + "/p.qvx", c.text);
        Project p;
        EXPECT_FALSE(p.project.Read(dir + "/p.qvx", platform::MessageBoxReporter()));
        EXPECT_EQ((std::vector<std::string>{"Quarvis cannot open a project with both 16-bit and 32-bit data files:\n" +
                                            c.offender}),
                  BoxTexts());
    }
}

// ---------------------------------------------------------------------------------
// Writing: failures reach the caller, old files survive them.

TEST(QuarvisProject, WriteFailuresAreReportedAndKeepTheOldFile)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles marked;
    marked.markers = "1\t2\t3\tx\r\n";
    WriteProfile(dir, "LINE01", marked);
    WriteProfile(dir, "LINE02");
    const std::string text = projectfixtures::OneBaselineProject({"LINE01", "LINE02"});
    testsupport::WriteFile(dir + "/P.QVX", text);
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/P.QVX", platform::MessageBoxReporter()));

    // A marker file that cannot be replaced.
    fs::create_directory(dir + "/LINE02.mrk");
    KRadarProfile* second = p.project.m_sets[0]->m_matrix.GetProfile(1);
    second->m_markerList.Add(KMarker());
    EXPECT_FALSE(p.project.Write());
    EXPECT_TRUE(StartsWith(p.project.GetError().message, dir + "/LINE02.mrk: ")) << p.project.GetError().message;
    EXPECT_TRUE(fs::is_directory(dir + "/LINE02.mrk"));
    fs::remove(dir + "/LINE02.mrk");
    ASSERT_TRUE(p.project.Write());
    EXPECT_TRUE(p.project.GetError().message.empty());
    const std::string good = testsupport::ReadFile(dir + "/P.QVX");

    // A project file that cannot be written whole: the old one stays as it was.
    testsupport::WriteFile(dir + "/P.QVX", "old project");
    rlimit saved {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    rlimit small = saved;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool written = p.project.Write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(std::string::npos, p.project.GetError().message.find(dir + "/P.QVX: ")) << p.project.GetError().message;
    EXPECT_EQ("old project", testsupport::ReadFile(dir + "/P.QVX"));
    for (const std::string& name : FilesIn(dir))
        EXPECT_NE('.', name[0]) << "temporary file left: " << name;

    // A folder that is not there.
    EXPECT_FALSE(p.project.SaveAs(dir + "/missing/P"));
    EXPECT_FALSE(p.project.GetError().message.empty());
    EXPECT_EQ(dir + "/P", p.project.GetPathName());
    ASSERT_TRUE(p.project.Write());
    EXPECT_EQ(good, testsupport::ReadFile(dir + "/P.QVX"));
}

// The user's marks on a project's files. A file made read-only (in a folder that is
// not) is not replaced: the write is refused before anything of the project is written.
// A symbolic link is written through: the file it names gets the new content and the
// link stays a link; neither is replaced by a new plain file. The header, which the
// options rewrite, is treated alike.
TEST(QuarvisProject, ReadOnlyFilesAreKeptAndLinksWrittenThrough)
{
    FilterListScope filters;
    const std::string text = projectfixtures::OneBaselineProject({"LINE01"});
    struct Case {
        const char* file;
        const char* written;  // what the write puts into it
    };
    const Case cases[] = {
        {"P.QVX", "X_DIST2BASE:7.500"},
        {"LINE01.MRK", "\tnew\r\n"},
        {"filters.dat", "FILTER:8\r\n"},
        {"LINE01.RAD", "SITE:New site\r\n"},
    };
    for (const Case& c : cases)
        for (const bool link : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (link ? " linked" : " read-only"));
            const std::string dir = testsupport::ScratchDir();
            ProfileFiles marked;
            marked.markers = "1\t2\t3\tx\r\n";
            WriteProfile(dir, "LINE01", marked);
            testsupport::WriteFile(dir + "/P.QVX", text);
            testsupport::WriteFile(dir + "/filters.dat", "FILTER:1\r\nSTART:3\r\nEND:9\r\n");
            Project p;
            ASSERT_TRUE(p.project.Read(dir + "/P.QVX", platform::MessageBoxReporter()));
            auto* profile = dynamic_cast<KBaseLineProfile*>(p.project.m_sets[0]->m_matrix.GetProfile(0));
            ASSERT_NE(nullptr, profile);
            profile->m_dDist2Base = 7.5;
            KMarker marker;
            marker.m_strComment = "new";
            profile->m_markerList.Add(marker);
            profile->m_header.m_site = "New site";
            FilterListScope::Set(kTwoFilters);

            const std::string path = dir + "/" + c.file;
            const std::string elsewhere = testsupport::ScratchDir() + "/" + c.file;
            if (link) {
                fs::rename(path, elsewhere);
                fs::create_symlink(elsewhere, path);
            } else {
                ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
            }
            const auto before = testsupport::ReadFolder(dir);
            const bool header = std::string(c.file) == "LINE01.RAD";
            const bool written = header ? profile->m_header.Write() : p.project.Write();
            if (link) {
                EXPECT_TRUE(written);
                EXPECT_TRUE(fs::is_symlink(path));
                EXPECT_NE(std::string::npos, testsupport::ReadFile(elsewhere).find(c.written));
            } else {
                EXPECT_FALSE(written);
                EXPECT_EQ(before, testsupport::ReadFolder(dir));
                const std::string& why = header ? profile->m_header.GetError().message : p.project.GetError().message;
                EXPECT_NE(std::string::npos, why.find("The file is read-only.")) << why;
                if (!header)
                    EXPECT_EQ(std::vector<std::string>{path}, p.project.GetReadOnlyFiles());
            }
        }
}

// Two programs that share no lock (two users, two machines on a shared folder, two
// sessions with their own runtime folders) have one project open. The other program,
// a process of its own, saves between this one's open and save: GetChangedFiles names
// exactly the files it changed (a file it rewrote with the same bytes, or with the
// bytes this program is about to write, or removed, is no loss); Write keeps what it is
// told to keep, and replaces the rest. This program changes its filter list too, except
// where it leaves it as it read it: then Write leaves the other program's list alone.
TEST(QuarvisProject, ChangesAnotherProgramSavedAreNamedBeforeAWriteReplacesThem)
{
    const char kOtherFilters[] = "FILTER:1\r\nSTART:1\r\nEND:5\r\n";
    const char kOurFilters[] = "FILTER:1\r\nSTART:3\r\nEND:9\r\n";
    auto addMarker = [](KQuarvisProject& project, int column, const char* comment) {
        KMarker marker;
        marker.m_nTrace = 2;
        marker.m_nSample = 1;
        marker.m_strComment = comment;
        project.m_sets[0]->m_matrix.GetProfile(column)->m_markerList.Add(marker);
    };
    struct Case {
        const char* name;
        bool line02WithoutMarkers;  // LINE02 has no marker file when this program opens
        // What the other program does, in its own process, with the project file.
        std::function<bool(const std::string& qvx)> other;
        std::vector<std::string> changed;
        bool filtersLeft = false;  // this program leaves its filter list as it read it
    };
    auto otherSaves = [](const std::function<void(KQuarvisProject&)>& edit) {
        return [edit](const std::string& qvx) {
            Project other;
            if (!other.project.Read(qvx, platform::MessageBoxReporter()))
                return false;
            edit(other.project);
            return other.project.Write();
        };
    };
    const Case cases[] = {
        {"adds a marker", false,
         otherSaves([&](KQuarvisProject& p) { addMarker(p, 0, "theirs"); }), {"LINE01.MRK"}},
        {"writes the first marker file of a profile", true,
         otherSaves([&](KQuarvisProject& p) { addMarker(p, 1, "theirs"); }), {"LINE02.mrk"}},
        {"changes the filter list", false,
         otherSaves([&](KQuarvisProject&) { FilterListScope::Set(kOtherFilters); }), {"filters.dat"}},
        {"changes the filter list this program leaves as it read it", false,
         otherSaves([&](KQuarvisProject&) { FilterListScope::Set(kOtherFilters); }), {}, true},
        {"moves a profile", false,
         otherSaves([](KQuarvisProject& p) {
             dynamic_cast<KBaseLineProfile&>(*p.m_sets[0]->m_matrix.GetProfile(1)).m_dDist2Base = 7;
         }),
         {"P.qvx"}},
        {"saves without a change", false, otherSaves([](KQuarvisProject&) {}), {}},
        {"saves the very change this program is to save", false,
         otherSaves([&](KQuarvisProject& p) {
             addMarker(p, 0, "ours");
             addMarker(p, 1, "ours");
         }),
         {}},
        {"edits a marker file in place, its size kept", false,
         [](const std::string& qvx) {
             const std::string mrk = GetFolderOfPath(qvx) + "LINE01.MRK";
             std::string text = testsupport::ReadFile(mrk);
             text[text.find("first")] = 'F';
             FILE* f = std::fopen(mrk.c_str(), "r+b");
             const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
             return f && std::fclose(f) == 0 && ok;
         },
         {"LINE01.MRK"}},
        {"removes a marker file", false,
         [](const std::string& qvx) { return ::unlink((GetFolderOfPath(qvx) + "LINE01.MRK").c_str()) == 0; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterListScope filters;
        const std::string dir = testsupport::ScratchDir();
        ProfileFiles files;
        files.markers = "1\t2\t0\tfirst\r\n";
        WriteProfile(dir, "LINE01", files);
        files.markers.clear();
        WriteProfile(dir, "LINE02", files);
        if (!c.line02WithoutMarkers)
            testsupport::WriteFile(dir + "/LINE02.mrk", "HEADER VERSION:100\r\n");
        testsupport::WriteFile(dir + "/filters.dat", kTwoFilters);
        const std::string qvx =
            testsupport::WriteFile(dir + "/P.qvx", projectfixtures::OneBaselineProject({"LINE01", "LINE02"}));
        // The files as this program writes them, so that a save of the other program
        // without a change gives the same bytes.
        {
            Project writer;
            ASSERT_TRUE(writer.project.Read(qvx, platform::MessageBoxReporter()));
            ASSERT_TRUE(writer.project.Write());
        }
        if (c.line02WithoutMarkers)
            ASSERT_EQ(0, ::unlink((dir + "/LINE02.mrk").c_str()));
        Project p;
        ASSERT_TRUE(p.project.Read(qvx, platform::MessageBoxReporter()));
        // This program saved once already (unless LINE02 is to stay without a marker
        // file): its own writes are no change of another's.
        if (!c.line02WithoutMarkers)
            ASSERT_TRUE(p.project.Write());
        addMarker(p.project, 0, "ours");
        addMarker(p.project, 1, "ours");
        if (!c.filtersLeft)
            ASSERT_TRUE(FilterListScope::Set(kOurFilters));

        const pid_t child = ::fork();
        if (child == 0) {
            // A session of its own: the sample files' locks are not this process's.
            const std::string runtime = testsupport::ScratchDir() + "/runtime";
            ::mkdir(runtime.c_str(), 0700);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::_exit(c.other(qvx) ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        std::vector<std::string> expected;
        for (const std::string& name : c.changed)
            expected.push_back(dir + "/" + name);
        const std::vector<std::string> changed = p.project.GetChangedFiles(p.project.GetPathName());
        EXPECT_EQ(expected, changed);

        // Kept: what the other program wrote stays, byte for byte; the rest is written.
        const std::map<std::string, std::string> before = testsupport::ReadFolder(dir);
        ASSERT_TRUE(p.project.Write(-1, changed));
        for (const std::string& path : changed)
            EXPECT_EQ(before.at(GetNameExtOfPath(path)), testsupport::ReadFile(path)) << path;
        EXPECT_EQ(changed, p.project.GetChangedFiles(p.project.GetPathName()));
        for (const char* name : {"LINE01.mrk", "LINE02.mrk"}) {
            // A marker file removed by the other program comes back in lower case.
            const std::string path = platform::ResolvePathCase(dir + "/" + name);
            if (std::find(changed.begin(), changed.end(), path) == changed.end())
                EXPECT_NE(std::string::npos, testsupport::ReadFile(path).find("ours")) << name;
        }

        // Replaced when told so; then nothing is another's any more.
        ASSERT_TRUE(p.project.Write());
        EXPECT_TRUE(p.project.GetChangedFiles(p.project.GetPathName()).empty());
        const std::string line01 = testsupport::ReadFile(platform::ResolvePathCase(dir + "/LINE01.mrk"));
        EXPECT_NE(std::string::npos, line01.find("ours"));
        EXPECT_EQ(std::string::npos, line01.find("theirs"));
        const std::string theirFilters = before.at("filters.dat");
        EXPECT_EQ(c.filtersLeft ? theirFilters : kOurFilters, testsupport::ReadFile(dir + "/filters.dat"));
    }
}

// A save killed (kill -9) while it wrote a marker file leaves its temporary file in the
// project folder; opening the project there removes it.
TEST(QuarvisProject, OpeningRemovesWhatAKilledSaveLeft)
{
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    testsupport::WriteFile(dir + "/P.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0\r\n"
                                           "START_Y: 0\r\nSTOP_X:10\r\nSTOP_Y:0\r\nNUMBER_OF_PROFILES:1\r\n"
                                           "LINE01\r\nX_LENGTH:0\r\nX_ANGLE:90\r\nX_DIST2BASE:1\r\n");
    const std::set<std::string> files = FilesIn(dir);
    const pid_t writer = ::fork();
    if (writer == 0) {
        platform::ReplacementFile marker(dir + "/LINE01.mrk");
        marker.Write("HEADER VERSION:100\r\n", 20);
        ::raise(SIGKILL);
    }
    ASSERT_GT(writer, 0);
    ::waitpid(writer, nullptr, 0);
    ASSERT_EQ(files.size() + 1, FilesIn(dir).size());
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/P.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(files, FilesIn(dir));
}

TEST(QuarvisProject, SaveAsWritesOnlyTheProjectFileElsewhere)
{
    FilterListScope filters(kTwoFilters);
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    testsupport::WriteFile(dir + "/P.qvx", projectfixtures::OneBaselineProject({"LINE01"}));
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/P.qvx", platform::MessageBoxReporter()));
    FilterListScope::Set(kTwoFilters);
    const std::string before = testsupport::ReadFile(dir + "/P.qvx");
    const std::string other = testsupport::ScratchDir();
    ASSERT_TRUE(p.project.SaveAs(other + "\\Copy"));
    EXPECT_EQ(dir + "/P", p.project.GetPathName());
    EXPECT_EQ((std::set<std::string>{"Copy.qvx", "filters.dat"}), FilesIn(other));
    const std::string copy = testsupport::ReadFile(other + "/Copy.qvx");
    EXPECT_EQ(0u, copy.find("VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\n"));
    EXPECT_NE(std::string::npos, copy.find("\r\nLINE01\r\n"));
    CFilterList saved;
    ASSERT_TRUE(saved.Load((other + "/filters.dat").c_str()));
    EXPECT_EQ(2, saved.GetSize());
    EXPECT_TRUE(fs::exists(dir + "/LINE01.mrk"));
    EXPECT_EQ(before, testsupport::ReadFile(dir + "/P.qvx"));
}

// "filters.dat" lay in the process's current folder, wherever that was, and an
// emptied list was never saved, so removed filters came back. An emptied list now
// takes the file away rather than leave an empty one.
TEST(QuarvisProject, FilterListLivesBesideTheProjectFile)
{
    FilterListScope scope;
    const std::string dir = testsupport::ScratchDir();
    const std::string elsewhere = testsupport::ScratchDir();
    CurrentDir cwd(elsewhere);
    WriteProfile(dir, "LINE01");
    const std::string text = projectfixtures::OneBaselineProject({"LINE01"});
    testsupport::WriteFile(dir + "/P.qvx", text);
    testsupport::WriteFile(dir + "/FILTERS.DAT", kTwoFilters);
    testsupport::WriteFile(elsewhere + "/filters.dat", "FILTER:1\r\nSTART:1\r\nEND:2\r\n");

    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/P.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(2, g_filterList.GetSize());

    g_filterList.RemoveFilter(0);
    ASSERT_TRUE(p.project.Write());
    CFilterList saved;
    ASSERT_TRUE(saved.Load((dir + "/FILTERS.DAT").c_str()));
    EXPECT_EQ(1, saved.GetSize());
    g_filterList.RemoveFilter(0);
    ASSERT_TRUE(p.project.Write());
    EXPECT_EQ(0u, FilesIn(dir).count("FILTERS.DAT"));
    EXPECT_EQ(0u, FilesIn(dir).count("filters.dat"));
    EXPECT_EQ("FILTER:1\r\nSTART:1\r\nEND:2\r\n", testsupport::ReadFile(elsewhere + "/filters.dat"));

    // Reopened, the removed filters stay removed.
    FilterListScope::Set(kTwoFilters);
    Project again;
    ASSERT_TRUE(again.project.Read(dir + "/P.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(0, g_filterList.GetSize());

    // A project folder without a filter list gives an empty list, not the last project's.
    const std::string bare = testsupport::ScratchDir();
    WriteProfile(bare, "LINE01");
    testsupport::WriteFile(bare + "/P.qvx", text);
    FilterListScope::Set(kTwoFilters);
    Project third;
    ASSERT_TRUE(third.project.Read(bare + "/P.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(0, g_filterList.GetSize());
}

// The files that make up a project, which nothing but the project itself may replace
// (an export, a printout, a conversion): found however the path names them, and only
// those.
TEST(QuarvisProject, ItsOwnFilesAreKnownHoweverTheyAreSpelled)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string other = testsupport::ScratchDir();
    ProfileFiles f;
    f.markers = "3\t4\t1\tfirst\r\n";
    WriteProfile(dir, "LINE01_1", f);
    WriteProfile(dir, "LINE01_2", f);
    testsupport::WriteFile(dir + "/LINE01_2.COR", projectfixtures::Fix(1, 52.5, 13.4, 40.0));
    testsupport::WriteFile(dir + "/filters.dat", "FILTER:1\r\nSTART:0\r\nEND:2\r\n");
    testsupport::WriteFile(dir + "/Pairs.qvx",
                           "VERSION:3\r\nCHANNELS:2\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                           "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n"
                           "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\n");
    testsupport::WriteFile(dir + "/notes.txt", "mine\r\n");
    fs::create_directory(dir + "/sub");
    fs::create_symlink(dir + "/Pairs.qvx", dir + "/alias.txt");
    fs::create_hard_link(dir + "/LINE01_2.RD3", other + "/copy.rd3");
    FilterListScope filters;
    Project p;
    ASSERT_TRUE(p.project.Read(dir + "/Pairs.qvx", platform::MessageBoxReporter()));

    const struct {
        std::string path;
        bool own;
    } cases[] = {
        {dir + "/Pairs.qvx", true},
        {dir + "/PAIRS.QVX", true},  // one name where projects come from
        {dir + "/sub/../Pairs.qvx", true},
        {dir + "/alias.txt", true},  // a link to the project file
        {dir + "/filters.dat", true},
        {dir + "/Filters.DAT", true},
        {dir + "/LINE01_1.rad", true},
        {dir + "/LINE01_1.RD3", true},
        {dir + "/LINE01_1.rd7", true},  // no such file yet, but the profile's name
        {dir + "/line01_2.mrk", true},  // the channel not shown too
        {dir + "/LINE01_2.cor", true},
        {dir + "/LINE01_2.srd", true},
        {other + "/copy.rd3", true},  // the same samples under another name
        {dir + "/notes.txt", false},
        {dir + "/LINE01.mrk", false},  // the line's name is no file of its own
        {dir + "/LINE01_3.mrk", false},
        {dir + "/Pairs.txt", false},
        {dir + "/Pairs.qvx.txt", false},
        {other + "/Pairs.qvx", false},
        {dir + "/sub/filters.dat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.own, p.project.IsProjectFile(c.path)) << c.path;
    // Listed as the disk spells them.
    const std::vector<std::string> files = p.project.GetProjectFiles();
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), dir + "/LINE01_2.MRK"));
}

// A project file the project has neither read nor written is another project's (or
// appeared since): a write there is asked about first. Read or written, it is its own;
// one whose name differs from it only in case is not.
TEST(QuarvisProject, AProjectFileItNeverReadNorWroteIsUnknownToIt)
{
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    const std::string text = projectfixtures::OneBaselineProject({"LINE01"});
    testsupport::WriteFile(dir + "/site.QVX", text);
    FilterListScope filters;

    Project made;  // as File > New makes it, named like the project beside it
    made.project.m_strBasePath = dir + "/Site";
    EXPECT_EQ(dir + "/site.QVX", made.project.GetUnknownProjectFile(dir + "/Site"));
    EXPECT_EQ("", made.project.GetUnknownProjectFile(dir + "/Fresh"));  // no file there
    ASSERT_TRUE(made.project.WriteProjectFile(dir + "/Site"));
    EXPECT_EQ("", made.project.GetUnknownProjectFile(dir + "/Site"));

    Project opened;
    ASSERT_TRUE(opened.project.Read(dir + "/site.QVX", platform::MessageBoxReporter()));
    EXPECT_EQ("", opened.project.GetUnknownProjectFile(dir + "/SITE"));
    // Read again from a copy (the Project Manager's backup), it stands for the same files.
    testsupport::WriteFile(dir + "/~Site.qvx", text);
    Project restored;
    ASSERT_TRUE(restored.project.Read(dir + "/~Site.qvx", platform::MessageBoxReporter()));
    EXPECT_EQ(dir + "/site.QVX", restored.project.GetUnknownProjectFile(dir + "/Site"));
    restored.project.TakeFileStamps(opened.project);
    EXPECT_EQ("", restored.project.GetUnknownProjectFile(dir + "/Site"));

    // Another project beside it whose name differs only in case is another file: a save
    // under that name (as the Project Manager's rename gives) asks before replacing it.
    testsupport::WriteFile(dir + "/SITE.QVX", "VERSION:2\r\nNUMBER_OF_PROFILES:0\r\n");
    EXPECT_EQ(dir + "/SITE.QVX", opened.project.GetUnknownProjectFile(dir + "/SITE"));
}

// A filter list the project has neither read nor written (another project's, where a
// new project or a Save As goes) is named before a write replaces or removes it. One the
// project read, wrote or found missing is its own; one another program made after the
// project found none is a change that GetChangedFiles names instead.
TEST(QuarvisProject, AFilterListItNeverReadNorWroteIsUnknownToIt)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string there = testsupport::ScratchDir();
    WriteProfile(dir, "LINE01");
    const std::string site = testsupport::WriteFile(
        dir + "/Site.qvx", "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                           "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n"
                           "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:90.000\r\nX_DIST2BASE:1.000\r\n");
    const std::string theirs = "FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n";
    const std::string list = dir + "/filters.dat";
    testsupport::WriteFile(there + "/filters.dat", theirs);
    FilterListScope filters;

    // As File > New makes it, beside the project Site with its list.
    testsupport::WriteFile(list, theirs);
    Project made;
    made.project.m_strBasePath = dir + "/Fresh";
    made.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(made.settings, 1));
    ASSERT_TRUE(made.project.m_sets[0]->AddBaseLineProfile(dir + "/LINE01", {0, 0, 0}, {10, 0, 0}, 0, 90, 1,
                                                           platform::MessageBoxReporter()));
    EXPECT_EQ(list, made.project.GetUnknownFilterList(dir + "/Fresh"));
    EXPECT_TRUE(made.project.GetChangedFiles(dir + "/Fresh").empty());
    ASSERT_TRUE(made.project.Write(-1, {list}));
    EXPECT_EQ(theirs, testsupport::ReadFile(list));
    EXPECT_EQ(list, made.project.GetUnknownFilterList(dir + "/Fresh"));
    ASSERT_TRUE(made.project.Write());
    EXPECT_FALSE(fs::exists(list));
    // Written (here: removed) by the project, it is its own: one made since is left as it is.
    testsupport::WriteFile(list, theirs);
    EXPECT_EQ("", made.project.GetUnknownFilterList(dir + "/Fresh"));
    EXPECT_TRUE(made.project.GetChangedFiles(dir + "/Fresh").empty());

    // Read with the project, or found missing when it was read.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "read" : "none at open");
        if (!present)
            fs::remove(list);
        Project opened;
        ASSERT_TRUE(opened.project.Read(site, platform::MessageBoxReporter()));
        if (!present)
            testsupport::WriteFile(list, theirs);
        FilterListScope::Set(kTwoFilters);
        EXPECT_EQ("", opened.project.GetUnknownFilterList(dir + "/Site"));
        EXPECT_EQ(present ? std::vector<std::string>{} : std::vector<std::string>{list},
                  opened.project.GetChangedFiles(dir + "/Site"));
        // Saved into another project's folder.
        EXPECT_EQ(there + "/filters.dat", opened.project.GetUnknownFilterList(there + "/Moved"));
        FilterListScope::Set("");
    }
}

TEST(QuarvisProject, RemoveSetAndNearestProfile)
{
    const std::string dir = testsupport::ScratchDir();
    for (const char* name : {"A", "B", "C"})
        WriteProfile(dir, name);
    Project p;
    for (int s = 0; s < 2; ++s)
        p.project.m_sets.push_back(std::make_unique<KRadarProfileSet>(p.settings, 1));
    // Profiles across a baseline along x, at x = 1, 5 (set 0) and 5 (set 1).
    ASSERT_TRUE(p.project.m_sets[0]->AddBaseLineProfile(dir + "/A", point3D(), point3D(10, 0, 0), 0, 90, 1, platform::MessageBoxReporter()));
    ASSERT_TRUE(p.project.m_sets[0]->AddBaseLineProfile(dir + "/B", point3D(), point3D(10, 0, 0), 0, 90, 5, platform::MessageBoxReporter()));
    ASSERT_TRUE(p.project.m_sets[1]->AddBaseLineProfile(dir + "/C", point3D(), point3D(10, 0, 0), 0, 90, 5, platform::MessageBoxReporter()));

    int column = -7, set = -7;
    p.project.FindNearestProfile(column, set, point3D(4.5, 3, 0));
    EXPECT_EQ(1, column);  // B and C are as near: the first found wins
    EXPECT_EQ(0, set);
    column = set = -7;
    p.project.FindNearestProfile(column, set, point3D(20000, 0, 0));
    EXPECT_EQ(-7, column);
    EXPECT_EQ(-7, set);

    p.project.RemoveSet(-1);
    p.project.RemoveSet(2);
    EXPECT_EQ(2u, p.project.m_sets.size());
    p.project.RemoveSet(0);
    ASSERT_EQ(1u, p.project.m_sets.size());
    EXPECT_EQ(dir + "/C.RD3", p.project.m_sets[0]->m_matrix.GetProfile(0)->GetDataPath());
}

}  // namespace

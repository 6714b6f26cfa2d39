/*
 * Tests for KRadarProfileSet and KProfileMatrix. Each test writes scratch profile files with
 * projectfixtures::WriteProfile and loads them through the set's Add methods with a
 * MessageBoxReporter. It then reads m_matrix.m_channels directly: each row there is a channel, and
 * each column is one line's profile. testsupport captures the reported boxes, so a test calls
 * ResetBoxes right before the step whose boxes it checks. Plain matrix edits are tested on
 * profiles built in memory, without any files.
 */
#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/pathhelpers.h"
#include "model/radarprofileset.h"

#include "platform/core/messagebox.h"
#include "projectfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using projectfixtures::ProfileFiles;
using projectfixtures::WriteProfile;

// Shared baseline end points for the tests where only loading and order matter, not the geometry.
const point3D kStart(0, 0, 0);
const point3D kEnd(10, 0, 0);

// If text is shorter than prefix, compare sees different lengths and returns nonzero, so the
// result is false. Used where the test fixes only the start of a box text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads m_dDist2Base of each profile in one row, in column order. The reference dynamic_cast
// throws std::bad_cast on a profile that is not a KBaseLineProfile, so this is only for baseline
// rows.
std::vector<double> Distances(const KRadarProfileSet& set, int row = 0)
{
    std::vector<double> out;
    for (const auto& p : set.m_matrix.m_channels[static_cast<std::size_t>(row)])
        out.push_back(dynamic_cast<const KBaseLineProfile&>(*p).m_dDist2Base);
    return out;
}

// Gives the title of each data path in one row; the tests expect the bare profile name, such as
// "B" for dir + "/B".
std::vector<std::string> Titles(const KRadarProfileSet& set, int row)
{
    std::vector<std::string> out;
    for (const auto& p : set.m_matrix.m_channels[static_cast<std::size_t>(row)])
        out.push_back(GetTitleOfPath(p->GetDataPath()));
    return out;
}

// One entry per channel row, so a test can show that a failed add left every row at its old
// length.
std::vector<std::size_t> RowLengths(const KRadarProfileSet& set)
{
    std::vector<std::size_t> out;
    for (const auto& row : set.m_matrix.m_channels)
        out.push_back(row.size());
    return out;
}

// Distances 30, 10, 20 and 10 are added as A, B, C, D. Ascending, B goes to the front, C goes
// between B and A, and D follows B.
TEST(RadarProfileSet, BaselineProfilesFollowTheirDistanceAlongTheBaseline)
{
    const std::string dir = testsupport::ScratchDir();
    for (const char* name : {"A", "B", "C", "D"})
        WriteProfile(dir, name);
    struct Case {
        bool descending;
        std::vector<double> expected;
        std::vector<std::string> titles;
    };
    // D is added last with the distance of B: equal distances are never exchanged.
    const Case cases[] = {{false, {10, 10, 20, 30}, {"B", "D", "C", "A"}},
                          {true, {30, 20, 10, 10}, {"A", "C", "B", "D"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descending);
        testsupport::ResetBoxes();
        // Fresh settings and a fresh set per case, so nothing from the other sort order carries
        // over.
        AppSettings settings;
        // The second argument is the channel count; it gives the number of rows, as RowLengths
        // shows in later tests.
        KRadarProfileSet set(settings, 1);
        set.SetDescendingOrder(c.descending);
        ASSERT_TRUE(set.AddBaseLineProfile(dir + "/A", kStart, kEnd, 1, 90, 30, platform::MessageBoxReporter()));
        ASSERT_TRUE(set.AddBaseLineProfile(dir + "/B", kStart, kEnd, 1, 90, 10, platform::MessageBoxReporter()));
        ASSERT_TRUE(set.AddBaseLineProfile(dir + "/C", kStart, kEnd, 1, 90, 20, platform::MessageBoxReporter()));
        ASSERT_TRUE(set.AddBaseLineProfile(dir + "/D", kStart, kEnd, 1, 90, 10, platform::MessageBoxReporter()));
        EXPECT_EQ(c.expected, Distances(set));
        EXPECT_EQ(c.titles, Titles(set, 0));
        // Successful loads report nothing.
        EXPECT_TRUE(testsupport::Boxes().empty());

        // The order setting changes later: the set sorts the other way round.
        set.SetDescendingOrder(!c.descending);
        // Only distances are compared after the flip. B and D share 10, so their relative order is
        // not required to reverse.
        set.ArrangeProfiles();
        std::vector<double> reversed(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(reversed, Distances(set));
    }
}

TEST(RadarProfileSet, BaselineValuesAndTheWidthOfTheFirstDataFile)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles wide;
    wide.data32 = true;
    // A wide (32-bit) data file is written, while the settings below start out narrow.
    WriteProfile(dir, "LINE01", wide);
    AppSettings settings;
    settings.m_bData32 = 0;
    KRadarProfileSet set(settings, 1);
    // The path has a backslash and a lower-case name. It still resolves to the upper-case .RD7
    // file on disk, as the expected data path shows.
    ASSERT_TRUE(set.AddBaseLineProfile(dir + "\\line01", point3D(1, 2, 0), point3D(3, 4, 0), 5, 270, 6, platform::MessageBoxReporter()));
    const auto& p = dynamic_cast<const KBaseLineProfile&>(*set.m_matrix.GetProfile(0));
    // The width of the first data file loaded is written back into the shared settings.
    EXPECT_EQ(1, settings.m_bData32);
    EXPECT_TRUE(p.IsData32());
    EXPECT_EQ(dir + "/LINE01.RD7", p.GetDataPath());
    EXPECT_EQ(2.0, p.m_start.y);
    EXPECT_EQ(3.0, p.m_end.x);
    EXPECT_EQ(5.0, p.m_dLength);
    EXPECT_EQ(270.0, p.m_dAngle);
    EXPECT_EQ(6.0, p.m_dDist2Base);
}

// The box names the files looked for, by "ProfSize" (0 looks for either width).
TEST(RadarProfileSet, MissingDataFileOfTheFirstProfileIsReported)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles headerOnly;
    headerOnly.data = false;
    WriteProfile(dir, "LINE01", headerOnly);
    const std::string base = dir + "/LINE01";
    // Indexed by m_nProfSize: 0 names both files, .rd7 first; 1 names only .rd3; 2 names only
    // .rd7.
    const std::string texts[] = {
        "Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + base + ".rd7\n" + base +
            ".rd3",
        "Can not open data file with file extension .rd3. See Options in menu.\n" + base + ".rd3",
        "Can not open data file with file extension .rd7. See Options in menu.\n" + base + ".rd7",
    };
    for (const int size : {0, 1, 2}) {
        testsupport::ResetBoxes();
        AppSettings settings;
        settings.m_nProfSize = size;
        KRadarProfileSet set(settings, 1);
        // A failed first load leaves the matrix empty.
        EXPECT_FALSE(set.AddBaseLineProfile(base, kStart, kEnd, 0, 90, 0, platform::MessageBoxReporter()));
        EXPECT_EQ(0, set.m_matrix.GetCount());
        ASSERT_EQ(1u, testsupport::Boxes().size());
        EXPECT_EQ(texts[size], testsupport::Boxes()[0].text);
        EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
        // Only the icon bits of the flags are compared; the mask drops the button bits.
        EXPECT_EQ(platform::MB_ICONERROR, testsupport::Boxes()[0].flags & platform::MB_ICONMASK);
    }
}

TEST(RadarProfileSet, ChannelsOfALineStayInOneColumn)
{
    const std::string dir = testsupport::ScratchDir();
    for (const char* name : {"L1_1", "L1_2", "L2_1", "L2_2", "L3_1"})
        WriteProfile(dir, name);
    ProfileFiles noData;
    noData.data = false;
    // L3_2 has a header but no data file, so the second channel of line L3 cannot load.
    WriteProfile(dir, "L3_2", noData);
    testsupport::ResetBoxes();
    AppSettings settings;
    KRadarProfileSet set(settings, 2);
    // The current channel is set before adding, to show that adding channels does not move it
    // (checked below).
    set.m_matrix.m_nCurChannel = 1;
    // Channel files are the prefix plus "_1" and "_2", one per row.
    ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/L1", kStart, kEnd, 0, 90, 20, platform::MessageBoxReporter()));
    ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/L2", kStart, kEnd, 0, 90, 10, platform::MessageBoxReporter()));
    EXPECT_EQ(1, set.m_matrix.m_nCurChannel);
    // L2 (distance 10) sorts before L1 (distance 20), and both rows are arranged the same way, so
    // each column stays one line.
    EXPECT_EQ((std::vector<std::string>{"L2_1", "L1_1"}), Titles(set, 0));
    EXPECT_EQ((std::vector<std::string>{"L2_2", "L1_2"}), Titles(set, 1));
    EXPECT_EQ((std::vector<double>{10, 20}), Distances(set, 1));

    // A line whose second channel does not load leaves nothing behind in either row.
    EXPECT_FALSE(set.AddBaseLineChannels(2, dir + "/L3", kStart, kEnd, 0, 90, 5, platform::MessageBoxReporter()));
    EXPECT_EQ((std::vector<std::size_t>{2, 2}), RowLengths(set));
    EXPECT_EQ(1, set.m_matrix.m_nCurChannel);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    // With profiles already in the rows, the box names only the .rd3 path. In the empty set below,
    // it names both extensions.
    EXPECT_TRUE(StartsWith(testsupport::Boxes()[0].text, "Cannot open data file:\n" + dir + "/L3_2.rd3\n"))
        << testsupport::Boxes()[0].text;

    // The same when the second row is still empty and its data file cannot be found.
    testsupport::ResetBoxes();
    KRadarProfileSet fresh(settings, 2);
    EXPECT_FALSE(fresh.AddBaseLineChannels(2, dir + "/L3", kStart, kEnd, 0, 90, 5, platform::MessageBoxReporter()));
    // L3_1 does load here, but it is dropped again when L3_2 fails.
    EXPECT_EQ((std::vector<std::size_t>{0, 0}), RowLengths(fresh));
    EXPECT_EQ(0, fresh.m_matrix.m_nCurChannel);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + dir + "/L3_2.rd7\n" +
                  dir + "/L3_2.rd3",
              testsupport::Boxes()[0].text);

    // More channels than rows is a failure, not an exception.
    EXPECT_FALSE(fresh.AddBaseLineChannels(3, dir + "/L1", kStart, kEnd, 0, 90, 5, platform::MessageBoxReporter()));
    EXPECT_EQ((std::vector<std::size_t>{0, 0}), RowLengths(fresh));
}

// The same distance-free fixture is written for all three, so only the order of adding can tell
// them apart.
TEST(RadarProfileSet, GpsProfilesKeepTheOrderOfAdding)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles gps;
    // One fix with trace 1 at latitude 59.5, as checked at the end.
    gps.coordinates = projectfixtures::Fix(1, 59.5, 10.5, 12.0);
    for (const char* name : {"G3", "G1", "G2"})
        WriteProfile(dir, name, gps);
    AppSettings settings;
    KRadarProfileSet set(settings, 1);
    for (const char* name : {"G3", "G1", "G2"})
        ASSERT_EQ(KRadarProfileSet::kAdded, set.AddGPSProfile(dir + "/" + name, platform::MessageBoxReporter()));
    set.SetDescendingOrder(true);
    // Descending order and a re-arrange leave GPS profiles in the order they were added.
    set.ArrangeProfiles();
    EXPECT_EQ((std::vector<std::string>{"G3", "G1", "G2"}), Titles(set, 0));
    const auto& g = dynamic_cast<const KGPSProfile&>(*set.m_matrix.GetProfile(0));
    ASSERT_EQ(1u, g.m_coords.size());
    EXPECT_EQ(59.5, g.m_coords[0].latitude);
}

TEST(RadarProfileSet, GpsFailuresAreCodesAndAddNothing)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles noData;
    noData.data = false;
    noData.coordinates = projectfixtures::Fix(1, 1, 1, 1);
    WriteProfile(dir, "NODATA", noData);
    ProfileFiles noHeader;
    noHeader.header = false;
    noHeader.coordinates = noData.coordinates;
    WriteProfile(dir, "NOHEADER", noHeader);
    WriteProfile(dir, "NOCOR");
    struct Case {
        const char* name;
        // The first three cases start from an empty row. The last one loads GOOD first, which
        // turns the missing data file into kLoadFailed with a different text.
        bool withFirst;  // a profile is in the row already
        int result;
        std::string box;
    };
    const Case cases[] = {
        // A missing data file is not added: counted as added, the profile would vanish on
        // the next save.
        {"NODATA", false, KRadarProfileSet::kNoDataFile,
         "Can not open data file with file extension .rd7 or .rd3. See Options in menu.\n" + dir + "/NODATA.rd7\n" +
             dir + "/NODATA.rd3"},
        {"NOHEADER", false, KRadarProfileSet::kLoadFailed, "Cannot read header file:\n" + dir + "/NOHEADER.rad"},
        {"NOCOR", false, KRadarProfileSet::kNoCoordinates, ""},
        {"NODATA", true, KRadarProfileSet::kLoadFailed, "Cannot open data file:\n" + dir + "/NODATA.rd3"},
    };
    ProfileFiles good;
    good.coordinates = noData.coordinates;
    WriteProfile(dir, "GOOD", good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings settings;
        // Narrow data is preset, so the fixtures' files are looked up with the settings' width.
        settings.m_bData32 = 0;
        KRadarProfileSet set(settings, 1);
        if (c.withFirst) {
            ASSERT_EQ(KRadarProfileSet::kAdded, set.AddGPSProfile(dir + "/GOOD", platform::MessageBoxReporter()));
        }
        testsupport::ResetBoxes();
        EXPECT_EQ(c.result, set.AddGPSProfile(dir + "/" + c.name, platform::MessageBoxReporter()));
        // A failed add leaves the count where it was: 1 with GOOD loaded, 0 without.
        EXPECT_EQ(c.withFirst ? 1 : 0, set.m_matrix.GetCount());
        // An empty box text means the failure is silent.
        if (c.box.empty()) {
            EXPECT_TRUE(testsupport::Boxes().empty());
        } else {
            ASSERT_EQ(1u, testsupport::Boxes().size());
            EXPECT_TRUE(StartsWith(testsupport::Boxes()[0].text, c.box)) << testsupport::Boxes()[0].text;
        }
    }
}

TEST(RadarProfileSet, GpsChannelsTakeTheCoordinatesOfTheFirstChannel)
{
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "LINE_1");
    ProfileFiles second;
    second.coordinates = projectfixtures::Fix(1, 2, 2, 2);
    WriteProfile(dir, "LINE_2", second);
    AppSettings settings;
    KRadarProfileSet set(settings, 2);
    testsupport::ResetBoxes();
    // LINE_2.COR is there, LINE_1.COR is not: both channels want the latter.
    EXPECT_EQ(KRadarProfileSet::kNoCoordinates, set.AddGPSChannels(2, dir + "\\LINE", platform::MessageBoxReporter()));
    // Neither channel was kept, and the missing coordinates raised no box.
    EXPECT_EQ((std::vector<std::size_t>{0, 0}), RowLengths(set));
    EXPECT_TRUE(testsupport::Boxes().empty());

    // LINE_1.COR now holds two fixes, with traces 7 and 9.
    testsupport::WriteFile(dir + "/LINE_1.COR", projectfixtures::Fix(7, 59.25, 10.75, 3) + projectfixtures::Fix(9, 59.5, 10.5, 4));
    set.m_matrix.m_nCurChannel = 1;
    EXPECT_EQ(KRadarProfileSet::kAdded, set.AddGPSChannels(2, dir + "/LINE", platform::MessageBoxReporter()));
    EXPECT_EQ(1, set.m_matrix.m_nCurChannel);
    for (int row = 0; row < 2; ++row) {
        // Both rows carry LINE_1's two fixes rather than LINE_2's single one.
        const auto& g = dynamic_cast<const KGPSProfile&>(*set.m_matrix.GetProfileAt(row, 0));
        ASSERT_EQ(2u, g.m_coords.size());
        EXPECT_EQ(7, g.m_coords[0].trace);
        EXPECT_EQ(10.5, g.m_coords[1].longitude);
    }
    // Zero channels reports kAdded but adds nothing. Three channels on two rows fails. Both rows
    // stay at one profile.
    EXPECT_EQ(KRadarProfileSet::kAdded, set.AddGPSChannels(0, dir + "/LINE", platform::MessageBoxReporter()));
    EXPECT_EQ(KRadarProfileSet::kLoadFailed, set.AddGPSChannels(3, dir + "/LINE", platform::MessageBoxReporter()));
    EXPECT_EQ((std::vector<std::size_t>{1, 1}), RowLengths(set));
}

TEST(RadarProfileSet, MarkersOfTheCurrentChannelAreCopiedToTheOther)
{
    const std::string dir = testsupport::ScratchDir();
    ProfileFiles a;
    // Four tab-separated fields per marker line, ended by CRLF.
    a.markers = "1\t2\t3\tfirst\r\n";
    WriteProfile(dir, "P_1", a);
    a.markers = "4\t5\t6\tsecond\r\n7\t8\t9\tthird\r\n";
    WriteProfile(dir, "P_2", a);
    a.markers = "10\t11\t12\told\r\n";
    WriteProfile(dir, "Q_1", a);
    a.markers = "";
    WriteProfile(dir, "Q_2", a);
    AppSettings settings;
    KRadarProfileSet set(settings, 2);
    ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/P", kStart, kEnd, 0, 90, 1, platform::MessageBoxReporter()));
    ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/Q", kStart, kEnd, 0, 90, 2, platform::MessageBoxReporter()));
    // Row 1 is the current channel, so its markers go to row 0.
    set.m_matrix.m_nCurChannel = 1;
    set.m_matrix.CopyMarkersToOtherChannel();
    for (int column = 0; column < 2; ++column) {
        const auto& from = set.m_matrix.GetProfileAt(1, column)->m_markerList.m_markers;
        const auto& to = set.m_matrix.GetProfileAt(0, column)->m_markerList.m_markers;
        ASSERT_EQ(from.size(), to.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            EXPECT_EQ(from[i].m_nTrace, to[i].m_nTrace);
            EXPECT_EQ(from[i].m_strComment, to[i].m_strComment);
        }
    }
    // Column 0 takes P_2's two markers in place of P_1's one. Column 1 takes Q_2's none, so Q_1's
    // old marker is gone.
    EXPECT_EQ(2u, set.m_matrix.GetProfileAt(0, 0)->m_markerList.m_markers.size());
    EXPECT_TRUE(set.m_matrix.GetProfileAt(0, 1)->m_markerList.m_markers.empty());
    // The copies are the other profile's own: its marker file stays where it was.
    EXPECT_EQ(dir + "/P_1.mrk", set.m_matrix.GetProfileAt(0, 0)->m_markerList.GetPathName());
}

// Which channels of a loaded line hold markers of their own, which a copy from the other
// channel would replace: markers that differ from the other channel's. Equal markers,
// none, and a marker file this program could not read (told at open) are no one's own;
// a copy makes the two channels equal, but never takes the place of a file that could
// not be read.
TEST(RadarProfileSet, ChannelsWithMarkersOfTheirOwnAreNoted)
{
    struct Case {
        const char* name;
        std::string first, second;  // marker file texts; empty: none
        bool firstOwn, secondOwn;
        // False where one side's file could not be read; the copy then leaves the target as it
        // was.
        bool mirrored = true;  // a copy between the channels takes place
    };
    // Version 100 is read. The version 999 files in the cases below are not.
    const std::string header = "HEADER VERSION:100\r\n";
    const Case cases[] = {
        {"none", "", "", false, false},
        {"first only", header + "1\t2\t3\ta\r\n", "", true, false},
        {"second only", "", header + "1\t2\t3\ta\r\n", false, true},
        {"equal", header + "1\t2\t3\ta\r\n", header + "1\t2\t3\ta\r\n", false, false},
        {"differ", header + "1\t2\t3\ta\r\n", header + "1\t2\t3\tb\r\n", true, true},
        {"second unreadable", header + "1\t2\t3\ta\r\n", "HEADER VERSION:999\r\n1\t2\t3\tb\r\n", true, false, false},
        {"first unreadable", "HEADER VERSION:999\r\n1\t2\t3\tb\r\n", header + "1\t2\t3\ta\r\n", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        WriteProfile(dir, "P_1");
        WriteProfile(dir, "P_2");
        if (!c.first.empty())
            testsupport::WriteFile(dir + "/P_1.MRK", c.first);
        if (!c.second.empty())
            testsupport::WriteFile(dir + "/P_2.MRK", c.second);
        AppSettings settings;
        KRadarProfileSet set(settings, 2);
        ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/P", kStart, kEnd, 0, 90, 1, platform::MessageBoxReporter()));
        KProfileMatrix& m = set.m_matrix;
        EXPECT_EQ(c.firstOwn, m.GetProfileAt(0, 0)->m_markerList.m_bOwnMarkers);
        EXPECT_EQ(c.secondOwn, m.GetProfileAt(1, 0)->m_markerList.m_bOwnMarkers);
        // The current channel is 0 after loading, so this asks about row 1.
        EXPECT_EQ(c.secondOwn && c.mirrored, m.OtherChannelHasOwnMarkers());
        m.m_nCurChannel = 1;
        // Now row 1 is current, and the question is about row 0.
        EXPECT_EQ(c.firstOwn && c.mirrored, m.OtherChannelHasOwnMarkers());
        const std::size_t firstBefore = m.GetProfileAt(0, 0)->m_markerList.m_markers.size();
        // This copies row 1 into row 0.
        m.CopyMarkersToOtherChannel();
        if (!c.mirrored)
            EXPECT_EQ(firstBefore, m.GetProfileAt(0, 0)->m_markerList.m_markers.size());
        // After a copy, neither channel counts as having markers of its own, whichever one is
        // current.
        EXPECT_FALSE(m.OtherChannelHasOwnMarkers());
        m.m_nCurChannel = 0;
        EXPECT_FALSE(m.OtherChannelHasOwnMarkers());
    }

    // The first channel's markers are not copied over the second's unreadable file:
    // the file stays as it is through a save.
    const std::string dir = testsupport::ScratchDir();
    WriteProfile(dir, "P_1");
    WriteProfile(dir, "P_2");
    testsupport::WriteFile(dir + "/P_1.mrk", header + "1\t2\t3\ta\r\n");
    const std::string newer = "HEADER VERSION:102\r\n1\t2\t3\tb\r\n";
    testsupport::WriteFile(dir + "/P_2.mrk", newer);
    AppSettings settings;
    KRadarProfileSet set(settings, 2);
    ASSERT_TRUE(set.AddBaseLineChannels(2, dir + "/P", kStart, kEnd, 0, 90, 1, platform::MessageBoxReporter()));
    // The current channel is 0 here, so row 0's marker is copied toward row 1, whose version 102
    // file was not read.
    set.m_matrix.CopyMarkersToOtherChannel();
    KMarkerList& second = set.m_matrix.GetProfileAt(1, 0)->m_markerList;
    EXPECT_TRUE(second.m_markers.empty());
    // The refused file is kept, so the save below leaves P_2.mrk byte for byte as written.
    EXPECT_TRUE(second.IsRefusedFileKept());
    EXPECT_TRUE(second.Save());
    EXPECT_EQ(newer, testsupport::ReadFile(dir + "/P_2.mrk"));
}

// A GPS project without profiles, or a baseline without any: nothing reaches for a
// profile that is not there.
TEST(RadarProfileSet, EmptyRowsAreLeftAlone)
{
    AppSettings settings;
    for (const int channels : {0, 1, 2}) {
        SCOPED_TRACE(channels);
        KRadarProfileSet set(settings, channels);
        EXPECT_NO_THROW(set.ArrangeProfiles());
        EXPECT_NO_THROW(set.m_matrix.CopyMarkersToOtherChannel());
        EXPECT_NO_THROW(set.RemoveProfile(0));
        EXPECT_EQ(0, set.m_matrix.GetCount());
        // Empty rows give a last index of -1 (count minus one). With no rows at all, the index is
        // 0, as the matrix test also shows.
        EXPECT_EQ(channels == 0 ? 0 : -1, set.m_matrix.GetLastIndex());
    }
    // One channel: there is no other channel to copy to.
    KRadarProfileSet single(settings, 1);
    // A single profile in the only row; the copy has no second row to go to.
    single.m_matrix.AddProfile(std::make_unique<KBaseLineProfile>(settings), 0);
    EXPECT_NO_THROW(single.m_matrix.CopyMarkersToOtherChannel());
}

TEST(RadarProfileSet, RemoveProfileTakesTheColumnFromEveryRow)
{
    AppSettings settings;
    KRadarProfileSet set(settings, 2);
    // Distances encode column * 10 + row, so each value shows where it came from.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row) {
            auto p = std::make_unique<KBaseLineProfile>(settings);
            p->m_dDist2Base = column * 10 + row;
            set.m_matrix.AddProfile(std::move(p), row);
        }
    // Out-of-range columns, below zero or equal to the count, are ignored without throwing.
    set.RemoveProfile(-1);
    set.RemoveProfile(3);  // == GetCount()
    EXPECT_EQ((std::vector<std::size_t>{3, 3}), RowLengths(set));
    // Column 1 goes from both rows at once. Row 0 keeps 0 and 20; row 1 keeps 1 and 21.
    set.RemoveProfile(1);
    EXPECT_EQ((std::vector<double>{0, 20}), Distances(set, 0));
    EXPECT_EQ((std::vector<double>{1, 21}), Distances(set, 1));
}

TEST(ProfileMatrix, EditsAndIndexChecks)
{
    AppSettings settings;
    auto make = [&](double d) {
        auto p = std::make_unique<KBaseLineProfile>(settings);
        p->m_dDist2Base = d;
        return p;
    };
    auto dist = [](const KRadarProfile* p) { return dynamic_cast<const KBaseLineProfile*>(p)->m_dDist2Base; };
    // A default matrix has no rows at all: the count is 0, the last index is 0, and any lookup
    // throws.
    KProfileMatrix m;
    EXPECT_EQ(0, m.GetCount());
    EXPECT_EQ(0, m.GetLastIndex());
    EXPECT_THROW(m.GetProfile(0), std::out_of_range);
    m.Reset(2);
    m.AddProfile(make(1), 0);
    m.AddProfile(make(2), 0);
    m.AddProfile(make(11), 1);
    m.AddProfile(make(12), 1);
    // Inserts at column 1 in both rows. Row 0 becomes 1, 1.5, 2 and row 1 becomes 11, 11.5, 12.
    m.InsertProfilePair(1, make(1.5), make(11.5));
    // Index 3 equals the current row's length, so 3 is appended to row 0 only. The count, read
    // from the current row, becomes 4.
    m.InsertProfile(3, make(3));  // the current row only
    EXPECT_EQ(4, m.GetCount());
    EXPECT_EQ(3, m.GetLastIndex());
    EXPECT_EQ(1.5, dist(m.GetProfile(1)));
    EXPECT_EQ(11.5, dist(m.GetProfileAt(1, 1)));
    // Drops the 3 again, so both rows are three long before the column operations.
    m.m_channels[0].pop_back();

    // Swaps columns in both rows. Row 0 becomes 2, 1.5, 1 and row 1 becomes 12, 11.5, 11.
    m.SwapProfiles(0, 2);
    EXPECT_EQ(2, dist(m.GetProfileAt(0, 0)));
    EXPECT_EQ(12, dist(m.GetProfileAt(1, 0)));

    // Takes column 1 out of both rows and hands the profiles back in row order.
    std::vector<std::unique_ptr<KRadarProfile>> removed = m.RemoveRange(1, 1);
    ASSERT_EQ(2u, removed.size());
    EXPECT_EQ(1.5, dist(removed[0].get()));
    EXPECT_EQ(11.5, dist(removed[1].get()));
    EXPECT_EQ(2, m.GetCount());

    // Index 2 now equals the count, so it is past the end.
    EXPECT_THROW(m.GetProfile(2), std::out_of_range);
    EXPECT_THROW(m.GetProfile(-1), std::out_of_range);
    EXPECT_THROW(m.GetProfileAt(2, 0), std::out_of_range);
    EXPECT_THROW(m.AddProfile(make(0), 2), std::out_of_range);
    EXPECT_THROW(m.SwapProfiles(0, 2), std::out_of_range);
    EXPECT_THROW(m.RemoveRange(1, 2), std::out_of_range);
    // Inserting at 3 is past the two-long row; inserting at the row's length was allowed above.
    EXPECT_THROW(m.InsertProfile(3, make(0)), std::out_of_range);
    // None of the throwing calls changed the matrix.
    EXPECT_EQ(2, m.GetCount());
    m.m_nCurChannel = 5;
    // The count is read from the current row, so a current channel with no row behind it throws.
    EXPECT_THROW(m.GetCount(), std::out_of_range);
    m.m_nCurChannel = 1;

    KProfileMatrix single;
    single.Reset(1);
    // A pair needs a second row.
    EXPECT_THROW(single.InsertProfilePair(0, make(0), make(0)), std::out_of_range);
    m.DeleteAll();
    // DeleteAll drops the rows themselves, not only the profiles in them.
    EXPECT_EQ(0, m.GetChannelCount());
}

}  // namespace

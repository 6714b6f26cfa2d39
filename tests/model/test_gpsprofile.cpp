/*
 * Checks how the GPS profile writes and reads its tab-separated coordinate file, and the
 * positions, points and distances it derives from its records. Each test builds a Gps pair, a
 * settings object plus a profile bound to it. It then either fills m_coords directly or writes a
 * .cor file into the scratch folder, calls WriteCoordinates or ReadCoordinates, and compares the
 * exact text, the records kept, and the notice or error left behind. The position tests cover
 * interpolation by trace number, the ends of the record span, scaling by GPS_POSITION_SCALE, and
 * DistanceTo against a walk over every trace. The last tests cover UTM input and the ExtendExtent
 * box.
 */
#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/utm.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {


// Sets only the four fields that the tests write and compare: trace number, latitude, longitude
// and altitude.
CCoord Coord(int trace, double latitude, double longitude, double altitude)
{
    CCoord c;
    c.trace = trace;
    c.latitude = latitude;
    c.longitude = longitude;
    c.altitude = altitude;
    return c;
}

// The profile is built from a reference to settings, so settings must stay declared first: members
// are constructed in declaration order, and the reverse order would hand the profile an object not
// yet constructed.
struct Gps {
    AppSettings settings;
    KGPSProfile profile{settings};
};

// A fixed stamp makes the written lines comparable as exact text. tm_year counts from 1900 and
// tm_mon from 0, so tm_mon 2 shows up as month 03 in the file.
std::tm Stamp()
{
    std::tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

TEST(GpsCoordinates, WritesTheExactLinesAndReadsThemBack)
{
    // The decimal-comma locale is active for both the write and the read, so the decimal points
    // expected below show that both sides ignore the locale's separator.
    testsupport::DecimalCommaLocale locale;
    Gps gps;
    // The values are chosen to hit each hemisphere letter. Latitude -33.5 is written as 33.5 with
    // S, and longitude -0.5 as 0.5 with W. Latitude -0.0 is written as 0 with N. Longitude 1e-12
    // rounds to zeros at 11 decimals, and altitude 12345.67 to 12345.7 at one decimal.
    gps.profile.m_coords = {Coord(1, -33.5, 18.5, 12.3), Coord(2, 10.25, -0.5, -3.0), Coord(11, 0.0, 123.456, 0.0),
                            Coord(12, -0.0, 1e-12, 12345.67)};
    const std::string base = testsupport::ScratchDir() + "/line01";
    ASSERT_TRUE(gps.profile.WriteCoordinates(base, Stamp()));
    // Each line holds, separated by tabs: trace, date, time, latitude to 11 decimals, N/S,
    // longitude, E/W, altitude to one decimal, M, 0.0, then CR LF. Degrees are left-aligned in at
    // least 14 columns ("0.50000000000 " gets one blank) and the altitude in at least 5 ("0.0  ").
    // Wider numbers such as "123.45600000000" simply run past their column.
    EXPECT_EQ("1\t2024-03-05\t07:08:09\t33.50000000000\tS\t18.50000000000\tE\t12.3 \tM\t0.0\r\n"
              "2\t2024-03-05\t07:08:09\t10.25000000000\tN\t0.50000000000 \tW\t-3.0 \tM\t0.0\r\n"
              "11\t2024-03-05\t07:08:09\t0.00000000000 \tN\t123.45600000000\tE\t0.0  \tM\t0.0\r\n"
              "12\t2024-03-05\t07:08:09\t0.00000000000 \tN\t0.00000000000 \tE\t12345.7\tM\t0.0\r\n",
              testsupport::ReadFile(base + ".cor"));

    // A fresh profile reads the file back. The S and W letters turn the written magnitudes
    // negative again, so -33.5 and -0.5 compare exactly.
    Gps back;
    ASSERT_TRUE(back.profile.ReadCoordinates(base));
    ASSERT_EQ(4u, back.profile.m_coords.size());
    const CCoord& first = back.profile.m_coords[0];
    EXPECT_EQ(1, first.trace);
    EXPECT_EQ(-33.5, first.latitude);
    EXPECT_EQ(18.5, first.longitude);
    EXPECT_EQ(12.3, first.altitude);
    EXPECT_EQ(-0.5, back.profile.m_coords[1].longitude);
    EXPECT_EQ(11, back.profile.m_coords[2].trace);
    EXPECT_EQ(123.456, back.profile.m_coords[2].longitude);
}

TEST(GpsCoordinates, EveryLineCarriesTheSameStamp)
{
    Gps gps;
    gps.profile.m_coords = {Coord(1, 1, 1, 1), Coord(2, 2, 2, 2), Coord(3, 3, 3, 3)};
    const std::string base = testsupport::ScratchDir() + "/line01";
    // No stamp is passed here, so the writer picks the time itself; the checks below require that
    // one time appears on every line.
    ASSERT_TRUE(gps.profile.WriteCoordinates(base));
    const std::string text = testsupport::ReadFile(base + ".cor");
    std::vector<std::string> stamps;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(std::string::npos, end);
        const std::string line = text.substr(pos, end - pos);
        const std::size_t a = line.find('\t');
        // 19 characters are 10 of date, one tab and 8 of time, so index 10 of each stamp must be
        // the tab.
        stamps.push_back(line.substr(a + 1, 19));  // date, tab, time
        pos = end + 2;
    }
    ASSERT_EQ(3u, stamps.size());
    EXPECT_EQ(stamps[0], stamps[1]);
    EXPECT_EQ(stamps[0], stamps[2]);
    EXPECT_EQ('\t', stamps[0][10]);

    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(gps.profile.WriteCoordinates(testsupport::ScratchDir() + "/missing/line01"));
}

// One line to read and what it should give; when added is false the line must add no record, and
// the numeric fields go unchecked.
struct ReadCase {
    const char* name;
    std::string line;
    bool added;
    int trace;
    double latitude, longitude, altitude;
};

TEST(GpsCoordinates, ReadingRules)
{
    // 300 characters push a line past the 255 that the reader keeps.
    const std::string longTail(300, 'x');
    // As the cases show, a field counts only when a tab ends it. "…\t20" is five fields and adds
    // nothing, while "…\t20\t" is six. The altitude needs the eighth field, so "W\t5.5" without a
    // final tab keeps W but not 5.5. Latitude and longitude turn negative unless their letter
    // field is exactly N/n or E/e. Only values with |latitude| ≤ 90 and |longitude| ≤ 180 are
    // kept. Infinite, NaN and overflowing numbers refuse the line, while text without a number
    // reads as 0.
    const ReadCase cases[] = {
        {"lower-case s is south", "5\tD\tT\t33.5\ts\t18.5\te\t12.3\tM\t0.0", true, 5, -33.5, 18.5, 12.3},
        {"N with a blank is south", "5\tD\tT\t33.5\tN \t18.5\tE\t1\tM\t0.0", true, 5, -33.5, 18.5, 1},
        {"lower-case n is north, W is west", "5\tD\tT\t33.5\tn\t18.5\tW\t1\tM\t0.0", true, 5, 33.5, -18.5, 1},
        {"empty hemisphere is south and west", "5\tD\tT\t1\t\t2\t\t3\tM\t0.0", true, 5, -1, -2, 3},
        {"five fields add nothing", "1\tD\tT\t10\tN\t20", false, 0, 0, 0, 0},
        {"six fields: altitude 0", "1\tD\tT\t10\tN\t20\t", true, 1, 10, 20, 0},
        {"seven fields: altitude 0", "1\tD\tT\t10\tN\t20\tW\t5.5", true, 1, 10, -20, 0},
        {"eight fields", "1\tD\tT\t10\tN\t20\tE\t5.5\t", true, 1, 10, 20, 5.5},
        {"CR LF line end", "7\tD\tT\t10\tN\t20\tE\t5.5\tM\t0.0\r", true, 7, 10, 20, 5.5},
        {"no number reads as 0", "x\tD\tT\tabc\tN\t20\tE\t-\t", true, 0, 0, 20, 0},
        {"blanks before numbers", "  9\tD\tT\t 1.25\tN\t 2.5\tE\t 3\t", true, 9, 1.25, 2.5, 3},
        {"empty line", "", false, 0, 0, 0, 0},
        {"over-long line keeps its first 255 characters", "3\tD\tT\t1\tN\t2\tE\t4\tM\t" + longTail, true, 3, 1, 2, 4},
        {"over-long line of records gives one", [] {
             std::string s;
             // Forty records run together on one line; only the first, which lies within the kept
             // 255 characters, becomes a record.
             for (int i = 0; i < 40; ++i)
                 s += "8\tD\tT\t1\tN\t2\tE\t3\t";
             return s;
         }(), true, 8, 1, 2, 3},
        {"fields only beyond 255 characters", longTail + "\t1\t2\t3\t4\t5\t6\t7\t", false, 0, 0, 0, 0},
        // Fixes off the globe are malformed lines; its edges are on it.
        {"poles and date line", "4\tD\tT\t90\tS\t180\tW\t1\t", true, 4, -90, -180, 1},
        {"longitude 100000 E", "1\tD\tT\t10\tN\t100000\tE\t5\tM\t0.0", false, 0, 0, 0, 0},
        {"longitude 1e5 W", "1\tD\tT\t10\tN\t1e5\tW\t5\tM\t0.0", false, 0, 0, 0, 0},
        {"longitude just past the date line", "1\tD\tT\t10\tN\t180.000001\tE\t5\t", false, 0, 0, 0, 0},
        {"longitude 1e300", "1\tD\tT\t10\tN\t1e300\tE\t5\t", false, 0, 0, 0, 0},
        {"latitude past the pole", "1\tD\tT\t90.5\tN\t20\tE\t5\t", false, 0, 0, 0, 0},
        {"latitude 1e5 S", "1\tD\tT\t100000\tS\t20\tE\t5\t", false, 0, 0, 0, 0},
        // Numbers that read as no finite place are malformed too; text without a number is 0.
        {"latitude inf", "1\tD\tT\tinf\tN\t20\tE\t5\t", false, 0, 0, 0, 0},
        {"longitude nan", "1\tD\tT\t10\tN\tnan\tE\t5\t", false, 0, 0, 0, 0},
        {"longitude -Infinity", "1\tD\tT\t10\tN\t -Infinity\tE\t5\t", false, 0, 0, 0, 0},
        {"latitude NAN(1) west", "1\tD\tT\tNAN(1)\tN\t20\tW\t5\t", false, 0, 0, 0, 0},
        {"latitude overflowing a double", "1\tD\tT\t1e999\tN\t20\tE\t5\t", false, 0, 0, 0, 0},
        {"longitude overflowing a double", "1\tD\tT\t10\tN\t-0.5E+400\tE\t5\t", false, 0, 0, 0, 0},
        {"latitude underflowing a double is 0", "1\tD\tT\t1e-999\tN\t20\tE\t5\t", true, 1, 0, 20, 5},
        {"empty longitude is 0", "1\tD\tT\t10\tN\t\tE\t5\t", true, 1, 10, 0, 5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = testsupport::ScratchDir() + "/line01";
        // The case between two good lines: nothing of it may leak into its neighbours.
        testsupport::WriteFile(base + ".cor", "100\tD\tT\t1\tN\t1\tE\t1\t\n" + c.line +
                                                  "\n200\tD\tT\t2\tN\t2\tE\t2\tM\t0.0\n");
        Gps gps;
        ASSERT_TRUE(gps.profile.ReadCoordinates(base));
        // Two or three records, with traces 100 and 200 at the ends, show that a refused or cut
        // line neither drops nor alters its neighbours.
        ASSERT_EQ(c.added ? 3u : 2u, gps.profile.m_coords.size());
        EXPECT_EQ(100, gps.profile.m_coords.front().trace);
        EXPECT_EQ(200, gps.profile.m_coords.back().trace);
        if (!c.added)
            continue;
        const CCoord& r = gps.profile.m_coords[1];
        EXPECT_EQ(c.trace, r.trace);
        EXPECT_EQ(c.latitude, r.latitude);
        EXPECT_EQ(c.longitude, r.longitude);
        EXPECT_EQ(c.altitude, r.altitude);
    }
}

TEST(GpsCoordinates, ReadingReplacesOrFails)
{
    // The file is written with upper-case name and extension, then read as "line01", so the reader
    // has to find it regardless of case; substr drops the six characters "LINE01".
    const std::string base = testsupport::ScratchDir() + "/LINE01";
    testsupport::WriteFile(base + ".COR", "4\tD\tT\t1\tN\t2\tE\t3\tM\t0.0");  // no final line end
    Gps gps;
    gps.profile.m_coords = {Coord(1, 1, 1, 1), Coord(2, 2, 2, 2)};
    // The two records already held are replaced rather than appended to. The only line has no
    // final line end and still counts.
    ASSERT_TRUE(gps.profile.ReadCoordinates(base.substr(0, base.size() - 6) + "line01"));
    ASSERT_EQ(1u, gps.profile.m_coords.size());
    EXPECT_EQ(4, gps.profile.m_coords[0].trace);
    // A missing file returns false and also clears the records.
    EXPECT_FALSE(gps.profile.ReadCoordinates(testsupport::ScratchDir() + "/none"));
    EXPECT_TRUE(gps.profile.m_coords.empty());
}

// A coordinate file that is read but gives no fix leaves the profile at 0/0: the notice
// names the file and why; one fix is enough to need none.
TEST(GpsCoordinates, AFileWithoutAFixHasANotice)
{
    const std::string base = testsupport::ScratchDir() + "/LINE01";
    const std::string path = base + ".cor";
    const std::string fix = "1\tD\tT\t52.5\tN\t13.5\tE\t30.0\tM\t0.0\r\n";
    // The "all malformed" text has four lines but is reported as 3: the blank line is not counted.
    // "x", a latitude of 95 (off the globe) and "1,2,3" are the three that are counted. A single
    // counted line gets the singular wording.
    const struct Case {
        const char* name;
        std::string text;
        std::string why;  // empty: no notice
    } cases[] = {
        {"empty", "", "it is empty"},
        {"blank lines only", "\r\n \r\n\t\r\n", "it is empty"},
        {"one malformed line", "1\tD\tT\t52.5\tN\r\n", "its one line is no fix this program can read"},
        {"all malformed", "x\r\n1\tD\tT\t95.0\tN\t13.5\tE\t30\r\n\r\n1,2,3\r\n",
         "none of its 3 lines is a fix this program can read"},
        {"one fix among malformed lines", "x\r\n" + fix + "y\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(path, c.text);
        Gps gps;
        // Reading still succeeds when no record comes of it; the lack of a position is reported
        // only through the notice, not through the return value.
        ASSERT_TRUE(gps.profile.ReadCoordinates(base));
        if (c.why.empty()) {
            EXPECT_TRUE(gps.profile.GetNoFixNotice().IsEmpty());
            continue;
        }
        EXPECT_TRUE(gps.profile.m_coords.empty());
        EXPECT_EQ("The coordinate file\n" + path + "\ngives the profile no position: " + c.why +
                      ". The profile is shown at latitude 0, longitude 0 on the site map.",
                  gps.profile.GetNoFixNotice().message);
        EXPECT_EQ(path, gps.profile.GetNoFixNotice().file);
        // Read again from a file with a fix, the notice goes.
        testsupport::WriteFile(path, fix);
        ASSERT_TRUE(gps.profile.ReadCoordinates(base));
        EXPECT_TRUE(gps.profile.GetNoFixNotice().IsEmpty());
    }
}

// A coordinate file of more fixes than any survey line has traces is refused with the
// reason; its records are not kept.
TEST(GpsCoordinates, FilesOfTooManyFixesAreRefused)
{
    const std::string base = testsupport::ScratchDir() + "/LINE01";
    std::string text;
    // Each line is six tabs and an LF, 7 characters. kMaxCoordinates + 1 lines go one past the
    // limit.
    text.reserve((KGPSProfile::kMaxCoordinates + 1) * 7);
    for (std::size_t i = 0; i <= KGPSProfile::kMaxCoordinates; ++i)
        text += "\t\t\t\t\t\t\n";
    testsupport::WriteFile(base + ".cor", text);
    Gps gps;
    EXPECT_FALSE(gps.profile.ReadCoordinates(base));
    EXPECT_TRUE(gps.profile.m_coords.empty());
    // The expected text puts kMaxCoordinates at 2097152.
    EXPECT_EQ(base + ".cor holds more than 2097152 coordinates", gps.profile.GetError().message);

    // Dropping the first 7 characters removes one line, which leaves exactly kMaxCoordinates. That
    // is accepted, and the successful read clears the earlier error message.
    testsupport::WriteFile(base + ".cor", text.substr(7));
    EXPECT_TRUE(gps.profile.ReadCoordinates(base));
    EXPECT_EQ(KGPSProfile::kMaxCoordinates, gps.profile.m_coords.size());
    EXPECT_TRUE(gps.profile.GetError().message.empty());
}

TEST(GpsPositions, InterpolationAtBetweenAndBeyondRecords)
{
    Gps gps;
    gps.profile.m_coords = {Coord(1, 10.0, 100.0, 5.0), Coord(11, 20.0, 110.0, 25.0)};
    struct Case {
        int trace;
        double latitude, longitude, altitude;
    };
    // Trace 6 lies halfway between traces 1 and 11, fraction (6 − 1) / (11 − 1) = 0.5, which gives
    // latitude 15, longitude 105 and altitude 15. Traces 0 and −7 lie before the first record and
    // take its values. Trace 50 lies past the last and takes the last record's values.
    for (const Case& c : {Case{1, 10, 100, 5}, Case{6, 15, 105, 15}, Case{11, 20, 110, 25}, Case{0, 10, 100, 5},
                          Case{-7, 10, 100, 5}, Case{50, 20, 110, 25}}) {
        SCOPED_TRACE(c.trace);
        const point3D p = gps.profile.GetLatLongPosition(true, c.trace);
        EXPECT_EQ(c.latitude, p.y);
        EXPECT_EQ(c.longitude, p.x);
        EXPECT_EQ(c.altitude, p.z);
        // Scaling multiplies latitude (y) and longitude (x) by GPS_POSITION_SCALE and leaves the
        // altitude (z) as it is.
        const point3D scaled = gps.profile.GetScaledPosition(true, c.trace);
        EXPECT_EQ(c.latitude * GPS_POSITION_SCALE, scaled.y);
        EXPECT_EQ(c.longitude * GPS_POSITION_SCALE, scaled.x);
        EXPECT_EQ(c.altitude, scaled.z);
    }
    // The fraction is single precision: a third is 0.3333333432674408.
    gps.profile.m_coords = {Coord(0, 0.0, 0.0, 0.0), Coord(3, 3.0, 3.0, 3.0)};
    // Trace 1 sits one third of the way from trace 0 to trace 3. With a float fraction the result
    // is 3 × 0.3333333432674408, which is not exactly 1.
    const double third = static_cast<double>(1.0f / 3.0f);
    const point3D p = gps.profile.GetLatLongPosition(true, 1);
    EXPECT_EQ(3.0 * third, p.x);
    EXPECT_NE(1.0, p.x);
    EXPECT_EQ(3.0 * third, p.z);

    // Without records every position is the origin.
    gps.profile.m_coords.clear();
    const point3D none = gps.profile.GetScaledPosition(true, 5);
    EXPECT_EQ(0.0, none.x + none.y + none.z);
}

TEST(GpsPositions, ByRecordIndex)
{
    Gps gps;
    gps.profile.m_coords = {Coord(5, 1.5, 2.5, 3.5), Coord(9, -1.0, -2.0, -3.0)};
    // With false as the first argument, the second is taken as a record index. Record 1 holds (−1,
    // −2, −3), and scale 10 gives x = −20 and y = −10, with z left unscaled at −3.
    const point3D second = gps.profile.GetPosition(false, 1, 10.0);
    EXPECT_EQ(-20.0, second.x);
    EXPECT_EQ(-10.0, second.y);
    EXPECT_EQ(-3.0, second.z);
    // No such record: the origin.
    for (const int index : {-1, 2, 1000}) {
        const point3D p = gps.profile.GetPosition(false, index, 10.0);
        EXPECT_EQ(0.0, p.x + p.y + p.z) << index;
    }
}

TEST(GpsPositions, GetPointsGivesRecordsOrInterpolatedTraces)
{
    Gps gps;
    gps.profile.m_coords = {Coord(1, 10.0, 100.0, 1.0), Coord(5, 12.0, 104.0, 2.0), Coord(5, 13.0, 90.0, 3.0),
                            Coord(9, 14.0, 108.0, 4.0)};
    std::vector<point3D> points;
    // Start 0 with count 0 returns every record, scaled and in stored order. Point 2 is therefore
    // the third record, latitude 13, even though its trace 5 repeats the second's.
    ASSERT_EQ(4, gps.profile.GetPoints(points, 0, 0));
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(104.0 * GPS_POSITION_SCALE, points[1].x);
    EXPECT_EQ(13.0 * GPS_POSITION_SCALE, points[2].y);
    // A negative start also gives back the records, however large the count.
    EXPECT_EQ(4, gps.profile.GetPoints(points, -3, 7));

    // Count 1 at trace 0 is a trace, not the records.
    ASSERT_EQ(1, gps.profile.GetPoints(points, 0, 1));
    EXPECT_EQ(100.0 * GPS_POSITION_SCALE, points[0].x);

    // Interpolated traces agree with one position at a time, for sorted records (with a
    // repeated trace number) and for records out of order.
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "out of order" : "in order");
        if (shuffled)
            gps.profile.m_coords = {Coord(1, 10, 100, 1), Coord(7, 12, 104, 2), Coord(3, 13, 90, 3),
                                    Coord(9, 14, 108, 4)};
        // Twelve traces from trace 1 must match GetScaledPosition for the same trace exactly. This
        // holds for both sorted records with a repeated trace number and unsorted records.
        ASSERT_EQ(12, gps.profile.GetPoints(points, 1, 12));
        for (int i = 0; i < 12; ++i) {
            const point3D one = gps.profile.GetScaledPosition(true, 1 + i);
            EXPECT_EQ(one.x, points[static_cast<std::size_t>(i)].x) << i;
            EXPECT_EQ(one.y, points[static_cast<std::size_t>(i)].y) << i;
        }
    }
    // Count 0 from a start above 0 yields no points and leaves the vector empty.
    ASSERT_EQ(0, gps.profile.GetPoints(points, 3, 0));
    EXPECT_TRUE(points.empty());
    // Only 2147483646 and 2147483647 are int trace numbers from this start, so asking for 5 gives
    // 2.
    ASSERT_EQ(2, gps.profile.GetPoints(points, 2147483646, 5));
}

TEST(GpsPositions, DistanceToTheTrackInWholeUnits)
{
    Gps gps;
    // m_lastTrace sets how many traces, 1 to 11, the distance is measured over.
    gps.profile.m_header.m_lastTrace = 11;
    // Latitude 12.75 units (scaled) everywhere; longitude from 50000 to 150000 units.
    gps.profile.m_coords = {Coord(1, 0.0001275, 0.5, 0.0), Coord(11, 0.0001275, 1.5, 0.0)};
    // Positions are cut to whole units before measuring: 12.75 counts as 12.
    EXPECT_NEAR(0.75, gps.profile.DistanceTo(point3D(60000.0, 12.75, 0.0)), 1e-6);
    // The last trace is at (150000, 12), so the offsets 3 and 4 give hypot 5.
    EXPECT_NEAR(5.0, gps.profile.DistanceTo(point3D(150003.0, 16.0, 0.0)), 1e-6);
    EXPECT_NEAR(100.0 + 0.0, gps.profile.DistanceTo(point3D(49900.0, 12.0, 0.0)), 1e-6);
    // With no traces there is nothing to measure, and the result is 0 however far away the point
    // lies.
    gps.profile.m_header.m_lastTrace = 0;
    EXPECT_EQ(0.0, gps.profile.DistanceTo(point3D(1e9, 1e9, 0.0)));
}

// Whatever trace count a header claims, the distance is the one every trace gives, and
// measuring it costs the span of the records, not the claimed count.
TEST(GpsPositions, DistanceOnlyWalksTheRecordedSpan)
{
    Gps gps;
    // The same three records sorted and reversed, then a single record, then none. The trace
    // counts below fall short of, inside and past the span 5 to 15.
    const std::vector<std::vector<CCoord>> tracks = {
        {Coord(5, 0.0001, 0.5, 0.0), Coord(9, 0.0003, 0.6, 0.0), Coord(15, 0.0002, 0.4, 0.0)},
        {Coord(15, 0.0002, 0.4, 0.0), Coord(9, 0.0003, 0.6, 0.0), Coord(5, 0.0001, 0.5, 0.0)},  // unsorted
        {Coord(30, 0.0002, 0.4, 0.0)},
        {},
    };
    const point3D probes[] = {point3D(45000.0, 15.0, 0.0), point3D(62000.0, 31.0, 0.0), point3D(0.0, 0.0, 0.0)};
    for (const auto& track : tracks) {
        gps.profile.m_coords = track;
        for (int traces : {1, 3, 7, 12, 20, 40}) {
            gps.profile.m_header.m_lastTrace = traces;
            for (const point3D& p : probes) {
                // The reference walks every trace from 1 to the count and keeps the smallest
                // distance to its position, cut toward zero. This is what DistanceTo has to
                // reproduce without walking the whole count.
                double expected = std::numeric_limits<double>::infinity();
                for (int t = 1; t <= traces; ++t) {
                    const point3D at = gps.profile.GetScaledPosition(true, t);
                    expected = std::min(expected, std::hypot(p.x - std::trunc(at.x), p.y - std::trunc(at.y)));
                }
                EXPECT_DOUBLE_EQ(expected, gps.profile.DistanceTo(p)) << traces;
            }
        }
    }
    gps.profile.m_coords = tracks[0];
    // A count of 2147483647 would take that many steps if it were walked; only a non-negative
    // result is checked.
    gps.profile.m_header.m_lastTrace = 2147483647;
    EXPECT_GE(gps.profile.DistanceTo(probes[0]), 0.0);  // returns at once, no 2^31 steps
}

TEST(GpsProfile, AddUtmPointConvertsToDegrees)
{
    // ConvertLatLongToUtm overwrites both variables in place with northing and easting and returns
    // the zone, which are the values AddUtmPoint takes back.
    double northing = 59.9, easting = 10.7;
    const std::string zone = ConvertLatLongToUtm(northing, easting);
    Gps gps;
    // Trace 6 is stored as 7, one more, while 2147483647 stays 2147483647 below. The point's z
    // becomes the altitude.
    gps.profile.AddUtmPoint(point3D(easting, northing, 42.0), 6, zone, 0.0);
    gps.profile.AddUtmPoint(point3D(easting, northing, 1.0), 2147483647, zone, 0.0);
    ASSERT_EQ(2u, gps.profile.m_coords.size());
    const CCoord& c = gps.profile.m_coords[0];
    EXPECT_EQ(7, c.trace);
    EXPECT_NEAR(59.9, c.latitude, 1e-6);
    EXPECT_NEAR(10.7, c.longitude, 1e-6);
    EXPECT_EQ(42.0, c.altitude);
    EXPECT_EQ(2147483647, gps.profile.m_coords[1].trace);
    EXPECT_EQ("GPSProfile", gps.profile.GetTypeName());
    EXPECT_TRUE(gps.profile.IsForward());
    // Clearing m_bForward makes IsForward(1) report false.
    gps.profile.m_bForward = false;
    EXPECT_FALSE(gps.profile.IsForward(1));
}

TEST(GpsProfile, ExtendExtentKeepsYRangeThenXRange)
{
    std::array<double, 4> box {};
    // Without the fourth flag the box is [y min, y max, x min, x max]. The third flag starts it
    // afresh from the point, so (5, 7) gives {7, 7, 5, 5}. Later points only widen it, and (3, 8)
    // lies inside and changes nothing.
    ExtendExtent(box, point3D(5, 7, 0), true, false);
    EXPECT_EQ((std::array<double, 4>{7, 7, 5, 5}), box);
    ExtendExtent(box, point3D(-1, 9, 0), false, false);
    EXPECT_EQ((std::array<double, 4>{7, 9, -1, 5}), box);
    ExtendExtent(box, point3D(3, 8, 0), false, false);
    EXPECT_EQ((std::array<double, 4>{7, 9, -1, 5}), box);
    // With the fourth flag the order is x first: [x min, x max, y min, y max]. (2, 3) restarts the
    // box as {2, 2, 3, 3}, and (10, −4) widens it to {2, 10, −4, 3}.
    ExtendExtent(box, point3D(2, 3, 0), true, true);
    EXPECT_EQ((std::array<double, 4>{2, 2, 3, 3}), box);
    ExtendExtent(box, point3D(10, -4, 0), false, true);
    EXPECT_EQ((std::array<double, 4>{2, 10, -4, 3}), box);
}

}  // namespace

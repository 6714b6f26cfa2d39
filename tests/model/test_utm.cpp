#include "model/utm.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Utm, BandLettersAtTheirEdges)
{
    // Each pair sits just on either side of a band edge. Exactly 84 still gives 'X', and 72 or 64
    // already opens the higher band. 'Z' marks every latitude outside -80..84, NaN included.
    const std::pair<double, char> cases[] = {
        {84.0, 'X'},  {84.5, 'Z'},  {72.0, 'X'},  {71.999999, 'W'}, {64.0, 'W'}, {63.99999999999999, 'V'},
        {56.0, 'V'},  {0.0, 'N'},   {-0.000001, 'M'}, {-8.0, 'M'},  {-8.000001, 'L'}, {-72.0, 'D'},
        {-80.0, 'C'}, {-80.1, 'Z'}, {NAN, 'Z'},
    };
    for (const auto& [latitude, letter] : cases)
        EXPECT_EQ(letter, UtmBandLetter(latitude)) << latitude;
}

struct ZoneCase {
    const char* name;
    double latitude;
    double longitude;
    // Zone expected from LatLongToUtmPlain, which ignores the exceptions; `zone` is what
    // LatLongToUtm gives with them applied.
    const char* plainZone;
    const char* zone;
};

TEST(Utm, ZonesWithAndWithoutTheNorwayAndSvalbardExceptions)
{
    // Every plain zone here matches floor((longitude + 180) / 6) + 1. Longitude 10 gives 32, but
    // at latitude 78 Svalbard moves it to 33X. Longitude 180 gives 61, which wraps to zone 1, and
    // 363 wraps like 3 to zone 31.
    const ZoneCase cases[] = {
        {"Norway", 60, 5, "31V", "32V"},
        {"Norway, east of the exception", 60, 12, "33V", "33V"},
        {"Svalbard 33X", 78, 15, "33X", "33X"},
        {"Svalbard 31X->33X", 78, 10, "32X", "33X"},
        {"Svalbard 31X", 78, 8.9, "32X", "31X"},
        {"Svalbard 35X", 78, 25, "35X", "35X"},
        {"Svalbard 37X", 78, 34, "36X", "37X"},
        {"above the bands", 84.0, 10, "32X", "32X"},
        {"date line", 10, 180, "1P", "1P"},
        {"just west of the date line", 10, 179.9, "60P", "60P"},
        {"wrapped longitude", 10, 363, "31P", "31P"},
        {"south", -34.6, -58.38, "21H", "21H"},
    };
    for (const ZoneCase& c : cases) {
        double n = 0, e = 0;
        std::string zone;
        ASSERT_TRUE(LatLongToUtmPlain(kEllipsoidWgs84, c.latitude, c.longitude, n, e, zone)) << c.name;
        EXPECT_EQ(c.plainZone, zone) << c.name;
        ASSERT_TRUE(LatLongToUtm(kEllipsoidWgs84, c.latitude, c.longitude, n, e, zone)) << c.name;
        EXPECT_EQ(c.zone, zone) << c.name;
    }
    // In the exception zone 32V longitude 5 lies west of the central meridian 9.
    double latitude = 60, longitude = 5;
    // The call overwrites its arguments, so afterwards `longitude` holds the easting. The
    // reference row for longitude 9 below puts zone 32's central meridian at easting 500000, so a
    // point west of it must come out below that.
    EXPECT_EQ("32V", ConvertLatLongToUtm(latitude, longitude));
    EXPECT_LT(longitude, 500000.0);
}

// Reference values from an independent geodesy library (transverse Mercator to full
// precision on WGS-84). The series and the short pi of this conversion stay within 2 cm.
TEST(Utm, AgreesWithAnIndependentLibrary)
{
    const struct {
        double latitude, longitude, easting, northing;
        const char* zone;
    } cases[] = {
        {60, 9, 500000.0000, 6651411.1904, "32V"},
        {60, 5, 611544.0420, 6653097.4353, "31V"},
        {0, 3, 500000.0000, 0.0000, "31N"},
        {78, 15, 500000.0000, 8658369.5858, "33X"},
        {-34.6, -58.38, 373458.6072, 6170448.5113, "21H"},
        {-33.87, 151.2, 333510.6501, 6250800.2412, "56H"},
        {51.5072, -0.1276, 699330.9839, 5710142.0666, "30U"},
        {35.69, 139.69, 381469.1417, 3950356.4179, "54S"},
        {37.77, -122.42, 551081.2998, 4180454.9025, "10S"},
    };
    for (const auto& c : cases) {
        double northing = c.latitude, easting = c.longitude;
        EXPECT_EQ(c.zone, ConvertLatLongToUtmPlain(northing, easting));
        EXPECT_NEAR(c.easting, easting, 0.02) << c.zone;
        EXPECT_NEAR(c.northing, northing, 0.02) << c.zone;
    }
}

TEST(Utm, RoundTripsNorthAndSouth)
{
    const std::pair<double, double> points[] = {{60, 5},     {78, 10},     {-34.6, -58.38}, {-77.5, 23.7},
                                                {0.5, -179}, {-0.5, 179.5}, {45, 0},         {10, 180}};
    for (const auto& [latitude, longitude] : points) {
        double n = latitude, e = longitude;
        const std::string zone = ConvertLatLongToUtm(n, e);
        // South of the equator the northing must still be positive, and the band letter must lie
        // below 'N', the band that starts at latitude 0.
        if (latitude < 0) {
            EXPECT_GT(n, 0.0);
            EXPECT_LT(zone.back(), 'N');
        }
        EXPECT_EQ("", ConvertUtmToLatLong(n, e, zone));
        // Longitude 180 comes back as -180, since it falls in zone 1.
        const double expectedLongitude = longitude >= 180 ? longitude - 360 : longitude;
        EXPECT_NEAR(latitude, n, 1e-6) << zone;
        EXPECT_NEAR(expectedLongitude, e, 1e-6) << zone;
    }
}

TEST(Utm, UnusableInputGivesNoZone)
{
    // The outputs start non-empty so the test can see that a failing call clears the zone text.
    double n = 1, e = 1;
    std::string zone = "x";
    EXPECT_FALSE(LatLongToUtm(kEllipsoidWgs84, NAN, 10, n, e, zone));
    EXPECT_EQ("", zone);
    EXPECT_FALSE(LatLongToUtm(kEllipsoidWgs84, 10, INFINITY, n, e, zone));
    EXPECT_FALSE(LatLongToUtm(kEllipsoidWgs84, 10, 1e300, n, e, zone));
    // Ellipsoid indexes 0 and 24 are refused, while 23 names WGS-84 below.
    EXPECT_FALSE(LatLongToUtm(0, 10, 10, n, e, zone));
    EXPECT_FALSE(LatLongToUtm(24, 10, 10, n, e, zone));
    double latitude = 0, longitude = 0;
    EXPECT_FALSE(UtmToLatLong(-1, 0, 0, "31N", latitude, longitude));
    // Zone texts that make no sense still give finite numbers, never undefined behaviour.
    for (const char* text : {"", "N", "99999999999999999999U", " 7 "}) {
        // Empty, letter-only, overlong and space-padded zone texts are all accepted; the only
        // check is that the result stays finite.
        EXPECT_TRUE(UtmToLatLong(kEllipsoidWgs84, 5000000, 400000, text, latitude, longitude)) << text;
        EXPECT_TRUE(std::isfinite(latitude) && std::isfinite(longitude)) << text;
    }
    ASSERT_NE(nullptr, FindReferenceEllipsoid(23));
    EXPECT_STREQ("WGS-84", FindReferenceEllipsoid(23)->name);
    EXPECT_STREQ("Bessel 1841 (Nambia) ", FindReferenceEllipsoid(4)->name);
}

}  // namespace

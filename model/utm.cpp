/*
 * Converts between latitude/longitude in degrees and UTM northing, easting and zone text on an
 * ellipsoid picked by id from kEllipsoids. LatLongToUtmPlain and LatLongToUtm both run ToUtm, and
 * differ only in whether it applies the Norway and Svalbard zone overrides. UtmToLatLong is the
 * inverse series, taking the central meridian and the hemisphere from the zone text. The Convert
 * functions fix the ellipsoid to WGS-84 and write their results over their own inputs.
 */
#include "utm.h"

#include "platform/core/textnumbers.h"

#include <cmath>

namespace {

// Entries 1 to 23 sit at the index equal to their id, which FindReferenceEllipsoid relies on, so
// an entry inserted anywhere but the end shifts every later id.
const ReferenceEllipsoid kEllipsoids[] = {
    {-1, "Placeholder", 0, 0},
    {1, "Airy", 6377563, 0.00667054},
    {2, "Australian National", 6378160, 0.006694542},
    {3, "Bessel 1841", 6377397, 0.006674372},
    {4, "Bessel 1841 (Nambia) ", 6377484, 0.006674372},
    {5, "Clarke 1866", 6378206, 0.006768658},
    {6, "Clarke 1880", 6378249, 0.006803511},
    {7, "Everest", 6377276, 0.006637847},
    {8, "Fischer 1960 (Mercury) ", 6378166, 0.006693422},
    {9, "Fischer 1968", 6378150, 0.006693422},
    {10, "GRS 1967", 6378160, 0.006694605},
    {11, "GRS 1980", 6378137, 0.00669438},
    {12, "Helmert 1906", 6378200, 0.006693422},
    {13, "Hough", 6378270, 0.00672267},
    {14, "International", 6378388, 0.00672267},
    {15, "Krassovsky", 6378245, 0.006693422},
    {16, "Modified Airy", 6377340, 0.00667054},
    {17, "Modified Everest", 6377304, 0.006637847},
    {18, "Modified Fischer 1960", 6378155, 0.006693422},
    {19, "South American 1969", 6378160, 0.006694542},
    {20, "WGS 60", 6378165, 0.006693422},
    {21, "WGS 66", 6378145, 0.006694542},
    {22, "WGS-72", 6378135, 0.006694318},
    {23, "WGS-84", 6378137, 0.00669438},
};

constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;
constexpr double kDegToRad = 0.0174532925;
constexpr double kRadToDeg = 57.29577957855229;

bool ToUtm(int ellipsoid, double latitude, double longitude, bool exceptions, double& northing, double& easting,
           std::string& zone)
{
    // Zeroed first so a false return leaves 0, 0 and an empty zone. Latitude and longitude are
    // already copies, so a caller passing the same variables as input and output (as the Convert
    // functions do) loses nothing here.
    northing = 0.0;
    easting = 0.0;
    zone.clear();
    const ReferenceEllipsoid* reference = FindReferenceEllipsoid(ellipsoid);
    // Far beyond any real longitude the zone number would not fit an int.
    if (!reference || !std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(longitude) > 1.0e6)
        return false;
    const double a = reference->equatorialRadius;
    const double eccSquared = reference->eccentricitySquared;

    // Longitude into -180..180 the way the stored coordinates were made: truncation,
    // not a floor, so 180 becomes -180.
    const double lonTemp = (longitude + 180) - std::trunc((longitude + 180) / 360) * 360 - 180;
    const double latRad = latitude * kDegToRad;
    const double lonRad = lonTemp * kDegToRad;

    // Six-degree zones from -180: longitude 15 gives 195 / 6 = 32.5, truncated to 32, plus 1,
    // which is zone 33.
    int zoneNumber = static_cast<int>((lonTemp + 180) / 6) + 1;
    // Example: latitude 60, longitude 5 is plain zone 31 and moves to 32. The Svalbard rules hold
    // from 72 up to, but not including, 84.
    if (exceptions) {
        if (latitude >= 56.0 && latitude < 64.0 && lonTemp >= 3.0 && lonTemp < 12.0)
            zoneNumber = 32;
        if (latitude >= 72.0 && latitude < 84.0) {
            if (lonTemp >= 0.0 && lonTemp < 9.0)
                zoneNumber = 31;
            else if (lonTemp >= 9.0 && lonTemp < 21.0)
                zoneNumber = 33;
            else if (lonTemp >= 21.0 && lonTemp < 33.0)
                zoneNumber = 35;
            else if (lonTemp >= 33.0 && lonTemp < 42.0)
                zoneNumber = 37;
        }
    }
    // Central meridian of the chosen zone: zone 33 gives 32 * 6 - 180 + 3 = 15 and zone 32 gives
    // 9, so an overridden zone uses its own meridian.
    const double lonOrigin = (zoneNumber - 1) * 6 - 180 + 3;
    const double lonOriginRad = lonOrigin * kDegToRad;
    zone = platform::Format("%d%c", zoneNumber, UtmBandLetter(latitude));

    const double eccPrimeSquared = eccSquared / (1 - eccSquared);
    // N is the prime-vertical radius at this latitude. A is the offset from the central meridian
    // in radians, scaled by cos(latitude).
    const double N = a / std::sqrt(1 - eccSquared * std::sin(latRad) * std::sin(latRad));
    const double T = std::tan(latRad) * std::tan(latRad);
    const double C = eccPrimeSquared * std::cos(latRad) * std::cos(latRad);
    const double A = std::cos(latRad) * (lonRad - lonOriginRad);
    // Meridian arc from the equator as a series in eccentricity squared up to its cube; negative
    // for southern latitudes.
    const double M =
        a * ((1 - eccSquared / 4 - 3 * eccSquared * eccSquared / 64 - 5 * eccSquared * eccSquared * eccSquared / 256) *
                 latRad -
             (3 * eccSquared / 8 + 3 * eccSquared * eccSquared / 32 + 45 * eccSquared * eccSquared * eccSquared / 1024) *
                 std::sin(2 * latRad) +
             (15 * eccSquared * eccSquared / 256 + 45 * eccSquared * eccSquared * eccSquared / 1024) *
                 std::sin(4 * latRad) -
             (35 * eccSquared * eccSquared * eccSquared / 3072) * std::sin(6 * latRad));

    easting = kK0 * N *
                  (A + (1 - T + C) * A * A * A / 6 +
                   (5 - 18 * T + T * T + 72 * C - 58 * eccPrimeSquared) * A * A * A * A * A / 120) +
              kFalseEasting;
    northing = kK0 * (M + N * std::tan(latRad) *
                              (A * A / 2 + (5 - T + 9 * C + 4 * C * C) * A * A * A * A / 24 +
                               (61 - 58 * T + T * T + 600 * C - 330 * eccPrimeSquared) * A * A * A * A * A * A / 720));
    // The false northing lifts the negative southern values; UtmToLatLong takes it off again when
    // the band letter is 'M' or earlier.
    if (latitude < 0)
        northing += kFalseNorthingSouth;
    return true;
}

}  // namespace

// The valid ids are 1 to 23. Id 0 (the placeholder), negative ids and ids of 24 or more give null.
const ReferenceEllipsoid* FindReferenceEllipsoid(int id)
{
    if (id < 1 || id >= static_cast<int>(sizeof kEllipsoids / sizeof kEllipsoids[0]))
        return nullptr;
    return &kEllipsoids[id];
}

char UtmBandLetter(double latitude)
{
    if (latitude <= 84 && latitude >= 72)
        return 'X';
    // 8-degree bands from -80, each including its lower bound; compared, not divided,
    // so a latitude just below a bound never rounds into the band above it.
    static const char kBands[] = "CDEFGHJKLMNPQRSTUVW";
    // Searches from the top band down for the first lower bound not above the latitude. For
    // example, 45 fails band 16 (bound 48) and passes band 15 (bound 40), giving 'T'. Exactly -80
    // gives 'C'; values below -80, above 84 or NaN fail every test and get 'Z'.
    for (int band = 18; band >= 0; --band)
        if (latitude < 72 && latitude >= -80 + 8 * band)
            return kBands[band];
    return 'Z';
}

bool LatLongToUtmPlain(int ellipsoid, double latitude, double longitude, double& northing, double& easting,
                       std::string& zone)
{
    return ToUtm(ellipsoid, latitude, longitude, false, northing, easting, zone);
}

bool LatLongToUtm(int ellipsoid, double latitude, double longitude, double& northing, double& easting,
                  std::string& zone)
{
    return ToUtm(ellipsoid, latitude, longitude, true, northing, easting, zone);
}

bool UtmToLatLong(int ellipsoid, double northing, double easting, const std::string& zone, double& latitude,
                  double& longitude)
{
    // Zeroed before the ellipsoid check. Northing and easting were copied into the parameters
    // first, so in-place callers keep their input.
    latitude = 0.0;
    longitude = 0.0;
    const ReferenceEllipsoid* reference = FindReferenceEllipsoid(ellipsoid);
    if (!reference)
        return false;
    const double a = reference->equatorialRadius;
    const double eccSquared = reference->eccentricitySquared;
    const double e1 = (1 - std::sqrt(1 - eccSquared)) / (1 + std::sqrt(1 - eccSquared));
    const double x = easting - kFalseEasting;
    double y = northing;

    // The zone number leads the text; the band letter follows it.
    std::size_t i = 0;
    // Only leading blanks are skipped. A text with no digits leaves zoneNumber at 0, which puts
    // the central meridian at -183.
    while (i < zone.size() && platform::IsBlank(zone[i]))
        ++i;
    int zoneNumber = 0;
    // Accumulation stops once the value reaches 100000, so at most 999999 is built.
    while (i < zone.size() && zone[i] >= '0' && zone[i] <= '9' && zoneNumber < 100000)
        zoneNumber = zoneNumber * 10 + (zone[i++] - '0');
    while (i < zone.size() && zone[i] >= '0' && zone[i] <= '9')
        ++i;  // absurd zone numbers are cut, never overflowed
    const char letter = i < zone.size() ? zone[i] : '\0';
    // A letter after 'M' in character order means north. 'M' or earlier, or no letter at all,
    // means south: "33V" is north, "33K" is south.
    if (!(letter > 'M'))
        y -= kFalseNorthingSouth;

    const double lonOrigin = (zoneNumber - 1) * 6 - 180 + 3;
    const double eccPrimeSquared = eccSquared / (1 - eccSquared);
    const double M = y / kK0;
    const double mu =
        M / (a * (1 - eccSquared / 4 - 3 * eccSquared * eccSquared / 64 - 5 * eccSquared * eccSquared * eccSquared / 256));
    const double phi1Rad = mu + (3 * e1 / 2 - 27 * e1 * e1 * e1 / 32) * std::sin(2 * mu) +
                           (21 * e1 * e1 / 16 - 55 * e1 * e1 * e1 * e1 / 32) * std::sin(4 * mu) +
                           (151 * e1 * e1 * e1 / 96) * std::sin(6 * mu);
    const double N1 = a / std::sqrt(1 - eccSquared * std::sin(phi1Rad) * std::sin(phi1Rad));
    const double T1 = std::tan(phi1Rad) * std::tan(phi1Rad);
    const double C1 = eccPrimeSquared * std::cos(phi1Rad) * std::cos(phi1Rad);
    const double R1 = a * (1 - eccSquared) / std::pow(1 - eccSquared * std::sin(phi1Rad) * std::sin(phi1Rad), 1.5);
    const double D = x / (N1 * kK0);

    // Footpoint latitude phi1Rad corrected by a series in D. The longitude below is the offset
    // from the central meridian, divided by cos(phi1Rad) and then added to lonOrigin.
    latitude = phi1Rad - (N1 * std::tan(phi1Rad) / R1) *
                             (D * D / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * eccPrimeSquared) * D * D * D * D / 24 +
                              (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * eccPrimeSquared - 3 * C1 * C1) * D * D * D *
                                  D * D * D / 720);
    latitude = latitude * kRadToDeg;
    longitude = (D - (1 + 2 * T1 + C1) * D * D * D / 6 +
                 (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * eccPrimeSquared + 24 * T1 * T1) * D * D * D * D * D / 120) /
                std::cos(phi1Rad);
    longitude = lonOrigin + longitude * kRadToDeg;
    // True for any known ellipsoid: the zone text and coordinates are not range-checked.
    return true;
}

std::string ConvertLatLongToUtmPlain(double& latitudeToNorthing, double& longitudeToEasting)
{
    std::string zone;
    // The success flag is dropped, so a failed conversion leaves both references at 0 and returns
    // an empty zone.
    LatLongToUtmPlain(kEllipsoidWgs84, latitudeToNorthing, longitudeToEasting, latitudeToNorthing,
                      longitudeToEasting, zone);
    return zone;
}

std::string ConvertLatLongToUtm(double& latitudeToNorthing, double& longitudeToEasting)
{
    std::string zone;
    LatLongToUtm(kEllipsoidWgs84, latitudeToNorthing, longitudeToEasting, latitudeToNorthing, longitudeToEasting,
                 zone);
    return zone;
}

std::string ConvertUtmToLatLong(double& northingToLatitude, double& eastingToLongitude, const std::string& zone)
{
    UtmToLatLong(kEllipsoidWgs84, northingToLatitude, eastingToLongitude, zone, northingToLatitude,
                 eastingToLongitude);
    return std::string();
}

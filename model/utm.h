#pragma once

#include <string>

// Geographic coordinates (decimal degrees) to and from Universal Transverse Mercator
// (metres and a zone text such as "33V") on a reference ellipsoid of a fixed table.
// Every caller uses WGS-84. The constants are those of the classic series (pi as
// 3.14159265): the UTM values in the exports and the coordinates that the conversion to
// GPS writes into coordinate files are computed with them, and read back with them.

inline constexpr int kEllipsoidWgs84 = 23;

struct ReferenceEllipsoid {
    int id;
    const char* name;
    double equatorialRadius;
    double eccentricitySquared;
};

// The table, indexed by id (entry 0 is a placeholder); null for an id outside it.
const ReferenceEllipsoid* FindReferenceEllipsoid(int id);

// The latitude band letter: 'C' to 'X' (I and O skipped), 'Z' outside -80..84.
char UtmBandLetter(double latitude);

// Plain 6-degree zones. False (outputs zeroed, zone text empty) for an unknown
// ellipsoid or a latitude or longitude that is not a finite number.
bool LatLongToUtmPlain(int ellipsoid, double latitude, double longitude, double& northing, double& easting,
                       std::string& zone);
// The same with the Norway (32V) and Svalbard (31X, 33X, 35X, 37X) zone exceptions.
bool LatLongToUtm(int ellipsoid, double latitude, double longitude, double& northing, double& easting,
                  std::string& zone);
// The zone text's number and band letter choose the central meridian and hemisphere.
bool UtmToLatLong(int ellipsoid, double northing, double easting, const std::string& zone, double& latitude,
                  double& longitude);

// WGS-84 conversions in place: latitude/longitude in, northing/easting out (and back).
std::string ConvertLatLongToUtmPlain(double& latitudeToNorthing, double& longitudeToEasting);
std::string ConvertLatLongToUtm(double& latitudeToNorthing, double& longitudeToEasting);
std::string ConvertUtmToLatLong(double& northingToLatitude, double& eastingToLongitude, const std::string& zone);

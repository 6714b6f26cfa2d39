#pragma once

#include "coord.h"
#include "radarprofile.h"

#include <array>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// Positions for the site map and the exports: degrees times this.
inline constexpr double GPS_POSITION_SCALE = 100000.0;

// A profile whose traces are placed by GPS fixes from its coordinate file, base path +
// ".cor": one line per fix, tab-separated: trace, date, time, latitude, N/S,
// longitude, E/W, altitude, "M", "0.0". Positions are x = longitude * scale,
// y = latitude * scale, z = altitude; between fixes they are interpolated by trace.
class KGPSProfile : public KRadarProfile {
public:
    // Fixes a coordinate file may hold: one per trace of a line of two million traces,
    // far longer than any survey line. The writer keeps to it too.
    static constexpr std::size_t kMaxCoordinates = 2 * 1024 * 1024;

    explicit KGPSProfile(AppSettings& settings);
    // The name is not used.
    KGPSProfile(AppSettings& settings, const std::string& name);
    ~KGPSProfile() override;

    // Replaces the records by those of the coordinate file; false, with no records,
    // when it cannot be read, and also, with GetError() saying why, when it
    // holds more than kMaxCoordinates fixes or needs more memory than there is. Lines
    // without a longitude, and lines whose latitude or longitude lies off the globe
    // (outside -90..90 or -180..180, or not a number), are skipped; an over-long line
    // counts with its first 255 characters.
    [[nodiscard]] bool ReadCoordinates(const std::string& basePath);
    // After a ReadCoordinates that read the file but took no fix from it (the file is
    // empty, or none of its lines is a fix): what the user is told, naming the file;
    // otherwise empty. Without a fix the profile lies at 0/0.
    const platform::FileError& GetNoFixNotice() const { return m_noFix; }
    // Writes every record, each line stamped with the local time at the start of the
    // call; the old file is replaced only by a complete new one. False, with GetError()
    // saying why, when it cannot be written.
    [[nodiscard]] bool WriteCoordinates(const std::string& basePath) const;
    // The same with the stamp given (a local time).
    [[nodiscard]] bool WriteCoordinates(const std::string& basePath, const std::tm& localTime) const;
    // Appends the fix of trace index `traceIndex` (stored as trace number index + 1)
    // at a WGS-84 UTM point: x easting, y northing, z altitude.
    void AddUtmPoint(const point3D& utm, int traceIndex, const std::string& zone, double unused);

    // interpolate false: the position of record `trace` (an index), 0, 0, 0 when there is
    // no such record. interpolate true: the position of trace number `trace`, between
    // the records around it, clamped to the first and last record; 0, 0, 0 without
    // records.
    point3D GetPosition(bool interpolate, int trace, double scale) const;
    point3D GetScaledPosition(bool interpolate, int trace) const;
    point3D GetLatLongPosition(bool interpolate, int trace) const;
    // first <= 0 and count != 1: every record (count is then their number); otherwise
    // the interpolated positions of trace numbers first .. first + count - 1. Scaled.
    int GetPoints(std::vector<point3D>& out, int first, int count) const override;
    // Smallest distance of p (scaled units) to the positions of traces 1 .. the header's
    // trace count, each cut to whole units; 0 without traces.
    double DistanceTo(const point3D& p) const override;
    std::string GetTypeName() const override;
    bool IsForward(int /*order*/ = 0) const { return m_bForward; }

    std::vector<CCoord> m_coords;  // in file order, expected by increasing trace number
    bool m_bForward = true;        // traces shown forward; the site map may reverse them

private:
    point3D Interpolate(int trace, double scale, bool sorted) const;
    bool IsSortedByTrace() const;

    platform::FileError m_noFix;
};

// Grows a box {minimum y, maximum y, minimum x, maximum x} to hold p (with swap, p's x
// and y exchanged first); with first, the box becomes that point alone.
void ExtendExtent(std::array<double, 4>& box, point3D p, bool first, bool swap);

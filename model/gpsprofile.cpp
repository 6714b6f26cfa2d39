#include "gpsprofile.h"

#include "utm.h"

#include "platform/core/atomicfile.h"
#include "platform/core/linereader.h"
#include "platform/core/pathcase.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>

namespace {

constexpr std::size_t kMaxCorLine = 255;

point3D PositionOf(const CCoord& c, double scale)
{
    return point3D(c.longitude * scale, c.latitude * scale, c.altitude);
}

// Degrees as the C library's atof reads them: text without a number counts as 0, and
// infinities, NaN and numbers beyond a double stay what they are, not finite, so that
// the line is malformed. Within a line of 255 characters only the exponent takes a
// number beyond a double; its sign says which way.
double ReadDegrees(std::string_view field)
{
    double value = 0.0;
    if (platform::ParseDouble(field, value) > 0)
        return value;
    std::string_view rest = field;
    while (!rest.empty() && platform::IsBlank(rest.front()))
        rest.remove_prefix(1);
    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix(1);
    const std::string word = platform::ToUpperAscii(rest.substr(0, 3));
    const double infinity = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (word == "INF")
        return infinity;
    if (word == "NAN")
        return std::numeric_limits<double>::quiet_NaN();
    const bool digit = !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
    const bool point = rest.size() > 1 && rest[0] == '.' && rest[1] >= '0' && rest[1] <= '9';
    if (!digit && !point)
        return 0.0;
    const std::size_t e = rest.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
    return tiny ? 0.0 : infinity;
}

// Field `number` (from 1) of a coordinate line into the record.
void TakeField(int number, std::string_view field, CCoord& record)
{
    switch (number) {
    case 1:
        platform::ParseInt(field, record.trace);
        break;
    case 4:
        record.latitude = ReadDegrees(field);
        break;
    case 5:
        // Anything but "N" (in any case, and nothing else) is south.
        if (platform::ToUpperAscii(field) != "N")
            record.latitude = -record.latitude;
        break;
    case 6:
        record.longitude = ReadDegrees(field);
        break;
    case 7:
        if (platform::ToUpperAscii(field) != "E")
            record.longitude = -record.longitude;
        break;
    case 8:
        platform::ParseDouble(field, record.altitude);
        break;
    default:
        break;
    }
}

// A fix the earth can have: a line that places one off it, or not at a finite place,
// is malformed.
bool OnTheGlobe(const CCoord& c)
{
    return c.latitude >= -90.0 && c.latitude <= 90.0 && c.longitude >= -180.0 && c.longitude <= 180.0;
}

}  // namespace

KGPSProfile::KGPSProfile(AppSettings& settings) : KRadarProfile(settings)
{
}

KGPSProfile::KGPSProfile(AppSettings& settings, const std::string& /*name*/) : KRadarProfile(settings)
{
}

KGPSProfile::~KGPSProfile() = default;

bool KGPSProfile::ReadCoordinates(const std::string& basePath)
{
    m_coords.clear();
    m_error.Clear();
    m_noFix.Clear();
    const std::string path = platform::ResolvePathCase(basePath + ".cor");
    auto refuse = [&](const std::string& why) {
        m_coords.clear();
        m_coords.shrink_to_fit();
        m_error = {why, path, 0};
        return false;
    };
    platform::TextFileStream in;
    if (!in.Open(path))
        return false;
    int lines = 0;
    try {
        std::string line;
        while (platform::ReadLine(in, line, kMaxCorLine) != platform::LineStatus::End) {
            if (!platform::TrimBlanks(line).empty())
                ++lines;
            // Only fields followed by a tab count; the text after the last tab is ignored.
            CCoord record;
            int fields = 0;
            std::string_view rest(line);
            for (;;) {
                const std::size_t tab = rest.find('\t');
                if (rest.empty() || tab == std::string_view::npos)
                    break;
                TakeField(++fields, rest.substr(0, tab), record);
                rest.remove_prefix(tab + 1);
            }
            if (fields < 6 || !OnTheGlobe(record))
                continue;
            if (m_coords.size() >= kMaxCoordinates)
                return refuse(path + " holds more than " + std::to_string(kMaxCoordinates) + " coordinates");
            m_coords.push_back(record);
        }
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory to read " + path);
    }
    if (in.bad()) {
        m_coords.clear();
        return false;
    }
    if (m_coords.empty()) {
        const std::string why = lines == 0   ? std::string("it is empty")
                                : lines == 1 ? std::string("its one line is no fix this program can read")
                                             : platform::Format("none of its %d lines is a fix this program can read",
                                                                lines);
        m_noFix = {"The coordinate file\n" + path + "\ngives the profile no position: " + why +
                       ". The profile is shown at latitude 0, longitude 0 on the site map.",
                   path, 0};
    }
    return true;
}

bool KGPSProfile::WriteCoordinates(const std::string& basePath) const
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (!localtime_r(&now, &local)) {
        m_error = {"the local time is not known", basePath + ".cor", 0};
        return false;
    }
    return WriteCoordinates(basePath, local);
}

bool KGPSProfile::WriteCoordinates(const std::string& basePath, const std::tm& localTime) const
{
    const std::string date =
        platform::Format("%04d-%02d-%02d", localTime.tm_year + 1900, localTime.tm_mon + 1, localTime.tm_mday);
    const std::string time = platform::Format("%02d:%02d:%02d", localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    const std::string path = platform::ResolvePathCase(basePath + ".cor");
    m_error.Clear();
    // A file the reader would refuse is not written.
    if (m_coords.size() > kMaxCoordinates) {
        m_error = {"more than " + std::to_string(kMaxCoordinates) + " coordinates", path, 0};
        return false;
    }
    std::string text;
    for (const CCoord& c : m_coords) {
        text += platform::Format("%d\t%s\t%s\t%-14.11f\t%s\t%-14.11f\t%s\t%-5.1f\tM\t0.0\r\n", c.trace, date.c_str(),
                                 time.c_str(), std::fabs(c.latitude), c.latitude >= 0 ? "N" : "S",
                                 std::fabs(c.longitude), c.longitude >= 0 ? "E" : "W", c.altitude);
    }
    std::string error;
    if (platform::WriteFileAtomically(path, text, &error))
        return true;
    m_error = {error, path, 0};
    return false;
}

void KGPSProfile::AddUtmPoint(const point3D& utm, int traceIndex, const std::string& zone, double /*unused*/)
{
    double latitude = utm.y;
    double longitude = utm.x;
    ConvertUtmToLatLong(latitude, longitude, zone);
    CCoord record;
    record.trace = traceIndex < INT_MAX ? traceIndex + 1 : INT_MAX;
    record.latitude = latitude;
    record.longitude = longitude;
    record.altitude = utm.z;
    m_coords.push_back(record);
}

bool KGPSProfile::IsSortedByTrace() const
{
    return std::is_sorted(m_coords.begin(), m_coords.end(),
                          [](const CCoord& a, const CCoord& b) { return a.trace < b.trace; });
}

point3D KGPSProfile::Interpolate(int trace, double scale, bool sorted) const
{
    if (m_coords.empty())
        return point3D();
    if (trace < m_coords.front().trace)
        return PositionOf(m_coords.front(), scale);
    if (trace > m_coords.back().trace)
        return PositionOf(m_coords.back(), scale);
    // The first record (in file order) at or beyond the trace. One exists: the last
    // record is. On sorted records a binary search finds the same one.
    std::size_t i = 0;
    if (sorted) {
        i = static_cast<std::size_t>(
            std::lower_bound(m_coords.begin(), m_coords.end(), trace,
                             [](const CCoord& c, int t) { return c.trace < t; }) -
            m_coords.begin());
    } else {
        while (m_coords[i].trace < trace)
            ++i;
    }
    const CCoord& p = m_coords[i];
    if (p.trace == trace || i == 0)
        return PositionOf(p, scale);
    const CCoord& q = m_coords[i - 1];
    // The fraction in single precision: the positions of the DXF, ASCII and Trackfold
    // exports and of the site map are computed with it, and agree to the last digit
    // with those of the same files exported elsewhere.
    const float f = static_cast<float>(static_cast<std::int64_t>(trace) - q.trace) /
                    static_cast<float>(static_cast<std::int64_t>(p.trace) - q.trace);
    return point3D((q.longitude + (p.longitude - q.longitude) * f) * scale,
                   (q.latitude + (p.latitude - q.latitude) * f) * scale, q.altitude + (p.altitude - q.altitude) * f);
}

point3D KGPSProfile::GetPosition(bool interpolate, int trace, double scale) const
{
    if (interpolate)
        return Interpolate(trace, scale, false);
    if (trace < 0 || static_cast<std::size_t>(trace) >= m_coords.size())
        return point3D();
    return PositionOf(m_coords[static_cast<std::size_t>(trace)], scale);
}

point3D KGPSProfile::GetScaledPosition(bool interpolate, int trace) const
{
    return GetPosition(interpolate, trace, GPS_POSITION_SCALE);
}

point3D KGPSProfile::GetLatLongPosition(bool interpolate, int trace) const
{
    return GetPosition(interpolate, trace, 1.0);
}

int KGPSProfile::GetPoints(std::vector<point3D>& out, int first, int count) const
{
    if (count != 1 && first <= 0) {
        // The records themselves, from the first (callers pass first 0).
        const std::size_t n = std::min<std::size_t>(m_coords.size(), INT_MAX);
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = PositionOf(m_coords[i], GPS_POSITION_SCALE);
        return static_cast<int>(n);
    }
    if (count < 1) {
        out.clear();
        return 0;
    }
    // Trace numbers stop at the largest int.
    count = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(INT_MAX) - first + 1));
    out.resize(static_cast<std::size_t>(count));
    const bool sorted = IsSortedByTrace();
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = Interpolate(first + i, GPS_POSITION_SCALE, sorted);
    return count;
}

double KGPSProfile::DistanceTo(const point3D& p) const
{
    const int traces = m_header.m_lastTrace;
    if (traces < 1)
        return 0.0;
    const bool sorted = IsSortedByTrace();
    double best = std::numeric_limits<double>::infinity();
    auto measure = [&](int t) {
        const point3D at = Interpolate(t, GPS_POSITION_SCALE, sorted);
        // Trace positions in whole units (a hundred-thousandth of a degree), the grain of
        // the site map's points, so that the nearest profile is the one the map shows
        // nearest.
        const double dx = p.x - std::trunc(at.x);
        const double dy = p.y - std::trunc(at.y);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    };
    // Traces before the first record all sit on the first record and traces after the
    // last on the last, so trace 1, the last trace and the traces between the records
    // give every distance there is, whatever count the header claims.
    measure(1);
    if (m_coords.empty())
        return best;  // every trace sits at 0, 0
    measure(traces);
    const int from = std::max(2, m_coords.front().trace);
    const int to = std::min(traces - 1, m_coords.back().trace);
    for (int t = from; t <= to; ++t)
        measure(t);
    return best;
}

std::string KGPSProfile::GetTypeName() const
{
    return "GPSProfile";
}

void ExtendExtent(std::array<double, 4>& box, point3D p, bool first, bool swap)
{
    if (swap)
        std::swap(p.x, p.y);
    if (first) {
        box = {p.y, p.y, p.x, p.x};
        return;
    }
    box[0] = std::min(box[0], p.y);
    box[1] = std::max(box[1], p.y);
    box[2] = std::min(box[2], p.x);
    box[3] = std::max(box[3], p.x);
}

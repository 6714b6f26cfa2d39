// GPS coordinate files (.cor): any bytes read into fixes; the fixes written (as the
// baseline-to-GPS conversion writes them) read back, and from the second write on
// reading and writing change nothing. Positions are then interpolated, listed and
// measured as the site map does, whatever the fixes hold.

#include "fuzzsupport.h"

#include "model/appsettings.h"
#include "model/gpsprofile.h"

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Values whose written line fits the reader's 255 characters; the writer's own output
// for any real position.
bool Fits(const CCoord& c)
{
    return std::fabs(c.latitude) < 1e50 && std::fabs(c.longitude) < 1e50 && std::fabs(c.altitude) < 1e50;
}

bool Same(const std::vector<CCoord>& a, const std::vector<CCoord>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].trace != b[i].trace || a[i].latitude != b[i].latitude || a[i].longitude != b[i].longitude ||
            a[i].altitude != b[i].altitude)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::WriteFile("LINE.cor", text);
    const std::string base = fuzzsupport::ScratchDir() + "/LINE";
    AppSettings settings;
    KGPSProfile profile(settings);
    if (!profile.ReadCoordinates(base)) {
        FUZZ_CHECK(profile.m_coords.empty());
        return 0;
    }
    FUZZ_CHECK(profile.m_coords.size() <= KGPSProfile::kMaxCoordinates);

    // The site map and the exports: positions of traces around and between the fixes.
    profile.m_header.m_lastTrace = size ? data[0] % 64 : 0;
    std::vector<point3D> points;
    (void)profile.GetPoints(points, 0, 0);
    (void)profile.GetPoints(points, 1, profile.m_header.m_lastTrace);
    (void)profile.GetScaledPosition(true, size > 1 ? data[1] - 8 : 0);
    (void)profile.GetLatLongPosition(false, 0);
    (void)profile.DistanceTo(point3D(size > 2 ? data[2] * 1000.0 : 0.0, 0.0, 0.0));

    bool fits = true;
    for (const CCoord& c : profile.m_coords)
        fits = fits && Fits(c);
    if (!fits)
        return 0;
    std::tm stamp {};
    stamp.tm_year = 124;
    stamp.tm_mon = 2;
    stamp.tm_mday = 5;
    std::vector<CCoord> previous = profile.m_coords;
    for (int round = 0; round < 3; ++round) {
        const std::string written = fuzzsupport::ScratchDir() + "/W" + std::to_string(round);
        FUZZ_CHECK(profile.WriteCoordinates(written, stamp));
        KGPSProfile again(settings);
        FUZZ_CHECK(again.ReadCoordinates(written));
        FUZZ_CHECK(again.m_coords.size() == previous.size());
        if (round > 0)
            FUZZ_CHECK(Same(again.m_coords, previous));
        previous = again.m_coords;
        profile.m_coords = again.m_coords;
    }
    return 0;
}

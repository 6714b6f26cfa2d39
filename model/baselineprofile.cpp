#include "baselineprofile.h"

#include "appsettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Pi to six decimals: the positions in the DXF and ASCII exports and in the coordinate
// files that the conversion to GPS writes are computed with it, so a project's positions
// agree with the files it has produced.
constexpr double kPi = 3.141592;

}  // namespace

KBaseLineProfile::KBaseLineProfile(AppSettings& settings) : KRadarProfile(settings)
{
}

KBaseLineProfile::KBaseLineProfile(AppSettings& settings, const std::string& /*name*/) : KRadarProfile(settings)
{
}

KBaseLineProfile::~KBaseLineProfile() = default;

double KBaseLineProfile::GetBaselineAngle() const
{
    return std::atan2(m_end.y - m_start.y, m_end.x - m_start.x);
}

double KBaseLineProfile::GetDirection() const
{
    if (GetSettings().m_nOrientation == 0)
        return GetBaselineAngle() - (m_dAngle - 180) * kPi / 180;
    return GetBaselineAngle() - (-180 - m_dAngle) * kPi / 180;
}

KBaseLineProfile::TraceLine KBaseLineProfile::GetTraceLine() const
{
    TraceLine line;
    const point3D baseline = m_end - m_start;
    const double length = std::sqrt(baseline.x * baseline.x + baseline.y * baseline.y + baseline.z * baseline.z);
    // A baseline without length has no direction: its profiles cross it at its start.
    const double t = length > 0.0 ? m_dDist2Base / length : 0.0;
    line.origin = m_start + baseline * t;
    line.interval = m_header.GetTraceInterval();
    const double direction = GetDirection();
    line.c = std::cos(direction);
    line.s = std::sin(direction);
    line.length = m_dLength;
    return line;
}

int KBaseLineProfile::GetPoints(std::vector<point3D>& out, int first, int count) const
{
    if (count < 1) {
        out.clear();
        return 0;
    }
    out.resize(static_cast<std::size_t>(count));
    const TraceLine line = GetTraceLine();
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = line.At(static_cast<double>(first) + i);
    return count;
}

double KBaseLineProfile::DistanceTo(const point3D& p) const
{
    const point3D trace0 = GetTracePosition(0);
    const double dx = p.x - trace0.x;
    const double dy = p.y - trace0.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx);
    return std::fabs(std::sin(a - GetDirection())) * r;
}

std::string KBaseLineProfile::GetTypeName() const
{
    return "BaseLineProfile";
}

bool KBaseLineProfile::IsForward(int order) const
{
    if (order == 0)
        return m_dAngle > 180.0;
    return m_dAngle <= 180.0;
}

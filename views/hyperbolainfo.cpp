#include "hyperbolainfo.h"

#include "model/radarprofile.h"

#include <cmath>
#include <limits>

std::vector<QPoint> HyperbolaPoints(const HyperbolaInfo& record, int zeroLevel, double* depth)
{
    std::vector<QPoint> points;
    if (record.apexY < record.clip.top() || !record.profile)
        return points;
    const KHeaderInfo& header = record.profile->m_header;
    const double samples = header.GetSamples();
    const double interval = header.GetTraceInterval();
    // Depth per sample and its ratio to the trace interval, in single precision. A header
    // without samples or interval gives no scale: the curve then stays flat.
    const double window = header.GetTimeWindow() * record.velocity;
    auto finite = [](double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; };
    const float m = samples > 0.0 ? finite(window / samples / 2000.0) : 0.0f;
    const float q = samples > 0.0 && interval != 0.0 ? finite(window / samples / interval / 2000.0) : 0.0f;
    const float r0 = m != 0.0f ? record.radius / m : 0.0f;
    const double d = static_cast<double>(record.apexSample) - zeroLevel + static_cast<double>(r0);
    if (depth)
        *depth = d;
    const double slope = std::sin(static_cast<double>(record.angle) * 3.141592 / 180.0);
    for (int i = -kHyperbolaHalfWidth; i < kHyperbolaHalfWidth; ++i) {
        const double u = q != 0.0f ? slope * i / q : 0.0;
        const double y = std::trunc(std::sqrt(d * d + u * u) - d + record.apexY);
        // A curve too steep to reach the clip leaves out what no screen could show.
        if (!std::isfinite(y) || y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
            continue;
        const QPoint p(record.apexX + i, static_cast<int>(y));
        if (record.clip.contains(p))
            points.push_back(p);
    }
    return points;
}

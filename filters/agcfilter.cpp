#include "agcfilter.h"

#include "filtermanager.h"
#include "keyedvalue.h"

#include <cfloat>
#include <cmath>

namespace {

void SetScale(CFilter* owner, const void* value)
{
    CAGCFilter* filter = static_cast<CAGCFilter*>(owner);
    SetIntInRange(&filter->m_nScale, *static_cast<const int*>(value), 0, 10000);
}

void SetWindow(CFilter* owner, const void* value)
{
    CAGCFilter* filter = static_cast<CAGCFilter*>(owner);
    SetIntInRange(&filter->m_nWindow, *static_cast<const int*>(value), 0, 500);
}

// The first half window plus one of a trace sees fewer samples, so its mean may be
// smaller before it counts as silence.
constexpr double kFloorStart = 0.0005;
constexpr double kFloor = 0.005;

// Results of absurd values beyond what a float holds saturate instead of overflowing.
inline float ToFloat(double v)
{
    return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : static_cast<float>(v);
}

}  // namespace

bool CAGCFilter::Load(std::istream& in)
{
    return ReadValue(in, "SCALE", &m_nScale) && ReadValue(in, "WINDOW", &m_nWindow);
}

bool CAGCFilter::Save(std::ostream& out)
{
    return WriteValue(out, "SCALE", &m_nScale) && WriteValue(out, "WINDOW", &m_nWindow);
}

bool CAGCFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    const std::size_t total = BlockSize(info);
    if (total == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    // A negative window from a definition file acts as a window of one sample.
    const std::size_t h = m_nWindow > 0 ? static_cast<std::size_t>(m_nWindow / 2) : 0;
    const double gain = g_is32bit ? m_nScale * 65536.0 : static_cast<double>(m_nScale);

    // Sample j is divided by the mean of |s| over [j - h, j + h], clipped to the trace
    // (also when the window is longer than the trace). The sum runs along the trace:
    // sample j + h comes in first, then sample j - h - 1 leaves.
    const std::size_t comeEnd = n > h ? n - h : 0;  // j < comeEnd: sample j + h comes in
    const std::size_t leaveStart = h + 1;           // j >= leaveStart: sample j - h - 1 leaves
    for (std::size_t t = 0; t < total; t += n) {
        const float* s = src + t;
        float* d = dst + t;
        double sum = 0.0;
        const std::size_t head = h < n ? h : n;
        for (std::size_t k = 0; k < head; ++k)
            sum += std::fabs(s[k]);
        for (std::size_t j = 0; j < n; ++j) {
            if (j < comeEnd)
                sum = sum + std::fabs(s[j + h]);
            if (j >= leaveStart)
                sum = sum - std::fabs(s[j - h - 1]);
            const std::size_t lo = j > h ? j - h : 0;
            const std::size_t hi = j < comeEnd ? j + h : n - 1;
            const double mean = sum / static_cast<double>(hi - lo + 1);
            const double floor = j <= h ? kFloorStart : kFloor;
            const double divisor = mean < floor ? floor : mean;
            d[j] = ToFloat(gain * s[j] / divisor);
        }
    }
    return true;
}

bool CAGCFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Scale", FILTER_PARAM_INT, &m_nScale, nullptr, SetScale);
    InitFilterParam(&info->params[1], this, "Window", FILTER_PARAM_INT, &m_nWindow, nullptr, SetWindow);
    return true;
}

#include "agcfilter.h"

#include "filtermanager.h"
#include "keyedvalue.h"
#include "lanekernels.h"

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

using namespace tracefx::lanes;

TRACEFX_ALWAYS_INLINE D8 Magnitude(f8 v)
{
    i8 mask;
    for (int k = 0; k < 8; ++k)
        mask[k] = 0x7FFFFFFF;
    return Widen(reinterpret_cast<f8>(reinterpret_cast<i8>(v) & mask));
}

TRACEFX_ALWAYS_INLINE d4 AtLeast(d4 v, double floor)
{
    const d4 f = d4{} + floor;
    return v < f ? f : v;
}

// Results of absurd values beyond what a float holds saturate instead of overflowing.
TRACEFX_ALWAYS_INLINE d4 Saturate(d4 v)
{
    const d4 most = d4{} + static_cast<double>(FLT_MAX);
    return v > most ? most : v < -most ? -most : v;
}

struct AgcArgs {
    const float* src;
    float* dst;
    std::size_t traces;
    std::size_t n;
    std::size_t h;
    double gain;
    float* lanes;  // n x 8: eight traces side by side
    float* out;    // n x 8: their result
};

// Sample j is divided by the mean of |s| over [j - h, j + h], clipped to the trace (also
// when the window is longer than the trace). The sum runs along the trace: sample j + h
// comes in first, then sample j - h - 1 leaves. Eight traces at a time, one per lane.
TRACEFX_ALWAYS_INLINE void AgcBody(const AgcArgs& a)
{
    const std::size_t n = a.n;
    const std::size_t h = a.h;
    const std::size_t comeEnd = n > h ? n - h : 0;  // j < comeEnd: sample j + h comes in
    const std::size_t leaveStart = h + 1;           // j >= leaveStart: sample j - h - 1 leaves
    const std::size_t head = h < n ? h : n;
    float* x = a.lanes;
    float* out = a.out;
    for (std::size_t t0 = 0; t0 < a.traces; t0 += kLanes) {
        const std::size_t group = std::min(kLanes, a.traces - t0);
        ToLanes(a.src + t0 * n, n, group, x);
        D8 sum = {};
        for (std::size_t k = 0; k < head; ++k)
            sum = sum + Magnitude(Load<f8>(x + k * kLanes));
        for (std::size_t j = 0; j < n; ++j) {
            if (j < comeEnd)
                sum = sum + Magnitude(Load<f8>(x + (j + h) * kLanes));
            if (j >= leaveStart)
                sum = sum - Magnitude(Load<f8>(x + (j - h - 1) * kLanes));
            const std::size_t lo = j > h ? j - h : 0;
            const std::size_t hi = j < comeEnd ? j + h : n - 1;
            const D8 mean = sum / static_cast<double>(hi - lo + 1);
            const double floor = j <= h ? kFloorStart : kFloor;
            const D8 divisor = {AtLeast(mean.lo, floor), AtLeast(mean.hi, floor)};
            const D8 q = (a.gain * Widen(Load<f8>(x + j * kLanes))) / divisor;
            Store(out + j * kLanes, Narrow({Saturate(q.lo), Saturate(q.hi)}));
        }
        FromLanes(out, n, group, a.dst + t0 * n);
    }
}

void AgcPlain(const AgcArgs& a)
{
    AgcBody(a);
}

TRACEFX_AVX2 void AgcAvx2(const AgcArgs& a)
{
    AgcBody(a);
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

    std::vector<float> lanes(2 * n * kLanes);
    const AgcArgs args{src, dst, static_cast<std::size_t>(info->traces), n, h, gain, lanes.data(),
                       lanes.data() + n * kLanes};
    if (tracefx::UseAvx2())
        AgcAvx2(args);
    else
        AgcPlain(args);
    return true;
}

bool CAGCFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Scale", FILTER_PARAM_INT, &m_nScale, nullptr, SetScale);
    InitFilterParam(&info->params[1], this, "Window", FILTER_PARAM_INT, &m_nWindow, nullptr, SetWindow);
    return true;
}

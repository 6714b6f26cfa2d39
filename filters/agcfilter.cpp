#include "agcfilter.h"

#include "filtermanager.h"
#include "keyedvalue.h"
#include "lanekernels.h"

#include <cfloat>
#include <cmath>
#include <memory>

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

template <std::size_t L>
TRACEFX_ALWAYS_INLINE Lanes<L> Magnitude(const Lanes<L>& a)
{
    const l4 mask = Splat<l4>(0x7FFFFFFFFFFFFFFFll);
    Lanes<L> r;
    for (std::size_t k = 0; k < a.kVectors; ++k)
        r.v[k] = reinterpret_cast<d4>(reinterpret_cast<l4>(a.v[k]) & mask);
    return r;
}

TRACEFX_ALWAYS_INLINE d4 AtLeast(d4 v, d4 floor)
{
    return v < floor ? floor : v;
}

// Results of absurd values beyond what a float holds saturate instead of overflowing.
TRACEFX_ALWAYS_INLINE d4 Saturate(d4 v)
{
    const d4 most = Splat<d4>(static_cast<double>(FLT_MAX));
    return v > most ? most : v < -most ? -most : v;
}

struct AgcArgs {
    std::size_t n;
    std::size_t h;
    double gain;
    float* lanes;   // n x L: L traces side by side
    float* out;     // n x L: their result
};

// Sample j is divided by the mean of |s| over [j - h, j + h], clipped to the trace (also
// when the window is longer than the trace). The sum runs along the trace: sample j + h
// comes in first, then sample j - h - 1 leaves. L traces in lanes, one per lane; kFinite
// where all their values are tame, so that no quotient needs saturating.
template <bool kFused, bool kFinite, std::size_t L>
TRACEFX_ALWAYS_INLINE void AgcLanes(const AgcArgs& a)
{
    const std::size_t n = a.n;
    const std::size_t h = a.h;
    const std::size_t comeEnd = n > h ? n - h : 0;  // j < comeEnd: sample j + h comes in
    const std::size_t leaveStart = h + 1;           // j >= leaveStart: sample j - h - 1 leaves
    const std::size_t head = h < n ? h : n;
    const float* x = a.lanes;
    float* out = a.out;
    const d4 gain = Splat<d4>(a.gain);
    const d4 floorStart = Splat<d4>(kFloorStart);
    const d4 floorLater = Splat<d4>(kFloor);
    const WholeDivisor window = MakeWholeDivisor(2 * h + 1);
    const auto put = [&](std::size_t j, const Lanes<L>& mean, const d4& floor) TRACEFX_ALWAYS_INLINE_LAMBDA {
        const Lanes<L> gained = gain * LoadLanes<L>(x + j * L);
        Lanes<L> q;
        for (std::size_t k = 0; k < q.kVectors; ++k) {
            q.v[k] = gained.v[k] / AtLeast(mean.v[k], floor);
            if constexpr (!kFinite)
                q.v[k] = Saturate(q.v[k]);
        }
        StoreLanes(out + j * L, q);
    };
    // Near the ends of the trace, where the window is cut.
    Lanes<L> sum = {};
    const auto edge = [&](std::size_t j) TRACEFX_ALWAYS_INLINE_LAMBDA {
        if (j < comeEnd)
            sum = sum + Magnitude(LoadLanes<L>(x + (j + h) * L));
        if (j >= leaveStart)
            sum = sum - Magnitude(LoadLanes<L>(x + (j - h - 1) * L));
        const std::size_t lo = j > h ? j - h : 0;
        const std::size_t hi = j < comeEnd ? j + h : n - 1;
        put(j, Divide<kFused, L, kFinite>(sum, MakeWholeDivisor(hi - lo + 1)),
            j <= h ? floorStart : floorLater);
    };
    for (std::size_t k = 0; k < head; ++k)
        sum = sum + Magnitude(LoadLanes<L>(x + k * L));
    std::size_t j = 0;
    for (; j < std::min(leaveStart, n); ++j)
        edge(j);
    // The window is whole, and the later floor holds, for j in [leaveStart, comeEnd).
    for (; j < comeEnd; ++j) {
        sum = (sum + Magnitude(LoadLanes<L>(x + (j + h) * L))) - Magnitude(LoadLanes<L>(x + (j - h - 1) * L));
        put(j, Divide<kFused, L, kFinite>(sum, window), floorLater);
    }
    for (; j < n; ++j)
        edge(j);
}

// The L traces in a.lanes into a.out.
using Group = void (*)(bool tame, const AgcArgs& a);

template <bool kFused>
TRACEFX_ALWAYS_INLINE void AgcGroup(bool tame, const AgcArgs& a)
{
    if (tame)
        AgcLanes<kFused, true, kLanesOf<kFused>>(a);
    else
        AgcLanes<kFused, false, kLanesOf<kFused>>(a);
}

void AgcGroupPlain(bool tame, const AgcArgs& a)
{
    AgcGroup<false>(tame, a);
}

TRACEFX_AVX2 void AgcGroupAvx2(bool tame, const AgcArgs& a)
{
    AgcGroup<true>(tame, a);
}

// The traces through the lanes of each build; on a processor with AVX-512 the AVX2 build's
// groups are fed in 16 x 16 blocks.
template <bool kFused, std::size_t W, typename In, typename Out>
TRACEFX_ALWAYS_INLINE void AgcTraces(const In* src, Out* dst, std::size_t traces, const AgcArgs& a, Group group)
{
    ThroughLanes<kFused, kLanesOf<kFused>, W>(src, dst, a.n, traces, a.lanes, a.out,
                                              [&](bool tame, const Ahead&, const Ahead&)
                                                  TRACEFX_ALWAYS_INLINE_LAMBDA { group(tame, a); });
}

template <typename In, typename Out>
void AgcTracesPlain(const In* src, Out* dst, std::size_t traces, const AgcArgs& a)
{
    AgcTraces<false, 8>(src, dst, traces, a, AgcGroupPlain);
}

template <typename In, typename Out>
TRACEFX_AVX2 void AgcTracesAvx2(const In* src, Out* dst, std::size_t traces, const AgcArgs& a)
{
    AgcTraces<true, 8>(src, dst, traces, a, AgcGroupAvx2);
}

template <typename In, typename Out>
TRACEFX_AVX512 void AgcTracesAvx512(const In* src, Out* dst, std::size_t traces, const AgcArgs& a)
{
    AgcTraces<true, 16>(src, dst, traces, a, AgcGroupAvx2);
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

template <typename In, typename Out>
bool CAGCFilter::ApplyAlongTraces(const In* src, Out* dst, const MeasureInfo* info) const
{
    const std::size_t total = BlockSize(info);
    if (total == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    // A negative window from a definition file acts as a window of one sample.
    const std::size_t h = m_nWindow > 0 ? static_cast<std::size_t>(m_nWindow / 2) : 0;
    const double gain = g_is32bit ? m_nScale * 65536.0 : static_cast<double>(m_nScale);

    // Every value is written before it is read.
    const std::unique_ptr<float[]> lanes(new float[n * kMostLanes]);
    const std::unique_ptr<float[]> out(new float[n * kMostLanes]);
    const AgcArgs args{n, h, gain, lanes.get(), out.get()};
    if (tracefx::UseAvx512())
        AgcTracesAvx512(src, dst, traces, args);
    else if (tracefx::UseAvx2())
        AgcTracesAvx2(src, dst, traces, args);
    else
        AgcTracesPlain(src, dst, traces, args);
    return true;
}

// From and to floats, and the filter list's own conversions from and to its samples.
template bool CAGCFilter::ApplyAlongTraces(const float*, float*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const short*, float*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const int*, float*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const float*, short*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const float*, int*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const short*, short*, const MeasureInfo*) const;
template bool CAGCFilter::ApplyAlongTraces(const int*, int*, const MeasureInfo*) const;

bool CAGCFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    return ApplyAlongTraces(src, dst, info);
}

bool CAGCFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Scale", FILTER_PARAM_INT, &m_nScale, nullptr, SetScale);
    InitFilterParam(&info->params[1], this, "Window", FILTER_PARAM_INT, &m_nWindow, nullptr, SetWindow);
    return true;
}

/*
 * Implements the custom gain filter. It stores 32 points relative to a lower and an upper limit
 * and exposes them as absolute gains through getter and setter functions generated at compile
 * time, one pair per point. Load and Save use GAIN lines followed by UPPER and LOWER. Apply
 * multiplies each trace by a per-sample curve interpolated between the points. The curve is cached
 * with a snapshot of the points and limits it was built from, and every setter drops it.
 */
#include "customgainfilter.h"

#include "cpupath.h"
#include "keyedvalue.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Clamps the new upper limit to 0 to 100000, then lowers the lower limit if needed so lower <=
// upper. The relative points are kept, so absolute gains scale: with lower 1, upper 20 and a point
// at 0.5 (gain 10.5), setting upper to 10 gives 5.5.
void SetUpperLimit(CFilter* owner, const void* value)
{
    CCustomGainFilter* filter = static_cast<CCustomGainFilter*>(owner);
    SetFloatInRange(&filter->m_fUpper, *static_cast<const float*>(value), 0.0f, 100000.0f);
    filter->m_fLower = std::min(filter->m_fLower, filter->m_fUpper);
    filter->DropCurve();
}

// Mirror of SetUpperLimit: the upper limit is raised to the lower one when needed.
void SetLowerLimit(CFilter* owner, const void* value)
{
    CCustomGainFilter* filter = static_cast<CCustomGainFilter*>(owner);
    SetFloatInRange(&filter->m_fLower, *static_cast<const float*>(value), 0.0f, 100000.0f);
    filter->m_fUpper = std::max(filter->m_fUpper, filter->m_fLower);
    filter->DropCurve();
}

// A parameter entry carries a plain function, so each point has its own pair.
template <int K>
float GetGain(CFilter* owner)
{
    return static_cast<CCustomGainFilter*>(owner)->GetGainPoint(K);
}

template <int K>
void SetGain(CFilter* owner, const void* value)
{
    static_cast<CCustomGainFilter*>(owner)->SetGainPoint(K, *static_cast<const float*>(value));
}

// Expands the index pack so that entry K points to GetGain<K>.
template <int... K>
constexpr std::array<FilterFloatGetter, sizeof...(K)> MakeGetters(std::integer_sequence<int, K...>)
{
    return {&GetGain<K>...};
}

template <int... K>
constexpr std::array<FilterSetter, sizeof...(K)> MakeSetters(std::integer_sequence<int, K...>)
{
    return {&SetGain<K>...};
}

// Thirty-two getters and setters; entry k serves point k.
constexpr auto kGetters = MakeGetters(std::make_integer_sequence<int, CCustomGainFilter::kPoints>());
constexpr auto kSetters = MakeSetters(std::make_integer_sequence<int, CCustomGainFilter::kPoints>());

constexpr const char* kGainLabels[CCustomGainFilter::kPoints] = {
    "Gain 1",  "Gain 2",  "Gain 3",  "Gain 4",  "Gain 5",  "Gain 6",  "Gain 7",  "Gain 8",
    "Gain 9",  "Gain 10", "Gain 11", "Gain 12", "Gain 13", "Gain 14", "Gain 15", "Gain 16",
    "Gain 17", "Gain 18", "Gain 19", "Gain 20", "Gain 21", "Gain 22", "Gain 23", "Gain 24",
    "Gain 25", "Gain 26", "Gain 27", "Gain 28", "Gain 29", "Gain 30", "Gain 31", "Gain 32",
};

// Absurd limits from a definition file may give gains beyond what a float holds.
float ToFloat(double v)
{
    // Clamps to plus or minus FLT_MAX instead of letting the cast give infinity; NaN passes
    // through unchanged.
    return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : static_cast<float>(v);
}

using namespace tracefx::lanes;

// The block holds total samples as traces of n samples each, back to back. Every trace is
// multiplied elementwise by the curve, eight lanes at a time, then a scalar tail: for n = 21,
// samples 0 to 15 are done as vectors and 16 to 20 singly. Each lane does one float multiply, so
// both builds give the same bits.
TRACEFX_ALWAYS_INLINE void GainBody(const float* src, float* dst, std::size_t total, std::size_t n,
                                    const float* curve)
{
    for (std::size_t t = 0; t < total; t += n) {
        const float* s = src + t;
        float* d = dst + t;
        std::size_t j = 0;
        for (; j + 8 <= n; j += 8)
            Store(d + j, Load<f8>(s + j) * Load<f8>(curve + j));
        for (; j < n; ++j)
            d[j] = s[j] * curve[j];
    }
}

void GainPlain(const float* src, float* dst, std::size_t total, std::size_t n, const float* curve)
{
    GainBody(src, dst, total, n, curve);
}

TRACEFX_AVX2 void GainAvx2(const float* src, float* dst, std::size_t total, std::size_t n, const float* curve)
{
    GainBody(src, dst, total, n, curve);
}

}  // namespace

float CCustomGainFilter::GetGainPoint(int k) const
{
    if (k < 0 || k >= kPoints)
        return 0.0f;
    return m_fLower + (m_fUpper - m_fLower) * m_gain[k];
}

// Inverse of GetGainPoint: lower 1, upper 20 and gain 10.5 give 0.5. An infinite or NaN quotient
// becomes 0.
float CCustomGainFilter::ToRelative(float gain) const
{
    const float range = m_fUpper - m_fLower;
    if (range == 0.0f)
        return 0.0f;
    const float relative = (gain - m_fLower) / range;
    return std::isfinite(relative) ? relative : 0.0f;
}

// Starts from the present gain, so an input SetFloatInRange does not accept leaves the point and
// the cached curve as they are.
void CCustomGainFilter::SetGainPoint(int k, float v)
{
    if (k < 0 || k >= kPoints)
        return;
    const float current = GetGainPoint(k);
    float accepted = current;
    SetFloatInRange(&accepted, v, m_fLower, m_fUpper);
    if (accepted == current)
        return;
    m_gain[k] = ToRelative(accepted);
    DropCurve();
}

bool CCustomGainFilter::Load(std::istream& in)
{
    // A GAIN line without a number keeps the point's present gain.
    float gains[kPoints];
    for (int k = 0; k < kPoints; ++k)
        gains[k] = GetGainPoint(k);
    for (float& gain : gains)
        if (!ReadValue(in, "GAIN", &gain))
            return false;
    // Points become relative only after both limits are read, so the file's absolute gains survive
    // the new limits.
    if (!ReadValue(in, "UPPER", &m_fUpper) || !ReadValue(in, "LOWER", &m_fLower))
        return false;
    for (int k = 0; k < kPoints; ++k)
        m_gain[k] = ToRelative(gains[k]);
    DropCurve();
    return true;
}

bool CCustomGainFilter::Save(std::ostream& out)
{
    for (int k = 0; k < kPoints; ++k) {
        const float gain = GetGainPoint(k);
        if (!WriteValue(out, "GAIN", &gain))
            return false;
    }
    return WriteValue(out, "UPPER", &m_fUpper) && WriteValue(out, "LOWER", &m_fLower);
}

void CCustomGainFilter::BuildCurve(int n)
{
    m_curve.clear();
    if (n <= 0)
        return;
    m_curve.resize(static_cast<std::size_t>(n));
    // Sample i sits at x = i * 31 / n between points floor(x) and the next. For n = 62, sample 3
    // is at x = 1.5, halfway between points 1 and 2.
    const double step = 31.0 / n;
    double x = 0.0;
    for (float& gain : m_curve) {
        // x stays below 31; the limit only guards the rounding of very long sums.
        const int p = std::min(static_cast<int>(x), kPoints - 2);
        const double g0 = GetGainPoint(p);
        const double g1 = GetGainPoint(p + 1);
        gain = ToFloat(g0 + (g1 - g0) * (x - p));
        x += step;
    }
    std::memcpy(m_curveGain, m_gain, sizeof m_gain);
    m_curveLower = m_fLower;
    m_curveUpper = m_fUpper;
}

bool CCustomGainFilter::CurveFits(int n) const
{
    // Compares bits, so a NaN limit still matches itself, while -0 and +0 differ and force a
    // rebuild.
    return !m_curve.empty() && m_curve.size() == static_cast<std::size_t>(n) &&
           std::memcmp(m_curveGain, m_gain, sizeof m_gain) == 0 &&
           std::memcmp(&m_curveLower, &m_fLower, sizeof m_fLower) == 0 &&
           std::memcmp(&m_curveUpper, &m_fUpper, sizeof m_fUpper) == 0;
}

bool CCustomGainFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    const std::size_t total = BlockSize(info);
    if (total == 0)
        return true;
    // The curve has info->samples entries, which is also the trace length the gain loop steps by.
    if (!CurveFits(info->samples))
        BuildCurve(info->samples);
    if (tracefx::UseAvx2())
        GainAvx2(src, dst, total, m_curve.size(), m_curve.data());
    else
        GainPlain(src, dst, total, m_curve.size(), m_curve.data());
    return true;
}

bool CCustomGainFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2 + kPoints);
    InitFilterParam(&info->params[0], this, "Upper limit", FILTER_PARAM_FLOAT, &m_fUpper, nullptr, SetUpperLimit);
    InitFilterParam(&info->params[1], this, "Lower Limit", FILTER_PARAM_FLOAT, &m_fLower, nullptr, SetLowerLimit);
    for (int k = 0; k < kPoints; ++k)
        InitFilterParam(&info->params[2 + k], this, kGainLabels[k], FILTER_PARAM_FLOAT, nullptr,
                        reinterpret_cast<FilterGetter>(kGetters[static_cast<std::size_t>(k)]),
                        kSetters[static_cast<std::size_t>(k)]);
    return true;
}

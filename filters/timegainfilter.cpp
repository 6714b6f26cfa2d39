/*
 * Builds a gain per sample and caches it with the parameters and sampling frequency it came from.
 * The gain is 1 up to the start sample; after it, the gain is the exponential of the time times
 * the exponent, capped at 10, plus the linear factor times the time. Apply finds the largest
 * positive product of sample and gain over the block, then multiplies each sample by its gain,
 * divides by that product and multiplies by the data's full scale. Both the search and the scaling
 * have an eight-lane body compiled plain and for AVX2. PrepareCurve, LargestProduct and Scale
 * split Apply so that a caller can search all strips before scaling any.
 */
#include "timegainfilter.h"

#include "cpupath.h"
#include "filtermanager.h"
#include "keyedvalue.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

void SetStart(CFilter* owner, const void* value)
{
    CTimeGainFilter* filter = static_cast<CTimeGainFilter*>(owner);
    SetIntInRange(&filter->m_nStart, *static_cast<const int*>(value), 0, 4096);
    // Dropping the curve makes GetCurve null until the next build.
    filter->DropCurve();
}

void SetLinear(CFilter* owner, const void* value)
{
    CTimeGainFilter* filter = static_cast<CTimeGainFilter*>(owner);
    filter->m_fLinear = *static_cast<const float*>(value);
    filter->DropCurve();
}

void SetExponent(CFilter* owner, const void* value)
{
    CTimeGainFilter* filter = static_cast<CTimeGainFilter*>(owner);
    filter->m_fExponent = *static_cast<const float*>(value);
    filter->DropCurve();
}

// Parameters are not range-checked, so a gain may exceed what a float holds.
float GainToFloat(double gain)
{
    if (gain > FLT_MAX)
        return FLT_MAX;
    if (gain < -FLT_MAX)
        return -FLT_MAX;
    // A NaN gain passes both tests and stays NaN.
    return static_cast<float>(gain);
}

template <typename T>
bool SameBits(const T& a, const T& b)
{
    // The comparison is bitwise, so a NaN parameter matches itself and the curve is reused, while
    // -0 against 0 forces a rebuild.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

using namespace tracefx::lanes;

// The largest product over eight lanes of samples, then over the lanes: a maximum comes
// out the same in any order (a NaN product never counts, neither does -0 against 0).
TRACEFX_ALWAYS_INLINE float LargestBody(const float* src, std::size_t traces, std::size_t n, const float* gain)
{
    // Both maxima start at 0, so only positive products count and an all-negative block gives 0.
    // Example: products -5, 3 and NaN give 3.
    f8 most = {};
    float largest = 0.0f;
    for (std::size_t t = 0; t < traces; ++t) {
        // Traces lie one after another, n values each, and every trace uses the same gain entry
        // for the same sample.
        const float* s = src + t * n;
        std::size_t j = 0;
        for (; j + 8 <= n; j += 8) {
            const f8 p = Load<f8>(s + j) * Load<f8>(gain + j);
            most = p > most ? p : most;
        }
        for (; j < n; ++j) {
            const float p = s[j] * gain[j];
            largest = p > largest ? p : largest;
        }
    }
    for (int k = 0; k < 8; ++k)
        largest = most[k] > largest ? most[k] : largest;
    return largest;
}

float LargestPlain(const float* src, std::size_t traces, std::size_t n, const float* gain)
{
    return LargestBody(src, traces, n, gain);
}

TRACEFX_AVX2 float LargestAvx2(const float* src, std::size_t traces, std::size_t n, const float* gain)
{
    return LargestBody(src, traces, n, gain);
}

TRACEFX_ALWAYS_INLINE void ScaleBody(const float* src, float* dst, std::size_t traces, std::size_t n,
                                     const float* gain, float largest, float fullScale)
{
    for (std::size_t t = 0; t < traces; ++t) {
        const float* s = src + t * n;
        float* d = dst + t * n;
        std::size_t j = 0;
        for (; j + 8 <= n; j += 8)
            Store(d + j, Load<f8>(s + j) * Load<f8>(gain + j) / largest * fullScale);
        for (; j < n; ++j)
            d[j] = s[j] * gain[j] / largest * fullScale;
    }
}

void ScalePlain(const float* src, float* dst, std::size_t traces, std::size_t n, const float* gain, float largest,
                float fullScale)
{
    ScaleBody(src, dst, traces, n, gain, largest, fullScale);
}

TRACEFX_AVX2 void ScaleAvx2(const float* src, float* dst, std::size_t traces, std::size_t n, const float* gain,
                            float largest, float fullScale)
{
    ScaleBody(src, dst, traces, n, gain, largest, fullScale);
}

}  // namespace

bool CTimeGainFilter::Load(std::istream& in)
{
    // Reading stops at the first failed value. The curve is not dropped, but CurveFits sees the
    // new values and Apply rebuilds it.
    return ReadValue(in, "START", &m_nStart) && ReadValue(in, "LINEAR", &m_fLinear) &&
           ReadValue(in, "EXPONENT", &m_fExponent);
}

bool CTimeGainFilter::Save(std::ostream& out)
{
    return WriteValue(out, "START", &m_nStart) && WriteValue(out, "LINEAR", &m_fLinear) &&
           WriteValue(out, "EXPONENT", &m_fExponent);
}

void CTimeGainFilter::BuildCurve(const MeasureInfo* info)
{
    m_curve.clear();
    if (!info || info->samples <= 0)
        return;
    const double frequency = info->samplingFrequency;
    // Example: 1000 Hz gives 0.001 s per sample. A zero, negative or NaN frequency fails the test
    // below.
    double dt = 1.0 / frequency;
    // Without a usable sampling frequency there is no time axis: every gain is 1.
    if (!(frequency > 0.0) || !std::isfinite(dt))
        dt = 0.0;
    m_curve.resize(static_cast<std::size_t>(info->samples));
    for (std::size_t i = 0; i < m_curve.size(); ++i) {
        // Example: start 100, sample 150, 1000 Hz and both factors 1 give t = 0.05 and a gain of
        // exp(0.05) + 0.05, about 1.10.
        double t = (static_cast<double>(i) - static_cast<double>(m_nStart)) * dt;
        if (t > DBL_MAX)
            t = DBL_MAX;  // so that a zero factor still gives a zero term
        double gain = 1.0;
        if (t > 0.0) {
            double e = t * m_fExponent;
            // The cap keeps the exponential term at or below exp(10), about 22026.
            if (e > 10.0)
                e = 10.0;
            gain = std::exp(e) + m_fLinear * t;
        }
        m_curve[i] = GainToFloat(gain);
    }
    m_curveStart = m_nStart;
    m_curveExponent = m_fExponent;
    m_curveLinear = m_fLinear;
    m_curveFrequency = frequency;
}

bool CTimeGainFilter::CurveFits(const MeasureInfo* info) const
{
    // The curve must exist, match the block's sample count, and come from the current parameters
    // and frequency.
    return !m_curve.empty() && m_curve.size() == static_cast<std::size_t>(info->samples) &&
           m_curveStart == m_nStart && SameBits(m_curveExponent, m_fExponent) &&
           SameBits(m_curveLinear, m_fLinear) && SameBits(m_curveFrequency, info->samplingFrequency);
}

void CTimeGainFilter::PrepareCurve(const MeasureInfo* info)
{
    if (!CurveFits(info))
        BuildCurve(info);
}

float CTimeGainFilter::LargestProduct(const float* src, std::size_t traces) const
{
    const std::size_t n = m_curve.size();
    // Call this after PrepareCurve. A maximum taken over parts of the block equals the maximum
    // over all of it.
    if (n == 0 || traces == 0)
        return 0.0f;
    return tracefx::UseAvx2() ? LargestAvx2(src, traces, n, m_curve.data())
                              : LargestPlain(src, traces, n, m_curve.data());
}

void CTimeGainFilter::Scale(const float* src, float* dst, std::size_t traces, float largest) const
{
    const std::size_t n = m_curve.size();
    // No product above 0: the block stays as it is.
    if (largest == 0.0f) {
        // In place there is nothing to copy.
        if (dst != src)
            std::memcpy(dst, src, traces * n * sizeof(float));
        return;
    }
    // Example: on 16-bit data, a largest product of 500 maps to 32767.
    const float fullScale = g_is32bit ? 2147483648.0f : 32767.0f;
    if (tracefx::UseAvx2())
        ScaleAvx2(src, dst, traces, n, m_curve.data(), largest, fullScale);
    else
        ScalePlain(src, dst, traces, n, m_curve.data(), largest, fullScale);
}

bool CTimeGainFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    // An empty block leaves the curve untouched.
    if (BlockSize(info) == 0)
        return true;
    PrepareCurve(info);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    // Only positive products count: the largest gained value reaches full scale.
    Scale(src, dst, traces, LargestProduct(src, traces));
    return true;
}

bool CTimeGainFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 3);
    InitFilterParam(&info->params[0], this, "Start sample", FILTER_PARAM_INT, &m_nStart, nullptr, SetStart);
    InitFilterParam(&info->params[1], this, "Linear", FILTER_PARAM_FLOAT, &m_fLinear, nullptr, SetLinear);
    InitFilterParam(&info->params[2], this, "Exponent", FILTER_PARAM_FLOAT, &m_fExponent, nullptr, SetExponent);
    return true;
}

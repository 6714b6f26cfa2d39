/*
 * Zeroes every sample whose magnitude does not exceed the filter's level and copies the rest. The
 * eight-lane body is compiled twice, plain and for AVX2, and one is chosen on each call. The level
 * is a float in memory, bounded by the data width, and a saturated int in the file.
 */
#include "thresholdfilter.h"

#include "cpupath.h"
#include "filtermanager.h"
#include "keyedvalue.h"

#include <cmath>
#include <limits>

namespace {

void SetLevel(CFilter* owner, const void* value)
{
    CThresholdFilter* filter = static_cast<CThresholdFilter*>(owner);
    // The bounds follow the width of the data last applied or edited.
    const float hi = g_is32bit ? 3.2e9f : 100000.0f;
    SetFloatInRange(&filter->m_fLevel, *static_cast<const float*>(value), 0.0f, hi);
}

using namespace tracefx::lanes;

TRACEFX_ALWAYS_INLINE void ThresholdBody(const float* src, float* dst, std::size_t total, float level)
{
    f8 levels;
    i8 magnitude;
    for (int k = 0; k < 8; ++k) {
        levels[k] = level;
        magnitude[k] = 0x7FFFFFFF;
    }
    const f8 zero = {};
    std::size_t i = 0;
    for (; i + 8 <= total; i += 8) {
        const f8 v = Load<f8>(src + i);
        // Clearing the sign bit gives the magnitude, and a NaN compares false and becomes 0.
        // Example with level 10: -12 stays, while 5 and 10 become 0.
        const f8 a = reinterpret_cast<f8>(reinterpret_cast<i8>(v) & magnitude);
        Store(dst + i, a > levels ? v : zero);
    }
    for (; i < total; ++i)
        dst[i] = std::fabs(src[i]) > level ? src[i] : 0.0f;
}

void ThresholdPlain(const float* src, float* dst, std::size_t total, float level)
{
    ThresholdBody(src, dst, total, level);
}

TRACEFX_AVX2 void ThresholdAvx2(const float* src, float* dst, std::size_t total, float level)
{
    ThresholdBody(src, dst, total, level);
}

}  // namespace

int CThresholdFilter::GetFileLevel() const
{
    // 32-bit data allows levels beyond the int range; those are stored saturated.
    if (std::isnan(m_fLevel))
        return 0;
    // Example: 3.2e9 gives INT_MAX, 12.7 gives 12 and NaN gives 0.
    if (m_fLevel >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (m_fLevel <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(m_fLevel);
}

bool CThresholdFilter::Load(std::istream& in)
{
    int level = GetFileLevel();
    // The read starts from the current level in file form, and the level read is not clamped to
    // the setter's bounds.
    if (!ReadValue(in, "LEVEL", &level))
        return false;
    m_fLevel = static_cast<float>(level);
    return true;
}

bool CThresholdFilter::Save(std::ostream& out)
{
    const int level = GetFileLevel();
    return WriteValue(out, "LEVEL", &level);
}

bool CThresholdFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    // The whole block is one flat run of values, so traces play no part.
    if (tracefx::UseAvx2())
        ThresholdAvx2(src, dst, BlockSize(info), m_fLevel);
    else
        ThresholdPlain(src, dst, BlockSize(info), m_fLevel);
    return true;
}

bool CThresholdFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 1);
    InitFilterParam(&info->params[0], this, "Threshold", FILTER_PARAM_FLOAT, &m_fLevel, nullptr, SetLevel);
    return true;
}

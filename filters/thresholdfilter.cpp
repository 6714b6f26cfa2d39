#include "thresholdfilter.h"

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

}  // namespace

int CThresholdFilter::GetFileLevel() const
{
    // 32-bit data allows levels beyond the int range; those are stored saturated.
    if (std::isnan(m_fLevel))
        return 0;
    if (m_fLevel >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (m_fLevel <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(m_fLevel);
}

bool CThresholdFilter::Load(std::istream& in)
{
    int level = GetFileLevel();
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
    const std::size_t total = BlockSize(info);
    const float level = m_fLevel;
    for (std::size_t i = 0; i < total; ++i)
        dst[i] = std::fabs(src[i]) > level ? src[i] : 0.0f;
    return true;
}

bool CThresholdFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 1);
    InitFilterParam(&info->params[0], this, "Threshold", FILTER_PARAM_FLOAT, &m_fLevel, nullptr, SetLevel);
    return true;
}

#include "firfilter.h"

#include "keyedvalue.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kLengthLimit = 500;

void SetLow(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nLow, *static_cast<const int*>(value), 0, kLengthLimit);
}

void SetHigh(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nHigh, *static_cast<const int*>(value), 0, kLengthLimit);
}

}  // namespace

const char* CFIRFilter::GetName() const
{
    return "FIR";
}

int CFIRFilter::GetType() const
{
    return 11;
}

bool CFIRFilter::Load(std::istream& in)
{
    return ReadValue(in, "LOW", &m_nLow) && ReadValue(in, "HIGH", &m_nHigh);
}

bool CFIRFilter::Save(std::ostream& out)
{
    return WriteValue(out, "LOW", &m_nLow) && WriteValue(out, "HIGH", &m_nHigh);
}

bool CFIRFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Low", FILTER_PARAM_INT, &m_nLow, nullptr, SetLow);
    InitFilterParam(&info->params[1], this, "High", FILTER_PARAM_INT, &m_nHigh, nullptr, SetHigh);
    return true;
}

std::size_t CFIRFilter::HalfWidth(int length)
{
    return length > 1 ? static_cast<std::size_t>(length / 2) : 0;
}

void CFIRFilter::BoxAverage(const float* x, std::size_t n, std::size_t h, double* means)
{
    if (n == 0)
        return;
    h = std::min(h, (n - 1) / 2);
    if (h == 0) {
        // A window of one value is the value itself.
        for (std::size_t j = 0; j < n; ++j)
            means[j] = x[j];
        return;
    }
    const std::size_t w = 2 * h + 1;
    double sum = 0.0;
    for (std::size_t k = 0; k < h; ++k)
        sum += x[k];
    for (std::size_t k = h; k < w; ++k) {
        sum += x[k];
        means[k - h] = sum / static_cast<double>(k + 1);
    }
    for (std::size_t k = w; k < n; ++k) {
        sum = (sum + x[k]) - x[k - w];
        means[k - h] = sum / static_cast<double>(w);
    }
    for (std::size_t j = n - h; j < n; ++j) {
        const std::size_t leaving = j - h - 1;
        sum -= x[leaving];
        means[j] = sum / static_cast<double>(n - leaving - 1);
    }
}

void CFIRFilter::FilterSeries(const float* x, std::size_t n, std::size_t highHalf, std::size_t lowHalf,
                              MovingAverage average, float* background, double* means, float* out)
{
    average(x, n, highHalf, means);
    for (std::size_t j = 0; j < n; ++j)
        background[j] = static_cast<float>(x[j] - means[j]);
    average(background, n, lowHalf, means);
    for (std::size_t j = 0; j < n; ++j)
        out[j] = static_cast<float>(means[j]);
}

bool CFIRFilter::ApplyAlongTraces(const float* src, float* dst, const MeasureInfo* info,
                                  MovingAverage average) const
{
    if (BlockSize(info) == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    std::vector<float> background(n);
    std::vector<double> means(n);
    for (std::size_t t = 0; t < traces; ++t)
        FilterSeries(src + t * n, n, HalfWidth(m_nHigh), HalfWidth(m_nLow), average, background.data(),
                     means.data(), dst + t * n);
    return true;
}

bool CFIRFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    return ApplyAlongTraces(src, dst, info, BoxAverage);
}

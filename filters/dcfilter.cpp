/*
 * Implements the DC adjustment filter. Apply asks GetWindow for a sample window [lo, hi) that fits
 * inside the trace, then DcBody takes each trace's mean over that window and writes the trace
 * minus that mean to dst. DcBody is compiled twice, once plainly and once under TRACEFX_AVX2, and
 * Apply chooses between them on each call through tracefx::UseAvx2. The two parameter setters keep
 * start no greater than end, whichever one is edited, and Load and Save keep the pair under the
 * keys START and END.
 */
#include "dcfilter.h"

#include "cpupath.h"
#include "keyedvalue.h"

#include <algorithm>

namespace {

// Stores the new start through SetIntInRange with the bounds 0 and 4096, then raises the end to it
// if the end lies below. Start 100 with end 0, the default window, sets end to 100, so GetWindow
// stops using the default.
void SetStart(CFilter* owner, const void* value)
{
    CDCFilter* filter = static_cast<CDCFilter*>(owner);
    SetIntInRange(&filter->m_nStart, *static_cast<const int*>(value), 0, 4096);
    if (filter->m_nEnd < filter->m_nStart)
        filter->m_nEnd = filter->m_nStart;
}

// Mirror of SetStart: the start is lowered to the new end, so setting end 0 also sets start 0 and
// brings back the default window.
void SetEnd(CFilter* owner, const void* value)
{
    CDCFilter* filter = static_cast<CDCFilter*>(owner);
    SetIntInRange(&filter->m_nEnd, *static_cast<const int*>(value), 0, 4096);
    if (filter->m_nStart > filter->m_nEnd)
        filter->m_nStart = filter->m_nEnd;
}

using namespace tracefx::lanes;

// The number of traces whose sums DcBody keeps going at once, and the size of its means array.
constexpr std::size_t kLanes = 8;

// Each trace's sum runs over its window in order; eight traces at a time keep eight sums
// going side by side instead of waiting on one.
TRACEFX_ALWAYS_INLINE void DcBody(const float* src, float* dst, std::size_t traces, std::size_t n, std::size_t lo,
                                  std::size_t hi)
{
    // GetWindow returns hi > lo for any trace with samples, so the count is at least 1 and the
    // divisions below never divide by zero.
    const float count = static_cast<float>(hi - lo);
    float means[kLanes];
    // Traces go in groups of eight, and the last group may be partial: 21 traces give groups of 8,
    // 8 and 5.
    for (std::size_t t0 = 0; t0 < traces; t0 += kLanes) {
        const std::size_t group = std::min(kLanes, traces - t0);
        const float* s = src + t0 * n;
        // Both branches add each trace's samples in ascending j, so a trace gets the same mean
        // whether or not its group is full.
        if (group == kLanes) {
            float sums[kLanes] = {};
            for (std::size_t j = lo; j < hi; ++j)
                for (std::size_t k = 0; k < kLanes; ++k)
                    sums[k] += s[k * n + j];
            for (std::size_t k = 0; k < kLanes; ++k)
                means[k] = sums[k] / count;
        } else {
            for (std::size_t k = 0; k < group; ++k) {
                float sum = 0.0f;
                for (std::size_t j = lo; j < hi; ++j)
                    sum += s[k * n + j];
                means[k] = sum / count;
            }
        }
        // Eight floats are subtracted at a time through f8 vectors, and the rest one by one: with
        // n = 20, vectors cover 0 to 15 and the scalar loop covers 16 to 19.
        for (std::size_t k = 0; k < group; ++k) {
            const float* in = s + k * n;
            float* out = dst + (t0 + k) * n;
            const float mean = means[k];
            std::size_t j = 0;
            for (; j + 8 <= n; j += 8)
                Store(out + j, Load<f8>(in + j) - mean);
            for (; j < n; ++j)
                out[j] = in[j] - mean;
        }
    }
}

void DcPlain(const float* src, float* dst, std::size_t traces, std::size_t n, std::size_t lo, std::size_t hi)
{
    DcBody(src, dst, traces, n, lo, hi);
}

TRACEFX_AVX2 void DcAvx2(const float* src, float* dst, std::size_t traces, std::size_t n, std::size_t lo,
                         std::size_t hi)
{
    DcBody(src, dst, traces, n, lo, hi);
}

}  // namespace

// END is read only after START succeeded, because && stops at the first failure.
bool CDCFilter::Load(std::istream& in)
{
    return ReadValue(in, "START", &m_nStart) && ReadValue(in, "END", &m_nEnd);
}

bool CDCFilter::Save(std::ostream& out)
{
    return WriteValue(out, "START", &m_nStart) && WriteValue(out, "END", &m_nEnd);
}

// The default, m_nEnd 0 with 1000 samples, gives hi 999 and lo min(998, 800) = 800, so the window
// is [800, 999) and the last sample stays out of it.
void CDCFilter::GetWindow(int samples, int& lo, int& hi) const
{
    if (samples <= 0) {
        lo = hi = 0;
        return;
    }
    if (m_nEnd == 0) {
        hi = samples - 1;
        lo = std::min(samples - 2, static_cast<int>(0.8 * samples));
    } else {
        // Explicit values: start 50, end 30 on 100 samples give lo 50 and hi 30, which the step
        // below turns into [50, 51).
        lo = std::min(m_nStart, samples - 2);
        hi = std::min(m_nEnd, samples - 1);
    }
    // Values from a definition file may describe no sample at all (start = end, a
    // negative start, a one-sample trace): keep at least one sample, inside the trace.
    lo = std::clamp(lo, 0, samples - 1);
    // A one-sample trace gives lo -1 and hi 0 here, and after the clamp that becomes [0, 1).
    if (hi <= lo)
        hi = lo + 1;
}

bool CDCFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    // With nothing to process, dst is left untouched and Apply still reports success.
    if (BlockSize(info) == 0)
        return true;
    int lo = 0;
    int hi = 0;
    GetWindow(info->samples, lo, hi);
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    if (tracefx::UseAvx2())
        DcAvx2(src, dst, traces, n, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi));
    else
        DcPlain(src, dst, traces, n, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi));
    return true;
}

bool CDCFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Start sample", FILTER_PARAM_INT, &m_nStart, nullptr, SetStart);
    InitFilterParam(&info->params[1], this, "End sample", FILTER_PARAM_INT, &m_nEnd, nullptr, SetEnd);
    return true;
}

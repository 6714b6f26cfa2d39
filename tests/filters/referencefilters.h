/*
 * Reference versions of each filter the list knows, and of the list itself, working on blocks
 * stored trace after trace with Samples() values per trace. ApplyList converts the samples to
 * float and passes each enabled filter to ApplyFilter. ApplyFilter picks the matching reference by
 * exact class, and for any other class the caller falls back to the filter's own Apply. The list
 * then converts the result back with ToSample. Fir and Hfir share FirSeries, which runs one of the
 * two moving averages twice.
 */
#pragma once

// The filters and the list as plain loops over whole blocks: one trace, one sample at a
// time, every sum and product in the order the filters define. The fast code of the
// library (strips, lanes across traces, instruction sets chosen at run time) must give
// the same bits as these.

#include "agcfilter.h"
#include "customgainfilter.h"
#include "dcfilter.h"
#include "delmeanfilter.h"
#include "filtermanager.h"
#include "firfilter.h"
#include "hfirfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "thresholdfilter.h"
#include "timegainfilter.h"
#include "triangularfirfilter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <vector>

namespace reference {

// Trace t of a block starts at index t * Samples(info), and every function below indexes that way.
inline std::size_t Samples(const MeasureInfo& info)
{
    return static_cast<std::size_t>(info.samples);
}

inline std::size_t Traces(const MeasureInfo& info)
{
    return static_cast<std::size_t>(info.traces);
}

// The mean is a float sum of samples lo to hi - 1 from GetWindow, in index order, and it is
// subtracted from every sample of the trace, not only from those in the window; lo = 2 and hi = 6
// give (s[2] + s[3] + s[4] + s[5]) / 4.
inline void Dc(const CDCFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info);
    int lo = 0, hi = 0;
    f.GetWindow(info.samples, lo, hi);
    const float count = static_cast<float>(hi - lo);
    for (std::size_t t = 0; t < Traces(info); ++t) {
        const float* s = src + t * n;
        float* d = dst + t * n;
        float sum = 0.0f;
        for (int j = lo; j < hi; ++j)
            sum += s[j];
        const float mean = sum / count;
        for (std::size_t j = 0; j < n; ++j)
            d[j] = s[j] - mean;
    }
}

// A sample is kept only when its magnitude is strictly above the level: with level 5, both 5 and
// -5 become 0 while -6 stays; a NaN fails the comparison and becomes 0.
inline void Threshold(const CThresholdFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    for (std::size_t i = 0; i < Samples(info) * Traces(info); ++i)
        dst[i] = std::fabs(src[i]) > f.m_fLevel ? src[i] : 0.0f;
}

// The curve is the filter's own (built the same way for every path).
inline void CustomGain(CCustomGainFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info);
    // The curve is rebuilt from the filter's current points and limits for this trace length on
    // every call, so edited points take effect on the next block.
    f.BuildCurve(info.samples);
    const float* curve = f.GetCurve();
    for (std::size_t t = 0; t < Traces(info); ++t)
        for (std::size_t j = 0; j < n; ++j)
            dst[t * n + j] = src[t * n + j] * curve[j];
}

inline void TimeGain(CTimeGainFilter& f, const float* src, float* dst, const MeasureInfo& info, bool is32bit)
{
    const std::size_t n = Samples(info), total = n * Traces(info);
    f.BuildCurve(&info);
    const float* gain = f.GetCurve();
    // largest starts at 0, so negative products never count and NaN products fail the comparison;
    // if every product is zero or negative it stays 0 and the block is copied unchanged.
    float largest = 0.0f;
    for (std::size_t i = 0; i < total; ++i) {
        const float p = src[i] * gain[i % n];
        largest = p > largest ? p : largest;
    }
    if (largest == 0.0f) {
        std::memcpy(dst, src, total * sizeof(float));
        return;
    }
    // Each gained sample is divided by the largest and then multiplied by full scale, in that
    // order: with largest 100, a product of 50 gives 50 / 100 * 32767 = 16383.5 for 16-bit data.
    const float fullScale = is32bit ? 2147483648.0f : 32767.0f;
    for (std::size_t i = 0; i < total; ++i)
        dst[i] = src[i] * gain[i % n] / largest * fullScale;
}

// Clamping in double before narrowing turns a quotient too large for float into plus or minus
// FLT_MAX instead of infinity; NaN fails both tests and stays NaN.
inline float SaturateToFloat(double v)
{
    return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : static_cast<float>(v);
}

inline void Agc(const CAGCFilter& f, const float* src, float* dst, const MeasureInfo& info, bool is32bit)
{
    const std::size_t n = Samples(info);
    // A window of 0, 1 or any negative value gives half width 0; an even window of 20 gives the
    // same half width, 10, as 21.
    const std::size_t h = f.m_nWindow > 0 ? static_cast<std::size_t>(f.m_nWindow / 2) : 0;
    // For 32-bit data the scale is multiplied by 65536, so a scale of 5000 becomes 327680000.
    const double gain = is32bit ? f.m_nScale * 65536.0 : static_cast<double>(f.m_nScale);
    for (std::size_t t = 0; t < Traces(info); ++t) {
        const float* s = src + t * n;
        float* d = dst + t * n;
        double sum = 0.0;
        // The sum starts with the first h magnitudes, or the whole trace if it is shorter; at each
        // j the sample h ahead enters before the sample h + 1 behind leaves, and the library must
        // match the rounding of that order.
        for (std::size_t k = 0; k < std::min(h, n); ++k)
            sum += std::fabs(s[k]);
        for (std::size_t j = 0; j < n; ++j) {
            if (j + h < n)
                sum = sum + std::fabs(s[j + h]);
            if (j > h)
                sum = sum - std::fabs(s[j - h - 1]);
            // The window is j - h to j + h clipped to the trace: with h = 2 and n = 10, j = 0
            // averages 3 samples, j = 3 averages samples 1 to 5, and j = 9 averages samples 7 to
            // 9.
            const std::size_t lo = j > h ? j - h : 0;
            const std::size_t hi = j + h < n ? j + h : n - 1;
            const double mean = sum / static_cast<double>(hi - lo + 1);
            // The first h + 1 samples use the smaller floor, 0.0005, and later samples use 0.005,
            // so a near-silent mean never divides by less than its floor.
            const double floor = j <= h ? 0.0005 : 0.005;
            const double divisor = mean < floor ? floor : mean;
            d[j] = SaturateToFloat(gain * s[j] / divisor);
        }
    }
}

inline void DelMean(const CDelMeanFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info);
    const int traces = info.traces;
    int first = 0, end = traces;
    // Unless the whole set is used, traces first to end - 1 are averaged: first is clamped into
    // 0..traces - 1, end is one past m_nLast or the trace count, and end never falls below first;
    // with 10 traces, first 3 and last 20 give traces 3 to 9.
    if (!f.m_bEntireDataSet) {
        first = std::max(0, std::min(f.m_nFirst, traces - 1));
        end = f.m_nLast >= traces - 1 ? traces : f.m_nLast + 1;
        end = std::max(end, first);
    }
    std::vector<double> mean(n, 0.0);
    // An empty range leaves every mean at 0, so the output equals the input.
    if (end > first) {
        for (int i = first; i < end; ++i)
            for (std::size_t j = 0; j < n; ++j)
                mean[j] += src[static_cast<std::size_t>(i) * n + j];
        for (double& m : mean)
            m /= static_cast<double>(end - first);
    }
    for (std::size_t i = 0; i < Traces(info); ++i)
        for (std::size_t j = 0; j < n; ++j)
            dst[i * n + j] = static_cast<float>(src[i * n + j] - mean[j]);
}

// The flat moving average: a running double sum, the window growing, sliding and shrinking.
inline void BoxAverage(const float* x, std::size_t n, std::size_t h, double* means)
{
    // The half width is cut so that a full window fits in the series (n = 5 with h = 10 runs with
    // h = 2), and h = 0 just copies the series.
    h = std::min(h, (n - 1) / 2);
    if (h == 0) {
        for (std::size_t j = 0; j < n; ++j)
            means[j] = x[j];
        return;
    }
    const std::size_t w = 2 * h + 1;
    double sum = 0.0;
    for (std::size_t k = 0; k < h; ++k)
        sum += x[k];
    // With n = 7 and h = 2: outputs 0 to 2 average growing prefixes of 3, 4 and 5 samples, outputs
    // 3 and 4 slide a full window of 5, and outputs 5 and 6 drop one sample each, to counts 4 and
    // 3.
    for (std::size_t k = h; k < w; ++k) {
        sum += x[k];
        means[k - h] = sum / static_cast<double>(k + 1);
    }
    for (std::size_t k = w; k < n; ++k) {
        sum = (sum + x[k]) - x[k - w];
        means[k - h] = sum / static_cast<double>(w);
    }
    for (std::size_t j = n - h; j < n; ++j) {
        sum -= x[j - h - 1];
        means[j] = sum / static_cast<double>(n - (j - h - 1) - 1);
    }
}

// Exact integer form of the weight total: a side sample d away from the centre weighs 1 - d / p,
// so a side of L samples adds L - L(L + 1) / (2p); with p = 3 and h = 2 an inner window gives (6 *
// 6 - 6 - 6) / 6 = 4.
inline double TriangleWeightSum(std::uint64_t centre, std::uint64_t left, std::uint64_t right, std::uint64_t p)
{
    const std::uint64_t units = 2 * p * (centre + left + right) - left * (left + 1) - right * (right + 1);
    return static_cast<double>(units) / static_cast<double>(2 * p);
}

// The triangular moving average with its four running sums.
inline void TriangularAverage(const float* x, std::size_t n, std::size_t h, double* means)
{
    h = std::min(h, (n - 1) / 2);
    if (h == 0) {
        for (std::size_t j = 0; j < n; ++j)
            means[j] = x[j];
        return;
    }
    const std::size_t p = h + 1;
    const double pd = static_cast<double>(p);
    // right holds samples j to j + h weighted 1 - d / p by their distance d, and left holds j - h
    // to j - 1 the same way; ahead is the plain sum of the p samples from j on, and behind is the
    // plain sum of samples j - p to j - 2, so adding ahead / p or taking away behind / p moves
    // every weight one step.
    double right = 0.0;
    for (std::size_t d = 0; d <= h; ++d)
        right += (1.0 - static_cast<double>(d) / pd) * x[d];
    // At j = 0 only the right side exists, and the centre is counted once.
    means[0] = right / TriangleWeightSum(1, 0, h, p);
    double left = 0.0, ahead = 0.0, behind = 0.0;
    for (std::size_t e = 1; e <= std::min(p, n - 1); ++e)
        ahead += x[e];
    const double nextWeight = 1.0 - 1.0 / pd;
    const double inside = TriangleWeightSum(2, h, h, p);
    for (std::size_t j = 1; j < n; ++j) {
        const float previous = x[j - 1];
        right = (right + ahead / pd) - previous;
        left = (left - behind / pd) + nextWeight * previous;
        // From j = 1 on, x[j] is added beside right, which already holds it at weight 1, so the
        // centre argument is 2; near either end each side is cut to the samples that exist.
        const double weights =
            j >= h && j + h < n ? inside : TriangleWeightSum(2, std::min(h, j), std::min(h, n - 1 - j), p);
        means[j] = (x[j] + (right + left)) / weights;
        if (j + p < n)
            ahead += x[j + p];
        ahead -= x[j];
        behind += previous;
        if (j >= p)
            behind -= x[j - p];
    }
}

using Average = void (*)(const float*, std::size_t, std::size_t, double*);

// Window length to half width: 21 and 20 both give 10, and a length of 1 or less gives 0.
inline std::size_t FirHalf(int length)
{
    return length > 1 ? static_cast<std::size_t>(length / 2) : 0;
}

// Background removal then low-pass of one series.
inline void FirSeries(const float* x, std::size_t n, std::size_t highHalf, std::size_t lowHalf, Average average,
                      float* out)
{
    std::vector<double> means(n);
    std::vector<float> background(n);
    // The wide average of half width highHalf is the background; the residual, narrowed to float,
    // is then smoothed with the narrow average of half width lowHalf.
    average(x, n, highHalf, means.data());
    for (std::size_t j = 0; j < n; ++j)
        background[j] = static_cast<float>(x[j] - means[j]);
    average(background.data(), n, lowHalf, means.data());
    for (std::size_t j = 0; j < n; ++j)
        out[j] = static_cast<float>(means[j]);
}

inline void Fir(const CFIRFilter& f, const float* src, float* dst, const MeasureInfo& info, Average average)
{
    const std::size_t n = Samples(info);
    for (std::size_t t = 0; t < Traces(info); ++t)
        FirSeries(src + t * n, n, FirHalf(f.m_nHigh), FirHalf(f.m_nLow), average, dst + t * n);
}

inline void Hfir(const CHFIRFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info), traces = Traces(info);
    const int traceCount = info.traces;
    // With 10 traces, m_nHigh = 21 makes a window of 21, wider than 10, so high becomes 5, while
    // m_nLow = 4 stays 4; with 4 traces high becomes 2 and the whole block is copied.
    const long long highWindow = 2LL * (f.m_nHigh / 2) + 1;
    const int high = highWindow > traceCount ? traceCount / 2 : f.m_nHigh;
    const int low = f.m_nLow >= traceCount ? traceCount / 2 : f.m_nLow;
    if (high < 3 || low < 3) {
        std::memcpy(dst, src, n * traces * sizeof(float));
        return;
    }
    // In every trace, samples before m_nStart (clamped to the trace) are copied unchanged; the
    // filter then runs across traces, one sample index at a time.
    const std::size_t start = static_cast<std::size_t>(std::clamp(f.m_nStart, 0, info.samples));
    for (std::size_t t = 0; t < traces; ++t)
        std::memcpy(dst + t * n, src + t * n, start * sizeof(float));
    std::vector<float> row(traces), filtered(traces);
    for (std::size_t i = start; i < n; ++i) {
        for (std::size_t t = 0; t < traces; ++t)
            row[t] = src[t * n + i];
        FirSeries(row.data(), traces, static_cast<std::size_t>(high / 2), static_cast<std::size_t>(low / 2), BoxAverage,
                  filtered.data());
        for (std::size_t t = 0; t < traces; ++t)
            dst[t * n + i] = filtered[t];
    }
}

// One running double sum per output trace; values enter and leave trace after trace.
inline void Mean(const CMeanFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info), traces = Traces(info);
    const std::size_t h = static_cast<std::size_t>(f.HalfWidth());
    for (std::size_t i = 0; i < traces; ++i) {
        // The window covers traces i - h to i + h and samples j - h to j + h, both clipped; with h
        // = 1 and 5 traces, output trace 0 at sample 0 averages 2 traces times 2 samples.
        const std::size_t t0 = i > h ? i - h : 0, t1 = std::min(traces - 1, i + h);
        const std::size_t windowTraces = t1 - t0 + 1;
        double sum = 0.0;
        const std::size_t startEnd = std::min(h, n - 1);
        for (std::size_t t = t0; t <= t1; ++t)
            for (std::size_t j = 0; j <= startEnd; ++j)
                sum += src[t * n + j];
        dst[i * n] = static_cast<float>(sum / static_cast<double>(windowTraces * (startEnd + 1)));
        for (std::size_t j = 1; j < n; ++j) {
            const bool enters = j + h < n, leaves = j > h;
            // For each window trace in turn, the entering value is added before the leaving one is
            // taken away, which fixes the order of every addition.
            for (std::size_t t = t0; t <= t1; ++t) {
                if (enters)
                    sum += src[t * n + j + h];
                if (leaves)
                    sum -= src[t * n + j - h - 1];
            }
            const std::size_t lo = leaves ? j - h : 0, hi = enters ? j + h : n - 1;
            dst[i * n + j] = static_cast<float>(sum / static_cast<double>(windowTraces * (hi - lo + 1)));
        }
    }
}

// The ordered window for every output trace: the definition the fast paths must follow,
// NaN and zeros of both signs included.
inline void Median(const CMedianFilter& f, const float* src, float* dst, const MeasureInfo& info)
{
    const std::size_t n = Samples(info), traces = Traces(info);
    const std::size_t h = static_cast<std::size_t>(f.HalfWidth());
    // The capacity (2h + 1)^2 is the most values that a window of 2h + 1 traces by 2h + 1 samples
    // can hold.
    CMedianFilter::SortedWindow window(static_cast<int>((2 * h + 1) * (2 * h + 1)));
    for (std::size_t i = 0; i < traces; ++i) {
        const std::size_t t0 = i > h ? i - h : 0, t1 = std::min(traces - 1, i + h);
        float* out = dst + i * n;
        window.Clear();
        for (std::size_t t = t0; t <= t1; ++t)
            for (std::size_t s = 0; s <= std::min(h, n - 1); ++s)
                window.Insert(src[t * n + s]);
        // The output is the window's value at position Count() / 2, which is position 3 for a
        // clipped window of 6 values.
        out[0] = window.At(window.Count() / 2);
        for (std::size_t j = 1; j < n; ++j) {
            // Removing before inserting, trace by trace, keeps the count from going above that of
            // a full window.
            for (std::size_t t = t0; t <= t1; ++t) {
                if (j > h)
                    window.Remove(src[t * n + j - h - 1]);
                if (j + h < n)
                    window.Insert(src[t * n + j + h]);
            }
            out[j] = window.At(window.Count() / 2);
        }
    }
}

// One filter of the library's classes over a whole block; false for a class this file
// does not know (the caller then uses the filter's own Apply).
inline bool ApplyFilter(CFilter& filter, const float* src, float* dst, const MeasureInfo& info, bool is32bit)
{
    // The class must match exactly, so a class derived from one of these is not taken for it and
    // the function returns false.
    const std::type_info& type = typeid(filter);
    if (type == typeid(CDCFilter))
        Dc(static_cast<CDCFilter&>(filter), src, dst, info);
    else if (type == typeid(CThresholdFilter))
        Threshold(static_cast<CThresholdFilter&>(filter), src, dst, info);
    else if (type == typeid(CCustomGainFilter))
        CustomGain(static_cast<CCustomGainFilter&>(filter), src, dst, info);
    else if (type == typeid(CTimeGainFilter))
        TimeGain(static_cast<CTimeGainFilter&>(filter), src, dst, info, is32bit);
    else if (type == typeid(CAGCFilter))
        Agc(static_cast<CAGCFilter&>(filter), src, dst, info, is32bit);
    else if (type == typeid(CDelMeanFilter))
        DelMean(static_cast<CDelMeanFilter&>(filter), src, dst, info);
    else if (type == typeid(CFIRFilter))
        Fir(static_cast<CFIRFilter&>(filter), src, dst, info, BoxAverage);
    else if (type == typeid(CTriangularFIRFilter))
        Fir(static_cast<CFIRFilter&>(filter), src, dst, info, TriangularAverage);
    else if (type == typeid(CHFIRFilter))
        Hfir(static_cast<CHFIRFilter&>(filter), src, dst, info);
    else if (type == typeid(CMeanFilter))
        Mean(static_cast<CMeanFilter&>(filter), src, dst, info);
    else if (type == typeid(CMedianFilter))
        Median(static_cast<CMedianFilter&>(filter), src, dst, info);
    else
        return false;
    return true;
}

// Values beyond the 16-bit range clamp to its ends, NaN becomes 0, and other values truncate
// toward zero, so -3.7 gives -3; the pointer argument only selects this overload.
inline short ToSample(float v, short*)
{
    if (v < -32768.0f)
        return -32768;
    if (v > 32767.0f)
        return 32767;
    return v == v ? static_cast<short>(static_cast<int>(v)) : short{0};
}

inline int ToSample(float v, int*)
{
    if (v < -2147483648.0f)
        return std::numeric_limits<int>::min();
    // 2147483648.0f and anything above it give the int maximum, because that float is one past the
    // largest int.
    if (v >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return v == v ? static_cast<int>(v) : 0;
}

// A list over a block: to floats, the enabled filters in order (a filter's result counts
// when its Apply says so), then clamped and truncated back to samples.
template <typename Sample>
void ApplyList(CFilterManager& list, const Sample* src, Sample* dst, const MeasureInfo& info)
{
    const bool is32bit = sizeof(Sample) == 4;
    const std::size_t total = Samples(info) * Traces(info);
    // Only an empty list copies directly; a list whose filters are all disabled still makes the
    // round trip through float.
    if (list.GetSize() == 0) {
        std::copy(src, src + total, dst);
        return;
    }
    std::vector<float> a(src, src + total), b(total, 0.0f);
    for (int k = 0; k < list.GetSize(); ++k) {
        CFilter* filter = list.GetAt(k);
        if (!filter->m_bEnabled)
            continue;
        // The global flag is set before every filter, so that a filter's own Apply sees the data
        // width.
        g_is32bit = is32bit ? 1 : 0;
        bool inB = true;
        // a holds the current data and b receives the next; a reference result always lands in b,
        // a filter's own Apply reports whether it wrote b, and the buffers swap only in that case.
        if (!ApplyFilter(*filter, a.data(), b.data(), info, is32bit))
            inB = filter->Apply(a.data(), b.data(), &info);
        if (inB)
            a.swap(b);
    }
    for (std::size_t i = 0; i < total; ++i)
        dst[i] = ToSample(a[i], dst);
}

}  // namespace reference

#include "striprunner.h"

#include "agcfilter.h"
#include "cpupath.h"
#include "customgainfilter.h"
#include "dcfilter.h"
#include "delmeanfilter.h"
#include "filtermanager.h"
#include "firfilter.h"
#include "hfirfilter.h"
#include "meanfilter.h"
#include "medianfilter.h"
#include "sampleconvert.h"
#include "thresholdfilter.h"
#include "timegainfilter.h"
#include "triangularfirfilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

namespace {

// Floats in a strip buffer: 64 Ki of them (256 KiB), so that the source, two strip
// buffers and the destination of a strip fit the second-level cache together.
constexpr std::size_t kStripValues = std::size_t{1} << 16;
// Fewer traces than this make the lanes across traces of the filters run half empty.
constexpr std::size_t kMinStripTraces = 8;
// Traces that cheap steps take at a time: the DC filter sums eight traces side by side.
constexpr std::size_t kGroup = 8;
// Floats in a cache line.
constexpr std::size_t kLineFloats = 16;

}  // namespace

struct StripRunner::Step {
    Kind kind = Kind::PerTrace;
    CFilter* filter = nullptr;
    std::size_t halo = 0;  // traces on each side that a grid filter's windows reach
    std::size_t stat = 0;  // the block-wide value of a time gain or delete mean filter
};

struct StripRunner::Input {
    const void* samples = nullptr;  // the block's samples, or
    int buffer = -1;                // the whole-block float buffer that holds the input
};

struct StripRunner::Output {
    void* samples = nullptr;  // the block's samples to write, or
    int store = -1;           // the whole-block float buffer to fill; and or instead:
    CTimeGainFilter* timeGain = nullptr;  // whose largest product to gather, or
    double* mean = nullptr;               // the sums of a delete mean filter's traces
    std::size_t statIndex = 0;
    std::size_t statFirst = 0;  // traces [statFirst, statEnd) are gathered
    std::size_t statEnd = 0;
};

StripRunner::Kind StripRunner::KindOf(const CFilter& filter)
{
    // Only the library's own classes, exactly: a class derived from one may filter
    // otherwise, and runs over the whole block.
    const std::type_info& type = typeid(filter);
    if (type == typeid(CDCFilter) || type == typeid(CThresholdFilter) || type == typeid(CCustomGainFilter) ||
        type == typeid(CAGCFilter) || type == typeid(CFIRFilter) || type == typeid(CTriangularFIRFilter))
        return Kind::PerTrace;
    if (type == typeid(CMeanFilter) || type == typeid(CMedianFilter))
        return Kind::Grid;
    if (type == typeid(CTimeGainFilter))
        return Kind::TimeGain;
    if (type == typeid(CDelMeanFilter))
        return Kind::DelMean;
    return Kind::Whole;
}

bool StripRunner::IsCheap(const Step& step)
{
    // A few operations per sample: computing them twice costs less than storing the
    // whole block and reading it back.
    if (step.kind == Kind::TimeGain || step.kind == Kind::DelMean)
        return true;
    if (step.kind != Kind::PerTrace)
        return false;
    const std::type_info& type = typeid(*step.filter);
    return type == typeid(CDCFilter) || type == typeid(CThresholdFilter) || type == typeid(CCustomGainFilter);
}

bool StripRunner::TakesSamples(const Step& step)
{
    // The FIR filters and AGC convert the block's samples in the transposes they make
    // anyway; the plain build, which moves values one by one, converts faster on its own.
    const std::type_info& type = typeid(*step.filter);
    return tracefx::UseAvx2() && step.kind == Kind::PerTrace &&
           (type == typeid(CFIRFilter) || type == typeid(CTriangularFIRFilter) || type == typeid(CAGCFilter));
}

template <typename In, typename Out>
void StripRunner::ApplyAlongTraces(const Step& step, const In* src, Out* dst, std::size_t traces) const
{
    MeasureInfo part = m_info;
    part.traces = static_cast<int>(traces);
    const std::type_info& type = typeid(*step.filter);
    if (type == typeid(CAGCFilter))
        static_cast<const CAGCFilter*>(step.filter)->ApplyAlongTraces(src, dst, &part);
    else
        static_cast<const CFIRFilter*>(step.filter)
            ->ApplyAlongTraces(src, dst, &part, type == typeid(CTriangularFIRFilter));
}

bool StripRunner::LineBuffer::Reserve(std::size_t values)
{
    if (values <= size)
        return true;
    size = 0;
    data = nullptr;
    storage.reset();
    storage = AllocateFloats(values + kLineFloats, false);
    if (!storage)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(storage.get());
    data = storage.get() + (kLineFloats - at / sizeof(float) % kLineFloats) % kLineFloats;
    size = values;
    return true;
}

bool StripRunner::ReserveStrip(std::size_t values)
{
    return m_group.Reserve(kGroup * m_n) && m_strip[0].Reserve(values) && m_strip[1].Reserve(values);
}

bool StripRunner::ReserveFull(int index)
{
    return m_full[index].Reserve(m_n * m_traces);
}

void StripRunner::ApplyCheap(const Step& step, const float* src, float* dst, std::size_t traces) const
{
    switch (step.kind) {
    case Kind::TimeGain:
        static_cast<const CTimeGainFilter*>(step.filter)->Scale(src, dst, traces, m_largest[step.stat]);
        break;
    case Kind::DelMean:
        CDelMeanFilter::Subtract(src, dst, m_n, traces, m_means[step.stat].data());
        break;
    default: {
        MeasureInfo part = m_info;
        part.traces = static_cast<int>(traces);
        step.filter->Apply(src, dst, &part);
        break;
    }
    }
}

template <typename Sample, typename Target, typename Done>
void StripRunner::RunCheapSteps(const std::vector<Step>& steps, std::size_t k, std::size_t r, const Sample* samples,
                                const float* src, std::size_t count, Target target, Done done)
{
    const std::size_t n = m_n;
    float* const buffer = m_group.data;
    for (std::size_t t = 0; t < count; t += kGroup) {
        const std::size_t traces = std::min(kGroup, count - t);
        const float* from = src ? src + t * n : buffer;
        if (!src)
            tracefx::ToFloats(samples + t * n, buffer, traces * n);
        float* const last = target(t);
        for (std::size_t i = k; i < r; ++i) {
            float* const to = i + 1 == r && last ? last : buffer;
            ApplyCheap(steps[i], from, to, traces);
            from = to;
        }
        done(from, t, traces);
    }
}

template <typename Sample>
bool StripRunner::RunPass(const Input& in, const std::vector<Step>& steps, std::size_t first, std::size_t end,
                          Output& out)
{
    const std::size_t n = m_n;
    const std::size_t traces = m_traces;
    std::size_t halo = 0;
    for (const Step& step : steps)
        halo += step.halo;
    if (!ReserveStrip((m_stripTraces + 2 * halo) * n))
        return false;
    float* const strip[2] = {m_strip[0].data, m_strip[1].data};
    float* const store = out.store >= 0 ? m_full[out.store].data : nullptr;
    // A first step that reads the samples itself, a last one that writes them.
    const bool fromSamples = in.buffer < 0 && !steps.empty() && TakesSamples(steps.front());
    const bool toSamples = out.samples && !store && !steps.empty() && TakesSamples(steps.back());
    if (in.buffer < 0 && steps.empty() && out.mean && !store && !out.timeGain) {
        // The sums of a delete mean filter that comes first: straight from the samples.
        const std::size_t a = std::max(first, out.statFirst);
        const std::size_t b = std::min(end, out.statEnd);
        if (a < b)
            CDelMeanFilter::AddTraces(static_cast<const Sample*>(in.samples) + a * n, n, b - a, out.mean);
        return true;
    }
    if (fromSamples && toSamples && steps.size() == 1) {
        // Alone it goes through the block a few traces at a time anyway: strips gain it nothing.
        ApplyAlongTraces(steps.front(), static_cast<const Sample*>(in.samples) + first * n,
                         static_cast<Sample*>(out.samples) + first * n, end - first);
        return true;
    }

    // What the pass gathers from the traces [t0, t1) of its result, and the samples it
    // writes of them; values holds trace t0 first.
    const auto gather = [&](const float* values, std::size_t t0, std::size_t t1) {
        if (out.timeGain)
            m_largest[out.statIndex] = std::max(m_largest[out.statIndex], out.timeGain->LargestProduct(values, t1 - t0));
        if (out.mean) {
            const std::size_t a = std::max(t0, out.statFirst);
            const std::size_t b = std::min(t1, out.statEnd);
            if (a < b)
                CDelMeanFilter::AddTraces(values + (a - t0) * n, n, b - a, out.mean);
        }
    };

    for (std::size_t s = first; s < end; s += m_stripTraces) {
        const std::size_t e = std::min(end, s + m_stripTraces);
        // The traces the strip's steps need, [lo, hi); each grid step leaves out its
        // halo, except at the ends of the block, where the windows are cut.
        std::size_t lo = s > halo ? s - halo : 0;
        std::size_t hi = std::min(traces, e + halo);
        // Null while the strip's values are still the block's samples, which cheap steps
        // that come first convert themselves, a group of traces at a time.
        const float* cur = nullptr;
        std::size_t k0 = 0;
        if (in.buffer >= 0) {
            cur = m_full[in.buffer].data + lo * n;
        } else if (fromSamples) {
            float* target = steps.size() == 1 && store ? store + lo * n : strip[0];
            ApplyAlongTraces(steps.front(), static_cast<const Sample*>(in.samples) + lo * n, target, hi - lo);
            cur = target;
            k0 = 1;
        } else if (steps.empty() || !IsCheap(steps.front())) {
            float* target = steps.empty() && store ? store + lo * n : strip[0];
            tracefx::ToFloats(static_cast<const Sample*>(in.samples) + lo * n, target, (hi - lo) * n);
            cur = target;
        }
        const std::size_t kEnd = toSamples ? steps.size() - 1 : steps.size();
        bool finished = false;  // the strip's result is written and gathered
        for (std::size_t k = k0; k < kEnd;) {
            const Step& step = steps[k];
            if (IsCheap(step)) {
                std::size_t r = k + 1;
                while (r < kEnd && IsCheap(steps[r]))
                    ++r;
                const Sample* samples = cur ? nullptr : static_cast<const Sample*>(in.samples) + lo * n;
                if (r == steps.size()) {
                    // The pass ends with them: each group goes to the store, or to the
                    // samples, and is gathered from while it is in the cache.
                    RunCheapSteps(
                        steps, k, r, samples, cur, hi - lo,
                        [&](std::size_t t) { return store ? store + (lo + t) * n : nullptr; },
                        [&](const float* values, std::size_t t, std::size_t count) {
                            const std::size_t t0 = std::max(lo + t, s);
                            const std::size_t t1 = std::min(lo + t + count, e);
                            if (t0 >= t1)
                                return;
                            const float* part = values + (t0 - lo - t) * n;
                            gather(part, t0, t1);
                            if (out.samples)
                                tracefx::FromFloats(part, static_cast<Sample*>(out.samples) + t0 * n, (t1 - t0) * n);
                        });
                    finished = true;
                } else {
                    float* next = cur == strip[0] ? strip[1] : strip[0];
                    RunCheapSteps(
                        steps, k, r, samples, cur, hi - lo, [&](std::size_t t) { return next + t * n; },
                        [](const float*, std::size_t, std::size_t) {});
                    cur = next;
                }
                k = r;
                continue;
            }
            if (step.kind == Kind::Grid && k + 1 == steps.size() && out.samples && !store &&
                typeid(*step.filter) == typeid(CMeanFilter)) {
                // The average that ends the list stores its traces as samples itself.
                static_cast<CMeanFilter*>(step.filter)
                    ->ApplyTraces(cur, lo, static_cast<Sample*>(out.samples) + s * n, &m_info, s, e);
                finished = true;
                break;
            }
            std::size_t nlo = lo;
            std::size_t nhi = hi;
            if (step.kind == Kind::Grid) {
                nlo = lo == 0 ? 0 : lo + step.halo;
                nhi = hi == traces ? traces : hi - step.halo;
            }
            float* next = k + 1 == steps.size() && store ? store + nlo * n : cur == strip[0] ? strip[1] : strip[0];
            const std::size_t count = nhi - nlo;
            switch (step.kind) {
            case Kind::PerTrace: {
                MeasureInfo part = m_info;
                part.traces = static_cast<int>(count);
                step.filter->Apply(cur, next, &part);
                break;
            }
            case Kind::Grid:
                if (typeid(*step.filter) == typeid(CMeanFilter))
                    static_cast<CMeanFilter*>(step.filter)->ApplyTraces(cur, lo, next, &m_info, nlo, nhi);
                else
                    static_cast<CMedianFilter*>(step.filter)->ApplyTraces(cur, lo, next, &m_info, nlo, nhi);
                break;
            default:
                break;  // cheap steps run above; a whole-block step is never a strip step
            }
            cur = next;
            lo = nlo;
            hi = nhi;
            ++k;
        }
        if (finished)
            continue;

        // cur holds traces [lo, hi), which cover [s, e).
        const float* part = cur + (s - lo) * n;
        if (store && steps.empty() && in.buffer >= 0)
            std::memcpy(store + s * n, part, (e - s) * n * sizeof(float));
        gather(part, s, e);
        if (toSamples)
            ApplyAlongTraces(steps.back(), part, static_cast<Sample*>(out.samples) + s * n, e - s);
        else if (out.samples)
            tracefx::FromFloats(part, static_cast<Sample*>(out.samples) + s * n, (e - s) * n);
    }
    return true;
}

template <typename Sample>
bool StripRunner::Run(const std::vector<CFilter*>& filters, const Sample* src, Sample* dst, const MeasureInfo& info)
{
    m_info = info;
    m_n = static_cast<std::size_t>(info.samples);
    m_traces = static_cast<std::size_t>(info.traces);
    const std::size_t total = m_n * m_traces;
    m_stripTraces = std::min(m_traces, std::max(kMinStripTraces, kStripValues / m_n));
    m_means.clear();
    m_largest.clear();

    Input in;
    in.samples = src;
    std::vector<Step> pending;
    // A block-wide value (largest product, mean trace) needs the whole input of its filter
    // before any of its output. The steps before it are run once to gather it and again
    // for the output when they are cheap; otherwise their result is stored.
    auto gather = [&](Output& out, std::size_t first, std::size_t end) {
        if (std::all_of(pending.begin(), pending.end(), IsCheap))
            return RunPass<Sample>(in, pending, first, end, out);
        const int to = in.buffer == 0 ? 1 : 0;
        if (!ReserveFull(to))
            return false;
        out.store = to;
        if (!RunPass<Sample>(in, pending, 0, m_traces, out))
            return false;
        in = Input{nullptr, to};
        pending.clear();
        return true;
    };

    std::size_t lastEnabled = filters.size();
    for (std::size_t k = 0; k < filters.size(); ++k)
        if (filters[k]->m_bEnabled)
            lastEnabled = k;

    for (std::size_t index = 0; index < filters.size(); ++index) {
        CFilter* const filter = filters[index];
        if (!filter->m_bEnabled)
            continue;
        Step step;
        step.kind = KindOf(*filter);
        step.filter = filter;
        switch (step.kind) {
        case Kind::PerTrace:
            break;
        case Kind::Grid:
            step.halo = static_cast<std::size_t>(static_cast<CGridFilter*>(filter)->HalfWidth());
            break;
        case Kind::TimeGain: {
            auto* timeGain = static_cast<CTimeGainFilter*>(filter);
            timeGain->PrepareCurve(&m_info);
            m_largest.push_back(0.0f);
            step.stat = m_largest.size() - 1;
            Output out;
            out.timeGain = timeGain;
            out.statIndex = step.stat;
            out.statEnd = m_traces;
            if (!gather(out, 0, m_traces))
                return false;
            break;
        }
        case Kind::DelMean: {
            int first = 0;
            int end = 0;
            static_cast<CDelMeanFilter*>(filter)->GetRange(info.traces, first, end);
            m_means.emplace_back(m_n, 0.0);
            step.stat = m_means.size() - 1;
            // An empty range (LAST below FIRST) has no mean: nothing is subtracted.
            if (end > first) {
                Output out;
                out.mean = m_means.back().data();
                out.statFirst = static_cast<std::size_t>(first);
                out.statEnd = static_cast<std::size_t>(end);
                if (!gather(out, out.statFirst, out.statEnd))
                    return false;
                const double count = end - first;
                for (double& m : m_means.back())
                    m /= count;
            }
            break;
        }
        case Kind::Whole: {
            // HFIR reads the block's samples itself when it comes first, and writes them
            // when it comes last: the block is then never stored as floats for its sake.
            auto* const hfir = typeid(*filter) == typeid(CHFIRFilter) ? static_cast<CHFIRFilter*>(filter) : nullptr;
            const bool fromSamples = hfir && in.buffer < 0 && pending.empty();
            if (!fromSamples && (in.buffer < 0 || !pending.empty())) {
                const int to = in.buffer == 0 ? 1 : 0;
                Output out;
                out.store = to;
                if (!ReserveFull(to) || !RunPass<Sample>(in, pending, 0, m_traces, out))
                    return false;
                in = Input{nullptr, to};
                pending.clear();
            }
            if (hfir && index == lastEnabled) {
                if (fromSamples)
                    hfir->ApplyValues(src, dst, &m_info);
                else
                    hfir->ApplyValues(m_full[in.buffer].data, dst, &m_info);
                return true;
            }
            const int to = in.buffer == 0 ? 1 : 0;
            if (!ReserveFull(to))
                return false;
            if (fromSamples) {
                hfir->ApplyValues(src, m_full[to].data, &m_info);
                in = Input{nullptr, to};
                continue;
            }
            // Another class is given an empty destination: one that fills only part of it
            // still gives the same result every time.
            if (!hfir)
                std::memset(m_full[to].data, 0, total * sizeof(float));
            if (filter->Apply(m_full[in.buffer].data, m_full[to].data, &m_info))
                in.buffer = to;
            continue;
        }
        }
        pending.push_back(step);
    }

    if (in.buffer < 0 && pending.empty()) {
        tracefx::RoundTrip(src, dst, total);
        return true;
    }
    Output out;
    out.samples = dst;
    return RunPass<Sample>(in, pending, 0, m_traces, out);
}

template bool StripRunner::Run<short>(const std::vector<CFilter*>&, const short*, short*, const MeasureInfo&);
template bool StripRunner::Run<int>(const std::vector<CFilter*>&, const int*, int*, const MeasureInfo&);

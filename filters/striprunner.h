#pragma once

#include "filter.h"

#include <cstddef>
#include <memory>
#include <vector>

class CDelMeanFilter;
class CTimeGainFilter;

// Runs a list's enabled filters over a block of samples in strips of traces small enough
// to stay in the processor's cache, with the same result as running each filter over the
// whole block in turn. Filters that work trace by trace run strip after strip; the
// average and median get the neighbouring traces their windows need; time gain and
// delete mean trace first gather their block-wide value (largest product, mean trace) in
// a pass of their own; any other filter runs over the whole block at once. Keeps its
// buffers between calls: the view applies a list to one window after another.
class StripRunner {
public:
    // False only when a buffer cannot be allocated (dst is then incomplete).
    template <typename Sample>
    bool Run(const std::vector<CFilter*>& filters, const Sample* src, Sample* dst, const MeasureInfo& info);

private:
    enum class Kind { PerTrace, Grid, TimeGain, DelMean, Whole };
    // A buffer of floats that starts on a cache line: traces whose lengths allow start on
    // lines too, and a vector stored into them fills one line instead of two halves.
    struct LineBuffer {
        std::unique_ptr<float[]> storage;
        float* data = nullptr;
        std::size_t size = 0;  // floats from data on
        // At least `values` floats (the old ones are lost when it grows); false when they
        // cannot be had.
        bool Reserve(std::size_t values);
    };
    struct Step;
    struct Input;
    struct Output;

    static Kind KindOf(const CFilter& filter);
    // Whether the step computes each value from that value alone (and its trace and
    // sample): DC, threshold, custom and time gain, delete mean trace. Such steps cost a few
    // operations per value, and several in a row run together over a few traces at a time.
    static bool IsCheap(const Step& step);
    // Whether the step's filter reads and writes the block's samples itself.
    static bool TakesSamples(const Step& step);
    // Such a step over `traces` traces.
    template <typename In, typename Out>
    void ApplyAlongTraces(const Step& step, const In* src, Out* dst, std::size_t traces) const;

    // Steps [k, r), all cheap, over `count` traces of values (or, with src null, the block's
    // samples from `samples`), kGroup traces at a time in a small buffer: each group goes
    // through every step while it stays in the first-level cache, and the last step writes
    // it where target(t) says (t: the group's first trace, counted from the first of the
    // run), or into the buffer, after which done(values, t, traces) takes it.
    void ApplyCheap(const Step& step, const float* src, float* dst, std::size_t traces) const;
    template <typename Sample, typename Target, typename Done>
    void RunCheapSteps(const std::vector<Step>& steps, std::size_t k, std::size_t r, const Sample* samples,
                       const float* src, std::size_t count, Target target, Done done);
    template <typename Sample>
    bool RunPass(const Input& in, const std::vector<Step>& steps, std::size_t first, std::size_t end, Output& out);
    bool ReserveStrip(std::size_t values);
    bool ReserveFull(int index);

    MeasureInfo m_info{};
    std::size_t m_n = 0;       // samples per trace
    std::size_t m_traces = 0;  // traces of the block
    std::size_t m_stripTraces = 0;
    LineBuffer m_strip[2];
    LineBuffer m_group;  // the traces of a group of cheap steps
    LineBuffer m_full[2];
    std::vector<std::vector<double>> m_means;  // the mean traces of the delete mean filters
    std::vector<float> m_largest;              // the largest products of the time gain filters
};

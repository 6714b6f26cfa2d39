#pragma once

#include "gridfilter.h"

// "Average": the arithmetic mean of each sample's square neighbourhood.
class CMeanFilter : public CGridFilter {
public:
    CMeanFilter() = default;
    CMeanFilter(const CMeanFilter&) = default;
    CMeanFilter& operator=(const CMeanFilter&) = default;
    ~CMeanFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    // The output traces [first, end) of the block `info` describes, into dst (trace
    // `first` first), from src, which holds the block's traces from `srcFirst` on, at
    // least those the windows of these outputs cover.
    void ApplyTraces(const float* src, std::size_t srcFirst, float* dst, const MeasureInfo* info, std::size_t first,
                     std::size_t end);
    // The same, stored as the block's 16- or 32-bit samples the way the filter list stores
    // them: for a list whose last filter this is.
    template <typename Sample>
    void ApplyTraces(const float* src, std::size_t srcFirst, Sample* dst, const MeasureInfo* info,
                     std::size_t first, std::size_t end);

private:
    // ApplyTraces into dst, or, with `done`, a trace at a time into dst, each handed to
    // done(trace, i, context) when complete.
    void Run(const float* src, std::size_t srcFirst, float* dst, void (*done)(const float*, std::size_t, void*),
             void* context, const MeasureInfo* info, std::size_t first, std::size_t end);
};

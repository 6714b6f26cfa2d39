#pragma once

#include "filter.h"

// Removes what the traces have in common: the mean of a range of traces (by default
// the whole block), sample by sample, is subtracted from every trace.
class CDelMeanFilter : public CFilter {
public:
    CDelMeanFilter() = default;
    CDelMeanFilter(const CDelMeanFilter&) = default;
    CDelMeanFilter& operator=(const CDelMeanFilter&) = default;
    ~CDelMeanFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // Apply in its stages, for a list that runs its chain in strips of traces: the traces
    // [first, end) that are averaged in a block of `traces` traces (empty when LAST lies
    // below FIRST), the sums of some of them added into mean[] trace after trace, and
    // the mean trace subtracted from some traces.
    void GetRange(int traces, int& first, int& end) const;
    // src: floats, or the block's 16- or 32-bit samples taken as the list takes them.
    template <typename Sample>
    static void AddTraces(const Sample* src, std::size_t n, std::size_t traces, double* mean);
    static void Subtract(const float* src, float* dst, std::size_t n, std::size_t traces, const double* mean);

    int m_nFirst = 0;          // first averaged trace, while m_bEntireDataSet is 0
    int m_nLast = 0;           // last averaged trace, inclusive
    int m_bEntireDataSet = 1;  // 1: average every trace of the block
};

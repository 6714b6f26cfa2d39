#pragma once

#include "filter.h"

// "HFIR": the two-pass box filter of the FIR filter applied across traces: for each
// sample depth from the start sample on, the moving average of the neighbouring traces
// is removed and the result smoothed over a few traces. Earlier samples stay as they are.
class CHFIRFilter : public CFilter {
public:
    CHFIRFilter() = default;
    CHFIRFilter(const CHFIRFilter&) = default;
    CHFIRFilter& operator=(const CHFIRFilter&) = default;
    ~CHFIRFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // Apply over values of other types, converting as a list does where it reads samples
    // (In short or int) or writes them (Out short or int): a list whose first or last step
    // this filter is gives it the block's own samples, which saves the list's conversion
    // of the whole block.
    template <typename In, typename Out>
    void ApplyValues(const In* src, Out* dst, const MeasureInfo* info);

    int m_nLow = 5;     // low-pass window length in traces
    int m_nHigh = 15;   // background-removal window length in traces
    int m_nStart = 40;  // first filtered sample; the samples above it are copied
};

#pragma once

#include "filter.h"

#include <cstddef>

// "FIR": along each trace, a background removal (the trace minus a long moving average
// of itself) followed by a low-pass (a short moving average of the result), both with
// flat windows. A window length L acts as the half-width L / 2, so 14 and 15 are alike.
class CFIRFilter : public CFilter {
public:
    CFIRFilter() = default;
    CFIRFilter(const CFIRFilter&) = default;
    CFIRFilter& operator=(const CFIRFilter&) = default;
    ~CFIRFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The half-width of a window length; none for lengths below 2.
    static std::size_t HalfWidth(int length);

    // The two passes along every trace, with flat windows (clipped at both ends, kept as
    // running sums) or triangular ones. Besides floats, src can be 16- or 32-bit samples
    // of a block and dst samples to store the result in, both converted as the filter list
    // converts its samples: the list leaves these conversions to the filter.
    template <typename In, typename Out>
    bool ApplyAlongTraces(const In* src, Out* dst, const MeasureInfo* info, bool triangular) const;

    int m_nLow = 5;    // low-pass window length in samples
    int m_nHigh = 15;  // background-removal window length in samples
};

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
    bool Edit(platform::WindowHandle parent) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The moving average of n values with half-width h, one mean per value. A window
    // longer than the series is cut to the longest centred one that fits.
    using MovingAverage = void (*)(const float* x, std::size_t n, std::size_t h, double* means);
    // Flat window, clipped at both ends, kept as a running sum.
    static void BoxAverage(const float* x, std::size_t n, std::size_t h, double* means);
    // out := the low-pass (half-width lowHalf) of x minus its background (half-width
    // highHalf). background and means are scratch arrays of n values.
    static void FilterSeries(const float* x, std::size_t n, std::size_t highHalf, std::size_t lowHalf,
                             MovingAverage average, float* background, double* means, float* out);
    // The half-width of a window length; none for lengths below 2.
    static std::size_t HalfWidth(int length);

    int m_nLow = 5;    // low-pass window length in samples
    int m_nHigh = 15;  // background-removal window length in samples

protected:
    bool ApplyAlongTraces(const float* src, float* dst, const MeasureInfo* info, MovingAverage average) const;
};

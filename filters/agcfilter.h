#pragma once

#include "filter.h"

// Automatic gain control: every sample is divided by the mean absolute amplitude of a
// window of samples centred on it and multiplied by a fixed scale.
class CAGCFilter : public CFilter {
public:
    const char* GetName() const override { return "AGC"; }
    int GetType() const override { return 10; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // Apply over floats or, as the FIR filters, from 16- or 32-bit samples of a block and
    // into samples, converted as the filter list converts its samples.
    template <typename In, typename Out>
    bool ApplyAlongTraces(const In* src, Out* dst, const MeasureInfo* info) const;

    int m_nScale = 5000;  // level a window's mean absolute amplitude is brought to (16-bit data)
    int m_nWindow = 21;   // window length; 2 * (m_nWindow / 2) + 1 samples are used
};

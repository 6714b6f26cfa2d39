#pragma once

#include "filter.h"

// Removes the constant offset of every trace: subtracts the trace's mean over a window
// of samples, by default the last fifth of the trace, where a trace has settled.
class CDCFilter : public CFilter {
public:
    const char* GetName() const override { return "DC adjustment"; }
    int GetType() const override { return 1; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The samples [lo, hi) that Apply averages for traces of `samples` samples: never
    // empty and always inside the trace, whatever start and end hold (0, 0 for no samples).
    void GetWindow(int samples, int& lo, int& hi) const;

    int m_nStart = 0;  // first sample of the window
    int m_nEnd = 0;    // end of the window, not included; 0 = the default window
};

#pragma once

#include "filter.h"

#include <vector>

// Amplifies each trace with a gain that grows with the time after a start sample (an
// exponential plus a linear term), then scales the block so that its largest gained
// value reaches the full scale of the data.
class CTimeGainFilter : public CFilter {
public:
    const char* GetName() const override { return "Time gain"; }
    int GetType() const override { return 2; }
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The gain per sample for blocks described by `info`; no curve for a null record or
    // no samples. Apply rebuilds it whenever it no longer fits the block or parameters.
    void BuildCurve(const MeasureInfo* info);
    void DropCurve() { m_curve.clear(); }
    // Apply in its stages, for a list that runs its chain in strips of traces: the curve
    // for the block, the largest gained value of some of its traces (0 when none is
    // above 0), and the scaling of some traces by the largest value of the whole block.
    void PrepareCurve(const MeasureInfo* info);
    float LargestProduct(const float* src, std::size_t traces) const;
    void Scale(const float* src, float* dst, std::size_t traces, float largest) const;

    // The cached curve (null when there is none) and its number of entries.
    const float* GetCurve() const { return m_curve.empty() ? nullptr : m_curve.data(); }
    int GetCurveLength() const { return static_cast<int>(m_curve.size()); }

    int m_nStart = 0;          // sample at which the gain starts to grow
    float m_fExponent = 1.0f;  // factor of the time in the exponential term
    float m_fLinear = 1.0f;    // factor of the time in the linear term

private:
    bool CurveFits(const MeasureInfo* info) const;

    std::vector<float> m_curve;
    // What the curve was built from.
    int m_curveStart = 0;
    float m_curveExponent = 0.0f;
    float m_curveLinear = 0.0f;
    double m_curveFrequency = 0.0;
};

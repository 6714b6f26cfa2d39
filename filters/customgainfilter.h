#pragma once

#include "filter.h"

#include <vector>

// Multiplies every trace by a gain curve the user draws: 32 points spread evenly over
// the trace, each a fraction of the way from a lower to an upper gain limit, joined by
// straight lines.
class CCustomGainFilter : public CFilter {
public:
    static constexpr int kPoints = 32;

    const char* GetName() const override { return "Custom gain"; }
    int GetType() const override { return 3; }
    // The file holds absolute gains; memory holds points relative to the limits.
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The absolute gain of point k (0 ... kPoints - 1).
    float GetGainPoint(int k) const;
    // Sets point k to the absolute gain v when lower <= v < upper; otherwise warns.
    void SetGainPoint(int k, float v);
    // The relative point of an absolute gain under the current limits; 0 when the
    // limits are equal (every gain is then the lower limit).
    float ToRelative(float gain) const;

    // The gain per sample for traces of n samples; n <= 0 only discards the curve.
    // Apply rebuilds it whenever the trace length, a limit or a point has changed.
    void BuildCurve(int n);
    void DropCurve() { m_curve.clear(); }
    const float* GetCurve() const { return m_curve.empty() ? nullptr : m_curve.data(); }
    int GetCurveLength() const { return static_cast<int>(m_curve.size()); }

    float m_gain[kPoints] = {};  // 0 = the lower limit, 1 = the upper limit
    float m_fLower = 1.0f;
    float m_fUpper = 20.0f;

private:
    bool CurveFits(int n) const;

    std::vector<float> m_curve;
    // What the curve was built from.
    float m_curveGain[kPoints] = {};
    float m_curveLower = 0.0f;
    float m_curveUpper = 0.0f;
};

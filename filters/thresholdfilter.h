#pragma once

#include "filter.h"

// Keeps the samples whose magnitude exceeds a level and sets all others to zero.
class CThresholdFilter : public CFilter {
public:
    const char* GetName() const override { return "Threshold"; }
    int GetType() const override { return 12; }
    // The level is a float in memory but an int in the file.
    bool Load(std::istream& in) override;
    bool Save(std::ostream& out) override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    bool GetInfo(FilterInfo* info) override;

    // The level as the file stores it: truncated toward zero, saturated to the int range.
    int GetFileLevel() const;

    float m_fLevel = 10.0f;  // a sample must exceed this magnitude to stay
};

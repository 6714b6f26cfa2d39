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
};

#pragma once

#include "firfilter.h"

// "Triangular FIR": the two passes of the FIR filter with triangular weights 1 - |d| /
// (h + 1) at distance d from the centre; from the second value on, the centre counts
// twice. Values beyond either end take no part, and each mean is divided by the weights
// actually applied. Kept as four running sums.
class CTriangularFIRFilter : public CFIRFilter {
public:
    CTriangularFIRFilter() = default;
    CTriangularFIRFilter(const CTriangularFIRFilter&) = default;
    CTriangularFIRFilter& operator=(const CTriangularFIRFilter&) = default;
    ~CTriangularFIRFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
};

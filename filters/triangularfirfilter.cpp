/*
 * Names the filter, gives its type number and runs the FIR filter's along-trace pass with its flag
 * set.
 */
#include "triangularfirfilter.h"

const char* CTriangularFIRFilter::GetName() const
{
    return "Triangular FIR";
}

int CTriangularFIRFilter::GetType() const
{
    return 14;
}

bool CTriangularFIRFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    return ApplyAlongTraces(src, dst, info, true);
}

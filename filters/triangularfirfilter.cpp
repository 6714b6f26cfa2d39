#include "triangularfirfilter.h"

#include <algorithm>
#include <cstdint>

namespace {

// The sum of the weights applied: `centre` (1 or 2) plus the weights 1 - d/p of
// d = 1 ... leftCount and of d = 1 ... rightCount. In units of 1/(2p) the sum is a whole
// number, so it is formed exactly and rounded once: inside the trace it is p + 1.
double WeightSum(std::uint64_t centre, std::uint64_t leftCount, std::uint64_t rightCount, std::uint64_t p)
{
    const std::uint64_t units = 2 * p * (centre + leftCount + rightCount) - leftCount * (leftCount + 1) -
                                rightCount * (rightCount + 1);
    return static_cast<double>(units) / static_cast<double>(2 * p);
}

}  // namespace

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
    return ApplyAlongTraces(src, dst, info, TriangularAverage);
}

void CTriangularFIRFilter::TriangularAverage(const float* x, std::size_t n, std::size_t h, double* means)
{
    if (n == 0)
        return;
    h = std::min(h, (n - 1) / 2);
    if (h == 0) {
        for (std::size_t j = 0; j < n; ++j)
            means[j] = x[j];
        return;
    }
    // p: the distance at which the weight reaches 0; h = p - 1 values on each side weigh.
    const std::size_t p = h + 1;
    const double pd = static_cast<double>(p);

    // Sample 0: the centre and the right side only.
    double right = 0.0;  // the centre and the right side, weighted
    for (std::size_t d = 0; d <= h; ++d)
        right += (1.0 - static_cast<double>(d) / pd) * x[d];
    means[0] = right / WeightSum(1, 0, h, p);

    double left = 0.0;  // the left side, weighted
    double ahead = 0.0;  // plain sum of samples j ... j + p - 1
    for (std::size_t e = 1; e <= std::min(p, n - 1); ++e)
        ahead += x[e];
    double behind = 0.0;  // plain sum of samples j - p ... j - 2
    const double nextWeight = 1.0 - 1.0 / pd;
    const double inside = WeightSum(2, h, h, p);

    for (std::size_t j = 1; j < n; ++j) {
        const float previous = x[j - 1];
        right = (right + ahead / pd) - previous;
        left = (left - behind / pd) + nextWeight * previous;
        const double weights =
            j >= h && j + h < n ? inside : WeightSum(2, std::min(h, j), std::min(h, n - 1 - j), p);
        means[j] = (x[j] + (right + left)) / weights;

        if (j + p < n)
            ahead += x[j + p];
        ahead -= x[j];
        behind += previous;
        if (j >= p)
            behind -= x[j - p];
    }
}

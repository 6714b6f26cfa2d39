#include "firfilter.h"

#include "keyedvalue.h"
#include "lanekernels.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kLengthLimit = 500;

void SetLow(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nLow, *static_cast<const int*>(value), 0, kLengthLimit);
}

void SetHigh(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nHigh, *static_cast<const int*>(value), 0, kLengthLimit);
}

using namespace tracefx::lanes;

struct FirArgs {
    const float* src;
    float* dst;
    std::size_t traces;
    std::size_t n;
    std::size_t highHalf;
    std::size_t lowHalf;
    float* lanes;        // n x L: L traces side by side
    float* background;   // n x L
    float* out;          // n x L: their result
    TriangleScratch triangle;
};

// L traces at a time, each through both passes in its own lane.
template <Window kWindow, bool kFused, std::size_t L = kAverageLanes<kWindow, kFused>, typename D = d4>
TRACEFX_ALWAYS_INLINE void FirBody(const FirArgs& a)
{
    for (std::size_t t0 = 0; t0 < a.traces; t0 += L) {
        const std::size_t count = std::min(L, a.traces - t0);
        const bool tame = ToLanes<kFused, L>(a.src + t0 * a.n, a.n, count, a.lanes);
        FirLanes<kWindow, kFused, L, D>(tame, a.lanes, L, a.n, a.highHalf, a.lowHalf, a.background, a.out, L,
                                        a.triangle);
        FromLanes<kFused, L>(a.out, a.n, count, a.dst + t0 * a.n);
    }
}

template <Window kWindow>
void FirPlain(const FirArgs& a)
{
    FirBody<kWindow, false>(a);
}

template <Window kWindow>
TRACEFX_AVX2 void FirAvx2(const FirArgs& a)
{
    FirBody<kWindow, true>(a);
}

// The triangle's four running sums of sixteen lanes, in vectors of eight, fit in the 32
// registers of AVX-512; its work per sample is mostly arithmetic, which the wider vectors
// halve.
constexpr std::size_t kTriangleAvx512Lanes = 16;

TRACEFX_AVX512 void TriangleAvx512(const FirArgs& a)
{
    FirBody<Window::Triangle, true, kTriangleAvx512Lanes, d8>(a);
}

}  // namespace

const char* CFIRFilter::GetName() const
{
    return "FIR";
}

int CFIRFilter::GetType() const
{
    return 11;
}

bool CFIRFilter::Load(std::istream& in)
{
    return ReadValue(in, "LOW", &m_nLow) && ReadValue(in, "HIGH", &m_nHigh);
}

bool CFIRFilter::Save(std::ostream& out)
{
    return WriteValue(out, "LOW", &m_nLow) && WriteValue(out, "HIGH", &m_nHigh);
}

bool CFIRFilter::GetInfo(FilterInfo* info)
{
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Low", FILTER_PARAM_INT, &m_nLow, nullptr, SetLow);
    InitFilterParam(&info->params[1], this, "High", FILTER_PARAM_INT, &m_nHigh, nullptr, SetHigh);
    return true;
}

std::size_t CFIRFilter::HalfWidth(int length)
{
    return length > 1 ? static_cast<std::size_t>(length / 2) : 0;
}

bool CFIRFilter::ApplyAlongTraces(const float* src, float* dst, const MeasureInfo* info, bool triangular) const
{
    if (BlockSize(info) == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    const std::size_t size = n * tracefx::lanes::kMostLanes;
    // Every value is written before it is read.
    const std::unique_ptr<float[]> lanes(new float[3 * size]);
    FirArgs args{src,  dst, traces, n, HalfWidth(m_nHigh), HalfWidth(m_nLow), lanes.get(), lanes.get() + size,
                 lanes.get() + 2 * size, {}};
    if (!triangular) {
        tracefx::UseAvx2() ? FirAvx2<Window::Box>(args) : FirPlain<Window::Box>(args);
        return true;
    }
    const std::unique_ptr<double[]> edges(new double[4 * n]);
    TriangleEdgeDivisors(n, args.highHalf, edges.get());
    TriangleEdgeDivisors(n, args.lowHalf, edges.get() + 2 * n);
    args.triangle.highEdges = edges.get();
    args.triangle.lowEdges = edges.get() + 2 * n;
    if (tracefx::UseAvx512()) {
        // A triangle's half-width is cut to fit the trace.
        const std::size_t half = std::min(std::max(args.highHalf, args.lowHalf), (n - 1) / 2);
        const std::unique_ptr<double[]> ring(new double[RingSlots(half) * kTriangleAvx512Lanes]);
        args.triangle.ring = ring.get();
        TriangleAvx512(args);
    } else {
        tracefx::UseAvx2() ? FirAvx2<Window::Triangle>(args) : FirPlain<Window::Triangle>(args);
    }
    return true;
}

bool CFIRFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    return ApplyAlongTraces(src, dst, info, false);
}

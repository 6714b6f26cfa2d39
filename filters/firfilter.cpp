/*
 * Implements the FIR filter: its name, type number, two saved window lengths and how they are
 * applied along traces. ApplyAlongTraces turns the lengths into half-widths and allocates one
 * buffer for the lane, background and output areas. It then picks a build at run time (AVX-512,
 * AVX2 or plain) and passes a FirTraces function a Group function pointer. ThroughLanes moves
 * groups of traces through the lane buffer and calls the group, which runs both passes with
 * FirLanes.
 */
#include "firfilter.h"

#include "keyedvalue.h"
#include "lanekernels.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The setters keep window lengths within 0 to 500, the same limit the settings dialog uses.
constexpr int kLengthLimit = 500;

// Parameter callbacks: `owner` is the CFIRFilter that GetInfo registered, and `value` points at an
// int passed to SetIntInRange with the range 0..kLengthLimit.
void SetLow(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nLow, *static_cast<const int*>(value), 0, kLengthLimit);
}

void SetHigh(CFilter* owner, const void* value)
{
    SetIntInRange(&static_cast<CFIRFilter*>(owner)->m_nHigh, *static_cast<const int*>(value), 0, kLengthLimit);
}

using namespace tracefx::lanes;

// Everything one group call needs; n is samples per trace, and both halves come from HalfWidth;
// the three float areas are slices of one allocation made in ApplyAlongTraces.
struct FirArgs {
    std::size_t n;
    std::size_t highHalf;
    std::size_t lowHalf;
    float* lanes;        // n x L: L traces side by side
    float* background;   // n x L
    float* out;          // n x L: their result
    // Triangle tables and ring, plus the input and output positions that FirTraces sets for each
    // group.
    TriangleScratch triangle;
};

// Both passes over the L traces in a.lanes, into a.out: one function for each window and
// build, whatever the samples are.
using Group = void (*)(bool tame, const FirArgs& a);

template <Window kWindow, bool kFused, std::size_t L, typename D>
TRACEFX_ALWAYS_INLINE void FirGroup(bool tame, const FirArgs& a)
{
    FirLanes<kWindow, kFused, L, D>(tame, a.lanes, L, a.n, a.highHalf, a.lowHalf, a.background, a.out, L,
                                    a.triangle);
}

// The plain build uses the unfused variant and its lane count, the AVX2 build the fused one.
template <Window kWindow>
void FirGroupPlain(bool tame, const FirArgs& a)
{
    FirGroup<kWindow, false, kAverageLanes<kWindow, false>, d4>(tame, a);
}

template <Window kWindow>
TRACEFX_AVX2 void FirGroupAvx2(bool tame, const FirArgs& a)
{
    FirGroup<kWindow, true, kAverageLanes<kWindow, true>, d4>(tame, a);
}

// The triangle's four running sums of sixteen lanes, in vectors of eight, fit in the 32
// registers of AVX-512; its work per sample is mostly arithmetic, which the wider vectors
// halve.
constexpr std::size_t kTriangleAvx512Lanes = 16;

// Only the triangle has an AVX-512 group; the box window reuses the AVX2 group even in the AVX-512
// build.
TRACEFX_AVX512 void TriangleGroupAvx512(bool tame, const FirArgs& a)
{
    FirGroup<Window::Triangle, true, kTriangleAvx512Lanes, d8>(tame, a);
}

// The traces through the lanes of each build; the AVX-512 build, of the triangle or of
// another build's group, moves them in 16 x 16 blocks.
template <bool kFused, std::size_t L, std::size_t W, typename In, typename Out>
TRACEFX_ALWAYS_INLINE void FirTraces(const In* src, Out* dst, std::size_t traces, const FirArgs& a, Group group)
{
    ThroughLanes<kFused, L, W>(src, dst, a.n, traces, a.lanes, a.out,
                               [&](bool tame, const Ahead& input, const Ahead& output)
                                   TRACEFX_ALWAYS_INLINE_LAMBDA {
                                       // Each group gets a copy of the arguments with its own
                                       // positions, so `a` stays the same for every group.
                                       FirArgs g = a;
                                       g.triangle.input = input;
                                       g.triangle.output = output;
                                       group(tame, g);
                                   });
}

template <std::size_t L, typename In, typename Out>
void FirTracesPlain(const In* src, Out* dst, std::size_t traces, const FirArgs& a, Group group)
{
    FirTraces<false, L, 8>(src, dst, traces, a, group);
}

template <std::size_t L, typename In, typename Out>
TRACEFX_AVX2 void FirTracesAvx2(const In* src, Out* dst, std::size_t traces, const FirArgs& a, Group group)
{
    FirTraces<true, L, 8>(src, dst, traces, a, group);
}

// The AVX-512 build moves traces in blocks of 16, whichever group it calls.
template <std::size_t L, typename In, typename Out>
TRACEFX_AVX512 void FirTracesAvx512(const In* src, Out* dst, std::size_t traces, const FirArgs& a, Group group)
{
    FirTraces<true, L, 16>(src, dst, traces, a, group);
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
    // Keys are read in the order Save writes them, and && stops at the first one that fails.
    return ReadValue(in, "LOW", &m_nLow) && ReadValue(in, "HIGH", &m_nHigh);
}

bool CFIRFilter::Save(std::ostream& out)
{
    return WriteValue(out, "LOW", &m_nLow) && WriteValue(out, "HIGH", &m_nHigh);
}

bool CFIRFilter::GetInfo(FilterInfo* info)
{
    // Two parameters, Low then High, whose edits pass through SetLow and SetHigh.
    PrepareInfo(info, 2);
    InitFilterParam(&info->params[0], this, "Low", FILTER_PARAM_INT, &m_nLow, nullptr, SetLow);
    InitFilterParam(&info->params[1], this, "High", FILTER_PARAM_INT, &m_nHigh, nullptr, SetHigh);
    return true;
}

std::size_t CFIRFilter::HalfWidth(int length)
{
    // Integer halving: 15 and 14 both give 7; 1, 0 and negative lengths give 0.
    return length > 1 ? static_cast<std::size_t>(length / 2) : 0;
}

template <typename In, typename Out>
bool CFIRFilter::ApplyAlongTraces(const In* src, Out* dst, const MeasureInfo* info, bool triangular) const
{
    // An empty block needs no work and counts as success.
    if (BlockSize(info) == 0)
        return true;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    // Each area is sized for the largest lane count any build uses, so one allocation serves
    // whichever build runs.
    const std::size_t size = n * tracefx::lanes::kMostLanes;
    // Every value is written before it is read.
    const std::unique_ptr<float[]> lanes(new float[3 * size]);
    // highHalf comes from the background-removal length and lowHalf from the low-pass length; the
    // defaults 15 and 5 give 7 and 2.
    FirArgs args{n, HalfWidth(m_nHigh), HalfWidth(m_nLow), lanes.get(), lanes.get() + size, lanes.get() + 2 * size,
                 {}};
    if (!triangular) {
        constexpr std::size_t kBoxLanes = kAverageLanes<Window::Box, true>;
        if (tracefx::UseAvx512())
            FirTracesAvx512<kBoxLanes>(src, dst, traces, args, FirGroupAvx2<Window::Box>);
        else if (tracefx::UseAvx2())
            FirTracesAvx2<kBoxLanes>(src, dst, traces, args, FirGroupAvx2<Window::Box>);
        else
            FirTracesPlain<kAverageLanes<Window::Box, false>>(src, dst, traces, args, FirGroupPlain<Window::Box>);
        return true;
    }
    // One weight table per half-width, side by side in a single allocation.
    const std::size_t tableSize = TriangleTableSize(n);
    const std::unique_ptr<double[]> tables(new double[2 * tableSize]);
    TriangleTables(n, args.highHalf, tables.get());
    TriangleTables(n, args.lowHalf, tables.get() + tableSize);
    args.triangle.highTable = tables.get();
    args.triangle.lowTable = tables.get() + tableSize;
    if (tracefx::UseAvx512()) {
        // A triangle's half-width is cut to fit the trace.
        const std::size_t half = std::min(std::max(args.highHalf, args.lowHalf), (n - 1) / 2);
        // One set of ring slots for each of the 16 lanes.
        const std::unique_ptr<double[]> ring(new double[RingSlots(half) * kTriangleAvx512Lanes]);
        args.triangle.ring = ring.get();
        FirTracesAvx512<kTriangleAvx512Lanes>(src, dst, traces, args, TriangleGroupAvx512);
    } else if (tracefx::UseAvx2()) {
        FirTracesAvx2<kAverageLanes<Window::Triangle, true>>(src, dst, traces, args,
                                                              FirGroupAvx2<Window::Triangle>);
    } else {
        FirTracesPlain<kAverageLanes<Window::Triangle, false>>(src, dst, traces, args,
                                                                FirGroupPlain<Window::Triangle>);
    }
    return true;
}

// From and to floats, and the filter list's own conversions from and to its samples.
template bool CFIRFilter::ApplyAlongTraces(const float*, float*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const short*, float*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const int*, float*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const float*, short*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const float*, int*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const short*, short*, const MeasureInfo*, bool) const;
template bool CFIRFilter::ApplyAlongTraces(const int*, int*, const MeasureInfo*, bool) const;

bool CFIRFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    // The virtual Apply always uses flat windows on float data.
    return ApplyAlongTraces(src, dst, info, false);
}

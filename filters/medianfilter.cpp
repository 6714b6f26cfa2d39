#include "medianfilter.h"

#include "cpupath.h"
#include "mediannetwork.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <xmmintrin.h>

CMedianFilter::SortedWindow::SortedWindow(int n)
{
    Reserve(std::max(n, 1));
}

CMedianFilter::SortedWindow::~SortedWindow() = default;

void CMedianFilter::SortedWindow::Reserve(int n)
{
    n = std::max(n, 1);
    std::unique_ptr<float[]> data(new float[static_cast<std::size_t>(n)]);
    m_nCount = std::min(m_nCount, n);
    if (m_nCount > 0)
        std::memcpy(data.get(), m_pData.get(), static_cast<std::size_t>(m_nCount) * sizeof(float));
    m_pData = std::move(data);
    m_nCapacity = n;
}

void CMedianFilter::SortedWindow::Insert(float v)
{
    if (m_nCount >= m_nCapacity)
        Reserve(m_nCapacity <= INT_MAX / 2 ? 2 * m_nCapacity : INT_MAX);
    if (m_nCount >= m_nCapacity)
        return;
    float* begin = m_pData.get();
    float* end = begin + m_nCount;
    // A linear search, not a binary one: a NaN held earlier breaks the ascending order,
    // and the window must behave the same whatever it holds.
    float* pos = std::find_if(begin, end, [v](float held) { return held > v; });
    std::memmove(pos + 1, pos, static_cast<std::size_t>(end - pos) * sizeof(float));
    *pos = v;
    ++m_nCount;
}

void CMedianFilter::SortedWindow::Remove(float v)
{
    float* begin = m_pData.get();
    float* end = begin + m_nCount;
    float* pos = std::find(begin, end, v);
    if (pos == end)
        return;
    std::memmove(pos, pos + 1, static_cast<std::size_t>(end - pos - 1) * sizeof(float));
    --m_nCount;
}


namespace {

constexpr std::size_t kMaxGrid = 2 * (CGridFilter::kSizeCount - 1) + 3;

// Unsigned keys in the order of the float values, not NaN; -0 and +0 share one key.
inline std::uint32_t OrderKey(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    if (u == 0x80000000u)
        u = 0;
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// What a trace holds that the quicker methods cannot take: NaN never compares equal, so
// the ordered window keeps it once it came in, and values that come after it may land out
// of order; zeros of both signs compare equal but differ in their bits, and which one
// the ordered window gives depends on the order in which they came and went.
enum TraceFlags : unsigned {
    kHasNaN = 1,
    kHasNegativeZero = 2,
    kHasPositiveZero = 4,
};

using namespace tracefx::lanes;

TRACEFX_ALWAYS_INLINE unsigned FlagsBody(const float* x, std::size_t n)
{
    const i8 magnitudeMask = Splat<i8>(0x7FFFFFFF);
    const i8 infinity = Splat<i8>(0x7F800000);
    const i8 negativeZero = Splat<i8>(static_cast<int>(0x80000000u));
    const i8 zero = {};
    i8 nan = {};
    i8 negative = {};
    i8 positive = {};
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const i8 u = Load<i8>(x + j);
        nan |= (u & magnitudeMask) > infinity;
        negative |= u == negativeZero;
        positive |= u == zero;
    }
    unsigned flags = 0;
    for (int k = 0; k < 8; ++k)
        flags |= (nan[k] ? kHasNaN : 0u) | (negative[k] ? kHasNegativeZero : 0u) | (positive[k] ? kHasPositiveZero : 0u);
    for (; j < n; ++j) {
        const float v = x[j];
        if (v != v)
            flags |= kHasNaN;
        else if (v == 0.0f)
            flags |= std::signbit(v) ? kHasNegativeZero : kHasPositiveZero;
    }
    return flags;
}

unsigned FlagsPlain(const float* x, std::size_t n)
{
    return FlagsBody(x, n);
}

TRACEFX_AVX2 unsigned FlagsAvx2(const float* x, std::size_t n)
{
    return FlagsBody(x, n);
}

// The median of sample k's window over `size` traces, cut at the ends of the trace, by
// order: the count / 2-th smallest value. Without NaN and with zeros of one sign only,
// equal values have equal bits, so this is the value the ordered window gives.
float CutWindowMedian(const float* window, std::size_t n, std::size_t size, std::size_t k)
{
    const std::size_t h = size / 2;
    const std::size_t lo = k > h ? k - h : 0;
    const std::size_t hi = std::min(n - 1, k + h);
    std::array<float, kMaxGrid * kMaxGrid> values;
    std::size_t count = 0;
    for (std::size_t t = 0; t < size; ++t)
        for (std::size_t s = lo; s <= hi; ++s)
            values[count++] = window[t * n + s];
    std::nth_element(values.begin(), values.begin() + count / 2, values.begin() + count);
    return values[count / 2];
}

// The samples of an output trace that the comparators leave: those near its start, whose
// windows are cut, and those from j on, by order.
void OrderedEnds(const float* window, std::size_t n, std::size_t size, std::size_t j, float* out)
{
    for (std::size_t k = 0; k < std::min(size / 2, n); ++k)
        out[k] = CutWindowMedian(window, n, size, k);
    for (; j < n; ++j)
        out[j] = CutWindowMedian(window, n, size, j);
}

// One output trace whose window spans S whole traces, without NaN or zeros of both signs:
// a vector V of samples at a time through the comparators of the median of S x S values
// (order(a, b) leaves the smaller in a, the larger in b), the rest by order.
template <std::size_t kSize, const MedianNetwork& kNetwork, typename V, typename Order>
TRACEFX_ALWAYS_INLINE void NetworkBody(const float* window, std::size_t n, float* out, Order order)
{
    constexpr std::size_t h = kSize / 2;
    constexpr std::size_t kCount = kSize * kSize;
    constexpr std::size_t kWidth = sizeof(V) / sizeof(float);
    static_assert(kNetwork.count == kCount);
    std::size_t j = h;
    if (n > 2 * h) {
        for (; j + kWidth <= n - h; j += kWidth) {
            V v[kCount];
            for (std::size_t t = 0; t < kSize; ++t)
                for (std::size_t d = 0; d < kSize; ++d)
                    v[t * kSize + d] = Load<V>(window + t * n + j - h + d);
#pragma GCC unroll 256
            for (std::size_t c = 0; c < kNetwork.comparators; ++c)
                order(v[kNetwork.pairs[c].a], v[kNetwork.pairs[c].b]);
            Store(out + j, v[kCount / 2]);
        }
    }
    OrderedEnds(window, n, kSize, j, out);
}

// Eight samples at a time on the AVX2 build.
template <std::size_t kSize, const MedianNetwork& kNetwork>
TRACEFX_AVX2 void NetworkAvx2(const float* window, std::size_t n, float* out)
{
    NetworkBody<kSize, kNetwork, f8>(window, n, out, [](f8& a, f8& b) TRACEFX_ALWAYS_INLINE_LAMBDA {
        const f8 low = a < b ? a : b;
        b = a < b ? b : a;
        a = low;
    });
}

// Four at a time on plain x86-64, where a comparator is the processor's minimum and
// maximum, which agree with the selects above for every value but NaN.
template <std::size_t kSize, const MedianNetwork& kNetwork>
void NetworkPlain(const float* window, std::size_t n, float* out)
{
    NetworkBody<kSize, kNetwork, __m128>(window, n, out, [](__m128& a, __m128& b) TRACEFX_ALWAYS_INLINE_LAMBDA {
        const __m128 low = _mm_min_ps(a, b);
        b = _mm_max_ps(b, a);
        a = low;
    });
}

// The median by comparators, for the sizes that have them; false otherwise.
bool MedianByNetwork(std::size_t size, const float* window, std::size_t n, float* out)
{
    const bool avx2 = tracefx::UseAvx2();
    if (size == 3)
        avx2 ? NetworkAvx2<3, kMedianOf9>(window, n, out) : NetworkPlain<3, kMedianOf9>(window, n, out);
    else if (size == 5)
        avx2 ? NetworkAvx2<5, kMedianOf25>(window, n, out) : NetworkPlain<5, kMedianOf25>(window, n, out);
    else
        return false;
    return true;
}

template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// The median of windows without NaN: the values are totally ordered, and equal values
// are equal in bits except -0 and +0. So only the values' ranks matter. The values of a
// run of traces are ranked once; a window is a set of ranks in a bitmap, and its median
// rank is followed as values enter and leave, so each step costs a few bit operations.
//
// Zeros of both signs are one group in the ordered window: a zero that comes in goes
// behind all zeros held, and a zero that leaves takes the first one held. Their signs
// therefore pass through the group first in, first out; a queue of signs, fed in the
// ordered window's order of operations, tells which zero the median is.
class RankedMedian {
public:
    // Room for runs of up to `traces` traces of n samples; false when out of memory or
    // when a run is too long to be ranked in 32 bits.
    bool Allocate(std::size_t n, std::size_t traces)
    {
        const std::size_t count = n * traces;
        if (traces != 0 && count / traces != n)
            return false;
        if (count == 0 || count > std::numeric_limits<std::uint32_t>::max())
            return false;
        m_entries = TryAllocate<std::uint64_t>(count);
        m_scratch = TryAllocate<std::uint64_t>(count);
        m_rank = TryAllocate<std::uint32_t>(count);
        m_values = TryAllocate<float>(count);
        m_bits = TryAllocate<std::uint64_t>((count + 63) / 64);
        m_counts = TryAllocate<std::uint32_t>(3 * kBuckets);
        m_signs = TryAllocate<bool>(kSignQueue);
        return m_entries && m_scratch && m_rank && m_values && m_bits && m_counts && m_signs;
    }

    // Ranks the values of traces u0 ... u1.
    void Rank(const float* src, std::size_t n, std::size_t u0, std::size_t u1)
    {
        m_n = n;
        m_u0 = u0;
        const float* base = src + u0 * n;
        m_count = (u1 - u0 + 1) * n;
        m_words = (m_count + 63) / 64;
        for (std::size_t i = 0; i < m_count; ++i)
            m_entries[i] = (static_cast<std::uint64_t>(OrderKey(base[i])) << 32) | i;
        SortByKey();
        for (std::size_t pos = 0; pos < m_count; ++pos) {
            const std::uint32_t index = static_cast<std::uint32_t>(m_entries[pos]);
            m_rank[index] = static_cast<std::uint32_t>(pos);
            m_values[pos] = base[index];
        }
        // The ranks of the zeros: [m_zeroBegin, m_zeroEnd).
        const std::uint64_t zeroKey = OrderKey(0.0f);
        const auto keyBelow = [](std::uint64_t entry, std::uint64_t key) { return (entry >> 32) < key; };
        const auto keyAbove = [](std::uint64_t key, std::uint64_t entry) { return key < (entry >> 32); };
        const std::uint64_t* first = m_entries.get();
        const std::uint64_t* last = first + m_count;
        m_zeroBegin = static_cast<std::size_t>(std::lower_bound(first, last, zeroKey, keyBelow) - first);
        m_zeroEnd = static_cast<std::size_t>(std::upper_bound(first, last, zeroKey, keyAbove) - first);
    }


    // Filters one output trace over the ranked traces t0 ... t1. With kZeros the signs of
    // zeros are followed, which needs the ordered window's exact order of operations.
    template <bool kZeros>
    void Filter(std::size_t t0, std::size_t t1, std::size_t h, float* out)
    {
        const std::size_t traces = t1 - t0 + 1;
        std::array<const std::uint32_t*, kMaxGrid> rows{};
        for (std::size_t k = 0; k < traces; ++k)
            rows[k] = m_rank.get() + (t0 - m_u0 + k) * m_n;
        std::fill(m_bits.get(), m_bits.get() + m_words, 0);

        const std::size_t n = m_n;
        std::size_t count = 0;
        m_negatives = 0;
        m_signHead = 0;
        m_signTail = 0;
        const std::size_t startEnd = std::min(h, n - 1);
        for (std::size_t k = 0; k < traces; ++k)
            for (std::size_t s = 0; s <= startEnd; ++s) {
                Set(rows[k][s]);
                if constexpr (kZeros)
                    Enters(rows[k][s]);
                ++count;
            }
        // m: the median rank of the last window; below: how many ranks of the window lie
        // under m. While values come and go m stays; its own value may leave meanwhile.
        std::size_t below = count / 2;
        std::size_t m = SelectKth(below);
        out[0] = kZeros ? SignedValueAt(m, below) : ValueAt(m);

        for (std::size_t j = 1; j < n; ++j) {
            const bool enters = j + h < n;
            const bool leaves = j > h;
            if constexpr (kZeros) {
                // Trace after trace, the old value leaves before the new one comes.
                for (std::size_t k = 0; k < traces; ++k) {
                    if (leaves) {
                        const std::size_t r = rows[k][j - h - 1];
                        Clear(r);
                        below -= r < m;
                        Leaves(r);
                    }
                    if (enters) {
                        const std::size_t r = rows[k][j + h];
                        Set(r);
                        below += r < m;
                        Enters(r);
                    }
                }
            } else {
                if (enters)
                    for (std::size_t k = 0; k < traces; ++k) {
                        const std::size_t r = rows[k][j + h];
                        Set(r);
                        below += r < m;
                    }
                if (leaves)
                    for (std::size_t k = 0; k < traces; ++k) {
                        const std::size_t r = rows[k][j - h - 1];
                        Clear(r);
                        below -= r < m;
                    }
            }
            count = traces * (std::min(j + h, n - 1) - (j > h ? j - h : 0) + 1);
            const std::size_t target = count / 2;
            if (below > target) {
                do {
                    m = PrevSet(m);
                } while (--below > target);
            } else {
                if (!IsSet(m))
                    m = NextSet(m);
                for (; below < target; ++below)
                    m = NextSet(m);
            }
            out[j] = kZeros ? SignedValueAt(m, target) : ValueAt(m);
        }
    }

private:
    static constexpr unsigned kDigitBits = 11;
    static constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

    // Stable radix sort of the entries on their upper 32 bits, in digits of 11 bits.
    void SortByKey()
    {
        static constexpr unsigned kShifts[] = {32, 43, 54};
        std::uint32_t* counts = m_counts.get();
        std::fill(counts, counts + 3 * kBuckets, 0);
        for (std::size_t i = 0; i < m_count; ++i)
            for (std::size_t d = 0; d < 3; ++d)
                ++counts[d * kBuckets + ((m_entries[i] >> kShifts[d]) & (kBuckets - 1))];
        for (std::size_t d = 0; d < 3; ++d) {
            std::uint32_t* bucket = counts + d * kBuckets;
            const unsigned shift = kShifts[d];
            if (bucket[(m_entries[0] >> shift) & (kBuckets - 1)] == m_count)
                continue;  // every key has the same digit here
            std::uint32_t start = 0;
            for (std::size_t b = 0; b < kBuckets; ++b) {
                const std::uint32_t c = bucket[b];
                bucket[b] = start;
                start += c;
            }
            for (std::size_t i = 0; i < m_count; ++i) {
                const std::uint64_t e = m_entries[i];
                m_scratch[bucket[(e >> shift) & (kBuckets - 1)]++] = e;
            }
            m_entries.swap(m_scratch);
        }
    }

    float ValueAt(std::size_t rank) const { return m_values[rank]; }

    // The queue of the zeros' signs, and the count of negative values, of the window.
    static constexpr std::size_t kSignQueue = kMaxGrid * kMaxGrid + 1;
    void Enters(std::size_t r)
    {
        m_negatives += r < m_zeroBegin;
        if (r >= m_zeroBegin && r < m_zeroEnd) {
            m_signs[m_signTail] = std::signbit(m_values[r]);
            m_signTail = (m_signTail + 1) % kSignQueue;
        }
    }
    void Leaves(std::size_t r)
    {
        m_negatives -= r < m_zeroBegin;
        if (r >= m_zeroBegin && r < m_zeroEnd)
            m_signHead = (m_signHead + 1) % kSignQueue;
    }
    // The value of the window's median of rank m with `index` values of the window below it.
    float SignedValueAt(std::size_t m, std::size_t index) const
    {
        const float v = m_values[m];
        if (v != 0.0f)
            return v;
        return m_signs[(m_signHead + (index - m_negatives)) % kSignQueue] ? -0.0f : 0.0f;
    }
    static std::uint64_t Bit(std::size_t k) { return std::uint64_t{1} << (k & 63); }

    void Set(std::size_t r) { m_bits[r >> 6] |= Bit(r); }
    void Clear(std::size_t r) { m_bits[r >> 6] &= ~Bit(r); }

    bool IsSet(std::size_t r) const { return (m_bits[r >> 6] & Bit(r)) != 0; }

    static std::size_t Lowest(std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)); }
    static std::size_t Highest(std::uint64_t bits) { return 63 - static_cast<std::size_t>(std::countl_zero(bits)); }
    // Bits above k, and bits below k, of a word.
    static std::uint64_t Above(std::size_t k) { return (k & 63) == 63 ? 0 : ~std::uint64_t{0} << ((k & 63) + 1); }
    static std::uint64_t Below(std::size_t k) { return Bit(k) - 1; }

    // The first rank held above p; the caller knows there is one.
    std::size_t NextSet(std::size_t p) const
    {
        std::size_t w = p >> 6;
        std::uint64_t bits = m_bits[w] & Above(p);
        while (bits == 0)
            bits = m_bits[++w];
        return (w << 6) + Lowest(bits);
    }

    // The last rank held below p; the caller knows there is one.
    std::size_t PrevSet(std::size_t p) const
    {
        std::size_t w = p >> 6;
        std::uint64_t bits = m_bits[w] & Below(p);
        while (bits == 0)
            bits = m_bits[--w];
        return (w << 6) + Highest(bits);
    }

    // The k-th smallest rank held (from 0); the caller knows there are more than k.
    std::size_t SelectKth(std::size_t k) const
    {
        for (std::size_t w = 0;; ++w) {
            std::uint64_t bits = m_bits[w];
            const std::size_t c = static_cast<std::size_t>(std::popcount(bits));
            if (k < c) {
                for (; k > 0; --k)
                    bits &= bits - 1;
                return (w << 6) + static_cast<std::size_t>(std::countr_zero(bits));
            }
            k -= c;
        }
    }

    std::unique_ptr<std::uint64_t[]> m_entries;  // key << 32 | index into the run, sorted by key
    std::unique_ptr<std::uint64_t[]> m_scratch;
    std::unique_ptr<std::uint32_t[]> m_rank;  // rank of each value of the run
    std::unique_ptr<float[]> m_values;        // the values of the run by rank
    std::unique_ptr<std::uint64_t[]> m_bits;  // the ranks of the current window
    std::unique_ptr<std::uint32_t[]> m_counts;  // digit counts of the radix sort
    std::unique_ptr<bool[]> m_signs;            // ring buffer: signs of the window's zeros
    std::size_t m_signHead = 0;
    std::size_t m_signTail = 0;
    std::size_t m_negatives = 0;
    std::size_t m_zeroBegin = 0;
    std::size_t m_zeroEnd = 0;
    std::size_t m_n = 0;
    std::size_t m_u0 = 0;
    std::size_t m_count = 0;
    std::size_t m_words = 0;
};

// One output trace through the ordered window: the values of samples 0 ... h of every
// trace of the window come in first, then the sample window slides down the trace.
void FilterOrdered(CMedianFilter::SortedWindow& window, const float* src, std::size_t n, std::size_t t0,
                   std::size_t t1, std::size_t h, float* out)
{
    window.Clear();
    const float* first = src + t0 * n;
    const float* last = src + t1 * n;
    const std::size_t startEnd = std::min(h, n - 1);
    for (const float* trace = first; trace <= last; trace += n)
        for (std::size_t s = 0; s <= startEnd; ++s)
            window.Insert(trace[s]);
    out[0] = window.At(window.Count() / 2);
    for (std::size_t j = 1; j < n; ++j) {
        const bool enters = j + h < n;
        const bool leaves = j > h;
        for (const float* trace = first; trace <= last; trace += n) {
            if (leaves)
                window.Remove(trace[j - h - 1]);
            if (enters)
                window.Insert(trace[j + h]);
        }
        out[j] = window.At(window.Count() / 2);
    }
}

}  // namespace

const char* CMedianFilter::GetName() const
{
    return "Median";
}

int CMedianFilter::GetType() const
{
    return 5;
}

bool CMedianFilter::Apply(const float* src, float* dst, const MeasureInfo* info)
{
    if (BlockSize(info) == 0)
        return true;
    ApplyTraces(src, 0, dst, info, 0, static_cast<std::size_t>(info->traces));
    return true;
}

void CMedianFilter::ApplyTraces(const float* src, std::size_t srcFirst, float* dst, const MeasureInfo* info,
                                std::size_t first, std::size_t end)
{
    if (BlockSize(info) == 0 || first >= end)
        return;
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    const std::size_t h = static_cast<std::size_t>(HalfWidth());
    const std::size_t size = 2 * h + 1;

    // The input traces the windows cover: [u0, u1]; src holds u0 at index u0 - srcFirst.
    const std::size_t u0 = first > h ? first - h : 0;
    const std::size_t u1 = std::min(traces - 1, end - 1 + h);
    const float* base = src + (u0 - srcFirst) * n;
    const std::size_t count = u1 - u0 + 1;

    // How many of the traces before t need the ordered window, how many hold zeros, and of
    // which sign (t counted from u0).
    std::vector<std::size_t> orderedBefore(count + 1, 0);
    std::vector<std::size_t> zerosBefore(count + 1, 0);
    std::vector<std::size_t> negativeBefore(count + 1, 0);
    std::vector<std::size_t> positiveBefore(count + 1, 0);
    for (std::size_t t = 0; t < count; ++t) {
        const float* trace = base + t * n;
        const unsigned flags = tracefx::UseAvx2() ? FlagsAvx2(trace, n) : FlagsPlain(trace, n);
        orderedBefore[t + 1] = orderedBefore[t] + ((flags & kHasNaN) ? 1 : 0);
        zerosBefore[t + 1] = zerosBefore[t] + ((flags & (kHasNegativeZero | kHasPositiveZero)) ? 1 : 0);
        negativeBefore[t + 1] = negativeBefore[t] + ((flags & kHasNegativeZero) ? 1 : 0);
        positiveBefore[t + 1] = positiveBefore[t] + ((flags & kHasPositiveZero) ? 1 : 0);
    }
    const auto any = [u0](const std::vector<std::size_t>& before, std::size_t t0, std::size_t t1) {
        return before[t1 + 1 - u0] != before[t0 - u0];
    };

    SortedWindow window(static_cast<int>(size * size));
    // Output traces go in groups of S; the traces that a group's windows cover are ranked
    // once. (Larger groups rank less often but spread the ranks of a window thinner.)
    const std::size_t group = size;
    RankedMedian ranked;
    const bool canRank = ranked.Allocate(n, std::min(count, group + 2 * h));

    for (std::size_t g0 = first; g0 < end; g0 += group) {
        const std::size_t g1 = std::min(end - 1, g0 + group - 1);
        bool rankedGroup = false;
        for (std::size_t i = g0; i <= g1; ++i) {
            const std::size_t t0 = i > h ? i - h : 0;
            const std::size_t t1 = std::min(traces - 1, i + h);
            float* out = dst + (i - first) * n;
            const bool wholeWindow = t1 - t0 + 1 == size;
            if (wholeWindow && !any(orderedBefore, t0, t1) &&
                !(any(negativeBefore, t0, t1) && any(positiveBefore, t0, t1)) &&
                MedianByNetwork(size, base + (t0 - u0) * n, n, out))
                continue;
            if (!canRank || any(orderedBefore, t0, t1)) {
                FilterOrdered(window, base, n, t0 - u0, t1 - u0, h, out);
                continue;
            }
            if (!rankedGroup) {
                ranked.Rank(base, n, (g0 > h ? g0 - h : 0) - u0, std::min(traces - 1, g1 + h) - u0);
                rankedGroup = true;
            }
            if (any(zerosBefore, t0, t1))
                ranked.Filter<true>(t0 - u0, t1 - u0, h, out);
            else
                ranked.Filter<false>(t0 - u0, t1 - u0, h, out);
        }
    }
}

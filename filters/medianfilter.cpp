#include "medianfilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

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
// Output traces whose windows are ranked together.
constexpr std::size_t kGroup = 1;

// Unsigned keys in the order of the float values; -0 sorts below +0.
inline std::uint32_t OrderKey(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// NaN never compares equal, so the ordered window keeps it; -0 and +0 compare equal but
// differ in bits, so which one the window gives back depends on the order they came in.
// Traces holding either are filtered with the ordered window itself.
inline bool NeedsOrderedWindow(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return v != v || u == 0x80000000u;
}

template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// The median of windows whose values are totally ordered with equal values equal in bits:
// then only the values' ranks matter. The values of a run of traces are ranked once;
// a window is a set of ranks in a two-level bitmap, and its median rank is followed as
// values enter and leave, so each step costs a few bit operations.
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
        m_bits = TryAllocate<std::uint64_t>((count + 63) / 64);
        m_summary = TryAllocate<std::uint64_t>((count + 4095) / 4096);
        m_counts = TryAllocate<std::uint32_t>(3 * kBuckets);
        return m_entries && m_scratch && m_rank && m_bits && m_summary && m_counts;
    }

    // Ranks the values of traces u0 ... u1.
    void Rank(const float* src, std::size_t n, std::size_t u0, std::size_t u1)
    {
        m_n = n;
        m_u0 = u0;
        m_base = src + u0 * n;
        m_count = (u1 - u0 + 1) * n;
        m_words = (m_count + 63) / 64;
        m_summaryWords = (m_words + 63) / 64;
        for (std::size_t i = 0; i < m_count; ++i)
            m_entries[i] = (static_cast<std::uint64_t>(OrderKey(m_base[i])) << 32) | i;
        SortByKey();
        for (std::size_t pos = 0; pos < m_count; ++pos)
            m_rank[static_cast<std::uint32_t>(m_entries[pos])] = static_cast<std::uint32_t>(pos);
    }

    // Filters one output trace over the ranked traces t0 ... t1.
    void Filter(std::size_t t0, std::size_t t1, std::size_t h, float* out)
    {
        const std::size_t traces = t1 - t0 + 1;
        std::array<const std::uint32_t*, kMaxGrid> rows{};
        for (std::size_t k = 0; k < traces; ++k)
            rows[k] = m_rank.get() + (t0 - m_u0 + k) * m_n;
        std::fill(m_bits.get(), m_bits.get() + m_words, 0);
        std::fill(m_summary.get(), m_summary.get() + m_summaryWords, 0);

        const std::size_t n = m_n;
        std::size_t count = 0;
        const std::size_t startEnd = std::min(h, n - 1);
        for (std::size_t k = 0; k < traces; ++k)
            for (std::size_t s = 0; s <= startEnd; ++s) {
                Set(rows[k][s]);
                ++count;
            }
        // m: the rank of the window's median; below: how many ranks of the window lie under it.
        std::size_t below = count / 2;
        std::size_t m = SelectKth(below);
        out[0] = ValueAt(m);

        for (std::size_t j = 1; j < n; ++j) {
            if (j + h < n)
                for (std::size_t k = 0; k < traces; ++k) {
                    const std::size_t r = rows[k][j + h];
                    Set(r);
                    ++count;
                    below += r < m;
                }
            if (j > h)
                for (std::size_t k = 0; k < traces; ++k) {
                    const std::size_t r = rows[k][j - h - 1];
                    Clear(r);
                    --count;
                    if (r < m) {
                        --below;
                    } else if (r == m) {
                        if (count > below) {
                            m = NextSet(m);
                        } else {
                            m = PrevSet(m);
                            --below;
                        }
                    }
                }
            const std::size_t target = count / 2;
            while (below > target) {
                m = PrevSet(m);
                --below;
            }
            while (below < target) {
                m = NextSet(m);
                ++below;
            }
            out[j] = ValueAt(m);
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

    float ValueAt(std::size_t rank) const { return m_base[static_cast<std::uint32_t>(m_entries[rank])]; }
    static std::uint64_t Bit(std::size_t k) { return std::uint64_t{1} << (k & 63); }

    // m_summary has a bit for each word of m_bits that holds a rank.
    void Set(std::size_t r)
    {
        m_bits[r >> 6] |= Bit(r);
        m_summary[r >> 12] |= Bit(r >> 6);
    }

    void Clear(std::size_t r)
    {
        const std::size_t w = r >> 6;
        m_bits[w] &= ~Bit(r);
        if (m_bits[w] == 0)
            m_summary[w >> 6] &= ~Bit(w);
    }

    static std::size_t Lowest(std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)); }
    static std::size_t Highest(std::uint64_t bits) { return 63 - static_cast<std::size_t>(std::countl_zero(bits)); }
    // Bits above k, and bits below k, of a word.
    static std::uint64_t Above(std::size_t k) { return (k & 63) == 63 ? 0 : ~std::uint64_t{0} << ((k & 63) + 1); }
    static std::uint64_t Below(std::size_t k) { return Bit(k) - 1; }

    // The first rank held above p; the caller knows there is one.
    std::size_t NextSet(std::size_t p) const
    {
        std::size_t w = p >> 6;
        const std::uint64_t bits = m_bits[w] & Above(p);
        if (bits != 0)
            return (w << 6) + Lowest(bits);
        std::size_t s = w >> 6;
        std::uint64_t words = m_summary[s] & Above(w);
        while (words == 0)
            words = m_summary[++s];
        w = (s << 6) + Lowest(words);
        return (w << 6) + Lowest(m_bits[w]);
    }

    // The last rank held below p; the caller knows there is one.
    std::size_t PrevSet(std::size_t p) const
    {
        std::size_t w = p >> 6;
        const std::uint64_t bits = m_bits[w] & Below(p);
        if (bits != 0)
            return (w << 6) + Highest(bits);
        std::size_t s = w >> 6;
        std::uint64_t words = m_summary[s] & Below(w);
        while (words == 0)
            words = m_summary[--s];
        w = (s << 6) + Highest(words);
        return (w << 6) + Highest(m_bits[w]);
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
    std::unique_ptr<std::uint64_t[]> m_bits;  // the ranks of the current window
    std::unique_ptr<std::uint64_t[]> m_summary;
    std::unique_ptr<std::uint32_t[]> m_counts;  // digit counts of the radix sort
    const float* m_base = nullptr;
    std::size_t m_n = 0;
    std::size_t m_u0 = 0;
    std::size_t m_count = 0;
    std::size_t m_words = 0;
    std::size_t m_summaryWords = 0;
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
    const std::size_t n = static_cast<std::size_t>(info->samples);
    const std::size_t traces = static_cast<std::size_t>(info->traces);
    const std::size_t h = static_cast<std::size_t>(HalfWidth());
    const std::size_t size = 2 * h + 1;

    // orderedBefore[t]: how many of the traces before t need the ordered window.
    std::vector<std::size_t> orderedBefore(traces + 1, 0);
    for (std::size_t t = 0; t < traces; ++t) {
        const float* trace = src + t * n;
        orderedBefore[t + 1] = orderedBefore[t] + (std::any_of(trace, trace + n, NeedsOrderedWindow) ? 1 : 0);
    }

    SortedWindow window(static_cast<int>(size * size));
    // Output traces go in groups; the traces that a group's windows cover are ranked once.
    const std::size_t group = std::max<std::size_t>(size, kGroup);
    RankedMedian ranked;
    const bool canRank = ranked.Allocate(n, std::min(traces, group + 2 * h));

    for (std::size_t g0 = 0; g0 < traces; g0 += group) {
        const std::size_t g1 = std::min(traces - 1, g0 + group - 1);
        bool rankedGroup = false;
        for (std::size_t i = g0; i <= g1; ++i) {
            const std::size_t t0 = i > h ? i - h : 0;
            const std::size_t t1 = std::min(traces - 1, i + h);
            float* out = dst + i * n;
            if (!canRank || orderedBefore[t1 + 1] != orderedBefore[t0]) {
                FilterOrdered(window, src, n, t0, t1, h, out);
                continue;
            }
            if (!rankedGroup) {
                ranked.Rank(src, n, g0 > h ? g0 - h : 0, std::min(traces - 1, g1 + h));
                rankedGroup = true;
            }
            ranked.Filter(t0, t1, h, out);
        }
    }
    return true;
}

/*
 * Fills and serves one contiguous buffer of display traces for the data view. Load sizes it as the
 * window's trace count times each row's samples, laid row after row, and ReadRow fills each row's
 * block from the shared window start. ReadRow reverses traces for backward rows and can migrate
 * them. GetTraces16/32 go through Place, which grows the window (TracesFor) or moves its start
 * (StartFor) when a request leaves it, reloads, and returns the element where the requested trace
 * lies. SetRows and SetOptions only store state, so they take effect at the next load.
 */
#include "tracewindowcache.h"

#include "migration.h"
#include "model/radarprofile.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

int SamplesOf(const TraceWindowRow& row)
{
    // A missing profile or a negative header count gives zero samples, so that row's block is
    // empty and ReadRow refuses it.
    return row.profile ? std::max(row.profile->m_header.m_samples, 0) : 0;
}

// Wait cursor for a load that migrates (it can take a while on the UI thread).
class WaitCursor {
public:
    // The cursor is only touched when the application object is a QGuiApplication; under a plain
    // QCoreApplication the cast yields null and the destructor restores nothing.
    explicit WaitCursor(bool on) : m_on(on && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

// These overloads pick the profile's 16- or 32-bit reader and migrator by the block's element
// type, so ReadRow stays one template for both widths.
bool ReadBlock(const KRadarProfile& profile, short* out, int first, int count, bool filters)
{
    return profile.GetTraces16(out, first, count, filters);
}

bool ReadBlock(const KRadarProfile& profile, int* out, int first, int count, bool filters)
{
    return profile.GetTraces32(out, first, count, filters);
}

void Migrate(const KRadarProfile& profile, const AppSettings& settings, short* block, int count, int samples)
{
    MigrateTraces16(&profile, settings, block, count, samples);
}

void Migrate(const KRadarProfile& profile, const AppSettings& settings, int* block, int count, int samples)
{
    MigrateTraces32(&profile, settings, block, count, samples);
}

// Profile traces [first, first + count) have been read into a block: the block holds
// them now, and the pages of the mapped file they came from leave the process's memory
// (the system keeps them in its cache of the file). Otherwise every page a user scrolled
// past would stay resident for as long as the profile is open.
void ReleaseRead(const KRadarProfile& profile, std::int64_t first, int count)
{
    const int samples = profile.m_header.m_samples;
    if (samples < 1 || !profile.IsLoaded())
        return;
    const std::int64_t lo = std::max<std::int64_t>(first, 0);
    // Clamped to the profile's data traces, so the released range never passes the trace data,
    // even for blocks partly outside the profile.
    const std::int64_t hi = std::min<std::int64_t>(first + count, profile.GetDataTraces());
    if (lo >= hi)
        return;
    // Bytes per trace: for example 512 samples of 16 bits give 1024 bytes, so traces 4000 .. 7999
    // release 4,096,000 bytes from byte 4,096,000.
    const std::uint64_t traceBytes = static_cast<std::uint64_t>(samples) * (profile.IsData32() ? 4 : 2);
    profile.m_mapFile.Release(static_cast<std::uint64_t>(lo) * traceBytes,
                              static_cast<std::uint64_t>(hi - lo) * traceBytes);
}

template <typename Sample>
bool ReadRow(const TraceWindowRow& row, std::int64_t firstDisplay, int count, bool filters,
             const AppSettings* migrateWith, Sample* out)
{
    const int samples = SamplesOf(row);
    if (!row.profile || samples == 0 || count < 1)
        return false;
    const std::int64_t n = row.profile->m_header.m_lastTrace;
    // For a reversed row, display trace t is profile trace n - 1 - (t + offset), so the block's
    // lowest profile trace is n - offset - firstDisplay - count. For example, n = 100, offset 0,
    // firstDisplay 10 and count 5 read profile traces 85 .. 89, and the reversal below puts 89 at
    // display trace 10.
    const std::int64_t first = row.forward ? row.offset + firstDisplay : n - row.offset - firstDisplay - count;
    bool read = false;
    // A block that starts beyond the int range lies wholly outside the profile: zeros.
    if (first >= std::numeric_limits<int>::min() && first <= std::numeric_limits<int>::max()) {
        read = ReadBlock(*row.profile, out, static_cast<int>(first), count, filters);
        ReleaseRead(*row.profile, first, count);
    } else
        std::fill(out, out + static_cast<std::size_t>(count) * static_cast<std::size_t>(samples), Sample(0));
    // Whole traces swap end for end, keeping samples within a trace in order; with an odd count
    // the middle trace stays in place.
    if (!row.forward) {
        const std::size_t trace = static_cast<std::size_t>(samples);
        const auto traces = static_cast<std::size_t>(count);
        for (std::size_t k = 0; k < traces / 2; ++k)
            std::swap_ranges(out + k * trace, out + (k + 1) * trace, out + (traces - 1 - k) * trace);
    }
    // Migration runs after the reversal, so it sees the traces in display order.
    if (migrateWith)
        Migrate(*row.profile, *migrateWith, out, count, samples);
    return read;
}

}  // namespace

bool TraceWindowCache::ReadDisplayTraces(const TraceWindowRow& row, std::int64_t first, int count, bool filters,
                                         const AppSettings* migrateWith, short* out)
{
    return ReadRow(row, first, count, filters, migrateWith, out);
}

bool TraceWindowCache::ReadDisplayTraces(const TraceWindowRow& row, std::int64_t first, int count, bool filters,
                                         const AppSettings* migrateWith, int* out)
{
    return ReadRow(row, first, count, filters, migrateWith, out);
}

void TraceWindowCache::SetRows(std::vector<TraceWindowRow> rows)
{
    m_rows = std::move(rows);
}

void TraceWindowCache::SetOptions(const AppSettings* settings, bool data32, bool filtersEnabled, bool migration)
{
    m_pSettings = settings;
    m_bData32 = data32;
    m_bFiltersEnabled = filtersEnabled;
    m_bMigration = migration;
}

std::size_t TraceWindowCache::BlockOffset(int row) const
{
    std::size_t offset = 0;
    // Sums the blocks of the rows before `row`, and the loop stops at RowCount(), so
    // BlockOffset(RowCount()) is the whole window. For example, 4000 traces with rows of 512 and
    // 256 samples put row 2 at 3,072,000.
    for (int i = 0; i < row && i < RowCount(); ++i)
        offset += static_cast<std::size_t>(m_nWindowTraces) * static_cast<std::size_t>(SamplesOf(m_rows[i]));
    return offset;
}

int TraceWindowCache::RowSamples(int row) const
{
    return row >= 0 && row < RowCount() ? SamplesOf(m_rows[row]) : 0;
}

bool TraceWindowCache::LoadTraceWindow()
{
    return m_bData32 ? Load(m_window32) : Load(m_window16);
}

template <typename Sample>
bool TraceWindowCache::Load(std::vector<Sample>& window)
{
    // With no rows the old buffer and size are left as they are.
    if (m_rows.empty())
        return true;

    const int s0 = SamplesOf(m_rows.front());
    const std::size_t size = BlockOffset(RowCount());
    // The old buffer is freed first, so old and new never coexist at peak. The size stays zero
    // until assign succeeds, so after a failed allocation Place refuses every request.
    window.clear();
    window.shrink_to_fit();
    m_nWindowSize = 0;
    try {
        window.assign(size, Sample(0));
    } catch (const std::bad_alloc&) {
        window.clear();
        return false;
    }
    m_nWindowSize = size;

    const int traces = m_nWindowTraces;
    const bool migrate = m_bMigration && m_pSettings;
    WaitCursor wait(migrate);
    bool result = true;
    std::size_t block = 0;
    for (const TraceWindowRow& row : m_rows) {
        const int samples = SamplesOf(row);
        // A mismatched row still gets its own block length; only the result reports it.
        if (samples != s0)
            result = false;
        Sample* out = window.data() + block;
        block += static_cast<std::size_t>(traces) * static_cast<std::size_t>(samples);
        ReadRow(row, m_nWindowStart, traces, m_bFiltersEnabled, migrate ? m_pSettings : nullptr, out);
    }
    return result;
}

std::int64_t TraceWindowCache::StartFor(std::int64_t first, int count, int windowTraces)
{
    const std::int64_t traces = std::max(windowTraces, 1);
    const std::int64_t end = first + count;  // one past the last requested trace
    // With 4000 traces, first 3900 and count 200 end at 4100 and cross 4000, so the window starts
    // at 2000. First 4500 and count 100 stay inside 4000 .. 7999 and start at 4000.
    const std::int64_t e = first / traces;
    const bool crossing = e != end / traces;
    const std::int64_t w0 = crossing ? e * traces + traces / 2 : e * traces;
    if (first < w0 || end >= w0 + traces || w0 > std::numeric_limits<int>::max())
        return first;
    return w0;
}

int TraceWindowCache::TracesFor(int count, int current)
{
    if (count < current)
        return current;
    // The result is always more than `count`. For example, 4000 becomes 8000 and 9000 becomes
    // 12000, capped at the int maximum.
    const std::int64_t traces = (static_cast<std::int64_t>(count) / kWindowTraces + 1) * kWindowTraces;
    return static_cast<int>(std::min<std::int64_t>(traces, std::numeric_limits<int>::max()));
}

void TraceWindowCache::SetWindowTraces(int traces)
{
    m_nWindowTraces = std::clamp(traces, static_cast<int>(kWindowTraces), static_cast<int>(kMaxWindowTraces));
}

bool TraceWindowCache::Place(std::size_t blockOffset, int first, int count, int samplesPerTrace, std::size_t& element)
{
    // Counts of kMaxWindowTraces or more are refused before growth, so TracesFor never yields more
    // than kMaxWindowTraces.
    if (count < 1 || count >= kMaxWindowTraces || samplesPerTrace < 1 || m_rows.empty())
        return false;
    bool reload = false;
    if (count >= m_nWindowTraces) {
        // A data area as wide as the window or wider: the window grows so that the
        // visible traces and some room beside them fit.
        m_nWindowTraces = TracesFor(count, m_nWindowTraces);
        reload = true;
    }
    const std::int64_t traces = m_nWindowTraces;
    const std::int64_t b = first;
    const std::int64_t end = b + count;  // one past the last requested trace
    std::int64_t w0 = m_nWindowStart;
    // A request counts as inside only when its one-past-end is below the window's end.
    if (end >= w0 + traces || b < w0) {
        w0 = StartFor(b, count, m_nWindowTraces);
        // StartFor returns w0 only when it fits in an int, else `first`, which is an int, so the
        // cast keeps the value.
        m_nWindowStart = static_cast<int>(w0);
        reload = true;
    }
    if (reload)
        LoadTraceWindow();
    // A zero size means the last load could not allocate its buffer.
    if (b < w0 || m_nWindowSize == 0)
        return false;
    // Whole request inside the window buffer, computed without overflow.
    const std::size_t d = static_cast<std::size_t>(samplesPerTrace);
    const std::size_t upTo = static_cast<std::size_t>(b - w0 + count);
    // The division keeps d * upTo from overflowing size_t. The last test then requires the
    // request's end to lie inside the buffer.
    if (blockOffset >= m_nWindowSize || upTo > (m_nWindowSize - blockOffset) / d ||
        blockOffset + d * upTo >= m_nWindowSize)
        return false;
    element = blockOffset + d * static_cast<std::size_t>(b - w0);
    return true;
}

const short* TraceWindowCache::GetTraces16(std::size_t blockOffset, int first, int count, int samplesPerTrace)
{
    std::size_t element = 0;
    // The other width's buffer is stale: never hand it out.
    if (m_bData32 || !Place(blockOffset, first, count, samplesPerTrace, element))
        return nullptr;
    return element < m_window16.size() ? m_window16.data() + element : nullptr;
}

const int* TraceWindowCache::GetTraces32(std::size_t blockOffset, int first, int count, int samplesPerTrace)
{
    std::size_t element = 0;
    if (!m_bData32 || !Place(blockOffset, first, count, samplesPerTrace, element))
        return nullptr;
    return element < m_window32.size() ? m_window32.data() + element : nullptr;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class AppSettings;
class KRadarProfile;

// One displayed row of the data view: its profile, trace offset and direction.
struct TraceWindowRow {
    const KRadarProfile* profile = nullptr;
    int offset = 0;       // display trace t shows profile trace t + offset (forward)
    bool forward = true;  // reversed: profile trace N - 1 - (t + offset)
    friend bool operator==(const TraceWindowRow&, const TraceWindowRow&) = default;
};

// The data view's cache of traces: for every displayed row a block of WindowTraces()
// display traces starting at one shared window start, read (filtered and migrated on
// request) when the visible range leaves the window, so that scrolling does not
// re-read the profiles. Blocks lie row after row, each trace after trace. The window
// holds kWindowTraces traces and grows by that step when a request is wider (a data
// area of 4000 pixels or more), so that the visible width always fits.
class TraceWindowCache {
public:
    static constexpr int kWindowTraces = 4000;
    // No screen is this wide; a wider request is refused rather than allocated.
    static constexpr int kMaxWindowTraces = 40 * kWindowTraces;

    // The rows and how to read them; takes effect at the next LoadTraceWindow. The
    // profiles and settings must outlive the cache (or the next SetRows).
    void SetRows(std::vector<TraceWindowRow> rows);
    void SetOptions(const AppSettings* settings, bool data32, bool filtersEnabled, bool migration);

    // Reloads every row at the current window start. False when a row's sample count
    // differs from the first row's (that row is still read with its own length) or the
    // window could not be allocated (it is then empty and every request fails).
    bool LoadTraceWindow();

    // Pointer to display trace `first` in the block starting at element `blockOffset`,
    // moving and reloading the window when traces first .. first + count - 1 are not
    // inside it (and growing it when count >= WindowTraces()); null when the request
    // cannot be held. The pointer stays valid until the next load; a growth moves the
    // blocks, so BlockOffset is asked again after each request.
    const short* GetTraces16(std::size_t blockOffset, int first, int count, int samplesPerTrace);
    const int* GetTraces32(std::size_t blockOffset, int first, int count, int samplesPerTrace);

    // `count` display traces of `row` from display trace `first` on into `out` (count x
    // the row's samples), as a window block holds them: read through the profile (with
    // the filter list when `filters`), in display order for a reversed profile, traces
    // outside the profile zero, and migrated when `migrateWith` is given. False when the
    // profile could not be read (the block is then zero).
    static bool ReadDisplayTraces(const TraceWindowRow& row, std::int64_t first, int count, bool filters,
                                  const AppSettings* migrateWith, short* out);
    static bool ReadDisplayTraces(const TraceWindowRow& row, std::int64_t first, int count, bool filters,
                                  const AppSettings* migrateWith, int* out);

    // Where a window of `windowTraces` traces starts when it moves to hold display
    // traces first .. first + count - 1: at a multiple of its size, half a window past
    // one when the traces cross it, else (they still do not fit) at `first`.
    static std::int64_t StartFor(std::int64_t first, int count, int windowTraces);
    // The window's size for a request of `count` traces: `current`, or whole windows
    // more than the request when it is as wide or wider.
    static int TracesFor(int count, int current);
    // Traces per block from the next load on (kWindowTraces .. kMaxWindowTraces).
    void SetWindowTraces(int traces);

    // Element where row i's block begins, and the row's samples per trace.
    std::size_t BlockOffset(int row) const;
    int RowSamples(int row) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Traces per block.
    int WindowTraces() const { return m_nWindowTraces; }

    int m_nWindowStart = 0;         // first display trace of every block
    std::size_t m_nWindowSize = 0;  // elements of the window in use
    bool m_bFiltersEnabled = true;
    bool m_bMigration = false;
    bool m_bData32 = true;

    const std::vector<short>& Window16() const { return m_window16; }
    const std::vector<int>& Window32() const { return m_window32; }

private:
    template <typename Sample>
    bool Load(std::vector<Sample>& window);
    // Moves the window start when the request leaves it; false when it cannot fit.
    bool Place(std::size_t blockOffset, int first, int count, int samplesPerTrace, std::size_t& element);

    std::vector<TraceWindowRow> m_rows;
    const AppSettings* m_pSettings = nullptr;
    int m_nWindowTraces = kWindowTraces;
    std::vector<short> m_window16;
    std::vector<int> m_window32;
};

/*
 * Tests a cache that keeps one window of display traces for each row, where a row is a loaded
 * profile read forward or reversed from an offset. The tests write small profiles to a scratch
 * folder whose samples encode their trace and sample number. They then set rows, options and a
 * window start, call LoadTraceWindow, and check every element against the display-trace rule in
 * Expected. Each row has its own block in one shared 16- or 32-bit buffer, found by BlockOffset.
 * GetTraces16 and GetTraces32 may move the window before they return a pointer into a row's block,
 * and the tests check both the new start and the data.
 */
#include "model/appsettings.h"
#include "platform/core/fileerror.h"
#include "model/baselineprofile.h"
#include "model/filterlist.h"
#include "views/migration.h"
#include "views/tracewindowcache.h"

#include "radargramfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Blocks are sized as this many traces times a row's sample count, whatever the profile's length.
constexpr int kW = TraceWindowCache::kWindowTraces;

// Sample s of profile trace t; never 0, so padding shows. Fits 16 bits up to 10900 traces.
int SampleValue(int trace, int sample)
{
    // For example, trace 2 at sample 1 holds 2 * 3 + 1 + 1 = 8, so each value points back to one
    // trace.
    return trace * 3 + sample + 1;
}

struct LoadedProfile {
    // Declared before the profile, so it is constructed first: members are built in declaration
    // order.
    AppSettings settings;
    KBaseLineProfile profile{settings};
};

// A profile of `traces` traces of `samples` samples written and loaded in a new folder,
// with a geometry that migration works on.
std::unique_ptr<LoadedProfile> MakeProfile(bool data32, int traces, int samples)
{
    // Kept on the heap so that the profile and settings stay at one address while the tests hand
    // their addresses to caches.
    auto p = std::make_unique<LoadedProfile>();
    const std::string base = testsupport::ScratchDir() + "/line01";
    // LAST TRACE is the trace count, which Expected reads back as m_lastTrace.
    testsupport::WriteFile(base + ".rad", "SAMPLES:" + std::to_string(samples) +
                                              "\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.5\r\nFREQUENCY STEPS:1\r\n"
                                              "SYSTEM CALIBRATION:0.01\r\nLAST TRACE:" +
                                              std::to_string(traces) + "\r\n");
    std::string bytes;
    for (int t = 0; t < traces; ++t)
        for (int s = 0; s < samples; ++s) {
            const auto v = static_cast<std::uint32_t>(SampleValue(t, s));
            // Little-endian bytes, two or four per sample: the value 8 becomes 0x08 0x00 in 16
            // bits.
            for (int b = 0; b < (data32 ? 4 : 2); ++b)
                bytes += static_cast<char>((v >> (8 * b)) & 0xFF);
        }
    // The extension picks the sample width that FindDataFile and Load look for.
    testsupport::WriteFile(base + (data32 ? ".rd7" : ".rd3"), bytes);
    // The EXPECT calls report a failed find or load, but the half-set profile is still returned,
    // so the test carries on.
    EXPECT_TRUE(p->profile.FindDataFile(base, true));
    EXPECT_TRUE(p->profile.Load(base, platform::MessageBoxReporter()));
    return p;
}

// What display trace t of a row shows at sample s.
int Expected(const TraceWindowRow& row, std::int64_t t, int s)
{
    // Worked example: 100 traces reversed, offset -2, display trace -40 gives pt = 99 - (-42) =
    // 141, which is past the end and so is padding 0.
    const std::int64_t n = row.profile->m_header.m_lastTrace;
    // 64-bit sums keep window starts near INT_MAX or INT_MIN plus an offset from overflowing.
    const std::int64_t pt = row.forward ? t + row.offset : n - 1 - (t + row.offset);
    return pt >= 0 && pt < n ? SampleValue(static_cast<int>(pt), s) : 0;
}

int WindowAt(const TraceWindowCache& cache, bool data32, std::size_t element)
{
    // at() throws on an element past the vector, so a bad block offset fails the test instead of
    // reading beyond the buffer.
    return data32 ? cache.Window32().at(element) : cache.Window16().at(element);
}

// Every element of every block against the display-trace rule; the first mismatch.
void ExpectWindow(const TraceWindowCache& cache, const std::vector<TraceWindowRow>& rows, bool data32)
{
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int s = cache.RowSamples(i);
        // A row's block is trace-major: trace k's samples start at block + k * RowSamples(i).
        const std::size_t block = cache.BlockOffset(i);
        for (int k = 0; k < cache.WindowTraces(); ++k)
            for (int j = 0; j < s; ++j) {
                const int got = WindowAt(cache, data32, block + static_cast<std::size_t>(k) * s + j);
                const int want = Expected(rows[i], static_cast<std::int64_t>(cache.m_nWindowStart) + k, j);
                if (got != want) {
                    ADD_FAILURE() << "row " << i << " display trace " << cache.m_nWindowStart + k << " sample " << j
                                  << ": " << got << " != " << want;
                    // Stop at the first mismatch so a wrong block gives one message, not
                    // thousands.
                    return;
                }
            }
    }
}

struct LoadCase {
    const char* name;
    int traces;
    int offset;
    bool forward;
    int windowStart;
};

// Cases cover padding before and after the profile, reversal, offsets and window starts at the int
// extremes.
const LoadCase kLoads[] = {
    {"forward from the start", 5000, 0, true, 0},
    {"forward, negative offset", 5000, -7, true, 0},
    {"forward, window before the profile", 300, 0, true, -150},
    {"forward, window past the end", 300, 0, true, 4000},
    {"reversed 10000 traces reads 6000..9999 backwards", 10000, 0, false, 0},
    {"reversed with offset", 10000, -3, false, 2000},
    {"reversed shorter than the window", 100, 0, false, 0},
    {"reversed, window before the profile", 100, -2, false, -40},
    {"window start near the int maximum", 100, -32768, false, INT_MAX - 10},
    {"window start at the int minimum", 100, 0, false, INT_MIN},
};

TEST(TraceWindowCache, BlocksHoldDisplayTracesInBothWidths)
{
    for (bool data32 : {false, true})
        for (const LoadCase& c : kLoads) {
            SCOPED_TRACE(std::string(c.name) + (data32 ? " (32-bit)" : " (16-bit)"));
            auto p = MakeProfile(data32, c.traces, 3);
            const std::vector<TraceWindowRow> rows = {{&p->profile, c.offset, c.forward}};
            TraceWindowCache cache;
            cache.SetRows(rows);
            cache.SetOptions(&p->settings, data32, false, false);
            cache.m_nWindowStart = c.windowStart;
            EXPECT_TRUE(cache.LoadTraceWindow());
            // The size counts the padded traces too, so it is the same for 100 traces as for
            // 10000.
            EXPECT_EQ(static_cast<std::size_t>(kW) * 3, cache.m_nWindowSize);
            ExpectWindow(cache, rows, data32);
        }
}

TEST(TraceWindowCache, RowsOfDifferentLengthAreBothLoadedAndReported)
{
    auto a = MakeProfile(true, 200, 4);
    auto b = MakeProfile(true, 300, 7);
    // Rows of 4 and 7 samples.
    const std::vector<TraceWindowRow> rows = {{&a->profile, 0, true}, {&b->profile, -1, false}};
    TraceWindowCache cache;
    cache.SetRows(rows);
    cache.SetOptions(&a->settings, true, false, false);
    // Rows of unequal sample count make the load return false, but both blocks are still filled.
    EXPECT_FALSE(cache.LoadTraceWindow());
    // Row 1's block follows row 0's kW * 4 elements, and the buffer holds kW * (4 + 7) in all.
    EXPECT_EQ(static_cast<std::size_t>(kW) * 4, cache.BlockOffset(1));
    EXPECT_EQ(static_cast<std::size_t>(kW) * 11, cache.m_nWindowSize);
    ExpectWindow(cache, rows, true);
}

TEST(TraceWindowCache, NoRowsLoadsNothing)
{
    TraceWindowCache cache;
    // With no rows the load succeeds with an empty buffer, so any request gets nullptr.
    EXPECT_TRUE(cache.LoadTraceWindow());
    EXPECT_EQ(0u, cache.m_nWindowSize);
    EXPECT_EQ(nullptr, cache.GetTraces32(0, 0, 10, 3));
}

struct MoveCase {
    const char* name;
    int startBefore;
    int first;
    int count;
    int startAfter;  // window start after the request
    bool served;     // a pointer comes back
};

// Each case gives the window start before the request, the request, and the start expected after
// it.
const MoveCase kMoves[] = {
    {"inside: no move", 0, 100, 500, 0, true},
    {"last trace of the window moves it", 0, 3500, 500, 2000, true},
    {"crossing a multiple of 4000 centres on it", 0, 3900, 200, 2000, true},
    {"wide view from 1700: centred start misses, starts at 1700", 0, 1700, 2380, 1700, true},
    {"far right, not crossing", 0, 8100, 500, 8000, true},
    {"negative first trace", 0, -50, 100, -50, true},
    {"back to the left", 8000, 10, 100, 0, true},
    {"4000 traces grow the window to 8000", 0, 100, 4000, 0, true},
    {"a 4200-trace view across 8000 grows it and centres on it", 0, 7000, 4200, 4000, true},
    {"wider than any screen is refused", 0, 100, TraceWindowCache::kMaxWindowTraces, 0, false},
    {"no traces", 0, 100, 0, 0, false},
    {"near the int maximum", 0, INT_MAX - 10, 5, 2147480000, true},
    {"at the int minimum", 0, INT_MIN, 3999, INT_MIN, true},
};

TEST(TraceWindowCache, RequestsMoveTheWindowAndPointAtTheirFirstTrace)
{
    for (bool data32 : {false, true}) {
        auto a = MakeProfile(data32, 9000, 3);
        auto b = MakeProfile(data32, 500, 3);
        const std::vector<TraceWindowRow> rows = {{&a->profile, 0, true}, {&b->profile, -20, false}};
        for (const MoveCase& c : kMoves) {
            SCOPED_TRACE(std::string(c.name) + (data32 ? " (32-bit)" : " (16-bit)"));
            TraceWindowCache cache;
            cache.SetRows(rows);
            cache.SetOptions(&a->settings, data32, false, false);
            cache.m_nWindowStart = c.startBefore;
            // The first load's return value is not checked: the rows differ in length, and in
            // other tests unequal rows return false.
            cache.LoadTraceWindow();
            // Both rows ask in turn, and the start is checked after each, so the second request
            // must find the window already in place.
            for (int row = 0; row < 2; ++row) {
                const std::size_t block = cache.BlockOffset(row);
                const void* p = data32 ? static_cast<const void*>(cache.GetTraces32(block, c.first, c.count, 3))
                                       : static_cast<const void*>(cache.GetTraces16(block, c.first, c.count, 3));
                EXPECT_EQ(c.startAfter, cache.m_nWindowStart);
                ASSERT_EQ(c.served, p != nullptr);
                if (!p)
                    continue;
                // The first and last requested traces, last sample.
                for (int k : {0, c.count - 1}) {
                    // Element k * 3 + 2 is the last of trace k's three samples, counted from the
                    // returned pointer.
                    const std::size_t at = static_cast<std::size_t>(k) * 3 + 2;
                    const int got = data32 ? static_cast<const int*>(p)[at] : static_cast<const short*>(p)[at];
                    EXPECT_EQ(Expected(rows[row], static_cast<std::int64_t>(c.first) + k, 2), got) << "trace " << k;
                }
            }
            if (c.served)
                ExpectWindow(cache, rows, data32);
        }
    }
}

TEST(TraceWindowCache, RequestsOutsideTheBufferOrOfTheOtherWidthGetNothing)
{
    auto a = MakeProfile(false, 500, 3);
    TraceWindowCache cache;
    cache.SetRows({{&a->profile, 0, true}});
    cache.SetOptions(&a->settings, false, false, false);
    cache.LoadTraceWindow();
    EXPECT_NE(nullptr, cache.GetTraces16(0, 0, 100, 3));
    EXPECT_EQ(nullptr, cache.GetTraces32(0, 0, 100, 3));      // the 32-bit buffer is not loaded
    EXPECT_EQ(nullptr, cache.GetTraces16(0, 0, 100, 200));    // longer traces than the block
    // An offset equal to the buffer size lies just past its end.
    EXPECT_EQ(nullptr, cache.GetTraces16(cache.m_nWindowSize, 0, 1, 3));
    // An offset so large that adding the request's length would wrap size_t still gets nullptr.
    EXPECT_EQ(nullptr, cache.GetTraces16(SIZE_MAX - 2, 0, 1, 3));
    // Zero samples per trace is refused.
    EXPECT_EQ(nullptr, cache.GetTraces16(0, 0, 10, 0));
}

// Filtering and migration act on the block as the view shows it: filtered as read,
// migrated after a reversed block was turned round.
TEST(TraceWindowCache, FiltersAndMigrationOnRequest)
{
    using radargramfixtures::FilterListScope;
    FilterListScope filters("FILTER:8\r\nFIRST:0\r\nLAST:0\r\nFILE:1\r\n");
    // Without the filter list the filtered reference would not match, so the test stops here.
    ASSERT_TRUE(filters.loaded);
    for (bool data32 : {false, true}) {
        SCOPED_TRACE(data32 ? "32-bit" : "16-bit");
        const int samples = 40;
        auto p = MakeProfile(data32, 300, samples);
        // Migration reads velocity and zero level from these settings.
        p->settings.m_dVelocity = 100.0;
        p->settings.m_nZeroLevel = 5;
        const std::size_t n = static_cast<std::size_t>(kW) * samples;

        for (bool migrate : {false, true}) {
            // Reference: the reversed block read with filters, turned round, migrated.
            std::vector<int> want(n);
            // From Expected with window start 0 and offset 0, the last display trace kW - 1 is
            // profile trace 300 - 1 - (kW - 1) = 300 - kW, the lowest trace the block reads.
            const int first = 300 - 0 - 0 - kW;
            if (data32) {
                std::vector<int> raw(n);
                p->profile.GetTraces32(raw.data(), first, kW, true);
                // Reversing the read: display trace k is raw trace kW - 1 - k.
                for (int k = 0; k < kW; ++k)
                    std::copy_n(&raw[static_cast<std::size_t>(kW - 1 - k) * samples], samples, &want[static_cast<std::size_t>(k) * samples]);
                if (migrate)
                    MigrateTraces32(&p->profile, p->settings, want.data(), kW, samples);
            } else {
                std::vector<short> raw(n), turned(n);
                p->profile.GetTraces16(raw.data(), first, kW, true);
                for (int k = 0; k < kW; ++k)
                    std::copy_n(&raw[static_cast<std::size_t>(kW - 1 - k) * samples], samples, &turned[static_cast<std::size_t>(k) * samples]);
                if (migrate)
                    MigrateTraces16(&p->profile, p->settings, turned.data(), kW, samples);
                want.assign(turned.begin(), turned.end());
            }

            TraceWindowCache cache;
            cache.SetRows({{&p->profile, 0, false}});
            cache.SetOptions(&p->settings, data32, true, migrate);
            ASSERT_TRUE(cache.LoadTraceWindow());
            // The 16-bit window is widened to int so one comparison serves both widths.
            std::vector<int> got = data32 ? cache.Window32() : std::vector<int>(cache.Window16().begin(), cache.Window16().end());
            EXPECT_EQ(want, got) << (migrate ? "migrated" : "filtered only");
            // The filter changed what the window holds: the last display trace is trace 0.
            const std::size_t last = static_cast<std::size_t>(kW - 1) * samples;
            EXPECT_NE(SampleValue(0, 0), got[last]);
        }
    }
}

// Paging a window at a time through a profile, to its end and back, keeps a small part of
// a window's worth of its mapped file resident: the pages a window was read from leave
// the process once the window holds their samples (those the system mapped beside them on
// a fault may stay), and come back from the file when a window needs them again.
TEST(TraceWindowCache, PagingThroughAProfileKeepsItsFilePagesReleased)
{
    for (bool data32 : {false, true}) {
        SCOPED_TRACE(data32 ? "32-bit" : "16-bit");
        const int samples = 256;
        // Two whole windows plus 123 traces, so the last window is partly padding.
        auto p = MakeProfile(data32, 2 * kW + 123, samples);
        // The start of the profile's mapped data, whose resident pages are measured.
        const void* mapped = data32 ? static_cast<const void*>(p->profile.m_pData32) : p->profile.m_pData16;
        const std::vector<TraceWindowRow> rows = {{&p->profile, 0, true}};
        TraceWindowCache cache;
        cache.SetRows(rows);
        cache.SetOptions(&p->settings, data32, false, false);
        ASSERT_TRUE(cache.LoadTraceWindow());
        long most = testsupport::MappedResidentBytes(mapped);
        // Forward to the end and back again: each request of kW - 1 traces moves the window to
        // start exactly at its first trace.
        for (const int first : {kW, 2 * kW, kW, 0}) {
            const bool got = data32 ? cache.GetTraces32(0, first, kW - 1, samples) != nullptr
                                    : cache.GetTraces16(0, first, kW - 1, samples) != nullptr;
            ASSERT_TRUE(got);
            ASSERT_EQ(first, cache.m_nWindowStart);
            ExpectWindow(cache, rows, data32);
            most = std::max(most, testsupport::MappedResidentBytes(mapped));
        }
        // Bytes a full window of samples takes in the file.
        const long window = static_cast<long>(kW) * samples * (data32 ? 4 : 2);
        EXPECT_GE(most, 0);
        // At most an eighth of a window may stay resident at any point checked.
        EXPECT_LE(most, window / 8);
    }
}

}  // namespace

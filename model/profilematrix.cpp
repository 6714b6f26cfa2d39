/*
 * Owns the profiles of a profile set as rows of unique_ptr, one row per channel, and tracks which
 * row is current. Accessors check each index through CheckedIndex and throw out_of_range. The
 * operations that change columns in every row (RemoveRange, SwapProfiles, PermuteColumns) validate
 * all rows before changing any, so a throw leaves the matrix as it was. Marker sharing between two
 * channels is decided column by column. NoteOwnMarkers sets m_bOwnMarkers after loading, and
 * Mirrored decides whether a column may be copied. CopyMarkersToOtherChannel and
 * OtherChannelHasOwnMarkers both rely on Mirrored.
 */
#include "profilematrix.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Checks 0 <= index < size before converting to size_t; callers pass size + 1 where one past the
// end is allowed, as for an insert position or a range start.
std::size_t CheckedIndex(int index, std::size_t size, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " out of range");
    return static_cast<std::size_t>(index);
}

}  // namespace

KProfileMatrix::~KProfileMatrix()
{
    DeleteAll();
}

void KProfileMatrix::Reset(int channels)
{
    DeleteAll();
    // With no rows left, the current channel falls back to 0 even though no row 0 exists, so
    // CurrentRow would then throw.
    m_channels.resize(channels > 0 ? static_cast<std::size_t>(channels) : 0);
    if (m_nCurChannel >= GetChannelCount())
        m_nCurChannel = 0;
}

int KProfileMatrix::GetChannelCount() const
{
    return static_cast<int>(m_channels.size());
}

int KProfileMatrix::GetCount() const
{
    if (m_channels.empty())
        return 0;
    // Only the current row is counted; other rows may differ in length, since AddProfile and
    // InsertProfile change a single row.
    return static_cast<int>(CurrentRow().size());
}

int KProfileMatrix::GetLastIndex() const
{
    if (m_channels.empty())
        return 0;
    // An empty current row gives -1 here, unlike the 0 returned without rows.
    return GetCount() - 1;
}

KRadarProfile* KProfileMatrix::GetProfile(int column)
{
    Row& row = CurrentRow();
    // Throws for a current channel that names no row as well as for a bad column.
    return row[CheckedIndex(column, row.size(), "column")].get();
}

const KRadarProfile* KProfileMatrix::GetProfile(int column) const
{
    const Row& row = CurrentRow();
    return row[CheckedIndex(column, row.size(), "column")].get();
}

KRadarProfile* KProfileMatrix::GetProfileAt(int row, int column) const
{
    const Row& r = RowAt(row);
    return r[CheckedIndex(column, r.size(), "column")].get();
}

KRadarProfile* KProfileMatrix::AddProfile(std::unique_ptr<KRadarProfile> profile, int row)
{
    Row& r = RowAt(row);
    r.push_back(std::move(profile));
    return r.back().get();
}

void KProfileMatrix::InsertProfile(int column, std::unique_ptr<KRadarProfile> profile)
{
    Row& row = CurrentRow();
    // column == row.size() is allowed and appends; the other rows are not touched, so they then
    // differ from this one in length by one.
    const std::size_t at = CheckedIndex(column, row.size() + 1, "column");
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::move(profile));
}

void KProfileMatrix::InsertProfilePair(int column, std::unique_ptr<KRadarProfile> first,
                                       std::unique_ptr<KRadarProfile> second, int /*unused*/)
{
    Row& row0 = RowAt(0);
    Row& row1 = RowAt(1);
    // Both positions are checked before either insert, so a bad column leaves both rows unchanged;
    // rows 0 and 1 must exist or RowAt throws first.
    const std::size_t at0 = CheckedIndex(column, row0.size() + 1, "column");
    const std::size_t at1 = CheckedIndex(column, row1.size() + 1, "column");
    row0.insert(row0.begin() + static_cast<std::ptrdiff_t>(at0), std::move(first));
    row1.insert(row1.begin() + static_cast<std::ptrdiff_t>(at1), std::move(second));
    if (at0 == at1)
        NoteOwnMarkers(static_cast<int>(at0));
}

std::vector<std::unique_ptr<KRadarProfile>> KProfileMatrix::RemoveRange(int first, int count)
{
    // Every row is checked before any is changed.
    for (const Row& row : m_channels) {
        // first may equal a row's size, giving an empty range at its end; size - first cannot wrap
        // because first has just been checked. Example: size 5 and first 3 allow count 0 to 2.
        CheckedIndex(first, row.size() + 1, "column");
        if (count < 0 || static_cast<std::size_t>(count) > row.size() - static_cast<std::size_t>(first))
            throw std::out_of_range("column range out of range");
    }
    std::vector<std::unique_ptr<KRadarProfile>> removed;
    for (Row& row : m_channels) {
        // Pointers are moved out before erase, so the profiles live on in `removed`. Example: two
        // rows of 3, first 1, count 2 give row0[1], row0[2], row1[1], row1[2].
        const auto begin = row.begin() + first;
        const auto end = begin + count;
        for (auto it = begin; it != end; ++it)
            removed.push_back(std::move(*it));
        row.erase(begin, end);
    }
    return removed;
}

void KProfileMatrix::SwapProfiles(int i, int j)
{
    for (const Row& row : m_channels) {
        CheckedIndex(i, row.size(), "column");
        CheckedIndex(j, row.size(), "column");
    }
    for (Row& row : m_channels)
        std::swap(row[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(j)]);
}

void KProfileMatrix::DeleteAll()
{
    // Destroying the rows deletes every profile they own.
    m_channels.clear();
}

void KProfileMatrix::CopyMarkersToOtherChannel()
{
    // The current channel is checked here without throwing, unlike CurrentRow.
    if (m_channels.size() < 2 || m_nCurChannel < 0 || m_nCurChannel >= GetChannelCount())
        return;
    const Row& current = CurrentRow();
    if (current.empty())
        return;
    // Only one other row is written; with more than two rows the rest keep their markers.
    Row& other = m_channels[m_nCurChannel == 0 ? 1 : 0];
    // Columns past the end of the shorter row are skipped.
    const std::size_t columns = std::min(current.size(), other.size());
    for (std::size_t i = 0; i < columns; ++i)
        if (current[i] && other[i]) {
            if (!Mirrored(*current[i], *other[i]))
                continue;
            // The marker vector is copied by value; afterwards both lists count as shared, which
            // is what OtherChannelHasOwnMarkers reads.
            other[i]->m_markerList.m_markers = current[i]->m_markerList.m_markers;
            other[i]->m_markerList.m_bOwnMarkers = false;
            current[i]->m_markerList.m_bOwnMarkers = false;
        }
}

namespace {

// What a marker file keeps of a marker: its place, type and comment.
bool SameMarkers(const std::vector<KMarker>& a, const std::vector<KMarker>& b)
{
    // std::equal over both ranges also compares their lengths, so lists of different sizes differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KMarker& x, const KMarker& y) {
        return x.m_nTrace == y.m_nTrace && x.m_nSample == y.m_nSample && x.m_nType == y.m_nType &&
               x.m_strComment == y.m_strComment;
    });
}

}  // namespace

void KProfileMatrix::NoteOwnMarkers(int column)
{
    // Rows too short for the column, and null profiles, are skipped row by row below.
    if (m_channels.size() < 2 || column < 0)
        return;
    const auto c = static_cast<std::size_t>(column);
    for (std::size_t r = 0; r < m_channels.size(); ++r) {
        // Row 0 is compared with row 1 and every other row with row 0, so rows past 1 are judged
        // against channel 0.
        const Row& partner = m_channels[r == 0 ? 1 : 0];
        if (c >= m_channels[r].size() || !m_channels[r][c] || c >= partner.size() || !partner[c])
            continue;
        KMarkerList& list = m_channels[r][c]->m_markerList;
        // Only markers that were read count: a file that was refused, and told at
        // open, holds none the user has seen.
        list.m_bOwnMarkers =
            !list.m_markers.empty() && !SameMarkers(list.m_markers, partner[c]->m_markerList.m_markers);
    }
}

bool KProfileMatrix::Mirrored(const KRadarProfile& current, const KRadarProfile& other)
{
    // A marker file that could not be read stays as it is while its list does: its empty
    // list is copied nowhere, and markers the user did not change are not copied over
    // it. Changed ones are, and Save asks before they replace it.
    const KMarkerList& from = current.m_markerList;
    return !from.IsRefusedFileKept() && !(other.m_markerList.IsRefusedFileKept() && from.IsFileKept());
}

bool KProfileMatrix::OtherChannelHasOwnMarkers() const
{
    if (m_channels.size() < 2 || m_nCurChannel < 0 || m_nCurChannel >= GetChannelCount())
        return false;
    const Row& current = CurrentRow();
    const Row& other = m_channels[m_nCurChannel == 0 ? 1 : 0];
    const std::size_t columns = std::min(current.size(), other.size());
    // Stops at the first column that would lose markers of its own; columns that Mirrored leaves
    // alone do not count, since they would not be overwritten.
    for (std::size_t i = 0; i < columns; ++i)
        if (current[i] && other[i] && other[i]->m_markerList.m_bOwnMarkers && Mirrored(*current[i], *other[i]))
            return true;
    return false;
}

void KProfileMatrix::PermuteColumns(const std::vector<int>& order)
{
    if (m_channels.empty())
        return;
    // n is the current row's length; rows of any other length keep their order below.
    const std::size_t n = CurrentRow().size();
    std::vector<bool> used(n, false);
    // The whole order is validated before any row moves: it must name each of 0 .. n-1 once.
    // Example: n 3 and order {2,0,1} put old column 2 first.
    if (order.size() != n)
        throw std::out_of_range("column order of the wrong length");
    for (const int column : order) {
        const std::size_t k = CheckedIndex(column, n, "column");
        if (used[k])
            throw std::out_of_range("column order names a column twice");
        used[k] = true;
    }
    for (Row& row : m_channels) {
        if (row.size() != n)
            continue;
        // Because order is a permutation, every old pointer ends up in sorted, and the swap leaves
        // none behind in the discarded row.
        Row sorted(n);
        for (std::size_t k = 0; k < n; ++k)
            sorted[k] = std::move(row[static_cast<std::size_t>(order[k])]);
        row.swap(sorted);
    }
}

KProfileMatrix::Row& KProfileMatrix::RowAt(int row)
{
    return m_channels[CheckedIndex(row, m_channels.size(), "channel")];
}

const KProfileMatrix::Row& KProfileMatrix::RowAt(int row) const
{
    return m_channels[CheckedIndex(row, m_channels.size(), "channel")];
}

KProfileMatrix::Row& KProfileMatrix::CurrentRow()
{
    return RowAt(m_nCurChannel);
}

const KProfileMatrix::Row& KProfileMatrix::CurrentRow() const
{
    return RowAt(m_nCurChannel);
}

#pragma once

#include "radarprofile.h"

#include <memory>
#include <vector>

// The profiles of one profile set: one row per channel, one column per recorded line
// (column i of every row is the same line), and the row most of the program looks at.
// The matrix owns its profiles. Indices out of range throw std::out_of_range.
class KProfileMatrix {
public:
    using Row = std::vector<std::unique_ptr<KRadarProfile>>;

    KProfileMatrix() = default;
    KProfileMatrix(const KProfileMatrix&) = delete;
    KProfileMatrix& operator=(const KProfileMatrix&) = delete;
    ~KProfileMatrix();

    // Deletes every profile, then leaves `channels` empty rows (none for a count below 1).
    void Reset(int channels);
    int GetChannelCount() const;
    // Profiles in the current row; 0 without rows.
    int GetCount() const;
    // GetCount() - 1; 0 without rows.
    int GetLastIndex() const;
    KRadarProfile* GetProfile(int column);
    const KRadarProfile* GetProfile(int column) const;
    KRadarProfile* GetProfileAt(int row, int column) const;

    // Appends to that row; returns the profile.
    KRadarProfile* AddProfile(std::unique_ptr<KRadarProfile> profile, int row);
    // Inserts into the current row only, before `column` (GetCount() appends).
    void InsertProfile(int column, std::unique_ptr<KRadarProfile> profile);
    // Inserts the pair at the same column of rows 0 and 1.
    void InsertProfilePair(int column, std::unique_ptr<KRadarProfile> first, std::unique_ptr<KRadarProfile> second,
                           int unused = 0);
    // Takes columns first .. first + count - 1 out of every row and hands them to the
    // caller, row by row (row 0's columns first).
    std::vector<std::unique_ptr<KRadarProfile>> RemoveRange(int first, int count);
    // Exchanges two columns in every row.
    void SwapProfiles(int i, int j);
    // Deletes every profile and removes every row.
    void DeleteAll();
    // The other channel's profile of every column gets copies of the current channel's
    // markers (with two channels the other one is 1 for 0, else 0). Nothing happens
    // with fewer than two rows or an empty current row. The two then hold no markers
    // of their own. A column is left as it is (Mirrored) while the current channel's
    // marker file could not be read and its list is still empty, and while the other
    // channel's could not be read and the current channel's markers are unchanged.
    void CopyMarkersToOtherChannel();
    // Once the channels of `column` are loaded: a channel's markers are its own where
    // it has some that differ from the other channel's (channel 0 is compared with 1,
    // every other one with 0). A marker file that could not be read gives none.
    void NoteOwnMarkers(int column);
    // Some column's other channel has markers of its own, which
    // CopyMarkersToOtherChannel would replace.
    bool OtherChannelHasOwnMarkers() const;
    // Whether CopyMarkersToOtherChannel copies between the channels of one column.
    static bool Mirrored(const KRadarProfile& current, const KRadarProfile& other);

    // Reorders the columns of every row of the current row's length as `order` says:
    // new column k holds old column order[k].
    void PermuteColumns(const std::vector<int>& order);

    std::vector<Row> m_channels;
    int m_nCurChannel = 0;  // the data view switches it

private:
    Row& RowAt(int row);
    const Row& RowAt(int row) const;
    Row& CurrentRow();
    const Row& CurrentRow() const;
};

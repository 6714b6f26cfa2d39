/*
 * Keeps a profile set's matrix of loaded radar profiles, one row per channel. Each add makes a
 * profile of the set's kind, locates its sample file, loads it and then puts it into a row of
 * m_matrix. Multi-channel adds fill the rows in turn; on any failure they pop what they already
 * added, so every row keeps the same length. Baseline adds re-sort the columns by distance to the
 * base, while GPS adds keep the order of adding. m_error is cleared at the start of each add and
 * holds the reason for the last failure.
 */
#include "radarprofileset.h"

#include "appsettings.h"
#include "baselineprofile.h"
#include "gpsprofile.h"

#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The channel is counted from zero and the suffix from one: base path "line" with channel 0 gives
// "line_1".
std::string ChannelPath(const std::string& basePath, int channel)
{
    return platform::Format("%s_%d", basePath.c_str(), channel + 1);
}

// Every channel of a baseline line gets the same geometry, set after a successful Load.
void SetBaseline(KBaseLineProfile& profile, const point3D& start, const point3D& end, double xLength, double xAngle,
                 double xDist2Base)
{
    profile.m_start = start;
    profile.m_end = end;
    profile.m_dLength = xLength;
    profile.m_dAngle = xAngle;
    profile.m_dDist2Base = xDist2Base;
}

// The sort key of a column: its distance along the baseline. A distance that is no
// number sorts after every other, so the order stays a strict one.
struct DistanceKey {
    // True for a NaN distance; value is then 0, so comparisons on value stay ordered.
    bool nan;
    double value;
};

}  // namespace

KRadarProfileSet::KRadarProfileSet(AppSettings& settings, int channels) : m_pSettings(&settings)
{
    // Starts with `channels` empty rows.
    m_matrix.Reset(channels);
}

KRadarProfileSet::~KRadarProfileSet() = default;

bool KRadarProfileSet::LocateDataFile(KRadarProfile& profile, const std::string& basePath,
                                      platform::FileErrorReporter& report)
{
    // While the matrix already holds profiles, this returns true without a search. Only the first
    // profile looks for its file, and that profile sets the application's sample width.
    if (m_matrix.GetCount() > 0 || profile.FindDataFile(basePath, true))
        return true;
    // The files looked for, by "ProfSize": both widths when it detects the width.
    const int size = m_pSettings->m_nProfSize;
    // "ProfSize" 1 asks for ".rd3" and 2 for ".rd7". For 0, base "a/b" names both "a/b.rd7" and
    // "a/b.rd3" in the message.
    const std::string wanted = size == 1 ? KRadarProfile::kExtension16
                               : size == 2 ? KRadarProfile::kExtension32
                                           : std::string(KRadarProfile::kExtension32) + " or " + KRadarProfile::kExtension16;
    std::string names = basePath + (size == 1 ? KRadarProfile::kExtension16 : KRadarProfile::kExtension32);
    if (size == 0)
        names += "\n" + basePath + KRadarProfile::kExtension16;
    m_error = {platform::Format("Can not open data file with file extension %s. See Options in menu.", wanted.c_str()) +
                   "\n" + names,
               basePath, 0};
    report.Report(m_error, platform::FileErrorReporter::Kind::Error);
    return false;
}

void KRadarProfileSet::TellNoFix(const KGPSProfile& profile, platform::FileErrorReporter& report)
{
    const platform::FileError& notice = profile.GetNoFixNotice();
    if (!notice.IsEmpty())
        report.Warning(notice.message, notice.file);
}

void KRadarProfileSet::DropLastColumn(int rows)
{
    for (int row = 0; row < rows; ++row) {
        KProfileMatrix::Row& r = m_matrix.m_channels[static_cast<std::size_t>(row)];
        if (!r.empty())
            r.pop_back();
    }
}

bool KRadarProfileSet::AddBaseLineProfile(const std::string& basePath, const point3D& start, const point3D& end,
                                          double xLength, double xAngle, double xDist2Base,
                                          platform::FileErrorReporter& report)
{
    // Cleared so that GetError tells only about this add.
    m_error.Clear();
    // Fails without a report when there are no rows or the current channel is not a row.
    if (m_matrix.GetChannelCount() < 1 || m_matrix.m_nCurChannel < 0 ||
        m_matrix.m_nCurChannel >= m_matrix.GetChannelCount())
        return false;
    auto profile = std::make_unique<KBaseLineProfile>(*m_pSettings);
    if (!LocateDataFile(*profile, basePath, report))
        return false;
    // Load has already told `report`; only its reason is kept here.
    if (!profile->Load(basePath, report)) {
        m_error = profile->GetError();
        return false;
    }
    SetBaseline(*profile, start, end, xLength, xAngle, xDist2Base);
    m_matrix.AddProfile(std::move(profile), 0);
    // Puts the new column at its place by distance to the base.
    ArrangeProfiles();
    return true;
}

bool KRadarProfileSet::AddBaseLineChannels(int channels, const std::string& basePath, const point3D& start,
                                           const point3D& end, double xLength, double xAngle, double xDist2Base,
                                           platform::FileErrorReporter& report)
{
    m_error.Clear();
    // Asking for more channels than rows fails with no report and nothing added.
    if (channels < 1 || channels > m_matrix.GetChannelCount())
        return false;
    const int saved = m_matrix.m_nCurChannel;
    for (int c = 0; c < channels; ++c) {
        // The current channel follows the row being filled, since the data file check looks at the
        // current row.
        m_matrix.m_nCurChannel = c;
        const std::string path = ChannelPath(basePath, c);
        auto profile = std::make_unique<KBaseLineProfile>(*m_pSettings);
        const bool located = LocateDataFile(*profile, path, report);
        // When the file was not located, LocateDataFile has already set m_error and reported. Only
        // a failed Load's reason is copied here.
        if (!located || !profile->Load(path, report)) {
            if (located)
                m_error = profile->GetError();
            // A line is in every row or in none.
            DropLastColumn(c);
            m_matrix.m_nCurChannel = saved;
            return false;
        }
        SetBaseline(*profile, start, end, xLength, xAngle, xDist2Base);
        m_matrix.AddProfile(std::move(profile), c);
    }
    // The new column is the last of row 0: with 3 columns there, its index is 2.
    m_matrix.NoteOwnMarkers(static_cast<int>(m_matrix.m_channels.front().size()) - 1);
    // Restores the caller's current channel on success, as on failure.
    m_matrix.m_nCurChannel = saved;
    ArrangeProfiles();
    return true;
}

int KRadarProfileSet::AddGPSProfile(const std::string& basePath, platform::FileErrorReporter& report)
{
    m_error.Clear();
    if (m_matrix.GetChannelCount() < 1 || m_matrix.m_nCurChannel < 0 ||
        m_matrix.m_nCurChannel >= m_matrix.GetChannelCount())
        return kLoadFailed;
    auto profile = std::make_unique<KGPSProfile>(*m_pSettings);
    if (!LocateDataFile(*profile, basePath, report))
        return kNoDataFile;
    // The results are checked in a fixed order: no data file, then a failed load, then no
    // coordinates.
    if (!profile->Load(basePath, report)) {
        m_error = profile->GetError();
        return kLoadFailed;
    }
    // The coordinate failure is not reported here; the caller reports it.
    if (!profile->ReadCoordinates(basePath)) {
        m_error = profile->GetError();
        return kNoCoordinates;
    }
    TellNoFix(*profile, report);
    m_matrix.AddProfile(std::move(profile), 0);
    return kAdded;
}

int KRadarProfileSet::AddGPSChannels(int channels, const std::string& basePath, platform::FileErrorReporter& report)
{
    m_error.Clear();
    // Zero or negative channels count as added, with nothing done.
    if (channels < 1)
        return kAdded;
    if (channels > m_matrix.GetChannelCount())
        return kLoadFailed;
    const int saved = m_matrix.m_nCurChannel;
    // Only the first channel's file holds the coordinates of the line.
    const std::string coordinates = platform::Format("%s_%s", basePath.c_str(), "1");
    for (int c = 0; c < channels; ++c) {
        m_matrix.m_nCurChannel = c;
        const std::string path = ChannelPath(basePath, c);
        auto profile = std::make_unique<KGPSProfile>(*m_pSettings);
        int result = kAdded;
        if (!LocateDataFile(*profile, path, report)) {
            result = kNoDataFile;
        } else if (!profile->Load(path, report)) {
            m_error = profile->GetError();
            result = kLoadFailed;
        } else if (!profile->ReadCoordinates(coordinates)) {
            m_error = profile->GetError();
            result = kNoCoordinates;
        } else if (c == 0) {
            // Every channel reads the first one's file: it is named once.
            TellNoFix(*profile, report);
        }
        if (result != kAdded) {
            // Undoes the columns already added to rows 0 .. c - 1, as in AddBaseLineChannels.
            DropLastColumn(c);
            m_matrix.m_nCurChannel = saved;
            return result;
        }
        m_matrix.AddProfile(std::move(profile), c);
    }
    m_matrix.NoteOwnMarkers(static_cast<int>(m_matrix.m_channels.front().size()) - 1);
    m_matrix.m_nCurChannel = saved;
    return kAdded;
}

void KRadarProfileSet::RemoveProfile(int column)
{
    if (column < 0 || column >= m_matrix.GetCount())
        return;
    // The last profile to go leaves its baseline with the set.
    GetBaseline(m_baselineStart, m_baselineEnd);
    m_matrix.RemoveRange(column, 1);  // the removed profiles go with the result
}

void KRadarProfileSet::GetBaseline(point3D& start, point3D& end) const
{
    // Column 0 of the first row; the cast gives null for a GPS profile, which then falls back to
    // the kept baseline.
    const auto* first = m_matrix.GetChannelCount() > 0 && m_matrix.GetCount() > 0
                            ? dynamic_cast<const KBaseLineProfile*>(m_matrix.GetProfile(0))
                            : nullptr;
    start = first ? first->m_start : m_baselineStart;
    end = first ? first->m_end : m_baselineEnd;
}

void KRadarProfileSet::KeepBaseline(const point3D& start, const point3D& end)
{
    m_baselineStart = start;
    m_baselineEnd = end;
}

void KRadarProfileSet::ArrangeProfiles()
{
    const int count = m_matrix.GetCount();
    if (count < 1)
        return;
    // A GPS set is recognised by the type name of its first profile and keeps the order of adding.
    if (m_matrix.GetProfile(0)->GetTypeName() == "GPSProfile")
        return;
    std::vector<DistanceKey> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto* profile = dynamic_cast<const KBaseLineProfile*>(m_matrix.GetProfile(i));
        // A column that is not a baseline profile sorts as distance 0.
        const double d = profile ? profile->m_dDist2Base : 0.0;
        keys.push_back({std::isnan(d), std::isnan(d) ? 0.0 : d});
    }
    const bool descending = m_bDescending;
    auto before = [&](int a, int b) {
        const DistanceKey& ka = keys[static_cast<std::size_t>(a)];
        const DistanceKey& kb = keys[static_cast<std::size_t>(b)];
        // A NaN key sorts after every number in both directions, and two NaNs compare equal.
        if (ka.nan != kb.nan)
            return kb.nan;
        return descending ? ka.value > kb.value : ka.value < kb.value;
    };
    std::vector<int> order(static_cast<std::size_t>(count));
    // Sorting the column indices gives `order` as the old indices in their new order. Ascending
    // distances 5, NaN, 2 give 2, 0, 1.
    std::iota(order.begin(), order.end(), 0);
    // Already in order: the columns are not touched.
    if (std::is_sorted(order.begin(), order.end(), before))
        return;
    std::stable_sort(order.begin(), order.end(), before);
    m_matrix.PermuteColumns(order);
}

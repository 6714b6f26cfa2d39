/*
 * Walks a project's sets in order, visiting the current channel's profiles column by column, and
 * builds the global marker numbering and the alignment offsets on that walk. ForEachMarker
 * underlies GetMarkerIndex and GetMarkerAt, which count in the same sequence, so an index one
 * returns finds the same marker in the other. GetMarkerIndexOffset counts directly over the same
 * profiles. ComputeProfileOffsets turns each profile's baseline crossing, or a GPS profile's start
 * or end, into a trace number. It then subtracts the set's largest, so every offset is zero or
 * negative.
 */
#include "profileorder.h"

#include "baselineprofile.h"
#include "gpsprofile.h"
#include "quarvisproject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Offsets are 32-bit: long profiles (more than 32767 traces) align like short ones. A
// value beyond that range (an absurd header) is held at its end instead of wrapping.
std::int32_t Clamp32(std::int64_t value)
{
    // Example: 40000000000 becomes 2147483647 rather than a wrapped value.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Traces from trace 0 to the baseline crossing. A zero, negative or missing interval has
// no crossing trace: the profile then aligns at its first trace.
std::int32_t TracesToBaseline(double length, double interval)
{
    // The negated comparison also rejects NaN.
    if (!(interval > 0.0) || !std::isfinite(interval))
        return 0;
    const double traces = std::trunc(length / interval);
    // The bound keeps the conversion to int64_t defined, and an infinite or NaN quotient gives 0.
    // Example: length 12.7 and interval 0.5 give trunc(25.4) = 25 traces.
    if (!std::isfinite(traces) || std::fabs(traces) >= 9.0e18)
        return 0;
    return Clamp32(static_cast<std::int64_t>(traces));
}

int ProfileCount(const KRadarProfileSet& set)
{
    return set.m_matrix.GetChannelCount() > 0 ? set.m_matrix.GetCount() : 0;
}

int MarkerCount(const KRadarProfile* profile)
{
    return profile ? static_cast<int>(profile->m_markerList.m_markers.size()) : 0;
}

}  // namespace

void ForEachProfile(const KQuarvisProject& project, const std::function<void(KRadarProfile&)>& visit)
{
    for (const auto& set : project.m_sets) {
        const int count = ProfileCount(*set);
        // A null profile in a column is skipped.
        for (int column = 0; column < count; ++column)
            if (KRadarProfile* profile = set->m_matrix.GetProfile(column))
                visit(*profile);
    }
}

void ForEachMarker(const KQuarvisProject& project, const std::function<bool(KRadarProfile&, std::size_t)>& visit)
{
    for (const auto& set : project.m_sets) {
        const int count = ProfileCount(*set);
        for (int column = 0; column < count; ++column) {
            KRadarProfile* profile = set->m_matrix.GetProfile(column);
            if (!profile)
                continue;
            // Returning on true ends the whole walk, across all remaining sets.
            for (std::size_t i = 0; i < profile->m_markerList.m_markers.size(); ++i)
                if (visit(*profile, i))
                    return;
        }
    }
}

void ApplyToAllProfiles(KQuarvisProject& project, bool descending)
{
    for (const auto& set : project.m_sets) {
        // The direction is set on each set before it re-sorts, so ArrangeProfiles works with the
        // new one.
        set->SetDescendingOrder(descending);
        set->ArrangeProfiles();
    }
}

bool IsProfileForward(const KRadarProfile& profile, bool baselineFromEnd)
{
    // GPS profiles are recognised by type name and then cast; a failed cast on either branch
    // counts as forward.
    if (profile.GetTypeName() == "GPSProfile") {
        const auto* gps = dynamic_cast<const KGPSProfile*>(&profile);
        return gps ? gps->IsForward() : true;
    }
    const auto* baseline = dynamic_cast<const KBaseLineProfile*>(&profile);
    return baseline ? baseline->IsForward(baselineFromEnd ? 1 : 0) : true;
}

bool ComputeProfileOffsets(const KQuarvisProject& project, int firstSet, bool baselineFromEnd, bool gpsAlignRight,
                           std::vector<std::int32_t>& setOffsets,
                           std::vector<std::vector<std::int32_t>>& profileOffsets)
{
    const std::size_t sets = project.m_sets.size();
    // resize keeps the values of existing sets; only sets from firstSet on are cleared and
    // refilled, and new entries start at 0.
    setOffsets.resize(sets, 0);
    profileOffsets.resize(sets);
    for (std::size_t s = static_cast<std::size_t>(std::max(firstSet, 0)); s < sets; ++s) {
        setOffsets[s] = 0;
        profileOffsets[s].clear();
        const KRadarProfileSet& set = *project.m_sets[s];
        const int n = ProfileCount(set);
        if (n == 0)
            continue;
        // The first profile's trace interval is used for every column of the set.
        const double interval = set.m_matrix.GetProfile(0)->m_header.GetTraceInterval();
        for (int column = 0; column < n; ++column) {
            const KRadarProfile& profile = *set.m_matrix.GetProfile(column);
            std::int32_t raw = 0;
            if (profile.GetTypeName() == "GPSProfile") {
                // A GPS profile aligns at its last trace when aligned right, else at trace 0.
                raw = gpsAlignRight ? profile.m_header.m_lastTrace : 0;
            } else {
                // This set is left cleared and perhaps partly filled, and no later set is touched.
                if (profile.GetDataPath().empty())
                    return false;
                const auto* baseline = dynamic_cast<const KBaseLineProfile*>(&profile);
                raw = TracesToBaseline(baseline ? baseline->m_dLength : 0.0, interval);
                // A profile shown reversed counts the crossing back from its last trace. Example:
                // last trace 400 and a crossing 250 traces in give 150.
                if (!IsProfileForward(profile, baselineFromEnd))
                    raw = Clamp32(static_cast<std::int64_t>(profile.m_header.m_lastTrace) - raw);
            }
            // setOffsets[s] starts at 0, so it ends as the largest raw value, or 0 when none is
            // positive.
            if (raw > setOffsets[s])
                setOffsets[s] = raw;
            profileOffsets[s].push_back(raw);
        }
        // Each offset becomes raw minus the set's largest, so the profile with the farthest
        // crossing gets 0. Example: raws 150, 250, 90 give -100, 0, -160.
        for (std::int32_t& offset : profileOffsets[s])
            offset = Clamp32(static_cast<std::int64_t>(offset) - setOffsets[s]);
    }
    return true;
}

int GetVisibleProfileCount(const KQuarvisProject& project, int curSet, int firstVisibleProfile, int maxProfile)
{
    if (curSet < 0 || static_cast<std::size_t>(curSet) >= project.m_sets.size())
        return 0;
    int n = ProfileCount(*project.m_sets[static_cast<std::size_t>(curSet)]);
    // firstVisibleProfile is subtracted only when positive and below the count. Example: 10
    // profiles, first 4, max 8 give 6.
    if (n > firstVisibleProfile && firstVisibleProfile > 0)
        n -= firstVisibleProfile;
    return std::min(n, maxProfile);
}

int GetMarkerIndexOffset(const KQuarvisProject& project, int curSet, int firstVisibleProfile)
{
    int offset = 0;
    const std::size_t sets = project.m_sets.size();
    // Sets before curSet count all their markers; a negative curSet counts none.
    for (std::size_t s = 0; s < sets && static_cast<std::ptrdiff_t>(s) <= curSet; ++s) {
        const KRadarProfileSet& set = *project.m_sets[s];
        const bool current = static_cast<std::ptrdiff_t>(s) == curSet;
        // In the current set only profiles before firstVisibleProfile count, capped at the set's
        // count.
        const int count = current ? std::min(ProfileCount(set), firstVisibleProfile) : ProfileCount(set);
        for (int column = 0; column < count; ++column)
            offset += MarkerCount(set.m_matrix.GetProfile(column));
    }
    return offset;
}

int GetMarkerIndex(const KQuarvisProject& project, const KMarker* marker)
{
    int index = 0;
    int found = -1;
    ForEachMarker(project, [&](KRadarProfile& profile, std::size_t i) {
        // Matching is by address, so only a marker in a current channel's list is found; any other
        // gives -1.
        if (&profile.m_markerList.m_markers[i] == marker) {
            found = index;
            return true;
        }
        ++index;
        return false;
    });
    return found;
}

KMarker* GetMarkerAt(const KQuarvisProject& project, int index)
{
    if (index < 0)
        return nullptr;
    int position = 0;
    KMarker* found = nullptr;
    ForEachMarker(project, [&](KRadarProfile& profile, std::size_t i) {
        // position counts every visited marker, so index 0 is the first marker in ForEachMarker
        // order.
        if (position++ == index) {
            found = &profile.m_markerList.m_markers[i];
            return true;
        }
        return false;
    });
    return found;
}

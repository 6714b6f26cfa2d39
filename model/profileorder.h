#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class KMarker;
class KQuarvisProject;
class KRadarProfile;

// The order in which a project's profiles are shown, the trace offsets that line them up
// in the data view and the site map, and the one numbering of markers over the whole
// project (the marker list's rows). The document holds the state and calls these.

// Every set re-sorted: baseline sets by distance along the baseline, GPS sets unchanged.
void ApplyToAllProfiles(KQuarvisProject& project, bool descending);

// Every profile of the sets' current channels: sets in project order, columns in order.
// This is the order of the global marker indexes.
void ForEachProfile(const KQuarvisProject& project, const std::function<void(KRadarProfile&)>& visit);

// Every marker in global-index order, with its profile and its place in the profile's
// list, until visit returns true.
void ForEachMarker(const KQuarvisProject& project, const std::function<bool(KRadarProfile&, std::size_t)>& visit);

// Whether the profile's traces are shown in recorded order.
bool IsProfileForward(const KRadarProfile& profile, bool baselineFromEnd);

// Fills the offsets of the sets from firstSet on (earlier sets keep theirs). False, at
// once, when a baseline profile has no data file: the sets after it keep their values.
bool ComputeProfileOffsets(const KQuarvisProject& project, int firstSet, bool baselineFromEnd, bool gpsAlignRight,
                           std::vector<std::int32_t>& setOffsets,
                           std::vector<std::vector<std::int32_t>>& profileOffsets);

// Profiles the data view shows at once; 0 when curSet is no set of the project.
int GetVisibleProfileCount(const KQuarvisProject& project, int curSet, int firstVisibleProfile, int maxProfile);

// Global index of the first marker of profile firstVisibleProfile of set curSet.
int GetMarkerIndexOffset(const KQuarvisProject& project, int curSet, int firstVisibleProfile);

// Global index of the marker at that address; -1 when it is not in the project.
int GetMarkerIndex(const KQuarvisProject& project, const KMarker* marker);

// The marker with that global index; null when there is none.
KMarker* GetMarkerAt(const KQuarvisProject& project, int index);

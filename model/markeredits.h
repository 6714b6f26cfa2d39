#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AppSettings;
class KMarker;
class KQuarvisProject;
class KRadarProfile;

// The document's marker edits that need no window. Markers are addressed by their
// global index (profileorder.h); which ones are chosen comes from the marker list.

// The marker dialog's "Coordinate" text: the marker's place (X and Y in the display
// units, or longitude and latitude of a GPS profile) and its depth below time zero.
std::string MarkerPositionText(const KRadarProfile& profile, const KMarker& marker, const AppSettings& settings);

// A new visible marker at `trace` as the data view shows the profile: mirrored when the
// profile is not shown forward. The list is marked changed; the new marker is returned
// (the append may have moved the others).
KMarker& AddMarker(KRadarProfile& profile, bool forward, std::uint8_t type, int trace, int sample);

// Removes the markers whose global index is set in `chosen`, keeping the others in their
// order; the lists that lost a marker are marked changed.
void RemoveMarkers(const KQuarvisProject& project, const std::vector<bool>& chosen);

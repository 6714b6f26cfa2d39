#pragma once

#include <string>
#include <vector>

class AppSettings;
class KMarker;
class KQuarvisProject;
class KRadarProfile;

// The selected markers of a project as text for other programs: the tab-separated ASCII
// table (local, UTM or latitude/longitude columns) and the Trackfold file of one marker
// type. Lines end in CR LF; numbers never depend on the locale. Nothing here needs a
// window: the selection comes in as a list.
class MarkerTextExport {
public:
    // selected[i]: the marker of global index i is exported; markers beyond the list
    // are not. The project and the settings must outlive the object.
    MarkerTextExport(const KQuarvisProject& project, const AppSettings& settings, std::vector<bool> selected);

    // The ASCII table: a header line and a blank line, then one row per selected
    // marker. GPS projects give longitude/latitude columns, or easting/northing with
    // utmMode; baseline projects give local X/Y in the display unit.
    std::string AsciiText(bool utmMode) const;
    // One line per selected marker of `type`: latitude, longitude and depth; no header.
    std::string TrackfoldText(int type) const;

    // (sample - "ZeroLevel") x velocity x 0.5 / the profile's sampling frequency, metres.
    static double MarkerDepth(const KRadarProfile& profile, const KMarker& marker, const AppSettings& settings);
    // " <name>", or " <type + 1>" when the type has no name; unknown types take type 0's name.
    static std::string TypeLabel(int type, const AppSettings& settings);

private:
    bool IsSelected(std::size_t index) const;

    const KQuarvisProject* m_pProject;
    const AppSettings* m_pSettings;
    std::vector<bool> m_selected;
};

/*
 * Formats a project's selected markers as CR LF text with tab-separated columns. Both exports walk
 * the profiles in ForEachProfile's order and count every marker, selected or not, so the running
 * count matches the global index the selection list is keyed by. AsciiText chooses one of three
 * header and row layouts once, from whether the project is a baseline project and then from
 * utmMode. TrackfoldText keeps only one type and writes latitude, longitude and depth. Depths come
 * from MarkerDepth, and type names from TypeLabel.
 */
#include "app/export/markertextexport.h"

#include "model/profileorder.h"
#include "model/appsettings.h"
#include "model/gpsprofile.h"
#include "model/quarvisproject.h"
#include "model/utm.h"
#include "platform/core/textnumbers.h"

#include <utility>

namespace {

// Numbers that round to zero are written without a minus, as the status panes show them.
using platform::WithoutNegativeZero;

// Rows of these projects write local X and Y in the display unit instead of scaled GPS positions.
bool IsBaselineProject(const KQuarvisProject& project)
{
    return project.m_nVersion == 1 || project.m_nVersion == 3;
}

// A tab or a line break in a comment or a type name would start a new column or row,
// and a NUL byte would end the text there.
std::string OneLine(std::string comment)
{
    // The string is a copy, so the caller's text is untouched and keeps its length: each bad
    // character becomes one space.
    for (char& c : comment)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return comment;
}

}  // namespace

MarkerTextExport::MarkerTextExport(const KQuarvisProject& project, const AppSettings& settings,
                                   std::vector<bool> selected)
    : m_pProject(&project), m_pSettings(&settings), m_selected(std::move(selected))
{
}

bool MarkerTextExport::IsSelected(std::size_t index) const
{
    // Indices past the list's end count as unselected, so an empty list exports no rows.
    return index < m_selected.size() && m_selected[index];
}

double MarkerTextExport::MarkerDepth(const KRadarProfile& profile, const KMarker& marker, const AppSettings& settings)
{
    // Without a sampling frequency there is no depth scale: 0, as Edit Marker shows it.
    const double frequency = profile.m_header.GetSamplingFrequency();
    if (frequency == 0.0)
        return 0.0;
    // Example: sample 150, zero level 50, velocity 0.1, frequency 1000 gives (150 - 50) x 0.1 x
    // 0.5 / 1000 = 0.005. A sample above the zero level gives a negative depth.
    return (static_cast<double>(marker.m_nSample) - settings.m_nZeroLevel) * settings.m_dVelocity * 0.5 / frequency;
}

std::string MarkerTextExport::TypeLabel(int type, const AppSettings& settings)
{
    // Out-of-range types read the name at index 0. The fallback number below still uses the
    // original type, so type 20 with an unnamed type 0 becomes " 21".
    const std::size_t index = type >= 0 && type < AppSettings::kMarkerTypes ? static_cast<std::size_t>(type) : 0;
    const std::string& name = settings.m_strMarkerTypes[index];
    if (name.empty())
        return platform::Format(" %d", type + 1);
    return " " + name;
}

std::string MarkerTextExport::AsciiText(bool utmMode) const
{
    const AppSettings& settings = *m_pSettings;
    const bool baseline = IsBaselineProject(*m_pProject);
    std::string text;
    // The header follows the same three-way choice as the rows below it, so columns line up with
    // their titles.
    if (baseline) {
        const std::string unit = settings.GetUnitName();
        text = platform::Format("%-32s\t\t %-5s\t\t%-5s\t\t%-5s\t\t%s[%s]\t\t\t%s[%s]\t\t\t%s[%s]\t\t\t\t%s\r\n\r\n",
                                "Profile", "Type", "Trace", "Sample", "X ", unit.c_str(), "Y ", unit.c_str(), "Z ",
                                unit.c_str(), "Comment");
    } else if (utmMode) {
        text = platform::Format("%-32s\t\t %-5s\t\t%-5s\t\t%-5s\t\t\t%s\t\t\t\t%s\t\t\t%s[%s]\t\t\t%s[%s]\t\t%s\r\n\r\n",
                                "Profile", "Type", "Trace", "Sample", "Easting", "Northing", "Depth ", "m",
                                "GPS altitude ", "m", "Comment");
    } else {
        text = platform::Format("%-32s\t\t %-5s\t\t%-5s\t\t%-5s\t\t%s\t\t\t%s\t\t\t%s[%s]\t\t\t%s[%s]\t\t%s\r\n\r\n",
                                "Profile", "Type", "Trace", "Sample", "Longitude", "Latitude", "Depth ", "m",
                                "GPS altitude ", "m", "Comment");
    }

    // The lambda captures this count by reference, so it carries on from one profile to the next
    // instead of restarting at 0.
    std::size_t index = 0;
    ForEachProfile(*m_pProject, [&](const KRadarProfile& profile) {
        // Each row names its profile by the file name taken from the profile's data path.
        const std::string name = GetFileNameFromPath(profile.GetDataPath());
        for (const KMarker& marker : profile.m_markerList.m_markers) {
            if (!IsSelected(index++))
                continue;
            // A type's name is the user's text too: its tabs and line breaks go as well.
            const std::string type = OneLine(TypeLabel(marker.m_nType, settings));
            const std::string comment = OneLine(marker.m_strComment);
            const point3D p = profile.GetTracePosition(marker.m_nTrace);
            // The surface column is the trace's z less the header's GPS height; only the GPS
            // layouts write it.
            const double surface = p.z - profile.m_header.m_gpsHeight;
            const double depth = MarkerDepth(profile, marker, settings);
            if (baseline) {
                text += platform::Format("%-32s\t\t%-5s\t\t%-5d\t\t%-5d\t\t%-10.3f\t\t%-10.3f\t\t%-10.3f\t\t\t%-s\r\n",
                                         name.c_str(), type.c_str(), marker.m_nTrace, marker.m_nSample,
                                         WithoutNegativeZero(settings.ToDisplayUnits(p.x), 3),
                                         WithoutNegativeZero(settings.ToDisplayUnits(p.y), 3),
                                         WithoutNegativeZero(settings.ToDisplayUnits(depth), 3),
                                         comment.c_str());
            } else if (utmMode) {
                // GPS positions are stored scaled by GPS_POSITION_SCALE, so dividing gives
                // latitude from y and longitude from x. ConvertLatLongToUtm is handed both
                // variables, and the row then prints them as easting and northing.
                double northing = p.y / GPS_POSITION_SCALE;
                double easting = p.x / GPS_POSITION_SCALE;
                ConvertLatLongToUtm(northing, easting);
                // Depth stays in metres here, unlike the baseline rows, which convert it to the
                // display unit.
                text += platform::Format(
                    "%-32s\t\t%-5s\t\t%-5d\t\t%-5d\t\t\t%-12.3f\t\t\t%-12.3f\t\t\t%-10.3f\t\t\t%-10.3f\t\t\t%-s\r\n",
                    name.c_str(), type.c_str(), marker.m_nTrace, marker.m_nSample, WithoutNegativeZero(easting, 3),
                    WithoutNegativeZero(northing, 3), WithoutNegativeZero(depth, 3), WithoutNegativeZero(surface, 3),
                    comment.c_str());
            } else {
                // Latitude and longitude keep six decimals; depth and surface keep three and stay
                // in metres.
                text += platform::Format(
                    "%-32s\t\t%-5s\t\t%-5d\t\t%-5d\t\t%-10.6f\t\t\t%-10.6f\t\t\t%-10.3f\t\t\t%-10.3f\t\t\t%-s\r\n",
                    name.c_str(), type.c_str(), marker.m_nTrace, marker.m_nSample,
                    WithoutNegativeZero(p.x / GPS_POSITION_SCALE, 6), WithoutNegativeZero(p.y / GPS_POSITION_SCALE, 6),
                    WithoutNegativeZero(depth, 3), WithoutNegativeZero(surface, 3), comment.c_str());
            }
        }
    });
    return text;
}

std::string MarkerTextExport::TrackfoldText(int type) const
{
    const AppSettings& settings = *m_pSettings;
    std::string text;
    std::size_t index = 0;
    ForEachProfile(*m_pProject, [&](const KRadarProfile& profile) {
        for (const KMarker& marker : profile.m_markerList.m_markers) {
            // The count still advances for markers of other types, so the selection lookup stays
            // aligned with the global index.
            if (!IsSelected(index++) || marker.m_nType != type)
                continue;
            // Unlike the ASCII GPS rows, Trackfold depth is converted to the display unit.
            const double depth = settings.ToDisplayUnits(MarkerDepth(profile, marker, settings));
            const point3D p = profile.GetTracePosition(marker.m_nTrace);
            // Latitude (y) comes before longitude (x), each with six decimals; depth has two.
            text += platform::Format("%12.6f\t%12.6f\t%9.2f\r\n", WithoutNegativeZero(p.y / GPS_POSITION_SCALE, 6),
                                     WithoutNegativeZero(p.x / GPS_POSITION_SCALE, 6), WithoutNegativeZero(depth, 2));
        }
    });
    return text;
}

/*
 * Marker edits on profiles and projects that need no window. One function formats a marker's place
 * and depth, one appends a marker given the view's direction, and one removes markers chosen by
 * their global index.
 */
#include "markeredits.h"

#include "appsettings.h"
#include "formatdms.h"
#include "quarvisproject.h"
#include "radarprofile.h"
#include "radarprofileset.h"
#include "platform/core/textnumbers.h"

#include <utility>

namespace {

std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

std::string MarkerPositionText(const KRadarProfile& profile, const KMarker& marker, const AppSettings& settings)
{
    const double frequency = profile.m_header.GetSamplingFrequency();
    // Depth is (sample − zero level) × velocity / 2 / frequency; with sample 120, zero level 20,
    // velocity 0.1 and frequency 1000 it is 100 × 0.00005 = 0.005. A frequency of 0 (unknown)
    // gives depth 0.
    const double factor = frequency != 0.0 ? settings.m_dVelocity * 0.5 / frequency : 0.0;
    const double depth = settings.ToDisplayUnits((marker.m_nSample - settings.m_nZeroLevel) * factor);
    const std::string unit = settings.GetUnitName();
    std::vector<point3D> points;
    point3D p(0.0, 0.0, 0.0);
    // The marker trace's point is used; without one the place is the origin.
    if (profile.GetPoints(points, marker.m_nTrace, 1) > 0 && !points.empty())
        p = points.front();
    if (profile.GetTypeName() == "GPSProfile") {
        const std::string x = FormatDMS(p.x);
        const std::string y = FormatDMS(p.y);
        // TrimRight removes the padding that "%-8.2f" leaves after the depth, so one blank
        // precedes the unit.
        return TrimRight(platform::Format("%s / %s Depth:%-8.2f", x.c_str(), y.c_str(),
                                          platform::WithoutNegativeZero(depth, 2))) +
               " " + unit;
    }
    return platform::Format("X:%-8.2f  Y:%-8.2f  Z:%-8.2f  %s",
                            platform::WithoutNegativeZero(settings.ToDisplayUnits(p.x), 2),
                            platform::WithoutNegativeZero(settings.ToDisplayUnits(p.y), 2),
                            platform::WithoutNegativeZero(depth, 2), unit.c_str());
}

KMarker& AddMarker(KRadarProfile& profile, bool forward, std::uint8_t type, int trace, int sample)
{
    // Mirrors the view's trace: with m_lastTrace 100, view trace 0 becomes trace 99.
    if (!forward)
        trace = profile.m_header.m_lastTrace - trace - 1;
    KMarker marker;
    marker.m_nTrace = trace;
    marker.m_nSample = sample;
    marker.m_nType = type;
    marker.m_bVisible = 1;
    KMarkerList& list = profile.m_markerList;
    list.Add(marker);
    return list.m_markers.back();
}

void RemoveMarkers(const KQuarvisProject& project, const std::vector<bool>& chosen)
{
    std::size_t index = 0;
    for (const auto& set : project.m_sets) {
        const int columns = set->m_matrix.GetChannelCount() > 0 ? set->m_matrix.GetCount() : 0;
        for (int column = 0; column < columns; ++column) {
            KRadarProfile* profile = set->m_matrix.GetProfile(column);
            if (!profile)
                continue;
            std::vector<KMarker>& markers = profile->m_markerList.m_markers;
            std::vector<KMarker> kept;
            for (KMarker& m : markers) {
                // The global index runs over every column's markers in order; a marker beyond the
                // end of `chosen` is kept.
                if (index >= chosen.size() || !chosen[index])
                    kept.push_back(std::move(m));
                ++index;
            }
            markers = std::move(kept);
        }
    }
}

#pragma once

// Site-map fixtures built in memory: baseline and GPS profiles with given geometry and
// markers, gathered into a project, without any file.

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/marker.h"
#include "model/quarvisproject.h"
#include "model/radarprofileset.h"
#include "views/maprenderer.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

namespace mapfixtures {

struct MarkerSpec {
    int trace = 0;
    int type = 0;
    bool visible = true;
};

inline void AddMarkers(KRadarProfile& p, const std::vector<MarkerSpec>& markers)
{
    for (const MarkerSpec& m : markers) {
        KMarker marker;
        marker.m_nTrace = m.trace;
        marker.m_nType = static_cast<std::int16_t>(m.type);
        marker.m_bVisible = m.visible ? 1 : 0;
        p.m_markerList.m_markers.push_back(marker);
    }
}

// A profile crossing the baseline start..end at `dist` along it, `traces` traces
// `interval` metres apart, at `angle` degrees to the baseline.
inline std::unique_ptr<KBaseLineProfile> Baseline(AppSettings& settings, point3D start, point3D end, double dist,
                                                  int traces, double interval = 0.1, double angle = 270.0,
                                                  const std::vector<MarkerSpec>& markers = {})
{
    auto p = std::make_unique<KBaseLineProfile>(settings);
    p->m_start = start;
    p->m_end = end;
    p->m_dDist2Base = dist;
    p->m_dAngle = angle;
    p->m_header.m_lastTrace = traces;
    p->m_header.m_distanceInterval = interval;
    AddMarkers(*p, markers);
    return p;
}

inline CCoord Fix(int trace, double latitude, double longitude)
{
    CCoord c;
    c.trace = trace;
    c.latitude = latitude;
    c.longitude = longitude;
    return c;
}

inline std::unique_ptr<KGPSProfile> Gps(AppSettings& settings, std::vector<CCoord> fixes, int traces,
                                        const std::vector<MarkerSpec>& markers = {})
{
    auto p = std::make_unique<KGPSProfile>(settings);
    p->m_coords = std::move(fixes);
    p->m_header.m_lastTrace = traces;
    AddMarkers(*p, markers);
    return p;
}

// A one-channel set holding the profiles, appended to the project.
inline KRadarProfileSet& AddSet(KQuarvisProject& project, AppSettings& settings,
                                std::vector<std::unique_ptr<KRadarProfile>> profiles)
{
    auto set = std::make_unique<KRadarProfileSet>(settings, 1);
    for (auto& p : profiles)
        set->m_matrix.AddProfile(std::move(p), 0);
    project.m_sets.push_back(std::move(set));
    return *project.m_sets.back();
}

template <typename... P>
std::vector<std::unique_ptr<KRadarProfile>> Profiles(std::unique_ptr<P>... p)
{
    std::vector<std::unique_ptr<KRadarProfile>> v;
    (v.push_back(std::move(p)), ...);
    return v;
}

// One baseline along x from 0 to 20 m; profile A crosses it at 5 m, B at 15 m, both
// running up 100 traces of 0.1 m (orientation 1). Markers: A trace 50 type 1; B trace
// 20 type 3 hidden, trace 80 type 2. At 10 pixels a metre with the offsets (-100, -100)
// on a 400 x 400 client, trace t of A lies at (150, 300 - t), of B at (250, 300 - t).
inline KRadarProfileSet& AddTwoLines(KQuarvisProject& project, AppSettings& settings)
{
    return AddSet(project, settings,
                  Profiles(Baseline(settings, {0, 0, 0}, {20, 0, 0}, 5.0, 100, 0.1, 270.0, {{50, 1}}),
                           Baseline(settings, {0, 0, 0}, {20, 0, 0}, 15.0, 100, 0.1, 270.0,
                                    {{20, 3, false}, {80, 2}})));
}

inline QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The colour appears within `radius` pixels of (x, y).
inline bool Near(const QImage& image, int x, int y, QColor colour, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.rect().contains(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == colour)
                return true;
    return false;
}

// The state of AddTwoLines' picture: 10 pixels a metre, offsets (-100, -100), a 400 x 400
// client without scales.
inline MapState TwoLinesState(const KQuarvisProject& project, const AppSettings& settings)
{
    MapState state;
    state.project = &project;
    state.settings = &settings;
    state.client = QSize(400, 400);
    state.offset = QPoint(-100, -100);
    state.zoom = 10.0;
    state.showScales = false;
    return state;
}

}  // namespace mapfixtures

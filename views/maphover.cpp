/*
 * Finds which profile and which commented marker lie under the mouse on the site map.
 * MapHoverIndex caches, per set and profile slot, the device pixels the profile's traces land on
 * and their bounding box. The cache is keyed on everything that moves those pixels: project,
 * client, offset, zoom, axes, bounds and each profile's geometry. Find rebuilds the cache through
 * Update when the key differs and tests a square around the mouse against it. When the square
 * reaches past the cached area, Find falls back to FindDirect, which maps every trace anew.
 * Markers are tested afresh on every call through MarkersAt.
 */
#include "maphover.h"

#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/quarvisproject.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"

#include <algorithm>
#include <cmath>

namespace {

QRect SquareAt(QPoint point)
{
    // The square is 10 by 10 with its corner 5 pixels up and left: for point (100, 100) it covers
    // 95..104 in both x and y.
    return QRect(point.x() - 5, point.y() - 5, 10, 10);
}

void Keep(const QRect& clip, QPoint p, std::vector<QPoint>& out)
{
    // Only consecutive repeats are dropped; a pixel reached again later is stored again.
    if (clip.contains(p) && (out.empty() || out.back() != p))
        out.push_back(p);
}

bool FiniteLine(const point3D& a, const point3D& b)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
}

// The distinct pixels inside `clip` of traces lo..hi of a straight profile, in trace
// order, whose ends lie at a and b. Each device coordinate of a trace is monotonic in
// its number, so equal ends mean every trace between shares their pixel, and ends off
// the clip on one side mean every trace between is off it too.
void WalkLine(const KMapTransform& t, const KBaseLineProfile::TraceLine& line, int lo, int hi, QPoint a, QPoint b,
              const QRect& clip, std::vector<QPoint>& out)
{
    // Recursive bisection: each span is split at its midpoint trace until its ends share a pixel,
    // lie wholly off the clip on one side, or are neighbours. Long runs of traces on one pixel
    // therefore cost a single mapping.
    if (a == b) {
        Keep(clip, a, out);
        return;
    }
    if ((a.x() < clip.left() && b.x() < clip.left()) || (a.x() > clip.right() && b.x() > clip.right()) ||
        (a.y() < clip.top() && b.y() < clip.top()) || (a.y() > clip.bottom() && b.y() > clip.bottom()))
        return;
    // For neighbouring traces both ends are kept, and Keep drops a repeated end.
    if (hi - lo <= 1) {
        Keep(clip, a, out);
        Keep(clip, b, out);
        return;
    }
    // This form of the midpoint cannot overflow for large lo and hi.
    const int mid = lo + (hi - lo) / 2;
    const QPoint m = t.WorldToDevice(line.At(mid));
    WalkLine(t, line, lo, mid, a, m, clip, out);
    WalkLine(t, line, mid, hi, m, b, clip, out);
}

// Every position GetPoints gives from trace 0 over the trace count (for a GPS profile,
// its fixes), mapped.
void MapAll(const KMapTransform& t, const KRadarProfile& profile, const QRect& clip, std::vector<QPoint>& out)
{
    std::vector<point3D> positions;
    profile.GetPoints(positions, 0, profile.m_header.m_lastTrace);
    for (const point3D& p : positions)
        Keep(clip, t.TraceToDevice(profile, p), out);
}

}  // namespace

// The key is a flat list of numbers. Each profile slot adds its set and index, then -1 when the
// slot is empty. Otherwise it adds its trace count, a tag (1 baseline line, 2 GPS, 3 other) and
// what places its traces. Storage addresses are included, so a replaced profile or reallocated fix
// list changes the key even when the values match.
MapHoverIndex::Key MapHoverIndex::MakeKey(const MapState& state)
{
    Key key;
    key.project = state.project;
    key.client = state.client;
    key.offset = state.offset;
    key.zoom = state.zoom;
    key.swapAxes = state.SwapAxes();
    const LatLngRect b = state.Bounds();
    key.bounds[0] = b.lat1;
    key.bounds[1] = b.lng1;
    key.bounds[2] = b.lat2;
    key.bounds[3] = b.lng2;
    if (!state.project)
        return key;
    for (std::size_t s = 0; s < state.project->m_sets.size(); ++s) {
        const KProfileMatrix& matrix = state.project->m_sets[s]->m_matrix;
        const int n = matrix.GetCount();
        for (int j = 0; j < n; ++j) {
            const KRadarProfile* profile = matrix.GetProfile(j);
            std::vector<double>& k = key.profiles;
            k.insert(k.end(), {static_cast<double>(s), static_cast<double>(j)});
            if (!profile) {
                k.push_back(-1.0);
                continue;
            }
            k.push_back(profile->m_header.m_lastTrace);
            if (const auto* gps = dynamic_cast<const KGPSProfile*>(profile)) {
                k.insert(k.end(), {2.0, static_cast<double>(gps->m_coords.size()),
                                   static_cast<double>(reinterpret_cast<std::uintptr_t>(gps->m_coords.data()))});
                if (!gps->m_coords.empty()) {
                    const CCoord& first = gps->m_coords.front();
                    const CCoord& last = gps->m_coords.back();
                    k.insert(k.end(), {first.latitude, first.longitude, last.latitude, last.longitude,
                                       static_cast<double>(first.trace), static_cast<double>(last.trace)});
                }
            } else if (const auto* line = dynamic_cast<const KBaseLineProfile*>(profile)) {
                const KBaseLineProfile::TraceLine l = line->GetTraceLine();
                k.insert(k.end(), {1.0, l.origin.x, l.origin.y, l.origin.z, l.c, l.s, l.interval, l.length});
            } else {
                k.insert(k.end(), {3.0, static_cast<double>(reinterpret_cast<std::uintptr_t>(profile))});
            }
        }
    }
    return key;
}

bool MapHoverIndex::Matches(const MapState& state) const
{
    // The whole key is built on every call, so this costs as much as the check in Update.
    return m_bValid && MakeKey(state) == m_key;
}

void MapHoverIndex::Update(const MapState& state)
{
    Key key = MakeKey(state);
    // An unchanged key keeps the cached pixels; any change discards all of them.
    if (m_bValid && key == m_key)
        return;
    m_key = std::move(key);
    m_bValid = true;
    m_pixels.clear();
    // The cache covers the client plus kMargin on every side, so a square near the edge still
    // finds pixels just off screen.
    m_clip = QRect(-kMargin, -kMargin, state.client.width() + 2 * kMargin, state.client.height() + 2 * kMargin);
    if (!state.project)
        return;
    const KMapTransform t = MapRenderer::ScreenTransform(state);
    for (const auto& set : state.project->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        const int n = matrix.GetCount();
        // Each matrix index gets one slot, empty profiles included, so cache indices match the
        // project's set and profile indices.
        std::vector<Pixels>& row = m_pixels.emplace_back(static_cast<std::size_t>(std::max(n, 0)));
        for (int j = 0; j < n; ++j) {
            const KRadarProfile* profile = matrix.GetProfile(j);
            if (!profile)
                continue;
            std::vector<QPoint>& points = row[static_cast<std::size_t>(j)].points;
            const int traces = profile->m_header.m_lastTrace;
            const auto* line = dynamic_cast<const KBaseLineProfile*>(profile);
            // A baseline profile with traces is walked as a line when both ends map from finite
            // positions; otherwise each position is mapped. A baseline profile with no traces gets
            // no pixels.
            if (line && traces > 0) {
                const KBaseLineProfile::TraceLine l = line->GetTraceLine();
                const point3D first = l.At(0);
                const point3D last = l.At(traces - 1);
                if (FiniteLine(first, last))
                    WalkLine(t, l, 0, traces - 1, t.WorldToDevice(first), t.WorldToDevice(last), m_clip, points);
                else
                    MapAll(t, *profile, m_clip, points);
            } else if (!line) {
                MapAll(t, *profile, m_clip, points);
            }
            if (points.empty())
                continue;
            int left = points.front().x(), right = left, top = points.front().y(), bottom = top;
            for (const QPoint& p : points) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            // A QRect built from two corners includes both, so one pixel gives a 1 x 1 box. Slots
            // without points keep a null box, which Find skips.
            row[static_cast<std::size_t>(j)].bounds = QRect(QPoint(left, top), QPoint(right, bottom));
        }
    }
}

std::size_t MapHoverIndex::PixelCount() const
{
    std::size_t n = 0;
    for (const auto& row : m_pixels)
        for (const Pixels& p : row)
            n += p.points.size();
    return n;
}

void MapHoverIndex::MarkersAt(const MapState& state, const KMapTransform& t, const QRect& square, MapHoverHit& hit)
{
    // Requires state.project, which both callers check first. Markers are numbered across all
    // profiles in project order, so tipMarker is a project-wide index.
    int index = 0;  // global marker index
    for (const auto& set : state.project->m_sets) {
        const KProfileMatrix& matrix = set->m_matrix;
        const int n = matrix.GetCount();
        for (int j = 0; j < n; ++j) {
            const KRadarProfile* profile = matrix.GetProfile(j);
            if (!profile)
                continue;
            const auto& markers = profile->m_markerList.m_markers;
            for (std::size_t k = 0; k < markers.size(); ++k) {
                const KMarker& m = markers[k];
                QPoint at;
                // Only visible markers with a comment can hit. The first hit in a profile ends
                // that profile's search, but later profiles still add tips and overwrite
                // tipMarker.
                if (m.m_bVisible && !m.m_strComment.empty() && t.MarkerPoint(*profile, m, at) && square.contains(at)) {
                    // The tip is placed 10 pixels right of and below the marker.
                    hit.tips.push_back({at + QPoint(10, 10), &m});
                    hit.tipMarker = index + static_cast<int>(k);
                    break;
                }
            }
            index += static_cast<int>(markers.size());
        }
    }
}

MapHoverHit MapHoverIndex::Find(const MapState& state, QPoint point)
{
    Update(state);
    const QRect square = SquareAt(point);
    // A square reaching past the cached area could miss pixels that were never stored, so the slow
    // path maps everything.
    if (!state.project || !m_clip.contains(square))
        return FindDirect(state, point);
    MapHoverHit hit;
    for (std::size_t s = 0; s < m_pixels.size(); ++s) {
        const std::vector<Pixels>& row = m_pixels[s];
        for (std::size_t j = 0; j < row.size(); ++j) {
            const Pixels& pixels = row[j];
            // A later profile that hits overwrites noteSet and noteProfile, so the last hit in
            // project order wins.
            if (pixels.bounds.isNull() || !pixels.bounds.intersects(square))
                continue;
            for (const QPoint& p : pixels.points)
                if (square.contains(p)) {
                    hit.noteSet = static_cast<int>(s);
                    hit.noteProfile = static_cast<int>(j);
                    break;
                }
        }
    }
    MarkersAt(state, MapRenderer::ScreenTransform(state), square, hit);
    return hit;
}

MapHoverHit MapHoverIndex::FindDirect(const MapState& state, QPoint point)
{
    MapHoverHit hit;
    if (!state.project)
        return hit;
    const KMapTransform t = MapRenderer::ScreenTransform(state);
    const QRect square = SquareAt(point);
    for (std::size_t s = 0; s < state.project->m_sets.size(); ++s) {
        const KProfileMatrix& matrix = state.project->m_sets[s]->m_matrix;
        const int n = matrix.GetCount();
        for (int j = 0; j < n; ++j) {
            const KRadarProfile* profile = matrix.GetProfile(j);
            if (!profile)
                continue;
            std::vector<point3D> positions;
            const int traces = profile->m_header.m_lastTrace;
            // A baseline profile is a straight line: far from the mouse it has no trace
            // under it, and its traces need not be placed one by one.
            if (!dynamic_cast<const KGPSProfile*>(profile) && profile->GetPoints(positions, 0, 1) == 1 && traces > 0) {
                const QPoint a = t.TraceToDevice(*profile, positions.front());
                profile->GetPoints(positions, traces - 1, 1);
                const QPoint b = t.TraceToDevice(*profile, positions.front());
                // The box through both ends is grown by a pixel for rounding. Only if the square
                // meets that box are all the traces placed.
                if (!QRect(a, b).normalized().adjusted(-1, -1, 1, 1).intersects(square))
                    positions.clear();
                else
                    profile->GetPoints(positions, 0, traces);
            } else {
                profile->GetPoints(positions, 0, traces);
            }
            for (const point3D& p : positions) {
                // As in Find, a later hit replaces an earlier one, so the last profile in project
                // order wins.
                if (square.contains(t.TraceToDevice(*profile, p))) {
                    hit.noteSet = static_cast<int>(s);
                    hit.noteProfile = j;
                    break;
                }
            }
        }
    }
    // Markers are tested with the same transform the traces used.
    MarkersAt(state, t, square, hit);
    return hit;
}

#pragma once

#include "maprenderer.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class KMarker;

// What lies under the mouse on the site map: the profiles with a trace position in the
// 10 x 10 square around it, and the markers whose comment tips show there.
struct MapHoverHit {
    struct Tip {
        QPoint point;  // the tip's corner: 10 pixels right of and below the marker
        const KMarker* marker = nullptr;
    };
    int noteSet = -1;  // the last profile, in set and column order, with a trace in the square
    int noteProfile = -1;
    int tipMarker = -1;  // global index of the last tip's marker
    std::vector<Tip> tips;  // one per profile at most: its first visible commented marker there
};

// The drawn positions of every profile's traces, kept from the last redraw so that the
// mouse finds what lies under it without placing every trace again: long profiles have
// millions of them. Only the client's pixels are kept, each once. A baseline profile's
// traces run along a straight line, each device coordinate monotonic in the trace
// number, so its pixels are found by halving the trace range where its ends differ,
// not trace by trace.
class MapHoverIndex {
public:
    // Pixels around the client that are kept too: the mouse's square reaches out of it.
    static constexpr int kMargin = 8;

    // Brings the kept positions up to the state: placed again only when something that
    // places them changed (the project's profiles and their geometry, the client size,
    // zoom, offsets, orientation or the background's bounds).
    void Update(const MapState& state);
    // Whether the kept positions are those of the state.
    bool Matches(const MapState& state) const;
    // The hit at `point` from the kept positions (brought up to the state first); for a
    // square that leaves the kept pixels, from the profiles themselves.
    MapHoverHit Find(const MapState& state, QPoint point);
    // The same computed from the profiles: every trace position placed and mapped.
    static MapHoverHit FindDirect(const MapState& state, QPoint point);
    // Kept pixels of all profiles (for tests and measurements).
    std::size_t PixelCount() const;

private:
    struct Key {
        const void* project = nullptr;
        QSize client;
        QPoint offset;
        double zoom = 0.0;
        bool swapAxes = false;
        double bounds[4] = {};
        // Per profile, in set and column order: the set, the column and what places its
        // traces.
        std::vector<double> profiles;
        bool operator==(const Key&) const = default;
    };
    struct Pixels {
        QRect bounds;  // of the points; null when there are none
        std::vector<QPoint> points;
    };
    static Key MakeKey(const MapState& state);
    static void MarkersAt(const MapState& state, const KMapTransform& t, const QRect& square, MapHoverHit& hit);

    bool m_bValid = false;
    Key m_key;
    QRect m_clip;
    // Per set, per column.
    std::vector<std::vector<Pixels>> m_pixels;
};

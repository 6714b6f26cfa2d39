#pragma once

#include "maptransform.h"
#include "memdc.h"
#include "scaleaxis.h"

#include <QPoint>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <vector>

class KMarker;
class KRadarProfileSet;
class QPainter;

// What lies under a click of the site map: the map drawn again off screen through the
// screen's own transform, every profile and every visible marker in a colour of its
// own, then the colours around the click counted. One buffer per click: construct,
// Render, HitTest once.
//
// A colour is an object number of 24 bits (0 is the empty ground) that indexes the
// table of drawn objects, so any number of sets and markers is told apart.
class CMapPickBuffer : public Norvane::CMemDC {
public:
    enum Kind { kNothing = 0, kProfile = 1, kMarker = 2 };
    // Object numbers run from 1 to this; later objects are not drawn.
    static constexpr std::uint32_t kMaxObjects = 0xFFFFFF;
    // Half the side of the window read around a click.
    static constexpr int kHalfWindow = 8;

    // One drawn object: a profile (set, column) or a marker of it.
    struct Object {
        int kind = kNothing;
        int set = 0;
        int column = 0;
        KMarker* marker = nullptr;
        int markerIndex = -1;  // global marker index: the marker list's row
    };

    // area: the buffer's rectangle in client pixels; screen: the transform of the screen
    // picture, whose shapes land in the buffer at their client pixel less the area's
    // top-left corner. The sets must outlive the buffer.
    CMapPickBuffer(const AxisRect& area, const KMapTransform& screen,
                   const std::vector<std::unique_ptr<KRadarProfileSet>>& sets);
    ~CMapPickBuffer() override;

    // Black ground, every profile of the sets' current channels, then every visible
    // marker (markers cover profiles).
    void Render();
    // The object under (x, y) (client pixels) into the hit members; false for none.
    bool HitTest(int x, int y);
    // The buffer at (0, 0) of the target.
    void CopyTo(QPainter& target) const;

    // Identity colour of an object number (0x00RRGGBB: bits 16-23 red, 8-15 green,
    // 0-7 blue) and the number of a colour.
    static QRgb IdentityColour(std::uint32_t objectNumber);
    static std::uint32_t ObjectNumber(QRgb colour);

    KMapTransform m_transform;
    QPoint m_ptOrigin;
    int m_nHitSet = 0;
    int m_nHitProfile = -1;
    int m_nHitKind = kNothing;
    KMarker* m_pHitMarker = nullptr;
    int m_nHitMarkerIndex = -1;
    const std::vector<std::unique_ptr<KRadarProfileSet>>* m_pSets;
    int m_nProfileCount = 0;
    // Object number n is entry n - 1; filled by Render.
    std::vector<Object> m_objects;

private:
    void ResetHit();
};

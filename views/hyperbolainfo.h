#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class KRadarProfile;

// The data view's hyperbola overlay: a diffraction curve whose apex follows the mouse
// and whose shape follows velocity, target radius and crossing angle. The view owns one
// while the overlay is on; the slider bar and the keys change its values.
struct HyperbolaInfo {
    std::uint32_t color = 0x0000FFFF;  // COLORREF (0x00BBGGRR): yellow
    float velocity = 100.0f;           // m/us
    float angle = 90.0f;               // degrees between profile and target, 0..90
    float radius = 0.0f;               // target radius, m
    int apexX = 0;                     // device point of the apex
    int apexY = 0;
    int apexSample = 0;
    QRect clip;                              // strip (with margins) the curve keeps to
    const KRadarProfile* profile = nullptr;  // the strip's profile; no curve without one
};

// Half the width of the curve, in traces: it is drawn for apex offsets -200 .. 199.
inline constexpr int kHyperbolaHalfWidth = 200;

// The device points of the curve in drawing order, one per trace column around the apex,
// kept to those inside the clip rectangle; joined by lines they are the overlay. The curve
// is that of a point (or, with a radius, a cylinder) at the apex sample below time zero
// `zeroLevel`, in the profile's sampling and trace interval: rows sqrt(D^2 + u^2) - D
// below the apex, D the depth in samples and u the lateral distance in samples. None when
// the record has no profile or the apex lies above the clip. `depth` gets D.
std::vector<QPoint> HyperbolaPoints(const HyperbolaInfo& record, int zeroLevel, double* depth = nullptr);

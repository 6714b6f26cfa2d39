#pragma once

#include <QRect>

#include <cstdint>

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

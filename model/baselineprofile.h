#pragma once

#include "radarprofile.h"

#include <string>
#include <vector>

// A profile laid out in local X/Y coordinates against a baseline from m_start to m_end:
// it crosses the baseline m_dDist2Base from its start, at m_dAngle degrees to it, and
// its traces follow one another at the header's trace interval. The "Orientation"
// setting (0 left-handed, otherwise right-handed) decides which way the angle turns.
class KBaseLineProfile : public KRadarProfile {
public:
    explicit KBaseLineProfile(AppSettings& settings);
    // The name is not used; the caller sets the baseline values.
    KBaseLineProfile(AppSettings& settings, const std::string& name);
    ~KBaseLineProfile() override;

    // Direction of the baseline from start to end, in radians.
    double GetBaselineAngle() const;
    // Direction of the profile (trace 0 towards later traces), in radians.
    double GetDirection() const;
    // The straight line the traces follow: GetPoints places trace i at At(i).
    struct TraceLine {
        point3D origin;      // where the profile crosses the baseline
        double c = 0.0;      // cosine and sine of the direction
        double s = 0.0;
        double interval = 0.0;
        double length = 0.0;  // from trace 0 to the crossing
        point3D At(double trace) const
        {
            const double along = trace * interval - length;
            return origin + point3D(c * along, s * along, 0.0);
        }
    };
    TraceLine GetTraceLine() const;
    // Resizes `out` to count (none for a count below 1) and returns that count.
    int GetPoints(std::vector<point3D>& out, int first, int count) const override;
    // Distance of p from the infinite line through trace 0 in the profile's direction.
    double DistanceTo(const point3D& p) const override;
    std::string GetTypeName() const override;
    // True when the traces are shown in file order under the order option (0 from the
    // baseline start, 1 from its end).
    bool IsForward(int order) const;

    point3D m_start;            // START_X, START_Y
    point3D m_end;              // STOP_X, STOP_Y
    double m_dDist2Base = 0.0;  // X_DIST2BASE: where the profile crosses, along the baseline
    double m_dAngle = 90.0;     // X_ANGLE: between profile and baseline, in degrees
    double m_dLength = 0.0;     // X_LENGTH: along the profile from trace 0 to the crossing
};

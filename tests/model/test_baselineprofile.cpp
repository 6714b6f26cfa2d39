/*
 * Checks point3D arithmetic and how KBaseLineProfile places the traces of a profile that crosses a
 * baseline. Each profile test builds a Baseline fixture and overrides the start, end, angle or
 * X_LENGTH. It then compares GetPoints, GetTracePosition, GetDirection, DistanceTo and IsForward
 * with positions and angles worked out by hand. The profile takes its orientation from the
 * AppSettings it is built with, so the fixture keeps those settings alive beside it.
 */
#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/point3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Point3D, ComponentWiseArithmetic)
{
    const point3D a(1.0, 2.0, 3.0);
    const point3D b(4.0, -5.0, 0.5);
    const point3D sum = a + b;
    const point3D difference = a - b;
    const point3D scaled = a * -2.0;
    EXPECT_EQ((std::vector<double>{5.0, -3.0, 3.5}), (std::vector<double>{sum.x, sum.y, sum.z}));
    EXPECT_EQ((std::vector<double>{-3.0, 7.0, 2.5}), (std::vector<double>{difference.x, difference.y, difference.z}));
    EXPECT_EQ((std::vector<double>{-2.0, -4.0, -6.0}), (std::vector<double>{scaled.x, scaled.y, scaled.z}));
    // A default point3D is the origin, so the sum of its components is 0.
    const point3D origin;
    EXPECT_EQ(0.0, origin.x + origin.y + origin.z);
}

// A profile crossing a baseline along x, 4 m from its start, trace interval 0.5 m.
struct Baseline {
    // Members are built in declaration order, so settings exists before profile is bound to it.
    // With m_distanceFlag 1 and m_distanceInterval 0.5, trace n lies n*0.5 m along the profile,
    // counted from the crossing.
    explicit Baseline(int orientation)
    {
        settings.m_nOrientation = orientation;
        profile.m_start = point3D(0, 0, 0);
        profile.m_end = point3D(10, 0, 0);
        profile.m_dDist2Base = 4;
        profile.m_dAngle = 90;
        profile.m_dLength = 0;
        profile.m_header.m_distanceFlag = 1;
        profile.m_header.m_distanceInterval = 0.5;
    }
    AppSettings settings;
    KBaseLineProfile profile{settings};
};

// One expected result: x and y are where trace number trace lands for the given orientation,
// baseline, angle and X_LENGTH.
struct PositionCase {
    const char* name;
    int orientation;
    point3D start, end;
    double angle, length;
    int trace;
    double x, y;
};

TEST(BaseLineProfile, TracePositionsFollowOrientationAndAngle)
{
    // Worked case: trace 2 is 2*0.5 = 1 m from the crossing at (4,0). With X_LENGTH 3 it is 1 - 3
    // = -2 m, so the left-handed profile puts it at (4,-2). When start and end coincide, the
    // crossing stays at (3,3), and the right-handed turn still moves trace 2 by 1 towards -y.
    const PositionCase cases[] = {
        {"right-handed turns towards -y", 1, {0, 0, 0}, {10, 0, 0}, 90, 0, 2, 4, -1},
        {"left-handed turns towards +y", 0, {0, 0, 0}, {10, 0, 0}, 90, 0, 2, 4, 1},
        {"trace 0 sits on the crossing", 1, {0, 0, 0}, {10, 0, 0}, 90, 0, 0, 4, 0},
        {"X_LENGTH moves the crossing", 1, {0, 0, 0}, {10, 0, 0}, 90, 1, 2, 4, 0},
        {"before the crossing", 0, {0, 0, 0}, {10, 0, 0}, 90, 3, 2, 4, -2},
        {"along the baseline, left-handed", 0, {0, 0, 0}, {10, 0, 0}, 180, 0, 4, 6, 0},
        {"along the baseline, right-handed", 1, {0, 0, 0}, {10, 0, 0}, 180, 0, 4, 6, 0},
        {"baseline along y", 0, {0, 0, 0}, {0, 10, 0}, 90, 0, 2, -1, 4},
        {"shifted baseline", 1, {100, 50, 0}, {110, 50, 0}, 90, 0, 2, 104, 49},
        {"start and end coincide", 1, {3, 3, 0}, {3, 3, 0}, 90, 0, 2, 3, 2},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Baseline b(c.orientation);
        b.profile.m_start = c.start;
        b.profile.m_end = c.end;
        b.profile.m_dAngle = c.angle;
        b.profile.m_dLength = c.length;
        std::vector<point3D> points;
        // Three points starting one trace early, so points[1] is the trace under test and the
        // count of 3 is checked as well.
        ASSERT_EQ(3, b.profile.GetPoints(points, c.trace - 1, 3));
        ASSERT_EQ(3u, points.size());
        EXPECT_NEAR(c.x, points[1].x, 1e-5);
        EXPECT_NEAR(c.y, points[1].y, 1e-5);
        EXPECT_EQ(0.0, points[1].z);
        // The single-trace call must match the middle point of GetPoints exactly, not only within
        // the tolerance.
        const point3D single = b.profile.GetTracePosition(c.trace);
        EXPECT_EQ(points[1].x, single.x);
        EXPECT_EQ(points[1].y, single.y);
    }
}

// The angle is converted with 3.141592, not the full value of pi.
TEST(BaseLineProfile, DirectionUsesTheSixDecimalPi)
{
    Baseline left(0);
    // With the baseline along +x, the left-handed direction is 90*3.141592/180 = 1.570796; the
    // right-handed one is 4.712388, which is 270*3.141592/180.
    EXPECT_NEAR(1.570796, left.profile.GetDirection(), 1e-12);
    Baseline right(1);
    EXPECT_NEAR(4.712388, right.profile.GetDirection(), 1e-12);
    right.profile.m_end = point3D(0, 10, 0);
    // A baseline from (0,0) to (0,10) has an angle of exactly atan2(1,0); the right-handed
    // direction adds 4.712388 to it.
    EXPECT_NEAR(std::atan2(1.0, 0.0), right.profile.GetBaselineAngle(), 0.0);
    EXPECT_NEAR(std::atan2(1.0, 0.0) + 4.712388, right.profile.GetDirection(), 1e-12);
}

TEST(BaseLineProfile, DistanceToTheProfileLine)
{
    for (const int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        Baseline b(orientation);
        b.profile.m_dAngle = 60;
        b.profile.m_dLength = 2.5;
        std::vector<point3D> points;
        // Traces -50 to 149, so points[i] is trace i-50: points[50] is trace 0, and points[49] and
        // points[51] lie on either side of it.
        b.profile.GetPoints(points, -50, 200);
        // On the line, ahead of trace 0, behind it and on it: 0 up to rounding.
        for (const std::size_t i : {0u, 49u, 50u, 51u, 199u})
            EXPECT_NEAR(0.0, b.profile.DistanceTo(points[i]), 1e-9) << i;
        // Off the line by 3 to either side.
        const double d = b.profile.GetDirection();
        // Unit vector at right angles to the profile direction (cos d, sin d); DistanceTo gives 3
        // on both sides, so the distance carries no sign.
        const point3D normal(-std::sin(d), std::cos(d), 0);
        EXPECT_NEAR(3.0, b.profile.DistanceTo(points[120] + normal * 3.0), 1e-9);
        EXPECT_NEAR(3.0, b.profile.DistanceTo(points[7] - normal * 3.0), 1e-9);
    }
}

TEST(BaseLineProfile, IsForwardByOrderOption)
{
    struct Case {
        int option;
        double angle;
        bool forward;
    };
    // With option 0 an angle counts as forward only above 180; with option 1 only at or below 180,
    // as 180.001 shows on each side.
    const Case cases[] = {
        {0, 270, true}, {0, 180, false}, {0, 180.001, true}, {0, 90, false},
        {1, 180, true}, {1, 270, false}, {1, 90, true},      {1, 180.001, false},
    };
    for (const Case& c : cases) {
        Baseline b(1);
        b.profile.m_dAngle = c.angle;
        EXPECT_EQ(c.forward, b.profile.IsForward(c.option)) << c.option << " " << c.angle;
    }
}

TEST(BaseLineProfile, DefaultsAndEmptyRequests)
{
    AppSettings settings;
    KBaseLineProfile profile(settings, "line01");
    EXPECT_EQ("BaseLineProfile", profile.GetTypeName());
    EXPECT_EQ(90.0, profile.m_dAngle);
    EXPECT_EQ(0.0, profile.m_dDist2Base + profile.m_dLength + profile.m_end.x + profile.m_start.y);
    std::vector<point3D> points(4);
    // A count of zero or below returns 0 and empties the vector, even though it held four points
    // before.
    EXPECT_EQ(0, profile.GetPoints(points, 10, 0));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(0, profile.GetPoints(points, 10, -3));
    EXPECT_TRUE(points.empty());
}

}  // namespace

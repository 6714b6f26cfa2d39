// The document's marker and baseline edits on in-memory projects.

#include "model/appsettings.h"
#include "model/baselineedit.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/markeredits.h"
#include "model/quarvisproject.h"
#include "platform/core/textnumbers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One set of profiles; the header's frequency is 10 (steps 1, calibration 0.1).
class EditsTest : public testing::Test {
protected:
    // Pushes the one profile set that Add fills and Set returns; project is built from settings,
    // which is already constructed by then.
    EditsTest() : project(settings) { project.m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, 1)); }

    template <typename Profile>
    Profile& Add(int lastTrace, int markers)
    {
        // Every profile gets the same header, so the frequency is 10 and the distance interval
        // 0.5; markers sit on traces 0 to markers - 1, so Add(100, 3) gives traces 0, 1 and 2.
        auto p = std::make_unique<Profile>(settings);
        p->m_header.m_lastTrace = lastTrace;
        p->m_header.m_frequencySteps = 1;
        p->m_header.m_systemCalibration = 0.1;
        p->m_header.m_timeFlag = 0;
        p->m_header.m_distanceInterval = 0.5;
        for (int i = 0; i < markers; ++i) {
            KMarker m;
            m.m_nTrace = i;
            p->m_markerList.m_markers.push_back(m);
        }
        // AddProfile hands back the base type; the cast holds because the object was made as
        // Profile.
        return static_cast<Profile&>(*Set().m_matrix.AddProfile(std::move(p), 0));
    }
    KRadarProfileSet& Set() { return *project.m_sets.front(); }

    // Must stay above project: members are built in declaration order, and the constructor hands
    // settings to project.
    AppSettings settings;
    KQuarvisProject project;
};

TEST_F(EditsTest, PositionTextInMetresFeetAndDegrees)
{
    auto& line = Add<KBaseLineProfile>(100, 0);
    line.m_start = point3D(0.0, 0.0, 0.0);
    line.m_end = point3D(10.0, 0.0, 0.0);
    line.m_dDist2Base = 2.0;
    line.m_dAngle = 90.0;
    auto& gps = Add<KGPSProfile>(100, 0);
    gps.m_coords = {{1, 59.5, 10.75, 0.0}, {101, 59.5, 10.75, 0.0}};
    settings.m_dVelocity = 0.1;
    settings.m_nZeroLevel = 20;
    KMarker marker;
    marker.m_nSample = 100;  // (100 - 20) x 0.1 x 0.5 / 10 = 0.4 m deep

    struct Case {
        const KRadarProfile* profile;
        int units;
        std::string text;
    };
    // Trace 0 is where the default marker sits, as GetPoints reports it; the metre and foot texts
    // take X and Y from it, so only the formatting is checked.
    const std::vector<point3D> where = [&] {
        std::vector<point3D> p;
        line.GetPoints(p, 0, 1);
        return p;
    }();
    ASSERT_EQ(1u, where.size());
    // Feet divide metres by 0.3048, so 0.40 m reads 1.31 ft; the GPS text turns 10.75 into 10°45'
    // (0.75 × 60 = 45) and 59.5 into 59°30', and prints 10.75 first.
    const Case cases[] = {
        {&line, 0, platform::Format("X:%-8.2f  Y:%-8.2f  Z:0.40      m", where[0].x, where[0].y)},
        {&line, 1, platform::Format("X:%-8.2f  Y:%-8.2f  Z:1.31      ft", where[0].x / 0.3048, where[0].y / 0.3048)},
        {&gps, 0, "10°45'00.0'' / 59°30'00.0'' Depth:0.40 m"},
    };
    for (const Case& c : cases) {
        settings.m_nUnits = c.units;
        // The profile type and unit index label a failing case.
        EXPECT_EQ(c.text, MarkerPositionText(*c.profile, marker, settings)) << c.profile->GetTypeName() << c.units;
    }
}

// A profile on the baseline's start, at right angles to it: the short pi of the
// directions puts its traces a hair left of x = 0, and the depth of a marker on the zero
// level is 0. Both read 0.00, never -0.00.
TEST_F(EditsTest, PositionTextShowsNoNegativeZero)
{
    auto& line = Add<KBaseLineProfile>(100, 0);
    line.m_start = point3D(0.0, 0.0, 0.0);
    line.m_end = point3D(-10.0, 0.0, 0.0);
    line.m_dDist2Base = 0.0;
    line.m_dAngle = 90.0;
    line.m_header.m_distanceInterval = 0.5;
    settings.m_nZeroLevel = 40;
    KMarker marker;
    marker.m_nTrace = 60;
    // The sample equals the zero level set above, so the depth is exactly 0.
    marker.m_nSample = 40;
    std::vector<point3D> where;
    line.GetPoints(where, marker.m_nTrace, 1);
    ASSERT_EQ(1u, where.size());
    // Guards the premise: x must be a small negative that rounds to zero, or the -0.00 check
    // proves nothing.
    ASSERT_LT(where[0].x, 0.0);
    ASSERT_GT(where[0].x, -0.005);
    for (const int units : {0, 1}) {
        settings.m_nUnits = units;
        const std::string text = MarkerPositionText(line, marker, settings);
        EXPECT_EQ(0u, text.find("X:0.00 ")) << text;
        EXPECT_NE(std::string::npos, text.find("Z:0.00 ")) << text;
        EXPECT_EQ(std::string::npos, text.find("-0.00")) << text;
    }
}

TEST_F(EditsTest, AddedMarkersMirrorOnReversedProfilesAndRemovalKeepsTheOrder)
{
    KRadarProfile& a = Add<KBaseLineProfile>(100, 3);
    KRadarProfile& b = Add<KBaseLineProfile>(50, 2);
    // After the direction flag come the type, trace and sample, as the checks read them; the
    // returned reference is the marker appended last.
    const KMarker& forward = AddMarker(a, true, 5, 10, 7);
    EXPECT_EQ(&a.m_markerList.m_markers.back(), &forward);
    EXPECT_EQ(10, forward.m_nTrace);
    EXPECT_EQ(7, forward.m_nSample);
    EXPECT_EQ(5, forward.m_nType);
    EXPECT_EQ(1, forward.m_bVisible);
    EXPECT_EQ(39, AddMarker(b, false, 1, 10, 0).m_nTrace);  // 50 - 10 - 1

    // Global indexes: a's four markers (traces 0, 1, 2, 10), then b's three (0, 1, 39).
    RemoveMarkers(project, {false, true, false, true, true, false});
    // The mask covers six of the seven markers: a keeps traces 0 and 2, b loses trace 0 and keeps
    // trace 1, and b's unflagged trace 39 stays.
    std::vector<int> left;
    for (const KRadarProfile* p : {&a, &b})
        for (const KMarker& m : p->m_markerList.m_markers)
            left.push_back(m.m_nTrace);
    EXPECT_EQ((std::vector<int>{0, 2, 1, 39}), left);
}

TEST_F(EditsTest, BaselineEditMovesTheFollowingProfilesAndRecalculatesDirections)
{
    std::vector<KBaseLineProfile*> lines;
    for (int k = 0; k < 3; ++k) {
        lines.push_back(&Add<KBaseLineProfile>(500, 0));
        lines.back()->m_dDist2Base = 1.0 + k;
    }
    // Profile 1 moves to 4.0 from the start and takes the angle, with the crossing distance as its
    // length; shiftFollowing adds 2.0 to profile 2 (3 → 5), while profile 0 keeps 1.0, and start
    // and end go to all three profiles.
    BaselineEdit edit;
    edit.edited = 1;
    edit.distToStart = 4.0;
    edit.angle = 270.0;
    edit.distToCrossing = 3.0;
    edit.start = point3D(1.0, 2.0, 0.0);
    edit.end = point3D(11.0, 2.0, 0.0);
    edit.shiftFollowing = 2.0;
    ApplyBaselineEdit(Set(), edit);
    EXPECT_EQ((std::vector<double>{1.0, 4.0, 5.0}),
              (std::vector<double>{lines[0]->m_dDist2Base, lines[1]->m_dDist2Base, lines[2]->m_dDist2Base}));
    EXPECT_EQ(270.0, lines[1]->m_dAngle);
    EXPECT_EQ(3.0, lines[1]->m_dLength);
    for (const KBaseLineProfile* p : lines) {
        EXPECT_EQ(1.0, p->m_start.x);
        EXPECT_EQ(11.0, p->m_end.x);
        EXPECT_EQ(2.0, p->m_end.y);
    }

    // The first profile's direction for the others, every second one the other way.
    lines[0]->m_dAngle = 300.0;
    lines[0]->m_dLength = 10.0;
    edit.shiftFollowing = 0.0;
    edit.recalcDirections = true;
    edit.opposite = true;
    ApplyBaselineEdit(Set(), edit);
    // Against the direction, profile 1 gets 300 - 180 = 120 and the rest of its own extent, 500
    // traces × 0.5 = 250 minus 10 = 240; profile 2 runs with it and copies 300 and 10.
    EXPECT_EQ(120.0, lines[1]->m_dAngle);
    EXPECT_EQ(500 * 0.5 - 10.0, lines[1]->m_dLength);
    EXPECT_EQ(300.0, lines[2]->m_dAngle);
    EXPECT_EQ(10.0, lines[2]->m_dLength);

    edit.edited = 3;  // no such profile: nothing changes
    edit.distToStart = 99.0;
    ApplyBaselineEdit(Set(), edit);
    // Profile 0 still holds 1.0, untouched by the 99.0 request.
    EXPECT_EQ(1.0, lines[0]->m_dDist2Base);
}

}  // namespace

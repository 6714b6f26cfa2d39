// Order, alignment offsets and marker numbering over in-memory projects.

#include "model/profileorder.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "model/gpsprofile.h"
#include "model/quarvisproject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Offsets = std::vector<std::int32_t>;

// Holds the inputs for one baseline profile; with dataFile false the data path stays empty, which
// ComputeProfileOffsets treats as missing data.
struct Line {
    double length = 0.0;   // X_LENGTH
    double angle = 270.0;  // X_ANGLE: above 180 runs forward from the baseline start
    int lastTrace = 0;
    double dist2Base = 0.0;
    bool dataFile = true;
    int markers = 0;
};

// settings is declared before project, so it is built first, and project's constructor gets a
// settings object that already exists.
class ProjectBuilder {
public:
    ProjectBuilder() : project(settings) {}

    KRadarProfileSet& AddSet()
    {
        project.m_sets.push_back(std::make_unique<KRadarProfileSet>(settings, 1));
        return *project.m_sets.back();
    }

    // Fills a baseline profile from line with the given trace interval, an optional data path and
    // line.markers empty markers, then returns it as the set's matrix stores it.
    KBaseLineProfile& AddBaseline(KRadarProfileSet& set, const Line& line, double interval = 0.5)
    {
        auto p = std::make_unique<KBaseLineProfile>(settings);
        p->m_header.m_timeFlag = 0;
        p->m_header.m_distanceInterval = interval;
        p->m_header.m_lastTrace = line.lastTrace;
        p->m_dLength = line.length;
        p->m_dAngle = line.angle;
        p->m_dDist2Base = line.dist2Base;
        if (line.dataFile)
            p->m_strDataPath = "/data/line.rd3";
        for (int i = 0; i < line.markers; ++i)
            p->m_markerList.m_markers.push_back(KMarker{});
        return static_cast<KBaseLineProfile&>(*set.m_matrix.AddProfile(std::move(p), 0));
    }

    KGPSProfile& AddGps(KRadarProfileSet& set, int lastTrace, int markers = 0)
    {
        auto p = std::make_unique<KGPSProfile>(settings);
        p->m_header.m_lastTrace = lastTrace;
        for (int i = 0; i < markers; ++i)
            p->m_markerList.m_markers.push_back(KMarker{});
        return static_cast<KGPSProfile&>(*set.m_matrix.AddProfile(std::move(p), 0));
    }

    AppSettings settings;
    KQuarvisProject project;
};

TEST(ProfileOrder, GpsOffsetsAlignLastTracesWhenAlignedRight)
{
    ProjectBuilder b;
    KRadarProfileSet& set = b.AddSet();
    set.m_matrix.Reset(1);
    for (int last : {100, 250, 180})
        b.AddGps(set, last);

    struct Case {
        bool alignRight;
        std::int32_t setOffset;
        Offsets offsets;
    };
    // Aligned right, the set offset is the longest last trace, 250, and each profile's offset is
    // its last trace minus that: 100-250=-150, 0 and 180-250=-70. Aligned left, every offset is 0.
    for (const Case& c : {Case{true, 250, {-150, 0, -70}}, Case{false, 0, {0, 0, 0}}}) {
        Offsets sets;
        std::vector<Offsets> profiles;
        ASSERT_TRUE(ComputeProfileOffsets(b.project, 0, false, c.alignRight, sets, profiles));
        ASSERT_EQ(1u, sets.size());
        EXPECT_EQ(c.setOffset, sets[0]) << "align right " << c.alignRight;
        EXPECT_EQ(c.offsets, profiles[0]) << "align right " << c.alignRight;
    }
}

// Rows: interval 0.5, X_LENGTH 10 and 4; the second line drawn forward or reversed.
TEST(ProfileOrder, BaselineOffsetsAlignTheBaselineCrossing)
{
    struct Case {
        const char* name;
        double secondAngle;
        bool fromEnd;
        std::int32_t setOffset;
        Offsets offsets;
    };
    // The crossing trace is X_LENGTH / interval, so 10/0.5 = 20 and 4/0.5 = 8. The set offset is
    // the larger crossing, and each profile's offset is its crossing minus it: 0 and 8-20 = -12.
    const Case cases[] = {
        {"both forward", 270.0, false, 20, {0, -12}},
        // Reversed: 30 - 8 = 22 traces from the left.
        {"second reversed", 90.0, false, 22, {-2, 0}},
        // From the baseline end the first runs reversed (20 -> 30 - 20 = 10), the second forward.
        {"order from end", 90.0, true, 10, {0, -2}},
    };
    for (const Case& c : cases) {
        ProjectBuilder b;
        KRadarProfileSet& set = b.AddSet();
        set.m_matrix.Reset(1);
        b.AddBaseline(set, {10.0, 270.0, 30});
        b.AddBaseline(set, {4.0, c.secondAngle, 30});
        Offsets sets;
        std::vector<Offsets> profiles;
        ASSERT_TRUE(ComputeProfileOffsets(b.project, 0, c.fromEnd, false, sets, profiles)) << c.name;
        EXPECT_EQ(c.setOffset, sets[0]) << c.name;
        EXPECT_EQ(c.offsets, profiles[0]) << c.name;
    }
}

// Long profiles (beyond 32767 traces) align exactly as short ones do.
TEST(ProfileOrder, OffsetsOfLongProfilesAre32Bit)
{
    ProjectBuilder b;
    KRadarProfileSet& gps = b.AddSet();
    gps.m_matrix.Reset(1);
    b.AddGps(gps, 40000);
    b.AddGps(gps, 100);
    KRadarProfileSet& lines = b.AddSet();
    lines.m_matrix.Reset(1);
    b.AddBaseline(lines, {20000.0, 270.0, 60000});  // crossing at trace 40000
    b.AddBaseline(lines, {5000.0, 90.0, 50000});    // reversed: 50000 - 10000 from the left
    b.AddBaseline(lines, {10.0, 270.0, 30});

    Offsets sets;
    std::vector<Offsets> profiles;
    // In the GPS set the maximum is 40000, so 100-40000 = -39900. The baseline crossings are
    // 40000, 40000 and 10/0.5 = 20, which gives 0, 0 and 20-40000 = -39980.
    ASSERT_TRUE(ComputeProfileOffsets(b.project, 0, false, true, sets, profiles));
    EXPECT_EQ((Offsets{40000, 40000}), sets);
    EXPECT_EQ((Offsets{0, -39900}), profiles[0]);
    EXPECT_EQ((Offsets{0, 0, -39980}), profiles[1]);
}

TEST(ProfileOrder, EmptySetsAndOddIntervalsGiveZeroOffsets)
{
    ProjectBuilder b;
    b.AddSet();                          // no rows at all
    b.AddSet().m_matrix.Reset(1);        // a row without profiles
    KRadarProfileSet& zero = b.AddSet();
    zero.m_matrix.Reset(1);
    b.AddBaseline(zero, {10.0, 270.0, 30}, 0.0);  // no interval: aligned at trace 0
    KRadarProfileSet& huge = b.AddSet();
    huge.m_matrix.Reset(1);
    b.AddBaseline(huge, {1.0e300, 270.0, 30}, 1.0e-300);  // quotient beyond any integer

    Offsets sets;
    std::vector<Offsets> profiles;
    ASSERT_TRUE(ComputeProfileOffsets(b.project, 0, false, false, sets, profiles));
    // The set with no rows and the row with no profiles give 0 and an empty list; zero interval
    // and an overflowing quotient each give one zero offset.
    EXPECT_EQ((Offsets{0, 0, 0, 0}), sets);
    EXPECT_TRUE(profiles[0].empty());
    EXPECT_TRUE(profiles[1].empty());
    EXPECT_EQ((Offsets{0}), profiles[2]);
    EXPECT_EQ((Offsets{0}), profiles[3]);
}

TEST(ProfileOrder, ComputingFromALaterSetKeepsEarlierOnesAndStopsAtMissingData)
{
    ProjectBuilder b;
    KRadarProfileSet& first = b.AddSet();
    first.m_matrix.Reset(1);
    b.AddBaseline(first, {10.0, 270.0, 30});
    KRadarProfileSet& broken = b.AddSet();
    broken.m_matrix.Reset(1);
    b.AddBaseline(broken, {4.0, 270.0, 30, 0.0, false});
    KRadarProfileSet& last = b.AddSet();
    last.m_matrix.Reset(1);
    b.AddBaseline(last, {4.0, 270.0, 30});

    // The vectors are pre-filled so that untouched entries stay visible. Set 1's only profile has
    // no data path, so the set is reset to 0 with no offsets and the call returns false.
    Offsets sets{7, 7, 7};
    std::vector<Offsets> profiles{{1}, {2}, {3}};
    EXPECT_FALSE(ComputeProfileOffsets(b.project, 1, false, false, sets, profiles));
    EXPECT_EQ((Offsets{7, 0, 7}), sets);  // set 0 untouched, set 2 never reached
    EXPECT_EQ((std::vector<Offsets>{{1}, {}, {3}}), profiles);

    // A first set beyond the project only sizes the vectors.
    Offsets more;
    std::vector<Offsets> moreProfiles;
    EXPECT_TRUE(ComputeProfileOffsets(b.project, 9, false, false, more, moreProfiles));
    EXPECT_EQ(3u, more.size());
}

TEST(ProfileOrder, BaselineSetsFollowProfOrderGpsSetsKeepTheirs)
{
    ProjectBuilder b;
    KRadarProfileSet& baseline = b.AddSet();
    baseline.m_matrix.Reset(1);
    for (double d : {5.0, 1.0, 3.0})
        b.AddBaseline(baseline, {0.0, 270.0, 10, d});
    KRadarProfileSet& gps = b.AddSet();
    gps.m_matrix.Reset(1);
    for (int last : {30, 10, 20})
        b.AddGps(gps, last);

    auto distances = [&] {
        std::vector<double> d;
        for (int i = 0; i < baseline.m_matrix.GetCount(); ++i)
            d.push_back(static_cast<KBaseLineProfile*>(baseline.m_matrix.GetProfile(i))->m_dDist2Base);
        return d;
    };
    auto gpsOrder = [&] {
        std::vector<int> t;
        for (int i = 0; i < gps.m_matrix.GetCount(); ++i)
            t.push_back(gps.m_matrix.GetProfile(i)->m_header.m_lastTrace);
        return t;
    };
    // Baseline profiles are reordered by m_dDist2Base, ascending with false and descending with
    // true, while the GPS set keeps its insertion order both times.
    ApplyToAllProfiles(b.project, false);
    EXPECT_EQ((std::vector<double>{1.0, 3.0, 5.0}), distances());
    EXPECT_EQ((std::vector<int>{30, 10, 20}), gpsOrder());
    ApplyToAllProfiles(b.project, true);
    EXPECT_EQ((std::vector<double>{5.0, 3.0, 1.0}), distances());
    EXPECT_EQ((std::vector<int>{30, 10, 20}), gpsOrder());
}

TEST(ProfileOrder, VisibleProfileCount)
{
    ProjectBuilder b;
    KRadarProfileSet& set = b.AddSet();
    set.m_matrix.Reset(1);
    for (int i = 0; i < 7; ++i)
        b.AddGps(set, 10);
    struct Case {
        int curSet, first, max, expected;
    };
    // The count is the profiles from first to the end, capped at max: 7-5 = 2, min(6, 4) = 4 and
    // min(7, 10) = 7.
    const Case cases[] = {
        {0, 5, 4, 2}, {0, 1, 4, 4}, {0, 0, 10, 7},
        {0, 7, 4, 4},   // nothing left after the first: the full count, capped
        {-1, 0, 4, 0}, {1, 0, 4, 0}, {99, 0, 4, 0},  // no such set
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetVisibleProfileCount(b.project, c.curSet, c.first, c.max))
            << "set " << c.curSet << " first " << c.first << " max " << c.max;
}

TEST(ProfileOrder, GlobalMarkerIndexes)
{
    // Markers 3, 0, 2 in set 0 and 4, 1 in set 1.
    ProjectBuilder b;
    KRadarProfileSet& s0 = b.AddSet();
    s0.m_matrix.Reset(1);
    for (int n : {3, 0, 2})
        b.AddGps(s0, 10, n);
    KRadarProfileSet& s1 = b.AddSet();
    s1.m_matrix.Reset(1);
    for (int n : {4, 1})
        b.AddGps(s1, 10, n);

    struct Case {
        int curSet, first, expected;
    };
    // The offset counts all markers in earlier sets plus those in the first `first` profiles of
    // curSet. Set 0 holds 3+0+2 = 5, so {1,1} gives 5+4 = 9 and {1,2} gives 10.
    const Case offsets[] = {
        {1, 1, 9}, {0, 0, 0}, {0, 1, 3}, {0, 3, 5}, {1, 0, 5}, {1, 2, 10},
        {0, 50, 5},  // beyond the set: all of it
        {7, 0, 10},  // beyond the project: every marker
        {-1, 0, 0},
    };
    for (const Case& c : offsets)
        EXPECT_EQ(c.expected, GetMarkerIndexOffset(b.project, c.curSet, c.first))
            << "set " << c.curSet << " first " << c.first;

    // Index <-> marker, both ways, for every marker; out of range gives none.
    struct Where {
        int set, column, marker;
    };
    // Global indexes run through sets, then columns, then markers, so the empty profile at column
    // 1 of set 0 adds nothing.
    const Where walk[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 2, 0}, {0, 2, 1},
                          {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 1, 0}};
    for (int i = 0; i < 10; ++i) {
        KMarker* m = &b.project.m_sets[walk[i].set]->m_matrix.GetProfile(walk[i].column)->m_markerList.m_markers
                          [static_cast<std::size_t>(walk[i].marker)];
        EXPECT_EQ(m, GetMarkerAt(b.project, i)) << i;
        EXPECT_EQ(i, GetMarkerIndex(b.project, m)) << i;
    }
    EXPECT_EQ(nullptr, GetMarkerAt(b.project, 10));
    EXPECT_EQ(nullptr, GetMarkerAt(b.project, -1));
    // A marker outside the project, and null, both give -1.
    KMarker stranger;
    EXPECT_EQ(-1, GetMarkerIndex(b.project, &stranger));
    EXPECT_EQ(-1, GetMarkerIndex(b.project, nullptr));
}

TEST(ProfileOrder, EmptyProjectHasNothingToIndex)
{
    ProjectBuilder b;
    Offsets sets{1};
    std::vector<Offsets> profiles{{1}};
    // With no sets both vectors are cleared rather than keeping their old entries.
    EXPECT_TRUE(ComputeProfileOffsets(b.project, 0, false, true, sets, profiles));
    EXPECT_TRUE(sets.empty());
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(0, GetVisibleProfileCount(b.project, 0, 0, 4));
    EXPECT_EQ(0, GetMarkerIndexOffset(b.project, 0, 0));
    EXPECT_EQ(nullptr, GetMarkerAt(b.project, 0));
}

}  // namespace

// The hyperbola overlay's curve: its points from velocity, radius, angle and the
// profile's sampling, kept to the strip it is drawn in.

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "views/hyperbolainfo.h"
#include "views/radargramrenderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A profile of `samples` samples over a time window of samples x 0.1 ns, with the given
// trace interval: the header is all the curve reads.
struct Profile {
    AppSettings settings;
    KBaseLineProfile profile{settings};
    Profile(int samples, double interval)
    {
        profile.m_header.m_samples = samples;
        profile.m_header.m_frequencySteps = 1;
        profile.m_header.m_systemCalibration = 0.0001;
        profile.m_header.m_distanceInterval = interval;
    }
};

HyperbolaInfo Record(const KRadarProfile& profile)
{
    HyperbolaInfo record;
    record.profile = &profile;
    record.apexX = 300;
    record.apexY = 100;
    record.apexSample = 150;
    record.clip = QRect(50, 50, 680, 2000);
    return record;
}

std::map<int, int> RowsByColumn(const std::vector<QPoint>& points)
{
    std::map<int, int> rows;
    for (const QPoint& p : points)
        rows[p.x()] = p.y();
    return rows;
}

TEST(HyperbolaCurve, FollowsVelocityRadiusAndAngle)
{
    // 512 samples in 51.2 ns at 100 m/us: 0.005 m per sample; 0.02 m per trace: 4
    // samples of lateral distance per trace. Time zero at sample 50: the apex lies 100
    // samples deep.
    const Profile p(512, 0.02);
    ASSERT_NEAR(51.2, p.profile.m_header.GetTimeWindow(), 1e-9);
    HyperbolaInfo record = Record(p.profile);
    double depth = 0.0;
    std::map<int, int> rows = RowsByColumn(HyperbolaPoints(record, 50, &depth));
    EXPECT_EQ(100.0, depth);
    ASSERT_EQ(400u, rows.size());  // apex offsets -200 .. 199
    EXPECT_EQ(100, rows.begin()->first);
    EXPECT_EQ(499, rows.rbegin()->first);
    struct Case {
        int i;
        double below;  // rows below the apex: sqrt(D^2 + u^2) - D
    };
    for (const Case c : {Case{0, 0.0}, Case{1, std::sqrt(10016.0) - 100}, Case{50, std::sqrt(50000.0) - 100},
                         Case{-50, std::sqrt(50000.0) - 100}, Case{199, std::sqrt(10000.0 + 796.0 * 796.0) - 100}})
        EXPECT_EQ(100 + static_cast<int>(c.below), rows[300 + c.i]) << c.i;

    // Half the velocity: twice the samples per metre across, a narrower curve: at 25
    // traces u = 200 samples.
    record.velocity = 50.0f;
    rows = RowsByColumn(HyperbolaPoints(record, 50));
    EXPECT_EQ(100 + static_cast<int>(std::sqrt(100.0 * 100.0 + 200.0 * 200.0) - 100), rows[325]);

    // A radius of 0.5 m (100 samples) deepens the centre: the curve flattens.
    record.velocity = 100.0f;
    record.radius = 0.5f;
    rows = RowsByColumn(HyperbolaPoints(record, 50, &depth));
    EXPECT_EQ(200.0, depth);
    EXPECT_EQ(100 + static_cast<int>(std::sqrt(200.0 * 200.0 + 200.0 * 200.0) - 200), rows[350]);

    // A target crossed at 30 degrees looks half as far away; at 0 degrees the curve is flat.
    record.radius = 0.0f;
    record.angle = 30.0f;
    rows = RowsByColumn(HyperbolaPoints(record, 50));
    EXPECT_EQ(100 + static_cast<int>(std::sqrt(100.0 * 100.0 + 100.0 * 100.0) - 100), rows[350]);
    record.angle = 0.0f;
    for (const auto& [x, y] : RowsByColumn(HyperbolaPoints(record, 50)))
        EXPECT_EQ(100, y) << x;
}

TEST(HyperbolaCurve, KeepsToItsStripAndNeedsAProfile)
{
    const Profile p(512, 0.02);
    HyperbolaInfo record = Record(p.profile);
    // A strip 60 rows high and the data area's columns: only the points inside.
    record.clip = QRect(250, 100, 200, 60);
    const std::vector<QPoint> points = HyperbolaPoints(record, 50);
    ASSERT_FALSE(points.empty());
    for (const QPoint& q : points)
        EXPECT_TRUE(record.clip.contains(q)) << q.x() << "," << q.y();
    EXPECT_EQ(QPoint(300, 100), points[static_cast<std::size_t>(300 - points.front().x())]);

    record.apexY = 99;  // above the strip
    EXPECT_TRUE(HyperbolaPoints(record, 50).empty());
    record.apexY = 100;
    record.profile = nullptr;
    EXPECT_TRUE(HyperbolaPoints(record, 50).empty());

    // A header without samples or trace interval draws the flat line rather than nothing
    // defined.
    for (const Profile* bad : {new Profile(0, 0.02), new Profile(512, 0.0)}) {
        HyperbolaInfo flat = Record(bad->profile);
        for (const QPoint& q : HyperbolaPoints(flat, 50))
            EXPECT_EQ(100, q.y());
        EXPECT_FALSE(HyperbolaPoints(flat, 50).empty());
        delete bad;
    }
}

TEST(HyperbolaCurve, TheRendererJoinsThePointsInTheRecordsColour)
{
    const Profile p(512, 0.02);
    HyperbolaInfo record = Record(p.profile);
    record.color = 0x00FF8000;  // COLORREF: blue 255, green 128
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    RadargramRenderer::DrawHyperbola(painter, record, 50);
    painter.end();
    for (const QPoint& q : HyperbolaPoints(record, 50))
        EXPECT_EQ(qRgb(0, 128, 255), image.pixel(q)) << q.x() << "," << q.y();
    // Steep parts are joined: every column between the apex and the ends is drawn.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        drawn += image.pixel(150, y) == qRgb(0, 128, 255) ? 1 : 0;
    EXPECT_GT(drawn, 1);
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(300, 99));
}

}  // namespace

/*
 * Tests for the coordinate types, the Mercator projection behind the map and the URL splitter of
 * the HTTP helper. A LatLng clamps latitude to ±90 and wraps longitude by one turn, and a
 * LatLngRect applies the same to both corners. The projection maps onto a 256-unit world scaled to
 * the picture size, and from that gives bounds for a centre and a zoom that fits a rectangle. Bad
 * input is refused and leaves the outputs and the size unchanged.
 */
#include "views/httpdownload.h"
#include "views/latlng.h"
#include "views/mercatorprojection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct NormalCase {
    const char* name;
    double lat, lng, wantLat, wantLng;
};

TEST(LatLng, NormalFormClampsLatitudeAndWrapsLongitudeOnce)
{
    // 190 - 360 gives -170 and -181 + 360 gives 179. 540 becomes 180 because it wraps only once,
    // and an edge value of ±180 is kept as it is.
    const NormalCase cases[] = {
        {"inside", 45.5, 10.25, 45.5, 10.25},
        {"north_east_beyond", 95, 190, 90, -170},
        {"south_west_beyond", -91, -181, -90, 179},
        {"one_wrap_only", 0, 540, 0, 180},
        {"edges_stay", -90, 180, -90, 180},
    };
    for (const auto& c : cases) {
        const LatLng p(c.lat, c.lng);
        EXPECT_DOUBLE_EQ(p.lat, c.wantLat) << c.name;
        EXPECT_DOUBLE_EQ(p.lng, c.wantLng) << c.name;
        const LatLngRect r(c.lat, c.lng, c.lat, c.lng);
        EXPECT_DOUBLE_EQ(r.lat1, c.wantLat) << c.name;
        EXPECT_DOUBLE_EQ(r.lng2, c.wantLng) << c.name;
    }
    // 10 - 20 gives -10, and 170 - (-20) = 190 wraps to -170.
    const LatLng d = LatLng(10, 170) - LatLng(20, -20);
    EXPECT_DOUBLE_EQ(d.lat, -10);
    EXPECT_DOUBLE_EQ(d.lng, -170);  // 190 wrapped
}

TEST(LatLng, ClampValue)
{
    int i = -3;
    ClampValue(i, 0, 10);
    EXPECT_EQ(i, 0);
    i = 12;
    ClampValue(i, 0, 10);
    EXPECT_EQ(i, 10);
    double v = 0.5;
    ClampValue(v, -1.0, 1.0);
    EXPECT_EQ(v, 0.5);
}

TEST(LatLngRect, Contains)
{
    // The first corner is north-west and the second south-east; equal edges count as inside, and a
    // NaN corner never does.
    const LatLngRect outer(50, 10, 40, 20);
    struct Case {
        const char* name;
        LatLngRect inner;
        bool want;
    } cases[] = {
        {"inside", LatLngRect(49, 11, 41, 19), true},
        {"same", outer, true},
        {"north_of", LatLngRect(51, 11, 41, 19), false},
        {"south_of", LatLngRect(49, 11, 39, 19), false},
        {"west_of", LatLngRect(49, 9, 41, 19), false},
        {"east_of", LatLngRect(49, 11, 41, 21), false},
        {"wider", LatLngRect(49, 5, 41, 25), false},
        {"nan", LatLngRect(std::nan(""), 11, 41, 19), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outer.Contains(c.inner), c.want) << c.name;
}

TEST(MercatorProjection, PointsAndRoundTrips)
{
    MercatorProjection m;
    // Latitude 0, longitude 0 lies at the middle of the 256-unit world.
    const auto origin = m.LatLngToPoint(LatLng(0, 0));
    EXPECT_DOUBLE_EQ(origin.x, 128);
    EXPECT_DOUBLE_EQ(origin.y, 128);
    // Near the pole the sine is held at 0.9999.
    const double s = 0.9999;
    const double yClamped = (0.5 - std::log((1 + s) / (1 - s)) / (4 * 3.141592653589793)) * 256;
    EXPECT_DOUBLE_EQ(m.LatLngToPoint(LatLng(89.9, 0)).y, yClamped);
    EXPECT_DOUBLE_EQ(m.LatLngToPoint(LatLng(90, 0)).y, yClamped);

    // The scales are 640 / 256 = 2.5 and 480 / 256 = 1.875.
    ASSERT_TRUE(m.SetSize(640, 480));
    EXPECT_DOUBLE_EQ(m.m_dScaleX, 2.5);
    EXPECT_DOUBLE_EQ(m.m_dScaleY, 1.875);
    for (const LatLng p : {LatLng(59.91, 10.75), LatLng(-33.86, 151.2), LatLng(0, -179.5)}) {
        const LatLng back = m.PointToLatLng(m.LatLngToPoint(p));
        EXPECT_NEAR(back.lat, p.lat, 1e-9);
        EXPECT_NEAR(back.lng, p.lng, 1e-9);
    }
    // Far outside the world the pole comes back, not NaN.
    EXPECT_DOUBLE_EQ(m.PointToLatLng({0, -1e6}).lat, 90);
}

TEST(MercatorProjection, BoundsForCenter)
{
    MercatorProjection m;
    m.m_nZoom = 15;
    ASSERT_TRUE(m.SetSize(640, 640));
    LatLngRect b;
    ASSERT_TRUE(m.GetBoundsForCenter(LatLng(59.91, 10.75), &b));
    EXPECT_GT(b.lat1, 59.91);
    EXPECT_LT(b.lat2, 59.91);
    EXPECT_LT(b.lng1, 10.75);
    EXPECT_GT(b.lng2, 10.75);
    // 640 service pixels at zoom 15: 640 / 256 / 2^15 of 360 degrees.
    EXPECT_NEAR(b.lng2 - b.lng1, 640.0 / 256.0 / 32768.0 * 360.0, 1e-9);
    LatLngRect wider;
    ASSERT_TRUE(m.GetBoundsForCenter(LatLng(59.91, 10.75), &wider, 14));
    EXPECT_NEAR(wider.lng2 - wider.lng1, 2 * (b.lng2 - b.lng1), 1e-9);
}

TEST(MercatorProjection, RefusesBadInput)
{
    MercatorProjection m;
    LatLngRect b(1, 2, 3, 4);
    const LatLngRect before = b;
    // Zooms 22 and -5, a NaN latitude and an infinite longitude are refused, and b keeps its
    // earlier value.
    EXPECT_FALSE(m.GetBoundsForCenter(LatLng(0, 0), &b, 22));
    EXPECT_FALSE(m.GetBoundsForCenter(LatLng(0, 0), &b, -5));
    EXPECT_FALSE(m.GetBoundsForCenter(LatLng(std::nan(""), 0), &b));
    EXPECT_FALSE(m.GetBoundsForCenter(LatLng(0, std::numeric_limits<double>::infinity()), &b));
    EXPECT_EQ(b, before);
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {5000, 10}})
        EXPECT_FALSE(m.SetSize(w, h)) << w << "x" << h;
    // The refused sizes, 0, -1 and 5000, leave the default width of 256.
    EXPECT_EQ(m.m_nWidth, 256);
}

TEST(MercatorProjection, ZoomForBounds)
{
    MercatorProjection m;
    ASSERT_TRUE(m.SetSize(640, 640));
    EXPECT_EQ(m.GetZoomForBounds(LatLngRect(60, 0, 40, 30)), 7);            // wider than zoom 8
    EXPECT_EQ(m.GetZoomForBounds(LatLngRect(59.9, 10.7, 59.9, 10.7)), 20);  // a point
    // A NaN rectangle falls back to zoom 7, the same level as a very wide area; a single point
    // gets the top level, 20.
    EXPECT_EQ(m.GetZoomForBounds(LatLngRect(std::nan(""), 0, 0, 1)), 7);
    // A level in between: the chosen level covers r, the next one does not.
    const LatLngRect r(59.92, 10.74, 59.90, 10.76);
    const int z = m.GetZoomForBounds(r);
    ASSERT_GT(z, 8);
    ASSERT_LT(z, 20);
    LatLngRect at, above;
    ASSERT_TRUE(m.GetBoundsForCenter(LatLng(59.91, 10.75), &at, z));
    ASSERT_TRUE(m.GetBoundsForCenter(LatLng(59.91, 10.75), &above, z + 1));
    EXPECT_GT(at.lng2 - at.lng1, 0.02);
    // At zoom z the picture still spans more than 0.02 degrees, but one level closer it no longer
    // covers both directions.
    EXPECT_FALSE(above.lng2 - above.lng1 > 0.02 && above.lat1 - above.lat2 > 0.02);
}

TEST(SplitUrl, HostAndPath)
{
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* path;
    } cases[] = {
        {"https://example.test/maps/api/staticmap?key=x", true, "example.test", "/maps/api/staticmap?key=x"},
        {"http://127.0.0.1:8080/a", true, "127.0.0.1:8080", "/a"},
        {"https://hostonly", true, "hostonly", "/"},
        {"no-slashes", false, "", ""},
        {"a/b", false, "", ""},
    };
    // On failure both outputs are emptied rather than left holding "old"; a URL without a path
    // yields "/", and the port stays part of the host.
    for (const auto& c : cases) {
        std::string host = "old", path = "old";
        EXPECT_EQ(SplitUrl(c.url, host, path), c.ok) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

}  // namespace

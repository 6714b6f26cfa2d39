/*
 * Checks the background map end to end: it builds a static-map request from the settings, fetches
 * the picture from the loopback MapServer, keeps it as maptile.png in the given folder and draws
 * it. Each fixture test points the settings at its own server before building a map, so the
 * request base carries that server's port. The tests fetch through Paint, which downloads only
 * when NeedsDownload asks for it and then draws. Draw on its own never fetches. The last tests
 * cover the cache loader's limits, the PNG decoder's memory use and the plain HTTP helper's
 * limits.
 */
#include "views/backgroundmap.h"
#include "views/httpdownload.h"

#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "tests/support/testsupport.h"
#include "mapserver.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <filesystem>

namespace {

// What the site map does: fetch outside the paint when a fetch is due, then paint.
QImage Paint(CBackgroundMap& map)
{
    // The fetch runs before any QPainter exists, so Draw only paints what is already loaded;
    // DrawingNeverDownloads checks that Draw alone sends nothing.
    if (map.NeedsDownload())
        map.Download();
    // A white canvas lets the tests tell map pixels from empty ones: a 640-pixel picture lands on
    // 50..689, as the first download test checks.
    QImage canvas(800, 800, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    map.Draw(p);
    // Painting must end before the image is returned, or the painter would still be active on it.
    p.end();
    return canvas;
}

// Each test gets a fresh server, a scratch folder and settings that point at that server.
class BackgroundMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings are written here, before any test builds a map, because a map built earlier
        // would not carry this port in its request base.
        PointSettingsAt(server.Port());
        folder = testsupport::ScratchDir();
        cache = folder + "/maptile.png";
    }
    // Declared before the strings, so the server is listening and has a port by the time SetUp
    // runs.
    MapServer server;
    std::string folder;
    std::string cache;
};

// The defaults before any centre is set: zoom 15, a 640-wide picture, satellite, full opacity 255,
// and the placeholder bounds (1, 0, 0, 1).
TEST_F(BackgroundMapTest, StartsAsDesigned)
{
    CBackgroundMap map(folder);
    EXPECT_EQ(map.m_strCachePath, cache);
    EXPECT_EQ(map.GetZoom(), 15);
    EXPECT_EQ(map.m_projection.m_nWidth, 640);
    EXPECT_EQ(map.m_strMapType, "satellite");
    EXPECT_EQ(map.m_nOpacity, 255);
    EXPECT_EQ(map.GetBounds(), LatLngRect(1, 0, 0, 1));
    EXPECT_EQ(map.m_strRequestBase,
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/maps/api/staticmap?key=testkey");
}

TEST_F(BackgroundMapTest, DownloadsCachesAndDrawsOnce)
{
    server.body = PngBytes(640, 640, QColor(10, 200, 30));
    CBackgroundMap map(folder);
    map.SetCenter(LatLng(59.91, 10.75));
    // The centre is read back rather than reused, because the map may normalise it; the request
    // carries it with ten decimals.
    const LatLng c = map.GetCenter();

    const QImage first = Paint(map);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0], "GET /maps/api/staticmap?key=testkey&center=" +
                                      platform::Format("%.10f,%.10f", c.lat, c.lng) +
                                      "&maptype=satellite&zoom=15&size=640x640 HTTP/1.1");
    EXPECT_EQ(map.m_bLoaded, 1);
    EXPECT_EQ(testsupport::ReadFile(cache), server.body);
    // The picture's edges sit at 50 and 689, so the pixel just outside each edge stays white.
    EXPECT_EQ(first.pixel(49, 49), qRgb(255, 255, 255));
    EXPECT_EQ(first.pixel(50, 50), qRgb(10, 200, 30));
    EXPECT_EQ(first.pixel(689, 689), qRgb(10, 200, 30));
    EXPECT_EQ(first.pixel(690, 690), qRgb(255, 255, 255));

    // Loaded: later paints draw the same picture without asking again, also at a new
    // opacity, which keeps the image.
    map.SetOpacityPercent(60);
    const QImage second = Paint(map);
    EXPECT_EQ(server.requests.size(), 1u);
    // At 60 percent over white, red is 10*0.6 + 255*0.4 = 108 and green is 200*0.6 + 102 = 222,
    // within 2 for rounding.
    const QRgb blended = second.pixel(100, 100);
    EXPECT_NEAR(qRed(blended), 10 * 0.6 + 255 * 0.4, 2);
    EXPECT_NEAR(qGreen(blended), 200 * 0.6 + 255 * 0.4, 2);
    EXPECT_TRUE(testsupport::Boxes().empty());

    // While disabled nothing is drawn; switching back on drops the loaded picture, so the next
    // paint sends a second request.
    map.Enable(false);
    EXPECT_EQ(Paint(map).pixel(100, 100), qRgb(255, 255, 255));
    map.Enable(true);  // switching on asks again
    Paint(map);
    EXPECT_EQ(server.requests.size(), 2u);
}

// Type 1 is the type already in use, so nothing reloads; type 0 switches to roadmap, and the next
// request carries it.
TEST_F(BackgroundMapTest, MapTypeChangeReloadsOnlyWhenDifferent)
{
    server.body = PngBytes(640, 640, Qt::blue);
    CBackgroundMap map(folder);
    Paint(map);
    map.SetMapType(1);
    Paint(map);
    EXPECT_EQ(server.requests.size(), 1u);
    map.SetMapType(0);
    EXPECT_EQ(map.m_strMapType, "roadmap");
    Paint(map);
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_NE(server.requests[1].find("&maptype=roadmap&"), std::string::npos);
    map.SetMapType(9);  // unknown type keeps the text
    EXPECT_EQ(map.m_strMapType, "roadmap");
    // The unknown type leaves the text alone but still clears the loaded flag.
    EXPECT_EQ(map.m_bLoaded, 0);
}

// A good picture is cached first, so each case also shows that a failed fetch leaves the cache
// file byte for byte as it was. Only an error status brings the message box; a reply that is no
// picture, or one too large, fails silently.
TEST_F(BackgroundMapTest, FailuresKeepTheCacheAndWarnOnce)
{
    const std::string good = PngBytes(4, 4, Qt::red);
    testsupport::WriteFile(cache, good);
    struct Case {
        const char* name;
        const char* status;
        std::string body;
        bool message;
    } cases[] = {
        {"error_status", "500 Internal Server Error", "<html>quota</html>", true},
        {"not_a_picture", "200 OK", "<html>denied</html>", false},
        {"picture_too_large", "200 OK", PngBytes(5000, 2, Qt::black), false},
    };
    for (const auto& c : cases) {
        testsupport::ResetBoxes();
        server.status = c.status;
        server.body = c.body;
        server.requests.clear();
        // A new map for each case, so a failure remembered by one case cannot hold back the next.
        CBackgroundMap map(folder);
        const QImage canvas = Paint(map);
        Paint(map);
        // A failed request is remembered: the second paint does not ask again.
        EXPECT_EQ(server.requests.size(), 1u) << c.name;
        EXPECT_FALSE(map.NeedsDownload()) << c.name;
        EXPECT_EQ(map.m_bLoaded, 0) << c.name;
        EXPECT_EQ(canvas.pixel(100, 100), qRgb(255, 255, 255)) << c.name;
        EXPECT_EQ(testsupport::ReadFile(cache), good) << c.name;
        ASSERT_EQ(testsupport::Boxes().size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(testsupport::Boxes()[0].text, "Google map: failed to load map.");
        }
    }
}

TEST_F(BackgroundMapTest, FailedRequestIsRetriedOnlyWhenItChangesOrTheUserAsks)
{
    server.status = "500 Internal Server Error";
    CBackgroundMap map(folder);
    Paint(map);
    Paint(map);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(testsupport::Boxes().size(), 1u);

    // Zoom 14 makes a different request, so the failure remembered for zoom 15 does not block it.
    map.SetZoom(14);  // another request
    Paint(map);
    EXPECT_EQ(server.requests.size(), 2u);
    map.SetZoom(14);  // the same one again: still remembered
    Paint(map);
    EXPECT_EQ(server.requests.size(), 2u);

    server.status = "200 OK";
    server.body = PngBytes(640, 640, Qt::blue);
    map.ForgetFailure();  // the user asks
    const QImage canvas = Paint(map);
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(canvas.pixel(100, 100), qRgb(0, 0, 255));
    // Two requests failed, but the warning came only once for this map.
    EXPECT_EQ(testsupport::Boxes().size(), 1u);  // the message came once
}

TEST_F(BackgroundMapTest, DrawingNeverDownloads)
{
    server.body = PngBytes(640, 640, Qt::blue);
    CBackgroundMap map(folder);
    QImage canvas(800, 800, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    map.Draw(p);
    p.end();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(map.NeedsDownload());
    EXPECT_EQ(canvas.pixel(100, 100), qRgb(255, 255, 255));
    // A disabled map needs no download even though nothing has been loaded.
    map.Enable(false);
    EXPECT_FALSE(map.NeedsDownload());
}

TEST_F(BackgroundMapTest, NoServerWarnsOnceNoServiceSetUpStaysSilent)
{
    {
        // Listening and then closing yields a loopback port that nobody answers on, so the
        // connection itself fails.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        PointSettingsAt(closed.serverPort());
        closed.close();
        CBackgroundMap map(folder);
        Paint(map);
        Paint(map);
        ASSERT_EQ(testsupport::Boxes().size(), 1u);
        EXPECT_EQ(testsupport::Boxes()[0].text, "Google map: failed to load map.");
        EXPECT_EQ(map.m_bLoaded, 0);
    }
    // No key or no host: nothing is asked, so nothing failed and no box comes, however
    // often the map paints or the user asks again.
    server.body = PngBytes(640, 640, Qt::blue);
    for (const char* setting : {CBackgroundMap::kKeyKey, CBackgroundMap::kHostKey}) {
        testsupport::ResetBoxes();
        PointSettingsAt(server.Port());
        {
            // The inner scope flushes and destroys the store before the map reads the settings.
            platform::Settings store;
            store.WriteString(setting, "");
            store.Flush();
        }
        CBackgroundMap map(folder);
        EXPECT_FALSE(map.NeedsDownload()) << setting;
        EXPECT_FALSE(map.Download()) << setting;
        map.ForgetFailure();
        const QImage canvas = Paint(map);
        EXPECT_TRUE(server.requests.empty()) << setting;
        EXPECT_TRUE(testsupport::Boxes().empty()) << setting;
        EXPECT_EQ(canvas.pixel(100, 100), qRgb(255, 255, 255)) << setting;
    }
}

TEST_F(BackgroundMapTest, OpacityPercent)
{
    CBackgroundMap map(folder);
    // The stored value is percent * 255 / 100 (80 gives 204). Anything above 100 is stored as 255
    // and reads back as 100.
    const std::pair<int, int> cases[] = {{100, 255}, {80, 204}, {60, 153}, {40, 102}, {20, 51}, {0, 0}, {250, 255}};
    for (auto [percent, stored] : cases) {
        map.SetOpacityPercent(static_cast<std::uint8_t>(percent));
        EXPECT_EQ(map.m_nOpacity, stored) << percent;
        EXPECT_EQ(map.GetOpacityPercent(), percent > 100 ? 100 : percent) << percent;
    }
}

TEST_F(BackgroundMapTest, ZoomSizeAndCentre)
{
    CBackgroundMap map(folder);
    // 18 - 3 gives 15. Zoom 40, a step of -100, and a step of INT_MAX that must not overflow are
    // all refused, and the zoom stays at 15.
    EXPECT_TRUE(map.SetZoom(18));
    EXPECT_TRUE(map.ChangeZoom(-3));
    EXPECT_EQ(map.GetZoom(), 15);
    EXPECT_FALSE(map.SetZoom(40));
    EXPECT_FALSE(map.ChangeZoom(-100));
    EXPECT_FALSE(map.ChangeZoom(2147483647));
    EXPECT_EQ(map.GetZoom(), 15);

    const LatLng c = map.SetCenter(LatLng(59.91, 10.75));
    EXPECT_NEAR(c.lat, 59.91, 1e-3);
    EXPECT_NEAR(c.lng, 10.75, 1e-3);
    const LatLngRect b = map.GetBounds();
    EXPECT_TRUE(b.lat1 > c.lat && b.lat2 < c.lat && b.lng1 < c.lng && b.lng2 > c.lng);
    // A NaN latitude is refused and the previous centre comes back.
    EXPECT_EQ(map.SetCenter(LatLng(std::nan(""), 1)), c);

    EXPECT_FALSE(map.SetSize(0, 100));
    EXPECT_TRUE(map.SetSize(320, 200));
    EXPECT_EQ(map.m_projection.m_nWidth, 320);
    // A narrower picture covers fewer degrees of longitude at the same zoom.
    EXPECT_LT(map.GetBounds().lng2 - map.GetBounds().lng1, b.lng2 - b.lng1);

    const int z = map.ZoomToBounds(LatLngRect(59.92, 10.74, 59.90, 10.76));
    EXPECT_GE(z, 8);
    EXPECT_LE(z, 20);
    EXPECT_EQ(map.GetZoom(), z);
}

// The largest block allocated while `work` runs, where the sanitizer lets the test
// watch allocations (0 elsewhere).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
// Atomics, because the hooks run for every allocation on any thread.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

std::size_t LargestAllocation(const std::function<void()>& work)
{
    // The weak symbol is null without the sanitizer, and the hooks are installed only once. A zero
    // return leaves hooked false, so the function then reports 0 and the size check below passes
    // trivially.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                               __sanitizer_install_malloc_and_free_hooks(
                                   [](const volatile void*, std::size_t size) {
                                       if (g_watching && size > g_largest)
                                           g_largest = size;
                                   },
                                   [](const volatile void*) {}) != 0;
    g_largest = 0;
    // Only allocations made while the work runs are counted.
    g_watching = hooked;
    work();
    g_watching = false;
    return g_largest;
}

// The cache loader accepts only whole PNG files: a missing file, text, a truncated PNG, a BMP
// under a .png name and a 64 MiB file are all refused.
TEST(BackgroundMapCache, LoadsOnlySanePngFiles)
{
    const std::string dir = testsupport::ScratchDir();
    QImage image;
    EXPECT_TRUE(CBackgroundMap::LoadCachedImage(testsupport::WriteFile(dir + "/ok.png", PngBytes(8, 6, Qt::red)), image));
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_FALSE(CBackgroundMap::LoadCachedImage(dir + "/missing.png", image));
    EXPECT_FALSE(CBackgroundMap::LoadCachedImage(testsupport::WriteFile(dir + "/text.png", "<html>"), image));
    std::string truncated = PngBytes(64, 64, Qt::red);
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(CBackgroundMap::LoadCachedImage(testsupport::WriteFile(dir + "/cut.png", truncated), image));
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    ASSERT_TRUE(bmp.save(QString::fromStdString(dir + "/bmp.png"), "BMP"));
    EXPECT_FALSE(CBackgroundMap::LoadCachedImage(dir + "/bmp.png", image));
    const std::string huge = dir + "/huge.png";
    testsupport::WriteFile(huge, PngBytes(8, 8, Qt::red));
    std::filesystem::resize_file(huge, 64u * 1024u * 1024u);  // sparse
    EXPECT_FALSE(CBackgroundMap::LoadCachedImage(huge, image));

    // A chunk after the picture that claims more bytes than the file holds: the PNG
    // decoder asked for that much memory first (1.5 GB here, from a file of a few
    // hundred bytes; the fuzzed cache reader found it). Such a file is no picture, and
    // nothing near its claim is allocated.
    std::string claims = PngBytes(8, 6, Qt::red);
    // The explicit length keeps the embedded NUL that would otherwise end the string.
    const std::string bogus("\x60\x00\x00\x00tEXtComment\0x", 4 + 4 + 10);
    // Inserted 12 bytes before the end, that is, just before the PNG's closing IEND chunk.
    claims.insert(claims.size() - 12, bogus);
    // The same bytes are tried from a file and from memory, so both paths are held to the bound.
    for (const bool fromFile : {true, false}) {
        image = QImage();
        const std::string path = testsupport::WriteFile(dir + "/claims.png", claims);
        const std::size_t largest = LargestAllocation([&] {
            EXPECT_FALSE(fromFile ? CBackgroundMap::LoadCachedImage(path, image) : CBackgroundMap::DecodePng(claims, image));
        });
        // The bound is 64 MiB, and a refused decode leaves the image null.
        EXPECT_LT(largest, std::size_t{64} << 20);
        EXPECT_TRUE(image.isNull());
    }
}

// The 2000-byte body is larger than the 1000-byte limit, so the fetch fails with the error text
// and leaves the body empty.
TEST(HttpDownload, LimitsAndFileReplacement)
{
    const std::string dir = testsupport::ScratchDir();
    MapServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
    server.body = std::string(2000, 'a');

    std::string body, error;
    DownloadLimits small;
    small.maxBytes = 1000;
    EXPECT_FALSE(DownloadToBytes(url, body, &error, small));
    EXPECT_EQ(error, "the reply is too long");
    EXPECT_TRUE(body.empty());

    const std::string path = testsupport::WriteFile(dir + "/file", "old");
    // The file helper returns the byte count and replaces the old content; after a 404 it returns
    // 0 and leaves the earlier file in place.
    EXPECT_EQ(DownloadToFile(url, path), 2000);
    EXPECT_EQ(testsupport::ReadFile(path), server.body);

    server.status = "404 Not Found";
    EXPECT_EQ(DownloadToFile(url, path), 0);
    EXPECT_EQ(testsupport::ReadFile(path), server.body);

    EXPECT_FALSE(DownloadToBytes("ftp://127.0.0.1/x", body, &error));
    EXPECT_FALSE(DownloadToBytes("not a url", body, &error));

    // A server that never answers runs into the 300 ms timeout.
    server.Silent();
    DownloadLimits quick;
    quick.timeoutMs = 300;
    EXPECT_FALSE(DownloadToBytes(url, body, &error, quick));
    EXPECT_EQ(error, "no reply in time");
}

}  // namespace

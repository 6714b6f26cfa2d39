#pragma once

#include "latlng.h"
#include "mercatorprojection.h"

#include <QImage>

#include <cstdint>
#include <string>

class QPainter;

// The site map's optional static web map: fetched for a centre, zoom level and size,
// cached as a PNG file and drawn under the profiles at a chosen opacity. The service
// (scheme, host, port) and its key are settings; the key is never logged or shown.
class CBackgroundMap {
public:
    // Settings (section "settings") that name the service.
    static constexpr const char* kSchemeKey = "MapScheme";  // default "https"
    static constexpr const char* kHostKey = "MapHost";      // no default: set up by the user
    static constexpr const char* kPortKey = "MapPort";      // default 443
    static constexpr const char* kKeyKey = "MapKey";        // default empty: no requests
    static constexpr const char* kCacheName = "maptile.png";
    // Cache files above this size are not read.
    static constexpr std::int64_t kMaxCacheBytes = 16 * 1024 * 1024;

    // cacheFolder empty: "Norvane/Quarvis" below the user's data folder, created when
    // missing. Tests pass a folder of their own.
    explicit CBackgroundMap(const std::string& cacheFolder = {});

    // Draws the image at (50, 50) when it is loaded for the current request. Never
    // downloads: painting must not wait for the network or run an event loop.
    void Draw(QPainter& painter) const;
    // The current request should be fetched: a service is set up (host and key), the
    // background is enabled, not loaded, and this is not the request that failed last.
    bool NeedsDownload() const;
    // Fetches the current request (blocking; outside any paint). A failure shows its
    // message once per object and is remembered, so it is not asked again until the
    // request changes or ForgetFailure. Without a service set up nothing is asked and
    // nothing shown. True when the image is loaded.
    bool Download();
    // The user asks again: the last failed request may be retried.
    void ForgetFailure() { m_bHasFailed = false; }
    bool Enable(bool on);
    std::uint8_t GetOpacityPercent() const;
    // p above 100 counts as 100.
    void SetOpacityPercent(std::uint8_t p);
    int GetZoom() const { return m_projection.m_nZoom; }
    // A zoom level outside the projection's range is refused (false, nothing changes).
    bool ChangeZoom(int d);
    bool SetZoom(int z);
    int ZoomToBounds(const LatLngRect& r);
    // A centre that is not a pair of finite numbers is refused; returns the centre.
    LatLng SetCenter(LatLng c);
    void SetMapType(int t);
    // Refused (false) for a size outside 1..MercatorProjection::kMaxSize.
    bool SetSize(int w, int h);
    LatLng GetCenter() const { return m_center; }
    const LatLngRect& GetBounds() const { return m_bounds; }

    // The full request for the current state (it holds the key: never log it).
    std::string RequestUrl() const;
    // The cached PNG at `path` when it is a readable PNG image of sane size.
    static bool LoadCachedImage(const std::string& path, QImage& image);
    // A PNG image of sane size decoded from bytes.
    static bool DecodePng(const std::string& bytes, QImage& image);

    std::string m_strRequestBase;
    std::string m_strMapType = "satellite";
    std::string m_strCachePath;
    std::uint8_t m_bLoaded = 0;
    std::uint8_t m_bEnabled = 1;
    MercatorProjection m_projection;
    QImage m_image;
    LatLng m_center;
    LatLngRect m_bounds{1.0, 0.0, 0.0, 1.0};
    std::uint8_t m_bShowFailure = 1;
    std::uint8_t m_nOpacity = 255;
    int m_nMapType = 1;

private:
    // What a request asks for; a failure is remembered by it.
    struct Request {
        LatLng center;
        int zoom = 0;
        int width = 0;
        int height = 0;
        std::string mapType;
        friend bool operator==(const Request&, const Request&) = default;
    };
    Request CurrentRequest() const;

    bool m_bHasKey = false;
    bool m_bHasFailed = false;
    Request m_failed;
};

#include "backgroundmap.h"

#include "platform/core/atomicfile.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/textnumbers.h"
#include "views/httpdownload.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

#include <cstring>

namespace {

constexpr const char* kMapTypes[] = {"roadmap", "satellite", "terrain", "hybrid"};
// Decoding stops above this many megabytes of pixels.
constexpr int kAllocationLimitMb = 128;

// Every chunk of a PNG file lies within the file: a chunk that claims more bytes than the
// file holds has the decoder ask for all of them first (gigabytes, for a file of a
// few kilobytes). Such a file is no picture.
bool ChunksFit(const std::string& bytes)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return false;
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
        if (length > bytes.size() - at - 12)
            return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0)
            return true;
        at += 12 + std::size_t{length};
    }
    return false;
}

bool ReadPng(QImageReader& reader, QImage& image)
{
    reader.setAllocationLimit(kAllocationLimitMb);
    if (reader.format() != "png")
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MercatorProjection::kMaxSize ||
        size.height() > MercatorProjection::kMaxSize)
        return false;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return false;
    image = std::move(decoded);
    return true;
}

}  // namespace

CBackgroundMap::CBackgroundMap(const std::string& cacheFolder)
{
    m_projection.m_nZoom = 15;
    m_projection.SetSize(640, 640);

    QString folder = QString::fromStdString(cacheFolder);
    if (folder.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty()) {
            platform::MessageBox("Unable to locate user's application data directory",
                                 platform::Settings::kApplication, platform::MB_OK);
        } else {
            folder = data + "/Norvane/Quarvis";
            QDir().mkpath(folder);  // a failure shows later as a failed cache write
        }
    }
    if (!folder.isEmpty())
        m_strCachePath = (folder + "/" + kCacheName).toStdString();

    const platform::Settings settings;
    const std::string scheme = settings.GetString(kSchemeKey, "https");
    // The map service is whatever the user sets up; nothing is asked of anyone before.
    const std::string host = settings.GetString(kHostKey, "");
    const int port = settings.GetInt(kPortKey, 443);
    const std::string key = settings.GetString(kKeyKey, "");
    m_bHasKey = !key.empty() && !host.empty();
    QUrl base;
    base.setScheme(QString::fromStdString(scheme));
    base.setHost(QString::fromStdString(host));
    if (port > 0 && port < 65536)
        base.setPort(port);
    base.setPath("/maps/api/staticmap");
    m_strRequestBase = base.toString(QUrl::FullyEncoded).toStdString() + "?key=" +
                       QUrl::toPercentEncoding(QString::fromStdString(key)).toStdString();
}

std::string CBackgroundMap::RequestUrl() const
{
    return m_strRequestBase + platform::Format("&center=%.10f,%.10f&maptype=%s&zoom=%d&size=%dx%d", m_center.lat,
                                               m_center.lng, m_strMapType.c_str(), m_projection.m_nZoom,
                                               m_projection.m_nWidth, m_projection.m_nHeight);
}

bool CBackgroundMap::DecodePng(const std::string& bytes, QImage& image)
{
    if (!ChunksFit(bytes))
        return false;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return ReadPng(reader, image);
}

bool CBackgroundMap::LoadCachedImage(const std::string& path, QImage& image)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || info.size() > kMaxCacheBytes)
        return false;
    // Read whole (it is small), so that the file is decoded exactly as a download is.
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kMaxCacheBytes + 1);
    if (bytes.size() > kMaxCacheBytes)
        return false;
    return DecodePng(bytes.toStdString(), image);
}

CBackgroundMap::Request CBackgroundMap::CurrentRequest() const
{
    return {m_center, m_projection.m_nZoom, m_projection.m_nWidth, m_projection.m_nHeight, m_strMapType};
}

void CBackgroundMap::Draw(QPainter& painter) const
{
    if (!m_bEnabled || !m_bLoaded)
        return;
    painter.save();
    painter.setOpacity(m_nOpacity / 255.0);
    painter.drawImage(QRect(50, 50, m_projection.m_nWidth, m_projection.m_nHeight), m_image);
    painter.restore();
}

bool CBackgroundMap::NeedsDownload() const
{
    return m_bHasKey && m_bEnabled && !m_bLoaded && !(m_bHasFailed && m_failed == CurrentRequest());
}

bool CBackgroundMap::Download()
{
    // Without a service set up nothing is asked, so nothing failed: the background
    // simply stays empty.
    if (!m_bHasKey)
        return false;
    const Request request = CurrentRequest();
    // The user waits here: the download blocks the user-interface thread.
    std::string body;
    const bool fetched = DownloadToBytes(RequestUrl(), body);
    QImage image;
    // A reply that is not a picture draws nothing and keeps the old cache file.
    if (!fetched || !DecodePng(body, image)) {
        m_bHasFailed = true;
        m_failed = request;
        if (!fetched && m_bShowFailure) {
            m_bShowFailure = 0;
            platform::MessageBox("Google map: failed to load map.", platform::Settings::kApplication,
                                 platform::MB_OK);
        }
        return false;
    }
    if (!m_strCachePath.empty())
        platform::WriteFileAtomically(m_strCachePath, body);
    m_image = std::move(image);
    m_bLoaded = 1;
    m_bHasFailed = false;
    return true;
}

bool CBackgroundMap::Enable(bool on)
{
    if (!m_bEnabled && on) {
        m_bLoaded = 0;
        m_bHasFailed = false;  // switched on by the user: worth asking again
    }
    m_bEnabled = on ? 1 : 0;
    return on;
}

std::uint8_t CBackgroundMap::GetOpacityPercent() const
{
    const float tenths = static_cast<float>(m_nOpacity) / 255.0f * 10.0f + 0.5f;
    return static_cast<std::uint8_t>(static_cast<int>(tenths) * 10);
}

void CBackgroundMap::SetOpacityPercent(std::uint8_t p)
{
    const int percent = p > 100 ? 100 : p;
    m_nOpacity = static_cast<std::uint8_t>(percent * 255 / 100);
}

bool CBackgroundMap::ChangeZoom(int d)
{
    const long long z = static_cast<long long>(m_projection.m_nZoom) + d;
    if (z < MercatorProjection::kMinZoom || z > MercatorProjection::kMaxZoom)
        return false;
    return SetZoom(static_cast<int>(z));
}

bool CBackgroundMap::SetZoom(int z)
{
    if (!MercatorProjection::IsValidZoom(z))
        return false;
    m_projection.m_nZoom = z;
    m_bLoaded = 0;
    return true;
}

int CBackgroundMap::ZoomToBounds(const LatLngRect& r)
{
    m_projection.m_nZoom = m_projection.GetZoomForBounds(r);
    m_bLoaded = 0;
    return m_projection.m_nZoom;
}

LatLng CBackgroundMap::SetCenter(LatLng c)
{
    if (!c.IsValid())
        return m_center;
    m_center = LatLng(c.lat, c.lng);
    m_projection.GetBoundsForCenter(m_center, &m_bounds);
    // Twice: the bounds of a centre are snapped to whole pixels, so their midpoint drifts.
    m_projection.GetBoundsForCenter(m_bounds.Center(), &m_bounds);
    m_center = m_bounds.Center();
    m_bLoaded = 0;
    return m_center;
}

void CBackgroundMap::SetMapType(int t)
{
    if (t == m_nMapType)
        return;
    m_nMapType = t;
    if (t >= 0 && t <= 3)
        m_strMapType = kMapTypes[t];
    m_bLoaded = 0;
}

bool CBackgroundMap::SetSize(int w, int h)
{
    if (!m_projection.SetSize(w, h))
        return false;
    m_projection.GetBoundsForCenter(m_center, &m_bounds);
    m_center = m_bounds.Center();
    m_bLoaded = 0;
    return true;
}

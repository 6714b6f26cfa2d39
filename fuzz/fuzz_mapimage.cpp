// The site map's cached map image: any bytes, as a download stored them in the cache
// file, are read by the cache reader (LoadCachedImage) exactly as the bytes decode in
// memory (DecodePng): both refuse them, or both give the same picture, never larger
// than a request can be. A picture taken is drawn under the map at any opacity and
// size; and written again as PNG, it reads back the same.

#include "fuzzqt.h"

#include "platform/core/atomicfile.h"
#include "views/backgroundmap.h"
#include "views/mercatorprojection.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartQt<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last bytes choose how the picture is drawn; the rest is the file.
    const std::size_t extra = size >= 4 ? 4 : 0;
    const std::string body(reinterpret_cast<const char*>(data), size - extra);
    const std::uint8_t* choice = data + size - extra;

    const std::string cache = fuzzsupport::ScratchDir() + "/" + CBackgroundMap::kCacheName;
    FUZZ_CHECK(platform::WriteFileAtomically(cache, body));
    QImage fromFile, fromBytes;
    const bool read = CBackgroundMap::LoadCachedImage(cache, fromFile);
    const bool decoded = CBackgroundMap::DecodePng(body, fromBytes);
    FUZZ_CHECK(read == decoded);
    if (!read)
        return 0;
    FUZZ_CHECK(!fromFile.isNull() && fromFile == fromBytes);
    FUZZ_CHECK(fromFile.width() <= MercatorProjection::kMaxSize && fromFile.height() <= MercatorProjection::kMaxSize);

    // Drawn as the site map draws it, at the size of some request.
    static CBackgroundMap map(fuzzsupport::ScratchDir());
    map.m_image = fromFile;
    map.m_bLoaded = 1;
    if (extra) {
        map.SetOpacityPercent(choice[0]);
        map.SetSize(1 + choice[1] % 200, 1 + choice[2] % 200);
        map.Enable(choice[3] & 1);
        map.m_bLoaded = 1;
    }
    QImage canvas(320, 320, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        map.Draw(painter);
    }

    // What is written again as PNG reads back the same.
    QByteArray png;
    QBuffer buffer(&png);
    FUZZ_CHECK(buffer.open(QIODevice::WriteOnly));
    FUZZ_CHECK(fromFile.save(&buffer, "PNG"));
    QImage again;
    FUZZ_CHECK(CBackgroundMap::DecodePng(png.toStdString(), again));
    FUZZ_CHECK(again.convertToFormat(QImage::Format_ARGB32) == fromFile.convertToFormat(QImage::Format_ARGB32));
    return 0;
}

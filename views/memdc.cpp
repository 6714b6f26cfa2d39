/*
 * Keeps a QImage with a QPainter drawing on it so that drawn colours can be read back exactly.
 * Create fixes the bytes per pixel and leaves the allocation to Resize, and Release ends the
 * painter before the image is dropped. GetPixel and CopyBits give zeros where no surface exists.
 */
#include "memdc.h"

#include <cstring>

namespace Norvane {

namespace {

// Beyond this a buffer of the site map makes no sense; refusing keeps QImage from
// failing late or huge allocations from happening at all.
constexpr int kMaxSide = 32768;

QImage::Format FormatFor(int bytesPerPixel)
{
    // CopyBits copies m_nBytesPerPixel bytes per pixel straight from scan lines, so each format
    // must store exactly that many.
    return bytesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_RGB32;
}

}  // namespace

CMemDC::~CMemDC()
{
    Release();
}

bool CMemDC::Create(int width, int height, int bytesPerPixel)
{
    Release();
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return false;
    m_nBytesPerPixel = bytesPerPixel;
    return Resize(width, height);
}

bool CMemDC::Resize(int width, int height)
{
    // The pen and brush are saved before Release destroys the painter; a first creation starts
    // with black.
    QPen pen(Qt::black);
    QBrush brush(Qt::black);
    if (m_bCreated) {
        pen = m_pPainter->pen();
        brush = m_pPainter->brush();
    }
    Release();
    m_nWidth = width;
    m_nHeight = height;
    // Sizes are stored even on failure. m_bCreated stays 0, so reads then return zeros.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        (m_nBytesPerPixel != 3 && m_nBytesPerPixel != 4))
        return false;
    m_image = QImage(width, height, FormatFor(m_nBytesPerPixel));
    if (m_image.isNull())
        return false;
    m_image.fill(Qt::black);
    m_pPainter = std::make_unique<QPainter>(&m_image);
    // Without antialiasing no edge pixel blends two colours, so a pick colour read back names
    // exactly one item.
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    m_pPainter->setPen(pen);
    m_pPainter->setBrush(brush);
    m_bCreated = 1;
    return true;
}

void CMemDC::Release()
{
    if (m_pPainter) {
        m_pPainter->end();
        m_pPainter.reset();
    }
    m_image = QImage();
    m_bCreated = 0;
}

QRgb CMemDC::GetPixel(int x, int y) const
{
    if (!m_bCreated || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    // The mask drops the top byte, which QImage::pixel fills with 0xFF.
    return m_image.pixel(x, y) & 0x00FFFFFFu;
}

void CMemDC::CopyBits(QPoint origin, QSize size, std::uint8_t* destination) const
{
    if (!destination || size.width() <= 0 || size.height() <= 0 || m_nBytesPerPixel == 0)
        return;
    // Rows are padded to 4 bytes: 5 pixels of 3 bytes take 15 bytes, rounded up to 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(size.width()) * m_nBytesPerPixel + 3) / 4 * 4;
    for (int i = 0; i < size.height(); ++i) {
        std::uint8_t* out = destination + static_cast<std::size_t>(i) * rowBytes;
        std::memset(out, 0, rowBytes);
        // Rows are counted from the bottom, as in a bottom-up bitmap.
        const long long fromBottom = static_cast<long long>(origin.y()) + i;
        // Example: height 100, origin.y 0 and i 0 read image row 99, the bottom one.
        const long long y = static_cast<long long>(m_nHeight) - 1 - fromBottom;
        if (!m_bCreated || y < 0 || y >= m_nHeight)
            continue;
        const std::uint8_t* row = m_image.constScanLine(static_cast<int>(y));
        for (int x = 0; x < size.width(); ++x) {
            const long long sx = static_cast<long long>(origin.x()) + x;
            if (sx < 0 || sx >= m_nWidth)
                continue;
            std::memcpy(out + static_cast<std::size_t>(x) * m_nBytesPerPixel,
                        row + static_cast<std::size_t>(sx) * m_nBytesPerPixel, static_cast<std::size_t>(m_nBytesPerPixel));
        }
    }
}

}  // namespace Norvane

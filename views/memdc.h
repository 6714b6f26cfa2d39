#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>

namespace Norvane {

// A drawing surface in memory whose pixels are stored exactly: 3 bytes per pixel
// (RGB, no alpha) or 4 (RGB plus an unused byte), rows padded to 4 bytes. The site
// map's pick buffer draws its identity colours here and reads them back.
class CMemDC {
public:
    CMemDC() = default;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;
    virtual ~CMemDC();

    // A new surface of the size; false (nothing created) for 0 or absurd sizes or a
    // pixel size other than 3 or 4.
    bool Create(int width, int height, int bytesPerPixel);
    // The same pixel size at a new size; the painter keeps its pen and brush.
    bool Resize(int width, int height);
    void Release();
    // Copies size.height() rows of size.width() pixels; row i is the image row
    // origin.y() + i counted upward from the bottom row, starting at column origin.x().
    // Each destination row takes size.width() x bytes per pixel rounded up to 4 bytes;
    // pixels outside the surface are copied as 0.
    void CopyBits(QPoint origin, QSize size, std::uint8_t* destination) const;

    // The painter of the surface; valid while created.
    QPainter& Painter() { return *m_pPainter; }
    const QImage& Image() const { return m_image; }
    // The colour at (x, y) (0x00RRGGBB); 0 outside the surface.
    QRgb GetPixel(int x, int y) const;

    std::uint8_t m_bCreated = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerPixel = 0;

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_pPainter;
};

}  // namespace Norvane

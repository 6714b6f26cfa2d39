/*
 * Plots a gain curve that it does not own, as connected segments: each entry's gain sets the
 * column and its index sets the row. Render paints the back buffer and records its rectangle in
 * m_rect, which CurveX and CurveY scale by. Each segment is clipped to the columns just outside
 * the image before it is drawn.
 */
#include "timegainwindow.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

CTimeGainWindow::CTimeGainWindow(QWidget* parent) : CBufferedWindow(parent) {}

CTimeGainWindow::~CTimeGainWindow() = default;

void CTimeGainWindow::SetCurve(const float* curve, int count)
{
    m_pCurve = curve;
    // A null curve or a negative count leaves nothing to plot, so Render paints only the
    // background.
    m_nCount = curve ? std::max(count, 0) : 0;
    Redraw();
}

double CTimeGainWindow::CurveX(double gain) const
{
    // Gains from a definition file may be anything a float holds.
    if (!(gain == gain))
        gain = 0.0;
    gain = std::clamp(gain, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
    const double w = static_cast<double>(m_rect.width()) - 4.0;
    // For example, a width of 516 gives w = 512, so gain 1024 lands at column 514 and gain 0 at
    // column 2.
    return std::trunc(std::trunc(gain) * w / 1024.0 + 2.0);
}

double CTimeGainWindow::CurveY(int index) const
{
    if (m_nCount <= 0)
        return 0.0;
    // Computed in 64 bits so that index times height cannot overflow; for example, entry 250 of
    // 1000 in an image 400 high lies at row 100.
    return static_cast<double>(static_cast<std::int64_t>(index) * m_rect.height() / m_nCount);
}

QPoint CTimeGainWindow::CurveToPoint(double gain, int index) const
{
    return QPoint(SaturatedInt(CurveX(gain)), SaturatedInt(CurveY(index)));
}

QImage CTimeGainWindow::Render(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter dc(&image);
    const QRect client(QPoint(0, 0), size);
    m_rect = client;
    dc.fillRect(client, palette().color(QPalette::Base));
    if (m_nCount <= 0 || !m_pCurve)
        return image;
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Gains far beyond the right edge are clipped here, so the painter only sees small
    // coordinates.
    const double left = client.left() - 1.0;
    const double right = client.right() + 1.0;
    double ax = CurveX(m_pCurve[0]);
    double ay = CurveY(0);
    // A single entry has no segment to draw, so it becomes a point, but only if its column is on
    // the image.
    if (m_nCount == 1 && ax >= left && ax <= right)
        dc.drawPoint(QPoint(static_cast<int>(ax), static_cast<int>(ay)));
    for (int i = 1; i < m_nCount; ++i) {
        const double bx = CurveX(m_pCurve[i]);
        const double by = CurveY(i);
        double x0 = ax, y0 = ay, x1 = bx, y1 = by;
        if (ClipToColumns(x0, y0, x1, y1, left, right))
            dc.drawLine(QPoint(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0))),
                        QPoint(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))));
        ax = bx;
        ay = by;
    }
    return image;
}

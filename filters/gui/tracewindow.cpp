/*
 * Draws one trace into a back-buffer image. Render paints the background and then calls
 * DrawOverlay, which paints the background again and then the trace. Samples are mapped to columns
 * by ValueToX and to rows by SampleToY, both scaled by m_rect, and XToValue and YToSample invert
 * these mappings for pointer input. The trace is drawn as runs of polylines, and a run breaks
 * wherever a segment falls outside the columns.
 */
#include "tracewindow.h"

#include "filtermanager.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdint>

CTraceWindow::CTraceWindow(QWidget* parent) : CBufferedWindow(parent) {}

CTraceWindow::~CTraceWindow() = default;

void CTraceWindow::SetTrace(const float* samples, int count)
{
    m_pSamples = samples;
    m_nSamples = count;
}

QPoint CTraceWindow::ToClient(const QPoint& widgetPoint) const
{
    // Subtracting the top-left corner of contentsRect removes the frame's offset, giving
    // coordinates in the drawing area.
    return widgetPoint - contentsRect().topLeft();
}

QImage CTraceWindow::Render(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter dc(&image);
    const QRect client(QPoint(0, 0), size);
    FillBackground(dc, client);
    DrawOverlay(dc, client);
    return image;
}

void CTraceWindow::DrawOverlay(QPainter& dc, const QRect& client)
{
    FillBackground(dc, client);
    DrawTrace(dc, client);
}

void CTraceWindow::FillBackground(QPainter& dc, const QRect& rect)
{
    dc.fillRect(rect, palette().color(QPalette::Base));
}

void CTraceWindow::DrawTrace(QPainter& dc, const QRect& rect)
{
    if (!m_pSamples || m_nSamples <= 0)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Far-off points are clipped here, so the painter only ever sees small coordinates.
    const double left = rect.left() - 1.0;
    const double right = rect.right() + 1.0;
    // Sample values are truncated toward zero before scaling, the same way the threshold marker
    // treats its level.
    auto pointAt = [&](int i, double& x, double& y) {
        x = ValueToX(std::trunc(static_cast<double>(m_pSamples[i])));
        y = SampleToY(i);
    };
    QPolygon run;
    auto flush = [&] {
        if (run.size() == 1)
            dc.drawPoint(run.front());
        else if (run.size() > 1)
            dc.drawPolyline(run);
        run.clear();
    };
    double ax = 0.0, ay = 0.0;
    pointAt(0, ax, ay);
    // A single sample has no segment to draw, so it becomes one point if its column is visible.
    if (m_nSamples == 1 && ax >= left && ax <= right)
        run << QPoint(static_cast<int>(ax), static_cast<int>(ay));
    for (int i = 1; i < m_nSamples; ++i) {
        double bx = 0.0, by = 0.0;
        pointAt(i, bx, by);
        double x0 = ax, y0 = ay, x1 = bx, y1 = by;
        if (ClipToColumns(x0, y0, x1, y1, left, right)) {
            const QPoint p0(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
            const QPoint p1(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
            // A segment that starts where the last one ended extends the current polyline;
            // otherwise the run is drawn and a new one starts, so gaps left by clipping are never
            // bridged.
            if (run.isEmpty() || run.back() != p0) {
                flush();
                run << p0;
            }
            run << p1;
        } else {
            flush();
        }
        ax = bx;
        ay = by;
    }
    flush();
    dc.restore();
}

int CTraceWindow::ValueToX(double value) const
{
    const double fullScale = g_is32bit ? 4294967295.0 : 65535.0;
    const int w = m_rect.width();
    if (!(value == value))
        value = 0.0;
    // w / 2 is integer division, so a width of 401 centres zero at column 200. With 16-bit data
    // and a width of 400, a value of 32767 comes to about 400 before conversion.
    return SaturatedInt(static_cast<double>(w / 2) + value * w / fullScale);
}

int CTraceWindow::SampleToY(int index) const
{
    if (m_nSamples <= 0)
        return 0;
    return SaturatedInt(static_cast<std::int64_t>(index) * m_rect.height() / m_nSamples);
}

int CTraceWindow::XToValue(int x) const
{
    const double maxValue = g_is32bit ? 2147483647.0 : 32767.0;
    const int w = m_rect.width();
    if (w <= 0)
        return 0;
    // This inverts ValueToX, with half the width spanning the largest sample value; for example,
    // at width 400 with 16-bit data, x = 300 gives 16383.5 before conversion.
    return SaturatedInt((static_cast<double>(x) - static_cast<double>(w / 2)) / w * 2.0 * maxValue);
}

int CTraceWindow::YToSample(int y) const
{
    const int h = m_rect.height();
    if (h <= 0)
        return 0;
    // The product is taken in 64 bits so that a large y times the sample count cannot overflow.
    return SaturatedInt(static_cast<std::int64_t>(y) * m_nSamples / h);
}

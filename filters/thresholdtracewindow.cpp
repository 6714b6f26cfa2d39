#include "thresholdtracewindow.h"

#include "filtermanager.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CThresholdTraceWindow::CThresholdTraceWindow(QWidget* parent) : CTraceWindow(parent) {}

void CThresholdTraceWindow::SetLevel(float level)
{
    m_fMarkLevel = level;
}

void CThresholdTraceWindow::DrawOverlay(QPainter& dc, const QRect& client)
{
    FillBackground(dc, client);
    m_rect = client;
    const double level = std::isfinite(m_fMarkLevel) ? std::trunc(static_cast<double>(m_fMarkLevel)) : 0.0;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(QColor(255, 128, 128), 1, Qt::SolidLine, Qt::SquareCap));
    for (const double value : {level, -level}) {
        // A level beyond the full scale lies outside the window: nothing to draw.
        const int x = ValueToX(value);
        if (x >= client.left() && x <= client.right())
            dc.drawLine(x, client.top(), x, client.bottom());
    }
    dc.restore();
    DrawTrace(dc, client);
}

float CThresholdTraceWindow::LevelAt(int x) const
{
    // In double: the magnitude of the most negative int does not fit an int. Past the
    // window's edges the level stops at the largest sample value.
    const double largest = g_is32bit ? 2147483647.0 : 32767.0;
    return static_cast<float>(std::fmin(std::fabs(static_cast<double>(XToValue(x))), largest));
}

void CThresholdTraceWindow::OnLButtonDown(Qt::MouseButtons, const QPoint& point)
{
    m_rect = ClientRect();
    m_bDragging = true;
    m_fMarkLevel = LevelAt(point.x());
    Redraw();
}

void CThresholdTraceWindow::OnMouseMove(Qt::MouseButtons flags, const QPoint& point)
{
    if (!m_bDragging || !(flags & Qt::LeftButton))
        return;
    m_fMarkLevel = LevelAt(point.x());
    Redraw();
}

void CThresholdTraceWindow::OnLButtonUp(Qt::MouseButtons, const QPoint& point)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    m_fMarkLevel = LevelAt(point.x());
    // At most 2^31 (2147483647 as a float): fits the unsigned value the dialog reads.
    SendToParent(UM_MARKER_MOVED, static_cast<platform::WPARAM>(static_cast<std::uint32_t>(m_fMarkLevel)), 0);
}

void CThresholdTraceWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->buttons(), ToClient(event->position().toPoint()));
}

void CThresholdTraceWindow::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons(), ToClient(event->position().toPoint()));
}

void CThresholdTraceWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->buttons(), ToClient(event->position().toPoint()));
}

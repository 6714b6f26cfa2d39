/*
 * Draws the start-sample marker over the gained trace and turns left-button clicks and drags into
 * a new start sample. A press moves the marker and starts a drag, moves follow the pointer while
 * the button is held, and only the release reports the sample to the dialog with UM_MARKER_MOVED.
 */
#include "timegaintracewindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CTimeGainTraceWindow::CTimeGainTraceWindow(QWidget* parent) : CTraceWindow(parent) {}

void CTimeGainTraceWindow::SetMarker(int sample)
{
    m_nMarkStart = sample;
}

void CTimeGainTraceWindow::DrawOverlay(QPainter& dc, const QRect& client)
{
    FillBackground(dc, client);
    // SampleToY scales by m_rect, so it must be this area before the marker row is computed.
    m_rect = client;
    const int y = SampleToY(m_nMarkStart);
    // A start sample whose row falls outside the area is not drawn.
    if (y >= client.top() && y <= client.bottom()) {
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing, false);
        dc.setPen(QPen(QColor(255, 128, 128), 1, Qt::SolidLine, Qt::SquareCap));
        dc.drawLine(client.left(), y, client.right(), y);
        dc.restore();
    }
    DrawTrace(dc, client);
}

int CTimeGainTraceWindow::SampleAt(int y) const
{
    // std::max keeps the upper bound at 0 for an empty trace, so clamp's bounds never cross.
    return std::clamp(YToSample(y), 0, std::max(m_nSamples - 1, 0));
}

void CTimeGainTraceWindow::OnLButtonDown(Qt::MouseButtons, const QPoint& point)
{
    // Refreshed so the click is scaled by the current size, even before any Redraw.
    m_rect = ClientRect();
    m_bDragging = true;
    m_nMarkStart = SampleAt(point.y());
    Redraw();
}

void CTimeGainTraceWindow::OnMouseMove(Qt::MouseButtons flags, const QPoint& point)
{
    // Ignores moves without a drag begun here, or once the left button is no longer held.
    if (!m_bDragging || !(flags & Qt::LeftButton))
        return;
    m_nMarkStart = SampleAt(point.y());
    Redraw();
}

void CTimeGainTraceWindow::OnLButtonUp(Qt::MouseButtons, const QPoint&)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    SendToParent(UM_MARKER_MOVED, static_cast<platform::WPARAM>(m_nMarkStart), 0);
}

void CTimeGainTraceWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->buttons(), ToClient(event->position().toPoint()));
}

void CTimeGainTraceWindow::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons(), ToClient(event->position().toPoint()));
}

void CTimeGainTraceWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->buttons(), ToClient(event->position().toPoint()));
}

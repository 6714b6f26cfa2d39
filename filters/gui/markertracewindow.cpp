/*
 * Gives the marker previews their drawing order and drag handling. Qt's left-button mouse events
 * become OnLButtonDown, OnMouseMove and OnLButtonUp with points in drawing-area coordinates, and
 * these call the subclass's MoveMarker and ReportMarker. m_rect is refreshed both when painting
 * and on the press, so the subclass maps points against the current area.
 */
#include "markertracewindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CMarkerTraceWindow::CMarkerTraceWindow(QWidget* parent) : CTraceWindow(parent) {}

void CMarkerTraceWindow::DrawOverlay(QPainter& dc, const QRect& client)
{
    FillBackground(dc, client);
    // Kept so MoveMarker and ReportMarker map points with the area last drawn.
    m_rect = client;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(MarkerColour(), 1, Qt::SolidLine, Qt::SquareCap));
    DrawMarker(dc, client);
    dc.restore();
    DrawTrace(dc, client);
}

int CMarkerTraceWindow::SampleAt(int y) const
{
    // Example: with 1000 samples a row mapping to -5 gives 0 and one mapping to 1200 gives 999;
    // without samples every row gives 0.
    return std::clamp(YToSample(y), 0, std::max(m_nSamples - 1, 0));
}

void CMarkerTraceWindow::OnLButtonDown(Qt::MouseButtons, const QPoint& point)
{
    // Taken anew on the press, since the area may have changed since the last paint.
    m_rect = ClientRect();
    m_bDragging = true;
    MoveMarker(point, true);
    Redraw();
}

void CMarkerTraceWindow::OnMouseMove(Qt::MouseButtons flags, const QPoint& point)
{
    // Moves without a drag started here, or without the left button held, are ignored.
    if (!m_bDragging || !(flags & Qt::LeftButton))
        return;
    MoveMarker(point, false);
    Redraw();
}

void CMarkerTraceWindow::OnLButtonUp(Qt::MouseButtons, const QPoint& point)
{
    if (!m_bDragging)
        return;
    // Cleared before reporting, so later moves no longer drag.
    m_bDragging = false;
    ReportMarker(point);
}

void CMarkerTraceWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->buttons(), ToClient(event->position().toPoint()));
}

void CMarkerTraceWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Every move is passed on; OnMouseMove itself checks the drag and the button.
    OnMouseMove(event->buttons(), ToClient(event->position().toPoint()));
}

void CMarkerTraceWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->buttons(), ToClient(event->position().toPoint()));
}

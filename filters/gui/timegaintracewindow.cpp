/*
 * Draws the time gain start sample as a horizontal line across the trace at that sample's row. A
 * drag only changes m_nMarkStart from the pointer's row. ReportMarker then sends the final sample
 * to the dialog in UM_MARKER_MOVED.
 */
#include "timegaintracewindow.h"

#include <QPainter>

CTimeGainTraceWindow::CTimeGainTraceWindow(QWidget* parent) : CMarkerTraceWindow(parent) {}

void CTimeGainTraceWindow::SetMarker(int sample)
{
    m_nMarkStart = sample;
}

void CTimeGainTraceWindow::DrawMarker(QPainter& dc, const QRect& client)
{
    const int y = SampleToY(m_nMarkStart);
    if (y >= client.top() && y <= client.bottom())
        dc.drawLine(client.left(), y, client.right(), y);
}

void CTimeGainTraceWindow::MoveMarker(const QPoint& point, bool)
{
    m_nMarkStart = SampleAt(point.y());
}

void CTimeGainTraceWindow::ReportMarker(const QPoint&)
{
    SendToParent(UM_MARKER_MOVED, static_cast<platform::WPARAM>(m_nMarkStart), 0);
}

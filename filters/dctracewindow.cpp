#include "dctracewindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMarkerMax = 0xFFFF;  // a marker travels in 16 bits of the message

}  // namespace

CDCTraceWindow::CDCTraceWindow(QWidget* parent) : CTraceWindow(parent) {}

void CDCTraceWindow::SetMarkers(int start, int end)
{
    m_nMarkStart = start;
    m_nMarkEnd = end;
}

void CDCTraceWindow::DrawOverlay(QPainter& dc, const QRect& client)
{
    FillBackground(dc, client);
    m_rect = client;
    // Rows limited to just outside the area, so a band far below it stays a small rectangle;
    // while a drag goes upwards the band still shows between the two marks.
    auto row = [&](int sample) { return std::clamp(SampleToY(sample), client.top() - 1, client.bottom() + 1); };
    int top = row(m_nMarkStart);
    int bottom = row(m_nMarkEnd);
    if (bottom < top)
        std::swap(top, bottom);
    if (bottom > top)
        dc.fillRect(QRect(client.left(), top, client.width(), bottom - top), QColor(255, 128, 128));
    DrawTrace(dc, client);
}

int CDCTraceWindow::SampleAt(int y) const
{
    return std::clamp(YToSample(y), 0, std::max(m_nSamples - 1, 0));
}

void CDCTraceWindow::OnLButtonDown(Qt::MouseButtons, const QPoint& point)
{
    m_rect = ClientRect();
    m_bDragging = true;
    m_nMarkStart = m_nMarkEnd = SampleAt(point.y());
    Redraw();
}

void CDCTraceWindow::OnMouseMove(Qt::MouseButtons flags, const QPoint& point)
{
    if (!m_bDragging || !(flags & Qt::LeftButton))
        return;
    m_nMarkEnd = SampleAt(point.y());
    Redraw();
}

void CDCTraceWindow::LimitBand(int& start, int& end, int samples)
{
    if (end < start)
        std::swap(start, end);
    // The last sample of a trace is never part of the window, so the end stops there.
    end = std::min(end, std::min(samples - 1, kMarkerMax));
    // A click without a drag marks one sample; on the first row that sample is 0.
    end = std::max(end, 1);
    start = std::clamp(start, 0, end - 1);
}

void CDCTraceWindow::OnLButtonUp(Qt::MouseButtons, const QPoint&)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    LimitBand(m_nMarkStart, m_nMarkEnd, m_nSamples);
    const auto packed = static_cast<platform::WPARAM>(static_cast<unsigned>(m_nMarkStart) |
                                                      (static_cast<unsigned>(m_nMarkEnd) << 16));
    SendToParent(UM_MARKER_MOVED, packed, 0);
}

void CDCTraceWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->buttons(), ToClient(event->position().toPoint()));
}

void CDCTraceWindow::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->buttons(), ToClient(event->position().toPoint()));
}

void CDCTraceWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->buttons(), ToClient(event->position().toPoint()));
}

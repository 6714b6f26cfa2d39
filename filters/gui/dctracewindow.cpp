#include "dctracewindow.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMarkerMax = 0xFFFF;  // a marker travels in 16 bits of the message

}  // namespace

CDCTraceWindow::CDCTraceWindow(QWidget* parent) : CMarkerTraceWindow(parent) {}

void CDCTraceWindow::SetMarkers(int start, int end)
{
    m_nMarkStart = start;
    m_nMarkEnd = end;
}

void CDCTraceWindow::DrawMarker(QPainter& dc, const QRect& client)
{
    // Rows limited to just outside the area, so a band far below it stays a small rectangle;
    // while a drag goes upwards the band still shows between the two marks.
    auto row = [&](int sample) { return std::clamp(SampleToY(sample), client.top() - 1, client.bottom() + 1); };
    int top = row(m_nMarkStart);
    int bottom = row(m_nMarkEnd);
    if (bottom < top)
        std::swap(top, bottom);
    if (bottom > top)
        dc.fillRect(QRect(client.left(), top, client.width(), bottom - top), MarkerColour());
}

void CDCTraceWindow::MoveMarker(const QPoint& point, bool first)
{
    m_nMarkEnd = SampleAt(point.y());
    if (first)
        m_nMarkStart = m_nMarkEnd;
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

void CDCTraceWindow::ReportMarker(const QPoint&)
{
    LimitBand(m_nMarkStart, m_nMarkEnd, m_nSamples);
    const auto packed = static_cast<platform::WPARAM>(static_cast<unsigned>(m_nMarkStart) |
                                                      (static_cast<unsigned>(m_nMarkEnd) << 16));
    SendToParent(UM_MARKER_MOVED, packed, 0);
}

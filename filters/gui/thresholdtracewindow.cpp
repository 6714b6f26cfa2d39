#include "thresholdtracewindow.h"

#include "filtermanager.h"

#include <QPainter>

#include <cmath>
#include <cstdint>

CThresholdTraceWindow::CThresholdTraceWindow(QWidget* parent) : CMarkerTraceWindow(parent) {}

void CThresholdTraceWindow::SetLevel(float level)
{
    m_fMarkLevel = level;
}

void CThresholdTraceWindow::DrawMarker(QPainter& dc, const QRect& client)
{
    const double level = std::isfinite(m_fMarkLevel) ? std::trunc(static_cast<double>(m_fMarkLevel)) : 0.0;
    for (const double value : {level, -level}) {
        // A level beyond the full scale lies outside the window: nothing to draw.
        const int x = ValueToX(value);
        if (x >= client.left() && x <= client.right())
            dc.drawLine(x, client.top(), x, client.bottom());
    }
}

float CThresholdTraceWindow::LevelAt(int x) const
{
    // In double: the magnitude of the most negative int does not fit an int. Past the
    // window's edges the level stops at the largest sample value.
    const double largest = g_is32bit ? 2147483647.0 : 32767.0;
    return static_cast<float>(std::fmin(std::fabs(static_cast<double>(XToValue(x))), largest));
}

void CThresholdTraceWindow::MoveMarker(const QPoint& point, bool)
{
    m_fMarkLevel = LevelAt(point.x());
}

void CThresholdTraceWindow::ReportMarker(const QPoint& point)
{
    m_fMarkLevel = LevelAt(point.x());
    // At most 2^31 (2147483647 as a float): fits the unsigned value the dialog reads.
    SendToParent(UM_MARKER_MOVED, static_cast<platform::WPARAM>(static_cast<std::uint32_t>(m_fMarkLevel)), 0);
}

#pragma once

#include "tracewindow.h"

// The DC dialog's preview: the averaging window is a shaded band over the trace. A drag
// with the left button marks a new band, reported to the dialog when the button goes up.
class CDCTraceWindow : public CTraceWindow {
    Q_OBJECT

public:
    explicit CDCTraceWindow(QWidget* parent = nullptr);

    void SetMarkers(int start, int end);
    void DrawOverlay(QPainter& dc, const QRect& client) override;

    // Points in the drawing area's coordinates; flags are the buttons held.
    void OnLButtonDown(Qt::MouseButtons flags, const QPoint& point);
    void OnMouseMove(Qt::MouseButtons flags, const QPoint& point);
    void OnLButtonUp(Qt::MouseButtons flags, const QPoint& point);

    // The band a drag reports: start below end, both inside the trace, never empty, and
    // each within the 16 bits the marker message gives it (0, 1 when nothing fits).
    static void LimitBand(int& start, int& end, int samples);

    int m_nMarkStart = 0;  // sample indexes of the band
    int m_nMarkEnd = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The sample under row y, limited to the trace.
    int SampleAt(int y) const;

    bool m_bDragging = false;
};

#pragma once

#include "tracewindow.h"

// The time gain dialog's preview: the start sample is a horizontal line across the
// trace. A click or drag with the left button moves it, and the sample is reported to
// the dialog when the button goes up.
class CTimeGainTraceWindow : public CTraceWindow {
    Q_OBJECT

public:
    explicit CTimeGainTraceWindow(QWidget* parent = nullptr);

    void SetMarker(int sample);
    void DrawOverlay(QPainter& dc, const QRect& client) override;

    // Points in the drawing area's coordinates; flags are the buttons held.
    void OnLButtonDown(Qt::MouseButtons flags, const QPoint& point);
    void OnMouseMove(Qt::MouseButtons flags, const QPoint& point);
    void OnLButtonUp(Qt::MouseButtons flags, const QPoint& point);

    int m_nMarkStart = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The sample under row y, limited to the trace.
    int SampleAt(int y) const;

    bool m_bDragging = false;
};

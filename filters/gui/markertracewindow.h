#pragma once

#include "tracewindow.h"

#include <QColor>

// Base of the previews with a marker over the trace that the left button drags: the
// press puts the marker at the pointer, moves with the button held take it along, and
// the release reports it to the dialog.
class CMarkerTraceWindow : public CTraceWindow {
    Q_OBJECT

public:
    explicit CMarkerTraceWindow(QWidget* parent = nullptr);

    // Background, marker, then the trace over it; m_rect becomes the drawing area.
    void DrawOverlay(QPainter& dc, const QRect& client) override;

    // Points in the drawing area's coordinates; flags are the buttons held.
    void OnLButtonDown(Qt::MouseButtons flags, const QPoint& point);
    void OnMouseMove(Qt::MouseButtons flags, const QPoint& point);
    void OnLButtonUp(Qt::MouseButtons flags, const QPoint& point);

protected:
    static QColor MarkerColour() { return QColor(255, 128, 128); }
    // Drawn with a one-pixel pen of the marker colour, without antialiasing.
    virtual void DrawMarker(QPainter& dc, const QRect& client) = 0;
    // The marker goes to the pointer; `first` for the press that starts the drag.
    virtual void MoveMarker(const QPoint& point, bool first) = 0;
    // The drag ended at `point`: the marker goes to the dialog.
    virtual void ReportMarker(const QPoint& point) = 0;
    // The sample under row y, limited to the trace.
    int SampleAt(int y) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bDragging = false;
};

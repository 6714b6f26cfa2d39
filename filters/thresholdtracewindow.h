#pragma once

#include "tracewindow.h"

// The threshold dialog's preview: the level is shown as two lines at plus and minus its
// value. A click or drag with the left button sets the level from the pointer's column,
// symmetric about zero, and reports it to the dialog when the button goes up.
class CThresholdTraceWindow : public CTraceWindow {
    Q_OBJECT

public:
    explicit CThresholdTraceWindow(QWidget* parent = nullptr);

    void SetLevel(float level);
    void DrawOverlay(QPainter& dc, const QRect& client) override;

    // Points in the drawing area's coordinates; flags are the buttons held.
    void OnLButtonDown(Qt::MouseButtons flags, const QPoint& point);
    void OnMouseMove(Qt::MouseButtons flags, const QPoint& point);
    void OnLButtonUp(Qt::MouseButtons flags, const QPoint& point);

    float m_fMarkLevel = 0.0f;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The magnitude of the value under column x, at most the largest sample value.
    float LevelAt(int x) const;

    bool m_bDragging = false;
};

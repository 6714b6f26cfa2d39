#pragma once

#include "bufferedwindow.h"

#include <QRect>

#include <vector>

// The curve editor of the custom gain dialog: the points as a line running down the
// window (first sample at the top, gain growing to the right), a square handle on
// each, the selected one filled. A handle is dragged with the mouse; the dialog is
// told (UM_MARKER_MOVED) when a drag ends or a point is set.
class CCustomGainWindow : public CBufferedWindow {
    Q_OBJECT

public:
    explicit CCustomGainWindow(QWidget* parent = nullptr);
    ~CCustomGainWindow() override;

    // Copies the points in (relative values, 0 = lower limit, 1 = upper limit) and
    // posts UM_MARKER_MOVED.
    void SetValues(const float* values, int count);
    void GetValues(float* values, int count) const;
    int GetSelected() const { return m_nSelected; }
    // Selects point k, kept within the points.
    void Select(int k);
    float GetValue(int k) const;
    // Sets point k, kept within 0 ... 1, and sends UM_MARKER_MOVED at once.
    void SetValue(int k, double v);
    // The picture of the points for a client area of `size`; records the handles.
    QImage Render(const QSize& size) override;

    // Mouse handlers in client coordinates (inside the frame).
    void OnLButtonDown(const QPointF& point);
    void OnMouseMove(const QPointF& point);
    void OnLButtonUp(const QPointF& point);
    bool HasCapture() const { return m_bCapture; }

    // A widget point taken into the client area.
    QPointF ToClient(const QPointF& widgetPoint) const;
    // Handle k as last drawn, in client coordinates.
    QRect HandleRect(int k) const;

    int m_nSelected = 0;
    int m_nCount = 0;
    std::vector<float> m_pValues;
    std::vector<QRect> m_pRects;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bCapture = false;
};

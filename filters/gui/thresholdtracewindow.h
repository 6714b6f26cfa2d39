#pragma once

#include "markertracewindow.h"

// The threshold dialog's preview: the level is shown as two lines at plus and minus its
// value. A click or drag with the left button sets the level from the pointer's column,
// symmetric about zero, and reports it to the dialog when the button goes up.
class CThresholdTraceWindow : public CMarkerTraceWindow {
    Q_OBJECT

public:
    explicit CThresholdTraceWindow(QWidget* parent = nullptr);

    void SetLevel(float level);

    float m_fMarkLevel = 0.0f;

protected:
    void DrawMarker(QPainter& dc, const QRect& client) override;
    void MoveMarker(const QPoint& point, bool first) override;
    void ReportMarker(const QPoint& point) override;

private:
    // The magnitude of the value under column x, at most the largest sample value.
    float LevelAt(int x) const;
};

#pragma once

#include "markertracewindow.h"

// The time gain dialog's preview: the start sample is a horizontal line across the
// trace. A click or drag with the left button moves it, and the sample is reported to
// the dialog when the button goes up.
class CTimeGainTraceWindow : public CMarkerTraceWindow {
    Q_OBJECT

public:
    explicit CTimeGainTraceWindow(QWidget* parent = nullptr);

    void SetMarker(int sample);

    int m_nMarkStart = 0;

protected:
    void DrawMarker(QPainter& dc, const QRect& client) override;
    void MoveMarker(const QPoint& point, bool first) override;
    void ReportMarker(const QPoint& point) override;
};

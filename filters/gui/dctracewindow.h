#pragma once

#include "markertracewindow.h"

// The DC dialog's preview: the averaging window is a shaded band over the trace. A drag
// with the left button marks a new band, reported to the dialog when the button goes up.
class CDCTraceWindow : public CMarkerTraceWindow {
    Q_OBJECT

public:
    explicit CDCTraceWindow(QWidget* parent = nullptr);

    void SetMarkers(int start, int end);

    // The band a drag reports: start below end, both inside the trace, never empty, and
    // each within the 16 bits the marker message gives it (0, 1 when nothing fits).
    static void LimitBand(int& start, int& end, int samples);

    int m_nMarkStart = 0;  // sample indexes of the band
    int m_nMarkEnd = 0;

protected:
    void DrawMarker(QPainter& dc, const QRect& client) override;
    // The press marks one sample; the drag moves the band's end.
    void MoveMarker(const QPoint& point, bool first) override;
    void ReportMarker(const QPoint& point) override;
};

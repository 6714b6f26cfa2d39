#pragma once

#include "bufferedwindow.h"

#include <cstdint>

class QPainter;

// Sent by the marker windows to their dialog when a drag ends; wParam is the new
// marker value, packed as each window says.
inline constexpr std::uint32_t UM_MARKER_MOVED = 0x500;

// The preview of one trace in a filter settings dialog: time runs downwards,
// amplitude to the right, 0 in the middle. The picture is built by Render into a back
// buffer, which the window only shows; marker windows derive from it and draw their
// markers in DrawOverlay.
class CTraceWindow : public CBufferedWindow {
    Q_OBJECT

public:
    explicit CTraceWindow(QWidget* parent = nullptr);
    ~CTraceWindow() override;

    // The samples to draw; not owned, and not drawn until Redraw.
    void SetTrace(const float* samples, int count);
    // Background, then DrawOverlay. m_rect scales the trace.
    QImage Render(const QSize& size) override;

    // Draws the whole content; the marker windows draw background, markers, trace.
    virtual void DrawOverlay(QPainter& dc, const QRect& client);
    void FillBackground(QPainter& dc, const QRect& rect);
    // The samples as one line, point i at (ValueToX(sample i), SampleToY(i)).
    void DrawTrace(QPainter& dc, const QRect& rect);

    // Scaling by the width and height of m_rect. The sample width comes from
    // g_is32bit: full scale 65535 for 16-bit data, 4294967295 for 32-bit data.
    // Computed in double and saturated to the int range, so neither a 32-bit peak nor
    // a pointer far outside the window overflows.
    int ValueToX(double value) const;
    int SampleToY(int index) const;
    int XToValue(int x) const;
    int YToSample(int y) const;

    // A widget point taken into the drawing area.
    QPoint ToClient(const QPoint& widgetPoint) const;

    const float* m_pSamples = nullptr;  // not owned
    int m_nSamples = 0;
};

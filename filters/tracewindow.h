#pragma once

#include "platform/core/messagetarget.h"

#include <QFrame>
#include <QImage>

#include <cstdint>
#include <memory>

class QPainter;

// Sent by the marker windows to their dialog when a drag ends; wParam is the new
// marker value, packed as each window says.
inline constexpr std::uint32_t UM_MARKER_MOVED = 0x500;

// The preview of one trace in a filter settings dialog: time runs downwards,
// amplitude to the right, 0 in the middle. The picture is built by Render into a back
// buffer, which the window only shows; marker windows derive from it and draw their
// markers in DrawOverlay.
class CTraceWindow : public QFrame {
    Q_OBJECT

public:
    explicit CTraceWindow(QWidget* parent = nullptr);
    ~CTraceWindow() override;

    // Puts the window inside `placeholder`, 6 pixels from its edges, following its
    // size; the placeholder stays as it is. Marker messages go to `dialog`.
    void CreateOver(QWidget* placeholder, QWidget* dialog);

    // The samples to draw; not owned, and not drawn until Redraw.
    void SetTrace(const float* samples, int count);
    // Rebuilds the back buffer at the size of the drawing area and repaints.
    void Redraw();
    // The back buffer's picture for a drawing area of `size`: background, then DrawOverlay.
    QImage Render(const QSize& size);
    const QImage* BackBuffer() const { return m_pBitmap.get(); }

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

    // The drawing area in its own coordinates, and a widget point taken into it.
    QRect ClientRect() const;
    QPoint ToClient(const QPoint& widgetPoint) const;

    // The receiver of the marker messages; CreateOver sets it to the dialog.
    void SetMessageTarget(platform::MessageTarget* target) { m_pTarget = target; }
    platform::LRESULT SendToParent(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam);

    QRect m_rect;                       // the area whose width and height scale the trace
    const float* m_pSamples = nullptr;  // not owned
    int m_nSamples = 0;
    std::unique_ptr<QImage> m_pBitmap;  // the back buffer; null until the first Redraw

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::MessageTarget* m_pTarget = nullptr;
};

#pragma once

#include "platform/core/messagetarget.h"

#include <QFrame>
#include <QImage>

#include <cstdint>
#include <memory>

// A sunken picture in a settings dialog, built by Render into a back buffer that the
// window only shows. Base of the trace previews and the curve windows.
class CBufferedWindow : public QFrame {
    Q_OBJECT

public:
    explicit CBufferedWindow(QWidget* parent = nullptr);
    ~CBufferedWindow() override;

    // Puts the window inside `placeholder`, 6 pixels from its edges, following its
    // size; the placeholder stays as it is. Messages go to `dialog`.
    void CreateOver(QWidget* placeholder, QWidget* dialog);

    // The back buffer's picture for a drawing area of `size`.
    virtual QImage Render(const QSize& size) = 0;
    // Rebuilds the back buffer at the size of the drawing area and repaints.
    void Redraw();
    const QImage* BackBuffer() const { return m_pBitmap.get(); }

    // The drawing area in its own coordinates.
    QRect ClientRect() const;

    void SetMessageTarget(platform::MessageTarget* target) { m_pTarget = target; }
    platform::LRESULT SendToParent(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam);

    QRect m_rect;                       // the drawing area, as the window last knew it
    std::unique_ptr<QImage> m_pBitmap;  // the back buffer; null until the first Redraw

protected:
    // Pixel coordinates: truncated toward zero and saturated to the int range (NaN
    // counts as 0), so values far off the window never overflow.
    static int SaturatedInt(double v);
    static int SaturatedInt(std::int64_t v);
    // Clips the segment a-b to left <= x <= right; false when nothing of it is left. A
    // clipped end lies exactly on its column, however far off the other end was, so
    // the painter only sees small coordinates.
    static bool ClipToColumns(double& ax, double& ay, double& bx, double& by, double left, double right);

    QSize sizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    platform::MessageTarget* m_pTarget = nullptr;
};

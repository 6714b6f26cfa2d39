#pragma once

#include <QFrame>
#include <QImage>

#include <memory>

// The time gain dialog's plot of the gain curve: gain to the right (1024 across the
// window), sample downwards, beside the trace preview. Drawn into a back buffer by
// Redraw; the window only shows it.
class CTimeGainWindow : public QFrame {
    Q_OBJECT

public:
    explicit CTimeGainWindow(QWidget* parent = nullptr);
    ~CTimeGainWindow() override;

    // Puts the window inside `placeholder`, 6 pixels from its edges, following its size.
    void CreateOver(QWidget* placeholder, QWidget* dialog);

    // The curve to plot (not owned) and its number of entries; redraws.
    void SetCurve(const float* curve, int count);
    void Redraw();
    // The back buffer's picture for a drawing area of `size`.
    QImage Render(const QSize& size);
    const QImage* BackBuffer() const { return m_pBitmap.get(); }

    // Where gain g of entry i is drawn: x = g W / 1024 + 2, y = i H / count, with W the
    // drawing width less 4 and H its height. Saturated, so huge gains never overflow.
    QPoint CurveToPoint(double gain, int index) const;

    QRect ClientRect() const;

    std::unique_ptr<QImage> m_pBitmap;  // null until the first drawing
    int m_nCount = 0;
    const float* m_pCurve = nullptr;  // not owned
    QRect m_rect;                     // the drawing area

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The point before truncation, in double.
    double CurveX(double gain) const;
    double CurveY(int index) const;
};

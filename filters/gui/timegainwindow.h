#pragma once

#include "bufferedwindow.h"

// The time gain dialog's plot of the gain curve: gain to the right (1024 across the
// window), sample downwards, beside the trace preview. Drawn into a back buffer by
// Redraw; the window only shows it.
class CTimeGainWindow : public CBufferedWindow {
    Q_OBJECT

public:
    explicit CTimeGainWindow(QWidget* parent = nullptr);
    ~CTimeGainWindow() override;

    // The curve to plot (not owned) and its number of entries; redraws.
    void SetCurve(const float* curve, int count);
    // The curve for a drawing area of `size`, which becomes m_rect.
    QImage Render(const QSize& size) override;

    // Where gain g of entry i is drawn: x = g W / 1024 + 2, y = i H / count, with W the
    // drawing width less 4 and H its height. Saturated, so huge gains never overflow.
    QPoint CurveToPoint(double gain, int index) const;

    int m_nCount = 0;
    const float* m_pCurve = nullptr;  // not owned

private:
    // The point before truncation, in double.
    double CurveX(double gain) const;
    double CurveY(int index) const;
};

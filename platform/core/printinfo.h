#pragma once

#include <QRect>

namespace platform {

// One request for pages of a print, a direct print or a preview: the paper as the
// printer actually in use gives it, the page being drawn and the number of pages.
struct PrintInfo {
    QRect m_rectDraw;           // the page's drawing rectangle in device pixels, at (0, 0)
    int m_nDpi = 0;             // device pixels per inch of the printer
    double m_dScreenDpi = 96.0; // pixels per inch of the screen whose layout is printed
    int m_nCurPage = 1;         // from 1
    int m_nMaxPage = 1;
    bool m_bPreview = false;
    bool m_bDirect = false;

    // Printer pixels per screen pixel: the size scale of fonts, pens and offsets.
    double SizeScale() const { return m_dScreenDpi > 0.0 ? m_nDpi / m_dScreenDpi : 1.0; }
};

}  // namespace platform

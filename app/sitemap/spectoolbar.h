#pragma once

#include <QString>
#include <QToolBar>

class QLineEdit;

// The site map's toolbar: its buttons and, in place of button 32799, a small read-only
// field that shows the zoom.
class CSpecToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CSpecToolBar(QWidget* parent = nullptr);

    // "%3d%%" of a zoom ratio (1.0 = 100 %), the percent truncated toward zero and held
    // inside the range of an int.
    static QString ZoomText(float ratio);

    // Puts the zoom field at the end of the toolbar, wide enough for the text of any
    // ratio up to `largestRatio` in its own font; false when it cannot be made.
    bool CreateZoomField(double largestRatio);
    // Typing is impossible (the field is disabled); nothing to do.
    void OnZoomField() {}

    QLineEdit* m_wndZoom = nullptr;
};

#pragma once

#include <QToolBar>

class QLineEdit;

// The site map's toolbar: its buttons and, in place of button 32799, a small read-only
// field that shows the zoom.
class CSpecToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kZoomFieldWidth = 50;

    explicit CSpecToolBar(QWidget* parent = nullptr);

    // Puts the zoom field at the end of the toolbar; false when it cannot be made.
    bool CreateZoomField();
    // Typing is impossible (the field is disabled); nothing to do.
    void OnZoomField() {}

    QLineEdit* m_wndZoom = nullptr;
};

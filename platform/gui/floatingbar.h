#pragma once

#include "platform/core/platformapi.h"

#include <QDockWidget>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A bar of a main window that floats and never docks: it has no float button, a double
// click on its title leaves it where it is, and anything that docks it anyway has it float
// again at its place. It opens at its place on the screen, moved inside the screen and off
// the bands of the main window it is told to keep clear (its menu bar, its toolbars) where
// the screen leaves room.
class PLATFORM_API FloatingBar : public QDockWidget {
    Q_OBJECT
public:
    explicit FloatingBar(QWidget* parent = nullptr);
    ~FloatingBar() override;

    // The screen point where the bar's top-left corner wants to be when it opens.
    void FloatAt(QPoint topLeft);
    // The bands to keep clear, in screen coordinates, largest first; asked when the bar opens.
    using KeepClearFunction = std::function<std::vector<QRect>()>;
    void SetKeepClear(KeepClearFunction keepClear) { m_keepClear = std::move(keepClear); }
    // Moves the bar to its place, corrected for the screen it is on and for the bands to keep
    // clear as they stand now.
    void PlaceOnScreen();

    // The top-left corner for a window of `size` that wants to be at `wanted`: moved inside
    // `screen` as far as it fits there; then, when it covers the first of `keepClear` (the
    // largest band first) it goes just below it, if the screen leaves room there, else the
    // next band is tried. A band it does not cover leaves it in place.
    static QPoint PlaceInside(QPoint wanted, QSize size, const QRect& screen, const std::vector<QRect>& keepClear);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    KeepClearFunction m_keepClear;
    QPoint m_home;
    QPoint m_lastFloating;
    bool m_bPlaced = false;
    bool m_bRefloating = false;
};

}  // namespace platform

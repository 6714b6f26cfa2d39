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
// again at its place. Dragged by its title it moves as one window and stays where it is
// dropped. It opens at its place on the screen, moved inside the screen and off the bands
// of the main window it is told to keep clear (its menu bar, its toolbars) where the screen
// leaves room.
class PLATFORM_API FloatingBar : public QDockWidget {
    Q_OBJECT
public:
    explicit FloatingBar(QWidget* parent = nullptr);
    ~FloatingBar() override;

    // The screen point where the bar's top-left corner wants to be when it opens.
    void FloatAt(QPoint topLeft);
    // Where the user left the bar in an earlier session: it opens there, fitted into the
    // screen as FloatAt's place is, and counts as placed by the user.
    void RestorePlace(QPoint topLeft);
    // True once the user has dragged the bar, or its place was restored.
    bool IsPlacedByUser() const { return m_bPlacedByUser; }
    // The bar's frame on the screen where it stands, or where it will open while it has
    // not yet been shown.
    QRect GetPlace() const;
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
    // The title above the bar's contents, where a press starts a move.
    bool IsOnTitle(QPoint local) const;

    KeepClearFunction m_keepClear;
    QPoint m_home;
    QPoint m_lastFloating;
    bool m_bPlaced = false;
    bool m_bRefloating = false;
    bool m_bPlacedByUser = false;
    bool m_bShown = false;
    // Shown and not yet moved: a move now that nobody asked for is the window manager's.
    bool m_bJustShown = false;
    // While the title is dragged: the mouse's offset from the bar's top-left corner.
    bool m_bDragging = false;
    QPoint m_dragOffset;
};

}  // namespace platform

#pragma once

#include "platform/core/platformapi.h"

#include <QDockWidget>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A bar of a main window that floats and never docks: it has no float button, a double
// click on its title leaves it where it is, and anything that docks it anyway has it float
// again at its place. Dragged by its title it moves as one window and stays where it is
// dropped. It opens at its place on the screen: the user's place moved inside the screen,
// its first place also off the bands of the main window it is told to keep clear (its menu
// bar, its toolbars) where the screen leaves room.
class PLATFORM_API FloatingBar : public QDockWidget {
    Q_OBJECT
public:
    explicit FloatingBar(QWidget* parent = nullptr);
    ~FloatingBar() override;

    // The screen point where the bar's top-left corner wants to be when it opens.
    void FloatAt(QPoint topLeft);
    // Where the user left the bar in an earlier session, its frame there: it opens at that
    // corner, fitted into the screen only (over the bands too), and counts as placed by
    // the user. Until the bar is shown, its place is the frame as it was read.
    void RestorePlace(const QRect& frame);
    // True once the user has dragged the bar, or its place was restored.
    bool IsPlacedByUser() const { return m_bPlacedByUser; }
    // The bar's frame on the screen where it stands, or where it will open while it has
    // not yet been shown (with the size of the place read, where one was: a bar not yet
    // shown has no size of its own). A bar that still stands where the user's place was
    // fitted into a smaller screen gives that place: back on a screen with room it opens
    // there again.
    QRect GetPlace() const;
    // The bands to keep clear, in screen coordinates, largest first; asked when the bar opens.
    using KeepClearFunction = std::function<std::vector<QRect>()>;
    void SetKeepClear(KeepClearFunction keepClear) { m_keepClear = std::move(keepClear); }
    // Moves the bar to its place, fitted into the screen that holds it (as a window placement
    // is); a place not chosen by the user is also put clear of the bands as they stand now.
    void PlaceOnScreen();

    // The top-left corner for a window of `size` that wants to be at `wanted`: fitted into
    // `screen` as WindowPlacement::FitInto does; then, when it covers the first of `keepClear` (the
    // largest band first) it goes just below it, if the screen leaves room there, else the
    // next band is tried. A band it does not cover leaves it in place.
    static QPoint PlaceInside(QPoint wanted, QSize size, const QRect& screen, const std::vector<QRect>& keepClear);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The title above the bar's contents, where a press starts a move.
    bool IsOnTitle(QPoint local) const;
    // Lets the mouse go; the bar's place now is the user's.
    void EndDrag();

    KeepClearFunction m_keepClear;
    // Where the user wants the bar (or its first place).
    QPoint m_home;
    // Where the user's place was fitted into the screen, while the bar has not moved since.
    std::optional<QPoint> m_fitted;
    // The size of the place read from an earlier session.
    std::optional<QSize> m_readSize;
    QPoint m_lastFloating;
    bool m_bPlaced = false;
    bool m_bRefloating = false;
    bool m_bPlacedByUser = false;
    bool m_bShown = false;
    // Shown and not yet moved on the screen: a move before the window is exposed is the
    // window manager's mapping report.
    bool m_bJustShown = false;
    // While the title is dragged: the mouse's offset from the bar's top-left corner.
    bool m_bDragging = false;
    QPoint m_dragOffset;
};

}  // namespace platform

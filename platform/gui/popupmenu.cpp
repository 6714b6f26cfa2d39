/*
 * Shows a menu modally and returns the chosen action's int data as a command id, 0 for none. A
 * test responder can answer in its place. Its answer counts only when an enabled, non-separator
 * entry carries that id.
 */
#include "popupmenu.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace platform {
namespace {

PopupMenuHandler& Responder()
{
    static PopupMenuHandler responder;
    return responder;
}

// The enabled entry with this id, in the menu or one of its submenus.
const QAction* FindEnabled(const QMenu& menu, int id)
{
    // A disabled submenu hides all of its entries, and the first match in menu order wins.
    for (const QAction* action : menu.actions()) {
        if (!action->isEnabled())
            continue;
        if (const QMenu* sub = action->menu()) {
            if (const QAction* found = FindEnabled(*sub, id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

int TrackPopupMenu(QMenu& menu, const QPoint& screenPoint)
{
    if (Responder()) {
        const int id = Responder()(menu);
        // An id that no enabled entry carries becomes 0, as if the menu had been dismissed.
        return id != 0 && FindEnabled(menu, id) ? id : 0;
    }
    const QAction* chosen = menu.exec(screenPoint);
    // An action without data reads as 0.
    return chosen ? chosen->data().toInt() : 0;
}

void SetPopupMenuResponder(PopupMenuHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform

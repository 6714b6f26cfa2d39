#pragma once

#include "platform/core/platformapi.h"

#include <QPoint>

#include <functional>

class QMenu;

namespace platform {

// Answers a popup menu in place of the user: given the menu (its entries carry their
// command ids as data), returns the id of the chosen entry or 0 for none.
using PopupMenuHandler = std::function<int(QMenu& menu)>;

// Shows a popup menu at a screen point and returns the command id (the chosen action's
// data as an int) of the entry the user chose, 0 when the menu was closed without a
// choice. A disabled entry cannot be chosen, also not by a responder.
PLATFORM_API int TrackPopupMenu(QMenu& menu, const QPoint& screenPoint);

// Tests install a responder that answers in place of the menu; an empty function
// removes it.
PLATFORM_API void SetPopupMenuResponder(PopupMenuHandler responder);

}  // namespace platform

#pragma once

#include "platform/core/platformapi.h"
#include "platform/core/windowhandle.h"

#include <QColor>

#include <functional>
#include <optional>

namespace platform {

// The chosen colour, or nothing when the dialog was cancelled; given the initial one.
using ColorDialogHandler = std::function<std::optional<QColor>(const QColor& initial)>;

// The system's colour dialog, modal, starting at `initial`. True with `chosen` set
// when the user pressed OK.
PLATFORM_API bool RunColorDialog(const QColor& initial, WindowHandle owner, QColor& chosen);

// Tests install a responder that answers in place of the dialog; an empty function
// removes it.
PLATFORM_API void SetColorDialogResponder(ColorDialogHandler responder);

}  // namespace platform

#pragma once

#include "platform/core/platformapi.h"

#include <optional>

namespace platform {

// The lock keys as the keyboard's indicator lights show them.
struct KeyboardLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The keyboard's lock indicators as the window system reports them; none where it cannot
// tell (no X11 display, as on the offscreen platform, or a display without the keyboard
// extension). One request to the display server per call.
PLATFORM_API std::optional<KeyboardLocks> ReadKeyboardLocks();

}  // namespace platform

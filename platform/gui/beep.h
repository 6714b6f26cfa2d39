#pragma once

#include "platform/core/platformapi.h"

#include <functional>

namespace platform {

// Hears a beep in place of the speaker: frequency in hertz, duration in milliseconds.
using BeepHandler = std::function<void(unsigned frequency, unsigned duration)>;

// A short tone that tells the user a click did nothing. The system bell stands in for
// the tone; frequency and duration reach only a responder.
PLATFORM_API void Beep(unsigned frequency, unsigned duration);

// Tests install a responder that counts the beeps; an empty function removes it.
PLATFORM_API void SetBeepResponder(BeepHandler responder);

}  // namespace platform

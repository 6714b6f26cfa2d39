#pragma once

namespace platform {

// An opaque window: a QWidget* on this platform, or null for "no owner".
// Only platform/gui turns it back into a widget.
using WindowHandle = void*;

}  // namespace platform

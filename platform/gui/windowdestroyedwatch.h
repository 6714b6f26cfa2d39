#pragma once

#include "platform/core/platformapi.h"

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// Tells when the window system destroys a top-level window of this program that the
// program did not close. On X11 any client may destroy any window (as `xdotool
// windowclose` does), and Qt goes on as if the window were still there, so the user can
// no longer reach it. Elsewhere only its own program destroys a window, and nothing is
// ever told. `onDestroyed` runs from the event loop, once.
class PLATFORM_API WindowDestroyedWatch {
public:
    WindowDestroyedWatch(QWidget& window, std::function<void()> onDestroyed);
    ~WindowDestroyedWatch();
    WindowDestroyedWatch(const WindowDestroyedWatch&) = delete;
    WindowDestroyedWatch& operator=(const WindowDestroyedWatch&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

}  // namespace platform

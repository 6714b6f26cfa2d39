#pragma once

#include "platform/core/platformapi.h"

namespace platform {

// Shows the wait cursor for the lifetime of the object; nests.
class PLATFORM_API WaitCursor {
public:
    WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor();

    // Shows the wait cursor again after something (a message box) changed the cursor.
    void Restore();

private:
    bool m_shown = false;
};

}  // namespace platform

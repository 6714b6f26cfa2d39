#pragma once

#include "platformapi.h"

#include <cstdint>
#include <memory>

namespace platform {

// Window user messages keep their numeric ids and their two parameters.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr std::uint32_t WM_USER = 0x0400;

// A window that receives user messages (UM_...) implements this.
class PLATFORM_API MessageTarget {
public:
    MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;
    virtual ~MessageTarget();

    // Handles one message; the result goes back to a sender of SendMessage.
    virtual LRESULT OnMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) = 0;

    // Expires when the target is destroyed; a posted message checks it before delivery.
    std::weak_ptr<const int> Liveness() const { return m_alive; }

private:
    std::shared_ptr<const int> m_alive;
};

// Delivers the message at once and returns the target's result; 0 for no target.
PLATFORM_API LRESULT SendMessage(MessageTarget* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam);

// Queues the message for the event loop of the application. False when there is no
// target or no application to deliver it; a target destroyed before delivery gets nothing.
PLATFORM_API bool PostMessage(MessageTarget* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform

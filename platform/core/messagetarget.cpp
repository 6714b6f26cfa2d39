/*
 * Delivers messages to a MessageTarget either by a direct call or through the application's event
 * loop. Each target owns a shared token, and a queued message carries a weak copy of it to tell
 * whether the target was destroyed before delivery.
 */
#include "messagetarget.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

// The token's value is never read; only its lifetime matters.
MessageTarget::MessageTarget() : m_alive(std::make_shared<const int>(0)) {}

MessageTarget::~MessageTarget() = default;

LRESULT SendMessage(MessageTarget* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    return target ? target->OnMessage(msg, wParam, lParam) : 0;
}

bool PostMessage(MessageTarget* target, std::uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!target || !app)
        return false;
    std::weak_ptr<const int> alive = target->Liveness();
    return QMetaObject::invokeMethod(
        app,
        [target, alive, msg, wParam, lParam] {
            if (!alive.expired())
                target->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

}  // namespace platform

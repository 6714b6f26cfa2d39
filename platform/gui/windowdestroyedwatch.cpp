/*
 * Watches X11 events, through a native event filter on the application, for a destroy notice about
 * one widget's native window, and then queues the callback. The filter lives as long as the watch
 * object. The constructor installs it and the destructor removes it, each only when an application
 * exists. Built without XCB, the filter never reacts.
 */
#include "windowdestroyedwatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#if defined(QUARVIS_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define QUARVIS_WATCH_XCB 1
#endif

namespace platform {

class WindowDestroyedWatch::Filter : public QAbstractNativeEventFilter {
public:
    Filter(QWidget& window, std::function<void()> onDestroyed)
        : m_window(&window), m_onDestroyed(std::move(onDestroyed))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
#ifdef QUARVIS_WATCH_XCB
        // m_told limits the callback to one run. A deleted window nulls the QPointer, which ends
        // the watch.
        if (m_told || !m_window || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the high bit that X sets on events sent by another client, so a sent
        // destroy notice counts as well.
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // The window Qt holds now: one it replaced itself has another id.
        if (destroyed->window != m_window->internalWinId())
            return false;
        m_told = true;
        // Later, from the event loop: not in the middle of Qt's reading of events.
        QMetaObject::invokeMethod(
            m_window.data(),
            [onDestroyed = m_onDestroyed] {
                if (onDestroyed)
                    onDestroyed();
            },
            Qt::QueuedConnection);
#else
        (void)eventType;
        (void)message;
#endif
        // Always false, so Qt still receives every event.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onDestroyed;
    bool m_told = false;
};

WindowDestroyedWatch::WindowDestroyedWatch(QWidget& window, std::function<void()> onDestroyed)
    : m_filter(std::make_unique<Filter>(window, std::move(onDestroyed)))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(m_filter.get());
}

WindowDestroyedWatch::~WindowDestroyedWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(m_filter.get());
}

}  // namespace platform

/*
 * Shows one start-up picture at a time, tracked in the static c_pSplashWnd. ShowSplashScreen does
 * nothing unless EnableSplashScreen turned it on. When it runs, it loads the picture, centres the
 * window, starts a timer and installs the window as an application-wide event filter. Either the
 * timer or the first key press or mouse click calls HideSplashScreen. That stops the timer, clears
 * the static pointer, removes the filter, hides the window and schedules its deletion.
 */
#include "app/shell/splashwnd.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

// Off by default, so ShowSplashScreen shows nothing until EnableSplashScreen(true) is called.
bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
int CSplashWnd::c_nElapse = 4000;

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Closing does not delete the window; the deleteLater in HideSplashScreen does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd()
{
    // Only the registered splash clears the pointer and the filter; an instance deleted after a
    // failed Create was never registered.
    if (c_pSplashWnd == this) {
        c_pSplashWnd = nullptr;
        qApp->removeEventFilter(this);
    }
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWnd::SetTimerInterval(int milliseconds)
{
    c_nElapse = milliseconds;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    // A second call while a splash is up does nothing.
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    auto* splash = new CSplashWnd(parent);
    // Without the picture no splash shows, and the window is deleted before it is registered or
    // filters anything.
    if (!splash->Create(parent)) {
        delete splash;
        return;
    }
    c_pSplashWnd = splash;
    qApp->installEventFilter(splash);
    // repaint paints at once, before control returns to the event loop.
    splash->repaint();
}

bool CSplashWnd::Create(QWidget* /*parent*/)
{
    if (!m_bitmap.load(QStringLiteral(":/pictures/splash.png")))
        return false;
    setGeometry(0, 0, m_bitmap.width(), m_bitmap.height());
    OnCreate();
    show();
    return true;
}

void CSplashWnd::OnCreate()
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(0, 0), m_bitmap.size());
        // A 400x300 picture on a 1920x1080 screen at the origin lands with its top-left corner at
        // (760,390).
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    // The id is kept so timerEvent can tell this timer apart and HideSplashScreen can kill it.
    m_nTimer = startTimer(c_nElapse);
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event)
{
    // With no splash up, every event passes on.
    if (!c_pSplashWnd)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed so that a key's shortcut does not fire before the key press is swallowed.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // Hiding removes the filter, so only the first press or click is swallowed.
        c_pSplashWnd->HideSplashScreen();
        return true;
    default:
        return false;
    }
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Only the application-wide filter routes here; the splash's own events come along too.
    if (PreTranslateAppMessage(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::HideSplashScreen()
{
    if (m_nTimer) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (c_pSplashWnd == this) {
        c_pSplashWnd = nullptr;
        qApp->removeEventFilter(this);
    }
    hide();
    // The owner is redrawn where the splash covered it.
    if (QWidget* owner = parentWidget())
        owner->update();
    // Often called from inside the event filter: the object goes once that returns.
    deleteLater();
}

void CSplashWnd::paintEvent(QPaintEvent* /*event*/)
{
    OnPaint();
}

void CSplashWnd::OnPaint()
{
    QPainter dc(this);
    dc.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    // Other timers go on to QWidget.
    if (event->timerId() == m_nTimer)
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CSplashWnd::OnTimer()
{
    HideSplashScreen();
}

#include "floatingbar.h"

#include "platform/gui/windowplacement.h"

#include <QEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

namespace platform {

FloatingBar::FloatingBar(QWidget* parent) : QDockWidget(parent)
{
    setAllowedAreas(Qt::NoDockWidgetArea);
    // Without the float feature the title has no float button and a double click on it
    // does nothing.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating || m_bRefloating)
            return;
        // Later: the main window's layout is still placing the bar.
        m_bRefloating = true;
        QTimer::singleShot(0, this, [this] {
            setFloating(true);
            move(m_lastFloating);
            m_bRefloating = false;
        });
    });
}

FloatingBar::~FloatingBar() = default;

void FloatingBar::FloatAt(QPoint topLeft)
{
    m_home = topLeft;
    m_lastFloating = topLeft;
    setFloating(true);
    move(topLeft);
}

void FloatingBar::RestorePlace(const QRect& frame)
{
    FloatAt(frame.topLeft());
    m_bPlacedByUser = true;
    m_readSize = frame.size();
}

QRect FloatingBar::GetPlace() const
{
    const QRect frame = frameGeometry();
    if (!m_bShown)
        return QRect(m_home, m_readSize.value_or(frame.size()));
    // Where the user's place was fitted into a smaller screen, the bar keeps that place.
    if (m_fitted && frame.topLeft() == *m_fitted)
        return QRect(m_home, m_readSize.value_or(frame.size()));
    return frame;
}

bool FloatingBar::IsOnTitle(QPoint local) const
{
    const QWidget* contents = widget();
    return local.y() >= 0 && local.y() < (contents ? contents->geometry().top() : height());
}

bool FloatingBar::event(QEvent* event)
{
    // The title's drag moves the bar itself. The dock widget's own drag would end by putting
    // a bar that may not dock back where the layout had it, a new window at the top left of
    // the screen.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!isFloating() || mouse->button() != Qt::LeftButton || !IsOnTitle(mouse->position().toPoint()))
            break;
        m_bDragging = true;
        m_bJustShown = false;
        // Where the title was taken, as the event tells it: the place the bar keeps of itself
        // may lag behind the window manager's.
        m_dragOffset = mouse->position().toPoint();
        // The moves come to the bar wherever it thinks it is.
        grabMouse();
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_bDragging)
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release the bar never saw (a window that blocked it came and went) ends the drag
        // where the bar stands.
        if (!(mouse->buttons() & Qt::LeftButton))
            EndDrag();
        else
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_bDragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
        EndDrag();
        event->accept();
        return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // The title's double click docks a dock widget; this bar stays where it is.
        event->accept();
        return true;
    case QEvent::Hide:
    case QEvent::WindowBlocked:
        // Neither a hidden bar nor one behind a modal window sees the release.
        if (m_bDragging)
            EndDrag();
        break;
    case QEvent::Move:
        if (!isFloating() || m_bRefloating || m_bDragging)
            break;
        // A window manager busy mapping the bar may report it at its frame's first corner
        // while the window stands where it was put; the place is put once more then, so
        // that the bar knows where it is (and the mouse finds it there). That report comes
        // before the window is on the screen; a move once it is there is the user's (a move
        // by the window manager), the first one too.
        if (m_bJustShown) {
            const QWindow* window = windowHandle();
            if (!window || window->isExposed()) {
                m_bJustShown = false;
            } else if (pos() != m_lastFloating) {
                QTimer::singleShot(0, this, [this] {
                    if (isFloating() && !m_bDragging)
                        move(m_lastFloating);
                });
                break;
            }
        }
        m_lastFloating = pos();
        break;
    default:
        break;
    }
    return QDockWidget::event(event);
}

void FloatingBar::EndDrag()
{
    m_bDragging = false;
    releaseMouse();
    m_lastFloating = pos();
    m_home = pos();
    m_bPlacedByUser = true;
    m_fitted.reset();
}

void FloatingBar::showEvent(QShowEvent* event)
{
    // The first time the bar opens beside a visible main window it finds its place; later
    // it opens where the user left it.
    m_bShown = true;
    if (!event->spontaneous() && !m_bPlaced) {
        PlaceOnScreen();
        const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        m_bPlaced = main && main->isVisible();
    }
    if (!event->spontaneous() && isFloating() && !m_bRefloating) {
        m_lastFloating = pos();
        m_bJustShown = true;
    }
    QDockWidget::showEvent(event);
}

void FloatingBar::PlaceOnScreen()
{
    // A bar in the main window's layout has no place on the screen.
    if (!isWindow())
        return;
    const QSize size = frameGeometry().size().expandedTo(sizeHint());
    const QRect wanted(m_home, size);
    const QRect screen = WindowPlacement::RoomFor(*this, wanted);
    if (screen.isEmpty())
        return;
    QPoint place;
    if (m_bPlacedByUser) {
        // Where the user put it, over the bands too.
        place = WindowPlacement::FitInto(wanted, screen).topLeft();
        m_fitted = place;
    } else {
        place = PlaceInside(m_home, size, screen, m_keepClear ? m_keepClear() : std::vector<QRect>());
        m_fitted.reset();
    }
    m_lastFloating = place;
    move(place);
}

QPoint FloatingBar::PlaceInside(QPoint wanted, QSize size, const QRect& screen, const std::vector<QRect>& keepClear)
{
    QPoint p = WindowPlacement::FitInto(QRect(wanted, size), screen).topLeft();
    for (const QRect& band : keepClear) {
        if (!QRect(p, size).intersects(band))
            break;
        const int below = band.bottom() + 1;
        if (below + size.height() <= screen.bottom() + 1) {
            p.setY(below);
            break;
        }
    }
    return p;
}

}  // namespace platform

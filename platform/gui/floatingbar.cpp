#include "floatingbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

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

bool FloatingBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // The title's double click docks a dock widget; this bar stays where it is.
        event->accept();
        return true;
    case QEvent::Move:
        if (isFloating() && !m_bRefloating)
            m_lastFloating = pos();
        break;
    default:
        break;
    }
    return QDockWidget::event(event);
}

void FloatingBar::showEvent(QShowEvent* event)
{
    // The first time the bar opens beside a visible main window it finds its place; later
    // it opens where the user left it.
    if (!event->spontaneous() && !m_bPlaced) {
        PlaceOnScreen();
        const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        m_bPlaced = main && main->isVisible();
    }
    QDockWidget::showEvent(event);
}

void FloatingBar::PlaceOnScreen()
{
    const QScreen* screen = QGuiApplication::screenAt(m_home);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = frameGeometry().size().expandedTo(sizeHint());
    const std::vector<QRect> bands = m_keepClear ? m_keepClear() : std::vector<QRect>();
    const QPoint place = PlaceInside(m_home, size, screen->availableGeometry(), bands);
    m_lastFloating = place;
    move(place);
}

QPoint FloatingBar::PlaceInside(QPoint wanted, QSize size, const QRect& screen, const std::vector<QRect>& keepClear)
{
    QPoint p = wanted;
    p.setX(std::max(std::min(p.x(), screen.right() + 1 - size.width()), screen.left()));
    p.setY(std::max(std::min(p.y(), screen.bottom() + 1 - size.height()), screen.top()));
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

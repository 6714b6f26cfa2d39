/*
 * Shows a picture that a subclass renders into a QImage back buffer. Redraw rebuilds the buffer at
 * the drawing area's size and asks for a repaint. paintEvent only copies the buffer inside the
 * frame, and a resize rebuilds it once a first picture exists. Helpers saturate and clip
 * coordinates so far-off values cannot overflow the painter.
 */
#include "bufferedwindow.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

CBufferedWindow::CBufferedWindow(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

CBufferedWindow::~CBufferedWindow() = default;

void CBufferedWindow::CreateOver(QWidget* placeholder, QWidget* dialog)
{
    if (!placeholder->layout()) {
        auto* layout = new QVBoxLayout(placeholder);
        layout->setContentsMargins(6, 6, 6, 6);
    }
    placeholder->layout()->addWidget(this);
    // A dialog that is not a MessageTarget leaves the target null.
    m_pTarget = dynamic_cast<platform::MessageTarget*>(dialog);
    m_rect = ClientRect();
    show();
}

int CBufferedWindow::SaturatedInt(double v)
{
    if (!(v == v))
        return 0;
    // For example, 3e9 gives INT_MAX and -7.9 gives -7.
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int CBufferedWindow::SaturatedInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool CBufferedWindow::ClipToColumns(double& ax, double& ay, double& bx, double& by, double left, double right)
{
    if ((ax < left && bx < left) || (ax > right && bx > right))
        return false;
    const double dx = bx - ax;
    const double dy = by - ay;
    double t0 = 0.0, t1 = 1.0;
    double x0 = ax, x1 = bx;
    // A vertical segment that passed the first test lies within the columns and stays whole.
    if (dx != 0.0) {
        const double enter = dx > 0.0 ? left : right;
        const double leave = dx > 0.0 ? right : left;
        // Example: a at x = -10 and b at x = 30, with columns 0 to 20, give dx = 40, tEnter = 0.25
        // and tLeave = 0.75. So a moves to x = 0 and b to x = 20, with their y values taken at
        // those fractions.
        const double tEnter = (enter - ax) / dx;
        const double tLeave = (leave - ax) / dx;
        if (tEnter > t0) {
            t0 = tEnter;
            x0 = enter;
        }
        if (tLeave < t1) {
            t1 = tLeave;
            x1 = leave;
        }
        if (t0 > t1)
            return false;
    }
    // y0 is computed before ay changes, because `by` still needs the original ay.
    const double y0 = ay + t0 * dy;
    by = ay + t1 * dy;
    ay = y0;
    ax = x0;
    bx = x1;
    return true;
}

QSize CBufferedWindow::sizeHint() const
{
    return QSize(120, 200);
}

QRect CBufferedWindow::ClientRect() const
{
    return QRect(QPoint(0, 0), contentsRect().size());
}

void CBufferedWindow::Redraw()
{
    m_pBitmap = std::make_unique<QImage>(Render(ClientRect().size()));
    update();
}

platform::LRESULT CBufferedWindow::SendToParent(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    return platform::SendMessage(m_pTarget, msg, wParam, lParam);
}

void CBufferedWindow::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_pBitmap)
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), *m_pBitmap);
}

void CBufferedWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_rect = ClientRect();
    // Before the first Redraw there is no buffer, so a resize alone never calls Render.
    if (m_pBitmap)
        Redraw();
}
